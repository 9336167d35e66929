// sdk_callbacks.cpp - the board library's notification callbacks.
//
// These run on the library's threads, possibly at the same time. They read
// only their arguments, build their texts in local storage and post them on
// the message bus; nothing here touches a window, a board or shared state,
// but for the count of calls running that the exit waits on.
// The texts are fixed (not translated) and formatted with the C library's
// locale-independent conversions, so a user locale with a decimal comma
// never reaches them.
#include "sdk_callbacks.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "message_bus.h"

namespace {

// A number with the degree sign (UTF-8 encoded) and the unit letter:
// "63.5°C".
wxString InDegrees(const wxString& number, const char* unit)
{
    return number + wxString::FromUTF8("\xC2\xB0") + unit;
}

// printf-style formatting into a local buffer; the formats used here are
// short and hold only integers, which no locale changes.
template <typename... Args>
wxString FormatText(const char* format, Args... args)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return wxString::FromUTF8(buffer);
}

// Reads the decimal number at the start of a text the way strtod does in the
// C locale: leading white space is skipped, reading stops at the first
// character that cannot continue the number, and no number reads as 0.
double LeadingNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    if (std::from_chars(first, last, value).ec != std::errc())
        return 0.0;
    return value;
}

// The temperature texts of one signal: "63.5°C / 146.3°F", with "WARNING: "
// in front when the core temperature has reached the warning level.
wxString TemperatureText(const wxString& celsius, bool warning)
{
    wxString text = celsius + " / " + FahrenheitText(celsius);
    return warning ? "WARNING: " + text : text;
}

// The callbacks' calls running now, on any of the library's threads.
std::atomic<int> s_runningCallbacks{0};

// The longest the exit waits for them: a callback only formats and posts, so
// one that takes longer is stuck and is left behind.
constexpr std::chrono::seconds RUNNING_CALLBACKS_WAIT{1};

// Counts a callback's call for as long as it runs.
class RunningCallback {
public:
    RunningCallback() { ++s_runningCallbacks; }
    ~RunningCallback() { --s_runningCallbacks; }
    RunningCallback(const RunningCallback&) = delete;
    RunningCallback& operator=(const RunningCallback&) = delete;
};

// Runs the work of a callback; whatever it throws ends here, and what the
// notification had still to post is dropped.
template <typename Work>
void DroppingFailures(Work work) noexcept
{
    const RunningCallback running;
    try {
        work();
    }
    catch (...) {
    }
}

void PostTemperatures(uint32_t board, const tvlo_signal_info_t& info)
{
    // The board temperature takes its warning from the core value too.
    const bool warning = info.signal_value >= TEMPERATURE_WARNING_C;
    MessageBus::Get().Post(TOPIC_CORE_TEMPERATURE, static_cast<int>(board),
                           CoreTemperatureText(info.signal_value, info.signal_data), -1);

    const wxString boardCelsius =
        InDegrees(FormatText("%u", static_cast<unsigned>(info.board_temp)), "C");
    MessageBus::Get().Post(TOPIC_BOARD_TEMPERATURE, static_cast<int>(board),
                           TemperatureText(boardCelsius, warning),
                           static_cast<int>(info.fan_status));
}

// Picks the topic and text of a signal and posts them.
void PostSignal(uint32_t board_index, const tvlo_signal_info_t* info)
{
    const int board = static_cast<int>(board_index);
    if (info == nullptr) {
        MessageBus::Get().Post(TOPIC_SIGNAL_OTHER, board, wxString(), -1);
        return;
    }

    int topic = TOPIC_SIGNAL_OTHER;
    wxString text;
    switch (info->signal_type) {
    case TVLO_SIGNAL_RUNTIME_ERROR:
        topic = TOPIC_RUNTIME_ERROR;
        text = FormatText("Board %d - Runtime error: %u data %u", board, info->signal_value,
                          info->signal_data);
        break;
    case TVLO_SIGNAL_FATAL_ERROR:
        topic = TOPIC_FATAL_ERROR;
        text = FormatText("Board %d - Fatal error: %u data %u", board, info->signal_value,
                          info->signal_data);
        break;
    case TVLO_SIGNAL_PCI_CONGESTION:
        topic = TOPIC_PCI_CONGESTION;
        text = FormatText("Board %d - PCI Congestion.", board);
        break;
    case TVLO_SIGNAL_TEMPERATURE:
        PostTemperatures(board_index, *info);
        return;
    default:
        text = FormatText("Board %d.", board);
        break;
    }
    MessageBus::Get().Post(topic, board, text, -1);
}

} // namespace

wxString CoreTemperatureText(uint32_t degrees, uint32_t decimals)
{
    const wxString celsius = InDegrees(FormatText("%u.%u", degrees, decimals), "C");
    return TemperatureText(celsius, degrees >= TEMPERATURE_WARNING_C);
}

wxString FahrenheitText(const wxString& celsius)
{
    const wxScopedCharBuffer utf8 = celsius.utf8_str();
    const double fahrenheit = LeadingNumber(std::string(utf8.data(), utf8.length())) * 1.8 + 32;

    char buffer[64];
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer, fahrenheit, std::chars_format::fixed, 1);
    return InDegrees(wxString::FromUTF8(buffer, end.ptr - buffer), "F");
}

void OnSdkSignal(uint32_t board_index, const tvlo_signal_info_t* info) noexcept
{
    DroppingFailures([&] { PostSignal(board_index, info); });
}

void OnSdkVideoAlarm(tvlo_chan_handle_t handle, uint32_t alarm_kind,
                     uint32_t /*alarm_data*/) noexcept
{
    DroppingFailures([&] {
        if (alarm_kind == TVLO_VALARM_VIDEO_DETECTED)
            MessageBus::Get().Post(TOPIC_VIDEO_DETECTED, static_cast<int>(handle));
        else if (alarm_kind == TVLO_VALARM_VIDEO_LOST)
            MessageBus::Get().Post(TOPIC_VIDEO_LOST, static_cast<int>(handle));
    });
}

void OnSdkSensors(uint32_t board_index, uint32_t sensor_state_map) noexcept
{
    DroppingFailures([&] {
        MessageBus::Get().PostLatest(TOPIC_SENSORS, static_cast<int>(board_index),
                                     static_cast<int>(sensor_state_map));
    });
}

void WaitForRunningSdkCallbacks()
{
    const auto deadline = std::chrono::steady_clock::now() + RUNNING_CALLBACKS_WAIT;
    while (s_runningCallbacks > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
