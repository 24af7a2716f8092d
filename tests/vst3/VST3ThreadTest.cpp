// The built bundle with its UI thread and audio thread busy at once: values, states and
// messages cross while blocks are processed (run under ThreadSanitizer as well).

#include "VST3TestSignals.h"
#include "Vst3TestHost.h"

#include "ParameterChangeMessage.h"
#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace zubvst3test {
namespace {

using namespace Steinberg::Vst;

TEST(VST3Threads, UiThreadWorkWhileTheAudioThreadProcesses)
{
    std::string error;
    auto module = Vst3Module::load(builtBundle(), &error);
    ASSERT_TRUE(module) << error;
    auto plugin = Vst3Plugin::create(*module, &error);
    ASSERT_TRUE(plugin) << error;
    // Float stereo at 48 kHz in blocks of 128, the sizes the audio thread below uses.
    ASSERT_TRUE(plugin->start(48000.0, 128, kSample32, SpeakerArr::kStereo));

    std::atomic<bool> stop{false};
    std::atomic<int32> blocks{0};
    bool finite = true;
    std::thread audio([&] {
        AudioBuffers<float> in(2, 128), out(2, 128);
        ParameterChanges changes, outChanges;
        // Runs until stop is set and at least 200 blocks are done, so processing overlaps all of
        // the UI thread's work.
        for (int32 b = 0; !stop.load(std::memory_order_acquire) || b < 200; ++b) {
            changes.clear();
            outChanges.clear();
            changes.add(kParamTune, 0, (b % 10) / 10.0);
            // Host bypass flips every 50 blocks: 0 at block 0, 1 at block 50, 0 at block 100.
            if (b % 50 == 0)
                changes.add(kIndexHostBypass, 0, (b / 50) % 2);
            fillSignal(in, b);
            plugin->process(in, out, 128, &changes, &outChanges);
            for (int32 c = 0; c < 2; ++c)
                for (int32 i = 0; i < 128; ++i)
                    finite = finite && std::isfinite(out.channel(c)[i]);
            blocks.store(b + 1, std::memory_order_release);
        }
    });

    // The UI thread: host edits on the controller, processor states both ways, messages.
    ParameterChange change{uint32_t(kParamDecay), 0.5};
    unsigned char message[64];
    for (int32 round = 0; round < 300; ++round) {
        plugin->controller()->setParamNormalized(kParamMix, (round % 7) / 7.0);
        change.value = (round % 5) / 5.0;
        const uint32_t size = buildParameterChangeMessage(&change, 1, message, sizeof message);
        // The decay message reaches the component from this thread while the audio thread
        // processes.
        plugin->sendToComponent("CntToProc", "MyCntData", message, size);

        // Nine doubles, hence the 72 bytes expected back from getState. Slot 1 cycles through 0,
        // 1/3 and 2/3.
        double state[9] = {0.5, (round % 3) / 3.0, 0.6, 0.3, 0.5, 0.5, 0.1, 0.0, 0.0};
        MemoryStream in(state, sizeof state);
        EXPECT_EQ(plugin->component()->setState(&in), kResultOk);
        MemoryStream out;
        EXPECT_EQ(plugin->component()->getState(&out), kResultOk);
        EXPECT_EQ(out.getSize(), 72);
        if (round % 16 == 0)
            std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(finite);
    EXPECT_GE(blocks.load(), 200);

    // What the UI thread restored last is what the processor keeps.
    MemoryStream saved;
    ASSERT_EQ(plugin->component()->getState(&saved), kResultOk);
    double values[9];
    std::memcpy(values, bytesOf(saved).data(), sizeof values);
    // The last setState (round 299: 0.6 in slot 2, 2/3 in slot 1) is expected to win over that
    // round's decay message of 0.8 and over the controller's mix edits.
    EXPECT_EQ(values[kParamDecay], 0.6);
    EXPECT_EQ(values[kParamMix], (299 % 3) / 3.0);
}

} // namespace
} // namespace zubvst3test
