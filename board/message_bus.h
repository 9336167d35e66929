// message_bus.h - the process-wide relay that carries short messages (progress
// texts, SDK notifications) from any thread to the windows that subscribed to
// them. A message is a wxCommandEvent of type EVT_BUS_MESSAGE whose id is the
// topic; the bus queues a copy of it for every subscriber of that topic, and
// the GUI thread handles it later through the window's event table:
//
//     EVT_COMMAND(TOPIC_PROGRESS, EVT_BUS_MESSAGE, MyWindow::OnProgress)
#ifndef TVLO_MESSAGE_BUS_H
#define TVLO_MESSAGE_BUS_H

#include <bitset>
#include <cstdint>
#include <mutex>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

// The event type of every bus message: id = topic, string = text,
// int = value, extra long = second value.
wxDECLARE_EVENT(EVT_BUS_MESSAGE, wxCommandEvent);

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
    // The one bus of the process.
    static MessageBus& Get();

    // Adds one subscription of handler to topic. Every call adds a record, so
    // a handler subscribed twice to a topic gets its messages twice. A topic
    // outside the bus's range, or a null handler, is ignored.
    void Subscribe(wxEvtHandler* handler, int topic);

    // Removes every subscription of handler. A window calls it from its
    // destructor, so that no message is queued for it afterwards.
    void Unsubscribe(wxEvtHandler* handler);

    // Queues a copy of event (with its own copy of the text) for every
    // subscriber of the event's id. Safe to call from any thread.
    void Dispatch(const wxCommandEvent& event);

    // TOPIC_PROGRESS with text and lineMode as value.
    void PostProgress(const wxString& text, int lineMode);
    // topic with value.
    void Post(int topic, int32_t value);
    // topic with text, value and extra.
    void Post(int topic, int32_t value, const wxString& text, int32_t extra);
    // topic with extra and value; note the extra value comes first.
    void Post(int topic, int32_t extra, int32_t value);

private:
    struct BusSubscriber {
        std::bitset<BUS_TOPIC_COUNT> topicFlags;
        wxEvtHandler* handler; // not owned
    };

    MessageBus() = default;

    static bool IsValidTopic(int topic);

    std::mutex m_lock; // guards m_subscribers: windows come and go on the GUI thread
    std::vector<BusSubscriber> m_subscribers;
};

#endif // TVLO_MESSAGE_BUS_H
