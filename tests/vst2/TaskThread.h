#pragma once

// A thread of a test that plays one of a host's threads (a GUI thread that is not the test's,
// an editor thread): runs the tasks it is given one after another.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vst2test {

class TaskThread
{
public:
    TaskThread() : worker([this] { loop(); }) {}
    ~TaskThread()
    {
        run(nullptr);
        worker.join();
    }

    // Runs task on the thread and waits for it; null ends the thread.
    void run(std::function<void()> task)
    {
        std::unique_lock<std::mutex> lock(mutex);
        pending = std::move(task);
        hasTask = true;
        wake.notify_all();
        wake.wait(lock, [this] { return !hasTask; });
    }

private:
    void loop()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return hasTask; });
            std::function<void()> task = std::move(pending);
            bool stop = !task;
            if (task)
                task();
            hasTask = false;
            wake.notify_all();
            if (stop)
                return;
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool hasTask = false;
    std::thread worker;
};

} // namespace vst2test
