// The SDK callbacks' texts: what each callback posts on the message bus for a
// given notification, and the Fahrenheit conversion, also under a user locale
// that writes numbers with a decimal comma.
#include <clocale>
#include <functional>
#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>

#include "message_bus.h"
#include "scoped_environment.h"
#include "sdk_callbacks.h"
#include "user_locale.h"

namespace {

struct Posted {
    int topic;
    long value;
    std::string text;
    long extra;

    bool operator==(const Posted& other) const
    {
        return topic == other.topic && value == other.value && text == other.text &&
               extra == other.extra;
    }
};

void PrintTo(const Posted& posted, std::ostream* out)
{
    *out << "{" << posted.topic << ", " << posted.value << ", \"" << posted.text << "\", "
         << posted.extra << "}";
}

// Subscribes to every topic the callbacks post on and records what arrives.
class BusRecorder : public wxEvtHandler {
public:
    BusRecorder()
    {
        Bind(EVT_BUS_MESSAGE, &BusRecorder::OnMessage, this, TOPIC_VIDEO_DETECTED, TOPIC_SENSORS);
        for (int topic = TOPIC_VIDEO_DETECTED; topic <= TOPIC_SENSORS; ++topic)
            MessageBus::Get().Subscribe(this, topic);
    }
    ~BusRecorder() override { MessageBus::Get().Unsubscribe(this); }

    std::vector<Posted> Collect()
    {
        wxTheApp->ProcessPendingEvents();
        return m_posted;
    }

private:
    void OnMessage(wxCommandEvent& event)
    {
        m_posted.push_back(
            {event.GetId(), event.GetInt(), event.GetString().utf8_string(), event.GetExtraLong()});
    }

    std::vector<Posted> m_posted;
};

tvlo_signal_info_t Signal(uint8_t type, uint32_t value, uint32_t data, uint8_t boardTemp = 0,
                          uint32_t fanStatus = 0)
{
    tvlo_signal_info_t info{};
    info.signal_type = type;
    info.signal_value = value;
    info.signal_data = data;
    info.board_temp = boardTemp;
    info.fan_status = fanStatus;
    return info;
}

// A window whose event queue takes nothing more: queueing the bus's wake-up
// for it throws, as an allocation that fails does.
class FullQueue : public BusRecorder {
public:
    void QueueEvent(wxEvent* event) override
    {
        delete event;
        ++refused;
        throw std::bad_alloc();
    }

    int refused = 0;
};

struct CallbackCase {
    const char* name;
    std::function<void()> notify;
    std::vector<Posted> expected;
};

} // namespace

TEST(SdkCallbacks, PostEachNotificationAsItsTopicWithItsText)
{
    const tvlo_signal_info_t temperature = Signal(5, 63, 5, 45, 0x00010000);
    const tvlo_signal_info_t twoDecimals = Signal(5, 63, 25, 45);
    const tvlo_signal_info_t belowWarning = Signal(5, 84, 0, 30);
    const tvlo_signal_info_t warning = Signal(5, 85, 0, 20, 0x0000FF00);
    const tvlo_signal_info_t runtime = Signal(1, 7, 3);
    const tvlo_signal_info_t bigNumbers = Signal(2, 4000000000u, 4294967295u);
    const tvlo_signal_info_t congestion = Signal(4, 0, 0);
    const tvlo_signal_info_t typeThree = Signal(3, 1, 1);
    const tvlo_signal_info_t unknownType = Signal(200, 1, 1);

    const std::vector<CallbackCase> cases = {
        {"temperature",
         [&] { OnSdkSignal(0, &temperature); },
         {{TOPIC_CORE_TEMPERATURE, 0, "63.5°C / 146.3°F", -1},
          {TOPIC_BOARD_TEMPERATURE, 0, "45°C / 113.0°F", 0x00010000}}},
        {"decimals printed as given",
         [&] { OnSdkSignal(1, &twoDecimals); },
         {{TOPIC_CORE_TEMPERATURE, 1, "63.25°C / 145.9°F", -1},
          {TOPIC_BOARD_TEMPERATURE, 1, "45°C / 113.0°F", 0}}},
        {"84 degrees: no warning",
         [&] { OnSdkSignal(2, &belowWarning); },
         {{TOPIC_CORE_TEMPERATURE, 2, "84.0°C / 183.2°F", -1},
          {TOPIC_BOARD_TEMPERATURE, 2, "30°C / 86.0°F", 0}}},
        {"85 degrees warns on both texts",
         [&] { OnSdkSignal(2, &warning); },
         {{TOPIC_CORE_TEMPERATURE, 2, "WARNING: 85.0°C / 185.0°F", -1},
          {TOPIC_BOARD_TEMPERATURE, 2, "WARNING: 20°C / 68.0°F", 0x0000FF00}}},
        {"runtime error",
         [&] { OnSdkSignal(0, &runtime); },
         {{TOPIC_RUNTIME_ERROR, 0, "Board 0 - Runtime error: 7 data 3", -1}}},
        {"fatal error, unsigned values",
         [&] { OnSdkSignal(3, &bigNumbers); },
         {{TOPIC_FATAL_ERROR, 3, "Board 3 - Fatal error: 4000000000 data 4294967295", -1}}},
        {"PCI congestion",
         [&] { OnSdkSignal(1, &congestion); },
         {{TOPIC_PCI_CONGESTION, 1, "Board 1 - PCI Congestion.", -1}}},
        {"type 3", [&] { OnSdkSignal(1, &typeThree); }, {{TOPIC_SIGNAL_OTHER, 1, "Board 1.", -1}}},
        {"type without a text",
         [&] { OnSdkSignal(0, &unknownType); },
         {{TOPIC_SIGNAL_OTHER, 0, "Board 0.", -1}}},
        {"no record", [] { OnSdkSignal(4, nullptr); }, {{TOPIC_SIGNAL_OTHER, 4, "", -1}}},
        {"video detected",
         [] { OnSdkVideoAlarm(17, TVLO_VALARM_VIDEO_DETECTED, 9); },
         {{TOPIC_VIDEO_DETECTED, 17, "", 0}}},
        {"video lost",
         [] { OnSdkVideoAlarm(18, TVLO_VALARM_VIDEO_LOST, 0); },
         {{TOPIC_VIDEO_LOST, 18, "", 0}}},
        {"other alarm kinds", [] { OnSdkVideoAlarm(18, 7, 0); }, {}},
        {"sensor states",
         [] { OnSdkSensors(2, 0x80000005u); },
         {{TOPIC_SENSORS, static_cast<int32_t>(0x80000005u), "", 2}}},
    };

    for (const CallbackCase& each : cases) {
        SCOPED_TRACE(each.name);
        BusRecorder recorder;
        each.notify();
        EXPECT_EQ(recorder.Collect(), each.expected);
    }
}

// The library calls the callbacks from its C code: nothing may unwind out of
// them, and a post that fails leaves the bus working.
TEST(SdkCallbacks, ReturnWhenTheirNotificationCannotBePosted)
{
    const tvlo_signal_info_t temperature = Signal(5, 63, 5, 45);
    const tvlo_signal_info_t runtime = Signal(1, 7, 3);
    {
        FullQueue full;
        EXPECT_NO_THROW(OnSdkSignal(0, &temperature));
        EXPECT_NO_THROW(OnSdkSignal(0, &runtime));
        EXPECT_NO_THROW(OnSdkSignal(0, nullptr));
        EXPECT_NO_THROW(OnSdkVideoAlarm(17, TVLO_VALARM_VIDEO_DETECTED, 0));
        EXPECT_NO_THROW(OnSdkSensors(2, 0x5));
        // Each post tried to wake the window again.
        EXPECT_EQ(full.refused, 5);
    }
    BusRecorder recorder;
    OnSdkSensors(2, 0x5);
    EXPECT_EQ(recorder.Collect(), (std::vector<Posted>{{TOPIC_SENSORS, 5, "", 2}}));
}

TEST(FahrenheitText, ConvertsTheLeadingNumber)
{
    const struct {
        const char* celsius;
        const char* fahrenheit;
    } cases[] = {
        {"63.5°C", "146.3°F"}, {"63.25°C", "145.9°F"}, {"45°C", "113.0°F"},
        {"-40°C", "-40.0°F"},  {" 10°C", "50.0°F"},    {"+37.75", "100.0°F"},
        {"°C", "32.0°F"},      {"", "32.0°F"},         {"abc", "32.0°F"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FahrenheitText(wxString::FromUTF8(each.celsius)).utf8_string(), each.fahrenheit)
            << each.celsius;
    }
}

// A user locale with a decimal comma must change neither the reading nor the
// writing of temperatures.
TEST(FahrenheitText, IgnoresTheUserLocale)
{
    const BuiltLocale german("de_DE", "UTF-8");
    const ScopedEnvironment localePath("LOCPATH", german.Folder().c_str());
    const ScopedLocale locale(LC_ALL, german.Name());
    if (!german.Built() || !locale.Set())
        GTEST_SKIP() << "no German locale can be built here";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    BusRecorder recorder;
    const tvlo_signal_info_t temperature = Signal(5, 63, 5, 45);
    OnSdkSignal(0, &temperature);
    EXPECT_EQ(FahrenheitText(wxString::FromUTF8("63.5°C")).utf8_string(), "146.3°F");
    const std::vector<Posted> posted = recorder.Collect();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].text, "63.5°C / 146.3°F");
}

namespace {

// A window whose wake-up, queued by the first post it gets, is held until
// the test lets it go or the hold is over: the callback that posts stays
// running meanwhile.
class HeldWakeUp : public BusRecorder {
public:
    explicit HeldWakeUp(std::chrono::milliseconds hold)
        : m_hold(hold)
    {}

    void QueueEvent(wxEvent* event) override
    {
        const auto end = std::chrono::steady_clock::now() + m_hold;
        entered = true;
        while (!letGo && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        holdOver = true;
        BusRecorder::QueueEvent(event);
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> letGo{false};
    std::atomic<bool> holdOver{false};

private:
    const std::chrono::milliseconds m_hold;
};

} // namespace

// The exit waits for the callbacks still running, but no longer than a
// second: a callback that returns ends the wait at once, one that is stuck
// is left behind. The stuck one is held for five seconds, so that a wait
// without its limit fails here instead of hanging. The times have wide
// margins: they tell the cases apart, they do not measure speed.
TEST(SdkCallbacks, TheWaitForRunningCallbacksEndsWhenTheyReturnOrAfterASecond)
{
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        milliseconds hold;
        bool returnedFirst; // the callback returned before the wait ended
        milliseconds atLeast;
        milliseconds below;
    } cases[] = {
        {"returns after 100 ms", milliseconds(100), true, milliseconds(0), milliseconds(700)},
        {"stuck", milliseconds(5000), false, milliseconds(900), milliseconds(3000)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        HeldWakeUp window(each.hold);
        std::thread library([] { OnSdkVideoAlarm(3, TVLO_VALARM_VIDEO_LOST, 0); });
        while (!window.entered)
            std::this_thread::yield();

        const auto start = std::chrono::steady_clock::now();
        WaitForRunningSdkCallbacks();
        const auto waited =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(window.holdOver.load(), each.returnedFirst);
        window.letGo = true;
        library.join();

        EXPECT_GE(waited.count(), each.atLeast.count());
        EXPECT_LT(waited.count(), each.below.count());
        EXPECT_EQ(window.Collect(), (std::vector<Posted>{{TOPIC_VIDEO_LOST, 3, "", 0}}));
    }
}
