// message_bus.cpp - the process-wide bus: subscriptions by topic, and a copy
// of every message queued for each subscriber from any thread.
#include "message_bus.h"

#include <algorithm>
#include <limits>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include "log_files.h"

wxDEFINE_EVENT(EVT_BUS_MESSAGE, wxCommandEvent);
wxDEFINE_EVENT(EVT_BUS_BATCH_END, wxCommandEvent);

namespace {

// Queued for a handler while messages wait for it; its object is the handler.
wxDEFINE_EVENT(EVT_BUS_WAKE_UP, wxThreadEvent);

// After a batch that left nothing waiting, messages gather this long before
// the next one, so that a steady stream costs the window a few batches a
// second, not one per notification. When messages are still waiting, the
// next batch follows on the event loop's next round, after the input,
// timers and painting that are due.
constexpr int BATCH_PAUSE_MS = 40;

} // namespace

// Wakes the handlers whose next batch is due, on the GUI thread.
class MessageBus::ResumeTimer : public wxTimer {
public:
    void Notify() override { MessageBus::Get().Resume(); }
};

MessageBus::MessageBus() = default;
MessageBus::~MessageBus() = default;

MessageBus& MessageBus::Get()
{
    static MessageBus bus;
    return bus;
}

bool MessageBus::IsValidTopic(int topic)
{
    return topic >= BUS_TOPIC_BASE && topic < BUS_TOPIC_BASE + BUS_TOPIC_COUNT;
}

MessageBus::Mailbox* MessageBus::FindMailbox(wxEvtHandler* handler) const
{
    for (const std::unique_ptr<Mailbox>& box : m_mailboxes) {
        if (box->handler == handler)
            return box.get();
    }
    return nullptr;
}

void MessageBus::Subscribe(wxEvtHandler* handler, int topic)
{
    if (handler == nullptr || !IsValidTopic(topic))
        return;
    const std::lock_guard<std::mutex> guard(m_lock);
    Mailbox* box = FindMailbox(handler);
    if (box == nullptr) {
        m_mailboxes.push_back(std::make_unique<Mailbox>());
        box = m_mailboxes.back().get();
        box->handler = handler;
        handler->Bind(EVT_BUS_WAKE_UP, &MessageBus::OnWakeUp, this);
    }
    BusSubscriber subscriber{{}, handler, box};
    subscriber.topicFlags.set(topic - BUS_TOPIC_BASE);
    m_subscribers.push_back(subscriber);
}

void MessageBus::Unsubscribe(wxEvtHandler* handler)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_subscribers.erase(std::remove_if(m_subscribers.begin(), m_subscribers.end(),
                                           [handler](const BusSubscriber& subscriber) {
                                               return subscriber.handler == handler;
                                           }),
                            m_subscribers.end());
        const auto box = std::find_if(
            m_mailboxes.begin(), m_mailboxes.end(),
            [handler](const std::unique_ptr<Mailbox>& each) { return each->handler == handler; });
        if (box == m_mailboxes.end())
            return;
        m_mailboxes.erase(box);
        ++m_unsubscriptions;
        handler->Unbind(EVT_BUS_WAKE_UP, &MessageBus::OnWakeUp, this);
        if (!m_mailboxes.empty())
            return;
    }
    // The last window is going: its timer goes too, while the event loop
    // that runs it still exists.
    m_resumeTimer.reset();
}

void MessageBus::Dispatch(const wxCommandEvent& event)
{
    Enqueue(event, false);
}

void MessageBus::DispatchLatest(const wxCommandEvent& event)
{
    Enqueue(event, true);
}

void MessageBus::Enqueue(const wxCommandEvent& event, bool latest)
{
    const int topic = event.GetId();
    if (!IsValidTopic(topic))
        return;
    // The lock is held while waking a handler, so a window that unsubscribes
    // in its destructor cannot go away between the check and the hand-over.
    const std::lock_guard<std::mutex> guard(m_lock);
    for (const BusSubscriber& subscriber : m_subscribers) {
        if (!subscriber.topicFlags.test(topic - BUS_TOPIC_BASE))
            continue;
        Append(*subscriber.mailbox, event, latest);
        WakeUp(*subscriber.mailbox);
    }
}

void MessageBus::Append(Mailbox& box, const wxCommandEvent& event, bool latest)
{
    // The text is copied whole: the GUI thread reads it later, while the
    // posting thread may already reuse or destroy its event.
    BusMessage message{event.GetId(), event.GetInt(), static_cast<int32_t>(event.GetExtraLong()),
                       event.GetString().Clone()};
    const std::pair<int, int32_t> key(message.topic, message.extra);
    if (latest) {
        const auto waiting = box.latest.find(key);
        if (waiting != box.latest.end()) {
            box.messages[waiting->second - box.frontSequence] = std::move(message);
            return;
        }
    }
    // Recorded only once it is queued: a push that throws (no memory left)
    // leaves no number pointing past the queue's end.
    const uint64_t number = box.frontSequence + box.messages.size();
    box.messages.push_back(std::move(message));
    if (latest)
        box.latest.emplace(key, number);
}

void MessageBus::WakeUp(Mailbox& box)
{
    if (box.awake)
        return;
    // Marked awake only once the event is queued: a wake-up that could not
    // be queued is tried again by the next post.
    QueueWakeUpEvent(box);
    box.awake = true;
}

void MessageBus::QueueWakeUpEvent(const Mailbox& box)
{
    auto* event = new wxThreadEvent(EVT_BUS_WAKE_UP);
    event->SetEventObject(box.handler);
    wxQueueEvent(box.handler, event);
}

std::vector<MessageBus::BusMessage> MessageBus::TakeBatch(wxEvtHandler* handler, size_t limit)
{
    std::vector<BusMessage> batch;
    const std::lock_guard<std::mutex> guard(m_lock);
    Mailbox* box = FindMailbox(handler);
    if (box == nullptr)
        return batch;
    const size_t count = std::min(limit, box->messages.size());
    batch.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        BusMessage& message = box->messages.front();
        // Once handed over, a latest value is followed, not replaced.
        const auto waiting = box->latest.find(std::make_pair(message.topic, message.extra));
        if (waiting != box->latest.end() && waiting->second == box->frontSequence)
            box->latest.erase(waiting);
        batch.push_back(std::move(message));
        box->messages.pop_front();
        ++box->frontSequence;
    }
    return batch;
}

void MessageBus::PutBack(wxEvtHandler* handler, std::vector<BusMessage>::iterator first,
                         std::vector<BusMessage>::iterator last)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    Mailbox* box = FindMailbox(handler);
    if (box == nullptr)
        return;
    // They take back their own numbers, so the numbers of the latest values
    // still waiting stay right; they themselves are no longer replaced.
    box->frontSequence -= static_cast<uint64_t>(last - first);
    box->messages.insert(box->messages.begin(), std::make_move_iterator(first),
                         std::make_move_iterator(last));
}

bool MessageBus::StillSubscribed(wxEvtHandler* handler, unsigned& unsubscriptionsSeen) const
{
    const unsigned unsubscriptions = m_unsubscriptions;
    if (unsubscriptions == unsubscriptionsSeen)
        return true;
    if (!IsSubscribed(handler))
        return false;
    unsubscriptionsSeen = unsubscriptions;
    return true;
}

void MessageBus::OnWakeUp(wxThreadEvent& event)
{
    DeliverBatch(static_cast<wxEvtHandler*>(event.GetEventObject()), BATCH_LIMIT);
}

void MessageBus::DeliverWaiting(wxEvtHandler* handler)
{
    // A batch holds what waited when it was taken; what is posted while it
    // is handed over comes with the next. A poster that never stops (a
    // library that still calls callbacks it was told to drop) cannot hold the
    // caller: after the last round the rest waits for the event loop.
    for (int round = 0; round < DELIVERY_ROUNDS; ++round) {
        DeliverBatch(handler, std::numeric_limits<size_t>::max());
        if (WaitingCount(handler) == 0)
            return;
    }
}

void MessageBus::DeliverBatch(wxEvtHandler* handler, size_t limit)
{
    // The batch is taken under one lock; what is posted meanwhile waits for
    // the next one.
    std::vector<BusMessage> batch = TakeBatch(handler, limit);
    unsigned unsubscriptions = m_unsubscriptions;
    size_t handed = 0;
    try {
        // The log entries of the whole batch are written once, at its end.
        const LogWriteBatch logs;
        // A handler that unsubscribed meanwhile may be gone: it gets nothing
        // more.
        for (; handed < batch.size() && StillSubscribed(handler, unsubscriptions); ++handed) {
            const BusMessage& message = batch[handed];
            wxCommandEvent event(EVT_BUS_MESSAGE, message.topic);
            event.SetString(message.text);
            event.SetInt(message.value);
            event.SetExtraLong(message.extra);
            handler->ProcessEvent(event);
        }
        if (handed > 0 && StillSubscribed(handler, unsubscriptions)) {
            wxCommandEvent end(EVT_BUS_BATCH_END);
            handler->ProcessEvent(end);
        }
    }
    catch (...) {
        // The message that threw counts as handed; the rest still gets
        // delivered.
        PutBack(handler, batch.begin() + std::min(handed + 1, batch.size()), batch.end());
        FinishBatch(handler, 1);
        throw;
    }
    FinishBatch(handler, handed);
}

void MessageBus::FinishBatch(wxEvtHandler* handler, size_t handed)
{
    bool more = false;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        Mailbox* box = FindMailbox(handler);
        if (box == nullptr)
            return;
        if (handed == 0 && box->messages.empty()) {
            box->awake = false;
            return;
        }
        // The handler stays awake: what is posted meanwhile waits for the
        // next batch instead of waking it again.
        more = !box->messages.empty();
        box->resumeDue = true;
    }
    // The event loop handles what is due before the next batch; without a
    // running loop nothing else waits, and it follows at once.
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr || !loop->IsRunning()) {
        Resume();
        return;
    }
    if (!m_resumeTimer)
        m_resumeTimer = std::make_unique<ResumeTimer>();
    const int delay = more ? 0 : BATCH_PAUSE_MS;
    if (!m_resumeTimer->IsRunning() || delay < m_resumeTimer->GetInterval())
        m_resumeTimer->StartOnce(delay);
}

void MessageBus::Resume()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    for (const std::unique_ptr<Mailbox>& box : m_mailboxes) {
        if (!box->resumeDue)
            continue;
        box->resumeDue = false;
        if (box->messages.empty())
            box->awake = false; // the next post wakes it
        else
            QueueWakeUpEvent(*box);
    }
}

bool MessageBus::IsSubscribed(wxEvtHandler* handler) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return FindMailbox(handler) != nullptr;
}

size_t MessageBus::WaitingCount(wxEvtHandler* handler) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const Mailbox* box = FindMailbox(handler);
    return box == nullptr ? 0 : box->messages.size();
}

void MessageBus::Post(int topic, int32_t value, const wxString& text, int32_t extra)
{
    wxCommandEvent event(EVT_BUS_MESSAGE, topic);
    event.SetString(text);
    event.SetInt(value);
    event.SetExtraLong(extra);
    Dispatch(event);
}

void MessageBus::PostProgress(const wxString& text, int lineMode)
{
    Post(TOPIC_PROGRESS, lineMode, text, 0);
}

void MessageBus::Post(int topic, int32_t value)
{
    Post(topic, value, wxString(), 0);
}

void MessageBus::Post(int topic, int32_t extra, int32_t value)
{
    Post(topic, value, wxString(), extra);
}

void MessageBus::PostLatest(int topic, int32_t extra, int32_t value)
{
    wxCommandEvent event(EVT_BUS_MESSAGE, topic);
    event.SetInt(value);
    event.SetExtraLong(extra);
    DispatchLatest(event);
}
