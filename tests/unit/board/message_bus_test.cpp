// The message bus: what a subscriber receives, in which order, from how many
// threads, and what it never receives.
#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "allocation_hooks.h"
#include "board_fixture.h"
#include "child_process.h"
#include "message_bus.h"

using Message = BusRecorder::Message;
using Clock = std::chrono::steady_clock;

namespace {

// An event loop run on this thread, as on the GUI thread, with a timer that
// fires every millisecond: its ticks count the loop's turns while the loop
// has nothing else to do, and each tick checks whether the test is done.
class TickingLoop : public wxTimer {
public:
    // Runs the loop until done() holds or two seconds have passed.
    void RunUntil(std::function<bool()> done)
    {
        m_done = std::move(done);
        m_deadline = Clock::now() + std::chrono::seconds(2);
        wxConsoleEventLoop loop;
        m_loop = &loop;
        Start(1);
        loop.Run();
        Stop();
        m_loop = nullptr;
    }
    unsigned Ticks() const { return m_ticks; }

private:
    void Notify() override
    {
        ++m_ticks;
        if (m_done() || Clock::now() > m_deadline)
            m_loop->Exit();
    }

    std::function<bool()> m_done;
    Clock::time_point m_deadline;
    wxEventLoopBase* m_loop = nullptr;
    unsigned m_ticks = 0;
};

} // namespace

TEST(MessageBus, EachPostFormDeliversItsFields)
{
    BusRecorder window;
    for (const int topic : {TOPIC_PROGRESS, TOPIC_VIDEO_DETECTED, TOPIC_FATAL_ERROR, TOPIC_SENSORS})
        window.SubscribeTo(topic);
    MessageBus& bus = MessageBus::Get();

    bus.PostProgress("Board 0: Loading Firmware...", PROGRESS_NEW_LINE);
    bus.Post(TOPIC_VIDEO_DETECTED, 7);
    bus.Post(TOPIC_FATAL_ERROR, 2, "Fatal error 5", -1);
    bus.Post(TOPIC_SENSORS, 1, static_cast<int32_t>(0x80000005u)); // extra first, then value
    bus.Post(TOPIC_VIDEO_LOST, 3);                                 // nobody listens

    const std::vector<Message> expected = {
        {TOPIC_PROGRESS, "Board 0: Loading Firmware...", PROGRESS_NEW_LINE, 0},
        {TOPIC_VIDEO_DETECTED, "", 7, 0},
        {TOPIC_FATAL_ERROR, "Fatal error 5", 2, -1},
        {TOPIC_SENSORS, "", static_cast<int32_t>(0x80000005u), 1},
    };
    EXPECT_EQ(window.Collect(), expected);
}

TEST(MessageBus, EverySubscriptionGetsItsOwnCopy)
{
    BusRecorder first;
    BusRecorder second;
    first.SubscribeTo(TOPIC_PROGRESS);
    first.SubscribeTo(TOPIC_PROGRESS);
    second.SubscribeTo(TOPIC_PROGRESS);

    wxString text = "Done";
    MessageBus::Get().PostProgress(text, PROGRESS_SAME_LINE);
    text = "changed after the post"; // the queued copies keep their text

    first.Collect();
    ASSERT_EQ(first.messages.size(), 2u);
    EXPECT_EQ(first.messages[0].text, "Done");
    EXPECT_EQ(first.messages[1].text, "Done");
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0].text, "Done");
}

TEST(MessageBus, IgnoresTopicsOutsideItsRangeAndUnsubscribedHandlers)
{
    BusRecorder window;
    window.SubscribeTo(BUS_TOPIC_BASE - 1);
    window.SubscribeTo(BUS_TOPIC_BASE + BUS_TOPIC_COUNT);
    window.SubscribeTo(BUS_TOPIC_BASE + BUS_TOPIC_COUNT - 1);
    MessageBus::Get().Subscribe(nullptr, TOPIC_PROGRESS);
    MessageBus& bus = MessageBus::Get();
    bus.Post(BUS_TOPIC_BASE - 1, 1);
    bus.Post(BUS_TOPIC_BASE + BUS_TOPIC_COUNT, 2);
    bus.Post(BUS_TOPIC_BASE + BUS_TOPIC_COUNT - 1, 3);
    bus.PostProgress("to nobody", PROGRESS_NEW_LINE);
    ASSERT_EQ(window.Collect().size(), 1u);
    EXPECT_EQ(window.messages[0].value, 3);

    {
        BusRecorder gone;
        gone.SubscribeTo(TOPIC_PROGRESS);
    } // unsubscribed by its destructor: the next post must not reach it
    bus.PostProgress("after the window closed", PROGRESS_NEW_LINE);
    MessageBus::Get().Unsubscribe(&window);
    bus.Post(BUS_TOPIC_BASE + BUS_TOPIC_COUNT - 1, 4);
    EXPECT_EQ(window.Collect().size(), 1u);
}

TEST(MessageBus, ALatestValueTakesThePlaceOfTheOneStillWaiting)
{
    BusRecorder window;
    window.SubscribeTo(TOPIC_SENSORS);
    window.SubscribeTo(TOPIC_RUNTIME_ERROR);
    MessageBus& bus = MessageBus::Get();
    bus.PostLatest(TOPIC_SENSORS, 1, 0x1);
    bus.Post(TOPIC_RUNTIME_ERROR, 0, "error", -1);
    bus.PostLatest(TOPIC_SENSORS, 2, 0x2);
    bus.PostLatest(TOPIC_SENSORS, 1, 0x3); // board 1's 0x1 has not been handed over yet
    EXPECT_EQ(bus.WaitingCount(&window), 3u);
    const std::vector<Message> expected = {{TOPIC_SENSORS, "", 0x3, 1},
                                           {TOPIC_RUNTIME_ERROR, "error", 0, -1},
                                           {TOPIC_SENSORS, "", 0x2, 2}};
    EXPECT_EQ(window.Collect(), expected);

    // Once handed over, a value is followed, not replaced.
    bus.PostLatest(TOPIC_SENSORS, 1, 0x5);
    ASSERT_EQ(window.Collect().size(), 4u);
    EXPECT_EQ(window.messages.back(), (Message{TOPIC_SENSORS, "", 0x5, 1}));
}

TEST(MessageBus, ALatestValueLeftForTheNextBatchIsStillReplaced)
{
    BusRecorder window;
    window.SubscribeTo(TOPIC_VIDEO_LOST);
    window.SubscribeTo(TOPIC_SENSORS);
    MessageBus& bus = MessageBus::Get();
    const auto postLost = [&bus](size_t count) {
        for (size_t i = 0; i < count; ++i)
            bus.Post(TOPIC_VIDEO_LOST, static_cast<int32_t>(i));
    };
    const size_t limit = MessageBus::BATCH_LIMIT;
    postLost(limit);
    bus.PostLatest(TOPIC_SENSORS, 1, 0x1); // one too many for the first batch
    postLost(limit);
    // The newer map comes when the first batch ends, while the old one waits.
    window.Bind(EVT_BUS_BATCH_END, [&](wxCommandEvent& event) {
        if (window.batchEnds.empty())
            bus.PostLatest(TOPIC_SENSORS, 1, 0x2);
        event.Skip();
    });

    window.Collect();
    ASSERT_EQ(window.messages.size(), 2 * limit + 1);
    EXPECT_EQ(window.messages[limit], (Message{TOPIC_SENSORS, "", 0x2, 1}));
    EXPECT_EQ(window.messages.back(), (Message{TOPIC_VIDEO_LOST, "", long(limit - 1), 0}));
}

// A latest value that could not be queued (no memory for the queue's next
// block) leaves nothing behind: the next value of its board is queued as a
// message of its own rather than written past the queue's end.
TEST(MessageBus, ALatestValueThatCouldNotBeQueuedIsNotReplacedLater)
{
    const ChildOutcome child = RunInChild([](int report) {
        BusRecorder window;
        window.SubscribeTo(TOPIC_SENSORS);
        MessageBus& bus = MessageBus::Get();
        bus.PostLatest(TOPIC_SENSORS, -1, 0); // the window's wake-up is queued
        // The queue's blocks hold a few messages each; the map's nodes are
        // small.
        RefuseAllocationsFrom(256);
        int32_t board = 0;
        for (bool queued = true; queued && board < 10000; ++board) {
            try {
                bus.PostLatest(TOPIC_SENSORS, board, 1);
            }
            catch (const std::bad_alloc&) {
                queued = false;
            }
        }
        RefuseAllocationsFrom(0);
        const int32_t refusedBoard = board - 1;
        const size_t waiting = bus.WaitingCount(&window);
        bus.PostLatest(TOPIC_SENSORS, refusedBoard, 2);
        WriteReport(report, std::to_string(bus.WaitingCount(&window) - waiting) + " " +
                                std::to_string(refusedBoard));
        return window.Collect().back() == Message{TOPIC_SENSORS, "", 2, refusedBoard} ? 0 : 1;
    });
    EXPECT_TRUE(child.ExitedWith(0)) << child.Ending() << ", queued and board: " << child.report;
    EXPECT_EQ(child.report.substr(0, 2), "1 ") << child.report;
}

TEST(MessageBus, HandsMessagesOverInBatchesEachFollowedByItsEnd)
{
    BusRecorder window;
    window.SubscribeTo(TOPIC_VIDEO_LOST);
    const size_t total = MessageBus::BATCH_LIMIT + 10;
    for (size_t i = 0; i < total; ++i)
        MessageBus::Get().Post(TOPIC_VIDEO_LOST, static_cast<int32_t>(i));
    EXPECT_EQ(MessageBus::Get().WaitingCount(&window), total);

    ASSERT_EQ(window.Collect().size(), total);
    for (size_t i = 0; i < total; ++i)
        ASSERT_EQ(window.messages[i].value, static_cast<long>(i));
    EXPECT_EQ(window.batchEnds, (std::vector<size_t>{MessageBus::BATCH_LIMIT, total}));
    EXPECT_EQ(MessageBus::Get().WaitingCount(&window), 0u);

    // Handed over at once, without the event loop, in one batch.
    MessageBus::Get().Post(TOPIC_VIDEO_LOST, -1);
    MessageBus::Get().Post(TOPIC_VIDEO_LOST, -2);
    MessageBus::Get().DeliverWaiting(&window);
    EXPECT_EQ(window.messages.size(), total + 2);
    EXPECT_EQ(window.batchEnds.back(), total + 2);
    EXPECT_EQ(window.Collect().size(), total + 2); // the queued wake-up finds nothing
}

// At exit the window takes what waits, and what is posted while it handles
// that; a poster that never stops (a library still calling callbacks it was
// told to drop) does not keep it there.
TEST(MessageBus, DeliveringWhatWaitsEndsWhileAPosterGoesOn)
{
    BusRecorder window;
    window.SubscribeTo(TOPIC_VIDEO_LOST);
    window.Bind(EVT_BUS_MESSAGE, [](wxCommandEvent& event) {
        event.Skip();
        MessageBus::Get().Post(TOPIC_VIDEO_LOST, event.GetInt() + 1);
    });
    MessageBus::Get().Post(TOPIC_VIDEO_LOST, 0);

    MessageBus::Get().DeliverWaiting(&window);
    EXPECT_EQ(window.messages.size(), size_t(MessageBus::DELIVERY_ROUNDS));
    EXPECT_EQ(window.messages.back().value, MessageBus::DELIVERY_ROUNDS - 1);
    EXPECT_EQ(MessageBus::Get().WaitingCount(&window), 1u);
}

// A handler that throws lets the exception go on to the event loop; the
// messages after the one that threw come with the next batch.
TEST(MessageBus, MessagesAfterOneWhoseHandlerThrewStillArrive)
{
    BusRecorder window;
    window.SubscribeTo(TOPIC_VIDEO_LOST);
    for (int32_t i = 0; i < 5; ++i)
        MessageBus::Get().Post(TOPIC_VIDEO_LOST, i);
    window.Bind(EVT_BUS_MESSAGE, [&](wxCommandEvent& event) {
        event.Skip();
        if (event.GetInt() == 2)
            throw std::runtime_error("handler failed");
    });

    EXPECT_THROW(window.Collect(), std::runtime_error);
    MessageBus::Get().Post(TOPIC_VIDEO_LOST, 5);
    window.Collect();
    std::vector<long> values;
    for (const Message& message : window.messages)
        values.push_back(message.value);
    EXPECT_EQ(values, (std::vector<long>{0, 1, 3, 4, 5}));
    EXPECT_EQ(window.batchEnds, std::vector<size_t>{5});
}

// With the event loop running, a batch that leaves messages waiting is
// followed by the next on the loop's next turn, while a message posted after
// a batch that left none waits for the pause.
TEST(MessageBus, PacesItsBatchesByTheEventLoop)
{
    BusRecorder window;
    window.SubscribeTo(TOPIC_VIDEO_LOST);
    MessageBus& bus = MessageBus::Get();
    const size_t total = MessageBus::BATCH_LIMIT + 1;
    for (size_t i = 0; i < total; ++i)
        bus.Post(TOPIC_VIDEO_LOST, static_cast<int32_t>(i));

    TickingLoop loop;
    std::vector<unsigned> endTicks;
    std::vector<Clock::time_point> endTimes;
    window.Bind(EVT_BUS_BATCH_END, [&](wxCommandEvent& event) {
        endTicks.push_back(loop.Ticks());
        endTimes.push_back(Clock::now());
        // Posted once the bus is done with the batch that emptied the queue.
        if (endTicks.size() == 2)
            window.CallAfter([&] { bus.Post(TOPIC_VIDEO_LOST, -1); });
        event.Skip();
    });
    loop.RunUntil([&] { return endTicks.size() == 3; });

    ASSERT_EQ(window.batchEnds, (std::vector<size_t>{total - 1, total, total + 1}));
    EXPECT_EQ(window.messages.back().value, -1);
    EXPECT_LE(endTicks[1] - endTicks[0], 2u) << "the second batch waited for the pause";
    EXPECT_GE(endTimes[2] - endTimes[1], std::chrono::milliseconds(30))
        << "the message after an emptied batch did not wait";
}

// The last window left still gets its next batch when another window
// unsubscribes in the middle of one.
TEST(MessageBus, TheWindowLeftGetsItsNextBatchAfterAnotherLeavesInTheMiddleOfOne)
{
    BusRecorder stays;
    BusRecorder leaves;
    stays.SubscribeTo(TOPIC_VIDEO_LOST);
    leaves.SubscribeTo(TOPIC_VIDEO_LOST);
    const size_t total = MessageBus::BATCH_LIMIT + 1;
    for (size_t i = 0; i < total; ++i)
        MessageBus::Get().Post(TOPIC_VIDEO_LOST, static_cast<int32_t>(i));
    size_t staysBatchesWhenLeft = 0;
    leaves.Bind(EVT_BUS_MESSAGE, [&](wxCommandEvent& event) {
        if (leaves.messages.size() == 10) {
            staysBatchesWhenLeft = stays.batchEnds.size();
            MessageBus::Get().Unsubscribe(&leaves);
        }
        event.Skip();
    });

    TickingLoop().RunUntil([&] { return stays.batchEnds.size() == 2; });

    EXPECT_EQ(staysBatchesWhenLeft, 1u); // the window left had a batch to come
    EXPECT_EQ(stays.messages.size(), total);
    EXPECT_EQ(stays.batchEnds, (std::vector<size_t>{total - 1, total}));
    // The window that left gets nothing after the message it left in.
    EXPECT_EQ(leaves.messages.size(), 11u);
    EXPECT_TRUE(leaves.batchEnds.empty());
}

TEST(MessageBus, MessagesFromManyThreadsArriveWholeAndInPostingOrder)
{
    BusRecorder window;
    window.SubscribeTo(TOPIC_RUNTIME_ERROR);
    window.SubscribeTo(TOPIC_SENSORS);
    const int threads = 8;
    const int perThread = 300;

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                // Each text is built, posted and destroyed by the posting thread.
                const wxString text = wxString::Format("thread %d message %d", t, i);
                MessageBus::Get().Post(TOPIC_RUNTIME_ERROR, t, text, i);
                MessageBus::Get().Post(TOPIC_SENSORS, t, i);
            }
        });
    }
    // The GUI thread keeps posting and delivering meanwhile.
    for (int i = 0; i < perThread; ++i) {
        MessageBus::Get().Post(TOPIC_SENSORS, threads, i);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    for (std::thread& poster : posters)
        poster.join();

    std::vector<int> nextText(threads, 0);
    std::vector<int> nextSensors(threads + 1, 0);
    for (const Message& m : window.Collect()) {
        if (m.topic == TOPIC_RUNTIME_ERROR) {
            const int t = static_cast<int>(m.value);
            ASSERT_EQ(m.extra, nextText[t]);
            ASSERT_EQ(m.text,
                      "thread " + std::to_string(t) + " message " + std::to_string(m.extra));
            ++nextText[t];
        }
        else {
            const int t = static_cast<int>(m.extra);
            ASSERT_EQ(m.value, nextSensors[t]);
            ++nextSensors[t];
        }
    }
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(nextText[t], perThread);
        EXPECT_EQ(nextSensors[t], perThread);
    }
    EXPECT_EQ(nextSensors[threads], perThread);
}

TEST(MessageBus, WindowsComingAndGoingWhileThreadsPost)
{
    std::atomic<bool> done{false};
    std::thread poster([&done] {
        for (int i = 0; i < 20000; ++i)
            MessageBus::Get().Post(TOPIC_VIDEO_LOST, i);
        done = true;
    });
    // Each window is destroyed while the poster may be queueing for it.
    while (!done) {
        BusRecorder window;
        window.SubscribeTo(TOPIC_VIDEO_LOST);
    }
    poster.join();
    wxAppConsole::GetInstance()->ProcessPendingEvents();
}
