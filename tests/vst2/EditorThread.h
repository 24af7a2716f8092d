#pragma once

// A VST 2.4 host's editor thread, as Ardour has one: it sends the effect effEditIdle every 40 ms
// and makes the editor calls the test gives it (open, close, rectangle, keys, wheel) between two
// idles, while the test's own thread plays the host's GUI thread.

#include "VstInterface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vst2test {

class EditorThread
{
public:
    static constexpr std::chrono::milliseconds kIdlePeriod{40};

    explicit EditorThread(AEffect* effect) : effect(effect), worker([this] { loop(); }) {}
    ~EditorThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        worker.join();
    }
    EditorThread(const EditorThread&) = delete;
    EditorThread& operator=(const EditorThread&) = delete;

    // Runs task on the editor thread between two idles and waits for it.
    void run(std::function<void()> task)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const uint64_t ticket = ++queued;
        tasks.push_back(std::move(task));
        wake.notify_all();
        wake.wait(lock, [&] { return finished >= ticket; });
    }
    // One dispatcher call on the editor thread; its answer.
    intptr_t call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
    {
        intptr_t answer = 0;
        run([&] { answer = effect->dispatcher(effect, opcode, index, value, ptr, opt); });
        return answer;
    }
    // Waits until count more idles were sent.
    void waitForIdles(int count)
    {
        const int target = idles.load() + count;
        while (idles.load() < target)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int idleCount() const { return idles.load(); }
    std::thread::id id() const { return worker.get_id(); }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        auto next = std::chrono::steady_clock::now() + kIdlePeriod;
        while (!quit) {
            while (!tasks.empty()) {
                std::function<void()> task = std::move(tasks.front());
                tasks.pop_front();
                lock.unlock();
                task();
                lock.lock();
                ++finished;
                wake.notify_all();
            }
            if (std::chrono::steady_clock::now() >= next) {
                lock.unlock();
                effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
                idles.fetch_add(1);
                lock.lock();
                next = std::chrono::steady_clock::now() + kIdlePeriod;
            }
            wake.wait_until(lock, next, [this] { return quit || !tasks.empty(); });
        }
    }

    AEffect* effect;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    uint64_t queued = 0;
    uint64_t finished = 0;
    bool quit = false;
    std::atomic<int> idles{0};
    std::thread worker; // last: it starts with everything above in place
};

} // namespace vst2test
