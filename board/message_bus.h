// message_bus.h - the process-wide relay that carries short messages (progress
// texts, SDK notifications) from any thread to the windows that subscribed to
// them. A message is a wxCommandEvent of type EVT_BUS_MESSAGE whose id is the
// topic; the GUI thread hands it to the window's event table:
//
//     EVT_COMMAND(TOPIC_PROGRESS, EVT_BUS_MESSAGE, MyWindow::OnProgress)
//
// Posting never waits for the GUI thread and costs no wx event per message:
// the bus keeps each window's messages in a mailbox of its own and queues one
// wake-up event for the window when the first one arrives. On the GUI thread
// the wake-up hands the window a batch of at most BATCH_LIMIT messages, in
// posting order, then EVT_BUS_BATCH_END. Later batches come from a timer: at
// once on the event loop's next round when messages are still waiting, so
// input, timers and painting get their turn in between and a flood of
// notifications never freezes the window; a few milliseconds later when the
// batch left none, so that a steady stream is handled every few milliseconds
// rather than once per notification.
#ifndef TVLO_MESSAGE_BUS_H
#define TVLO_MESSAGE_BUS_H

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

// The event type of every bus message: id = topic, string = text,
// int = value, extra long = second value.
wxDECLARE_EVENT(EVT_BUS_MESSAGE, wxCommandEvent);
// Processed by a subscribed window right after the last message of each batch
// the bus hands it, so that work such as layout is done once per batch.
wxDECLARE_EVENT(EVT_BUS_BATCH_END, wxCommandEvent);

// The 128 valid topics are BUS_TOPIC_BASE .. BUS_TOPIC_BASE + BUS_TOPIC_COUNT - 1.
enum : int {
    BUS_TOPIC_BASE = 30000,
    BUS_TOPIC_COUNT = 128,
};

enum : int {
    TOPIC_PROGRESS = 30000,          // text; PROGRESS_NEW_LINE or PROGRESS_SAME_LINE
    TOPIC_VIDEO_DETECTED = 30001,    // value: channel handle
    TOPIC_VIDEO_LOST = 30002,        // value: channel handle
    TOPIC_SIGNAL_OTHER = 30003,      // text; value: board index; extra: -1
    TOPIC_RUNTIME_ERROR = 30004,     // text; value: board index; extra: -1
    TOPIC_FATAL_ERROR = 30005,       // text; value: board index; extra: -1
    TOPIC_PCI_CONGESTION = 30006,    // text; value: board index; extra: -1
    TOPIC_CORE_TEMPERATURE = 30007,  // text; value: board index; extra: -1
    TOPIC_BOARD_TEMPERATURE = 30008, // text; value: board index; extra: fan status
    TOPIC_SENSORS = 30009,           // value: sensor state map; extra: board index
    TOPIC_FRAME_READY = 30010,       // not posted by this program
};

// The value of a TOPIC_PROGRESS message.
enum : int {
    PROGRESS_NEW_LINE = 0,  // a step starts: the text opens a new line
    PROGRESS_SAME_LINE = 1, // its outcome: the text joins the last line
};

class MessageBus {
public:
    // The most messages a window is handed before the event loop gets its
    // turn again.
    static constexpr size_t BATCH_LIMIT = 2048;
    // The most batches DeliverWaiting hands over in one call.
    static constexpr int DELIVERY_ROUNDS = 16;

    // The one bus of the process.
    static MessageBus& Get();

    // Adds one subscription of handler to topic. Every call adds a record, so
    // a handler subscribed twice to a topic gets its messages twice. A topic
    // outside the bus's range, or a null handler, is ignored. GUI thread.
    void Subscribe(wxEvtHandler* handler, int topic);

    // Removes every subscription of handler and drops the messages still
    // waiting for it. A window calls it from its destructor, so that nothing
    // is queued for it afterwards. GUI thread.
    void Unsubscribe(wxEvtHandler* handler);

    // Each post queues a copy of its message (with its own copy of the
    // text) for every subscriber of the topic. Safe to call from any thread.
    //
    // TOPIC_PROGRESS with text and lineMode as value.
    void PostProgress(const wxString& text, int lineMode);
    // topic with value.
    void Post(int topic, int32_t value);
    // topic with text, value and extra.
    void Post(int topic, int32_t value, const wxString& text, int32_t extra);
    // topic with extra and value; note the extra value comes first.
    void Post(int topic, int32_t extra, int32_t value);
    // As the form above, for a state of which only the latest value counts:
    // a message of the same topic and extra that still waits for a
    // subscriber takes the new value in its place in the queue, instead of
    // being followed by a second one, so a board's sensor map replaces the
    // one of that board still waiting.
    void PostLatest(int topic, int32_t extra, int32_t value);

    // Hands handler every message waiting for it, now, each batch followed by
    // EVT_BUS_BATCH_END, until none waits (also what is posted meanwhile),
    // in DELIVERY_ROUNDS batches at most. GUI thread; for a window that must
    // see everything posted so far before it goes on (the exit sequence).
    void DeliverWaiting(wxEvtHandler* handler);
    // Messages waiting for handler.
    size_t WaitingCount(wxEvtHandler* handler) const;

private:
    struct Mailbox;

    struct BusSubscriber {
        std::bitset<BUS_TOPIC_COUNT> topicFlags;
        wxEvtHandler* handler; // not owned
        Mailbox* mailbox;      // the handler's, owned by the bus
    };

    struct BusMessage {
        int topic;
        int32_t value;
        int32_t extra;
        wxString text;
    };

    // The messages waiting for one subscribed handler, in posting order.
    struct Mailbox {
        wxEvtHandler* handler; // not owned
        std::deque<BusMessage> messages;
        uint64_t frontSequence = 0; // number of messages.front() since the start
        // Messages of DispatchLatest still waiting: (topic, extra) -> number.
        std::map<std::pair<int, int32_t>, uint64_t> latest;
        // A wake-up event is queued, a batch is being handed over or the
        // next batch is due: posting need not wake the handler again.
        bool awake = false;
        bool resumeDue = false; // the next batch waits for the resume timer
    };

    class ResumeTimer;

    MessageBus();
    ~MessageBus();

    static bool IsValidTopic(int topic);
    Mailbox* FindMailbox(wxEvtHandler* handler) const;
    bool IsSubscribed(wxEvtHandler* handler) const;
    // Queues a copy of event for every subscriber of the event's id.
    void Dispatch(const wxCommandEvent& event);
    // The same through the latest-value rule of PostLatest.
    void DispatchLatest(const wxCommandEvent& event);
    void Enqueue(const wxCommandEvent& event, bool latest);
    static void Append(Mailbox& box, const wxCommandEvent& event, bool latest);
    // Queues the wake-up event for the mailbox's handler unless it is awake.
    static void WakeUp(Mailbox& box);
    static void QueueWakeUpEvent(const Mailbox& box);
    // Takes up to limit of the messages waiting for handler, oldest first.
    std::vector<BusMessage> TakeBatch(wxEvtHandler* handler, size_t limit);
    // Puts messages taken for handler but not handed over back in front of
    // its mailbox.
    void PutBack(wxEvtHandler* handler, std::vector<BusMessage>::iterator first,
                 std::vector<BusMessage>::iterator last);
    // Whether handler is still subscribed, given the number of
    // unsubscriptions seen when it last was.
    bool StillSubscribed(wxEvtHandler* handler, unsigned& unsubscriptionsSeen) const;
    // Hands handler up to limit waiting messages and then EVT_BUS_BATCH_END.
    void DeliverBatch(wxEvtHandler* handler, size_t limit);
    // After a batch of handed messages: sleep when the batch was empty, else
    // arrange the next one.
    void FinishBatch(wxEvtHandler* handler, size_t handed);
    // The resume timer fired: the handlers whose next batch is due get it
    // when messages wait for them, else they sleep.
    void Resume();
    void OnWakeUp(wxThreadEvent& event);

    mutable std::mutex m_lock; // guards the lists and mailboxes, not the timer
    std::vector<BusSubscriber> m_subscribers;
    std::vector<std::unique_ptr<Mailbox>> m_mailboxes;
    std::unique_ptr<ResumeTimer> m_resumeTimer; // GUI thread only
    // Counts the calls of Unsubscribe, so that a batch looks the handler up
    // again only after one.
    std::atomic<unsigned> m_unsubscriptions{0};
};

#endif // TVLO_MESSAGE_BUS_H
