// message_bus.cpp - the process-wide bus: subscriptions by topic, and a copy
// of every message queued for each subscriber from any thread.
#include "message_bus.h"

#include <algorithm>

wxDEFINE_EVENT(EVT_BUS_MESSAGE, wxCommandEvent);

MessageBus& MessageBus::Get()
{
    static MessageBus bus;
    return bus;
}

bool MessageBus::IsValidTopic(int topic)
{
    return topic >= BUS_TOPIC_BASE && topic < BUS_TOPIC_BASE + BUS_TOPIC_COUNT;
}

void MessageBus::Subscribe(wxEvtHandler* handler, int topic)
{
    if (handler == nullptr || !IsValidTopic(topic))
        return;
    BusSubscriber subscriber{{}, handler};
    subscriber.topicFlags.set(topic - BUS_TOPIC_BASE);
    const std::lock_guard<std::mutex> guard(m_lock);
    m_subscribers.push_back(subscriber);
}

void MessageBus::Unsubscribe(wxEvtHandler* handler)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_subscribers.erase(std::remove_if(m_subscribers.begin(), m_subscribers.end(),
                                       [handler](const BusSubscriber& subscriber) {
                                           return subscriber.handler == handler;
                                       }),
                        m_subscribers.end());
}

void MessageBus::Dispatch(const wxCommandEvent& event)
{
    const int topic = event.GetId();
    if (!IsValidTopic(topic))
        return;
    // The lock is held while queueing, so a window that unsubscribes in its
    // destructor cannot go away between the check and the hand-over.
    const std::lock_guard<std::mutex> guard(m_lock);
    for (const BusSubscriber& subscriber : m_subscribers) {
        if (!subscriber.topicFlags.test(topic - BUS_TOPIC_BASE))
            continue;
        // The copy gets a text of its own: the GUI thread reads it later,
        // while the posting thread may already reuse or destroy its event.
        auto* copy = static_cast<wxCommandEvent*>(event.Clone());
        copy->SetString(event.GetString().Clone());
        wxQueueEvent(subscriber.handler, copy);
    }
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
