/*
 * Runs timed actions on one thread. Start turns each timer's first delay into a due time counted
 * from a single moment and starts Run. Run keeps sleeping until the earliest due entry, runs it,
 * and then reschedules or drops it. Stop sets m_stopping under the mutex and wakes the thread so
 * that a wait ends early.
 */
#include "event_thread.h"

#include <algorithm>

namespace tvlo {
namespace {
thread_local bool t_isEventThread = false;
}

bool EventThread::IsCurrentThread()
{
    return t_isEventThread;
}

void EventThread::Start(std::vector<Timer> timers)
{
    const Clock::time_point now = Clock::now();
    for (Timer& t : timers)
        m_pending.push_back({now + t.first, t.period, std::move(t.action)});
    m_stopping = false;
    m_thread = std::thread(&EventThread::Run, this);
}

void EventThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void EventThread::Run()
{
    t_isEventThread = true;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The loop also ends once every one-shot entry has run and nothing is pending.
    while (!m_stopping && !m_pending.empty()) {
        auto next =
            std::min_element(m_pending.begin(), m_pending.end(),
                             [](const Pending& a, const Pending& b) { return a.due < b.due; });
        if (m_wake.wait_until(lock, next->due, [this] { return m_stopping; }))
            break;
        // A wake before the due time goes round the loop and picks the earliest entry again.
        if (Clock::now() < next->due)
            continue;
        // The action is copied because erase would destroy it. A periodic entry moves on by its
        // period from its old due time, so an action that ran late is followed at once by a
        // catch-up run.
        std::function<void()> action = next->action;
        if (next->period > Clock::duration::zero())
            next->due += next->period;
        else
            m_pending.erase(next);
        // The action calls the program's callbacks, which may call back into
        // the library: no lock of ours is held meanwhile.
        lock.unlock();
        action();
        lock.lock();
    }
}

} // namespace tvlo
