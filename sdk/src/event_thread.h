// The library's own thread: it runs timed actions (signals, sensor changes,
// video alarms), and the actions call the program's callbacks from it.
#ifndef TVLO_SDK_EVENT_THREAD_H
#define TVLO_SDK_EVENT_THREAD_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tvlo {

class EventThread {
public:
    using Clock = std::chrono::steady_clock;

    struct Timer {
        Clock::duration first;  // after Start
        Clock::duration period; // zero: once
        std::function<void()> action;
    };

    ~EventThread() { Stop(); }

    void Start(std::vector<Timer> timers);
    // Stops and joins the thread; no action runs after it returns.
    void Stop();

    // True on the thread of any EventThread, that is inside a callback.
    static bool IsCurrentThread();

private:
    struct Pending {
        Clock::time_point due;
        Clock::duration period;
        std::function<void()> action;
    };

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<Pending> m_pending;
    std::thread m_thread;
};

} // namespace tvlo

#endif
