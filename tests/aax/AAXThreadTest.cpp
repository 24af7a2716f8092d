// The hand-over between the host's threads: blocks on an audio thread, the direct-data timer on a
// second thread and parameter changes and messages on the GUI thread, all at once; chunks and
// parameters from a host thread while the GUI thread ticks an open editor, or opens and closes
// its view; the editor's hand-over fed by several threads at once. Run under ThreadSanitizer in
// the TSan build.

#include "AAXTestSupport.h"

#include "IdleUpdate_ZUB_Handler.h"
#include "ParameterChangeMessage.h"
#include "ZUBAnimKnob.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUB_AAX_EditorHandOver.h"
#include "ZUB_AAX_EditorWrapper.h"
#include "ZUB_AAX_Layout.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"
#include "ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI.h"

#include "vstgui/Headless.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace aaxtest;

namespace {
constexpr int32_t kBlocks = 400;

std::unique_ptr<Bundle> linkedPlugin()
{
    std::string error;
    auto plugin = Bundle::attach(linkedEntryPoints(), &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

// Runs blocks on one thread and the timer on another until `blocks` blocks are done.
template <typename Gui>
void runConcurrently(Instance& instance, Gui&& gui, const std::function<void()>& betweenBlocks = {})
{
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> in(64, 0.0f), outL(64), outR(64);
        in[0] = 1.0f;
        float* inPtr[] = {in.data(), in.data()};
        float* outPtr[] = {outL.data(), outR.data()};
        for (int32_t b = 0; b < kBlocks; ++b) {
            instance.render(inPtr, outPtr, 64);
            if (betweenBlocks)
                betweenBlocks();
        }
        done.store(true);
    });
    std::thread timer([&] {
        while (!done.load()) {
            instance.timerTick();
            std::this_thread::yield();
        }
    });
    gui(done);
    audio.join();
    timer.join();
}
// Two saved states, Damp 0.2 at 100 % and Damp 0.8 at 150 %: each restore changes values and the
// window's zoom.
void saveTwoStates(const Bundle& plugin, std::vector<uint8_t> (&states)[2])
{
    for (int32_t s = 0; s < 2; ++s) {
        Instance source(plugin, Component::Stereo);
        source.userEdit("3: Damp", s == 0 ? 0.2 : 0.8);
        ASSERT_EQ(aaxhost::restoreProductStateAtZoom(source, s == 0 ? 100 : 150), AAX_SUCCESS);
        AAX_Result result = AAX_ERROR_NULL_OBJECT;
        states[s] = Instance::chunkData(source.getChunk(kAll, &result));
        ASSERT_EQ(result, AAX_SUCCESS);
    }
}

constexpr int32_t kHostRounds = 60;

// A host thread that restores the two states in turn and sets Mix and Decay, kHostRounds times;
// done once it is through.
std::thread restoreAndSetOnAHostThread(Instance& instance, const std::vector<uint8_t> (&states)[2],
                                       std::atomic<bool>& done)
{
    return std::thread([&instance, &states, &done] {
        for (int32_t i = 0; i < kHostRounds; ++i) {
            EXPECT_EQ(instance.setChunk(kAll, states[i % 2]), AAX_SUCCESS);
            instance.userEdit("1: Mix", (i % 10) / 10.0);
            instance.automate("2: Decay", (i % 20) / 20.0);
            std::this_thread::yield();
        }
        done.store(true);
    });
}

// The window shows what the host thread did in its last round: values, state and zoom.
void expectTheLastHostRound(ZUB_AAX_EditorWrapper& editor, const aaxhost::ViewContainer& view)
{
    constexpr int32_t last = kHostRounds - 1;
    auto& panel = static_cast<ZUBHarpenfoldEditor&>(*editor.getEditor());
    EXPECT_DOUBLE_EQ(panel.getKnob(1)->getValue(), (last % 10) / 10.0);
    EXPECT_DOUBLE_EQ(panel.getKnob(2)->getValue(), (last % 20) / 20.0);
    EXPECT_NEAR(panel.getKnob(3)->getValue(), last % 2 == 0 ? 0.2 : 0.8, 1e-6);
    EXPECT_EQ(view.sizes.back().horz, last % 2 == 0 ? 435.0f : 652.0f);
}
} // namespace

TEST(AAXThreads, PendingValuesAndMessagesWhileBlocksRun)
{
    auto plugin = linkedPlugin();
    ASSERT_NE(plugin, nullptr);
    Instance instance(*plugin, Component::Stereo);
    ASSERT_TRUE(instance.ok());
    auto& wrapper =
        dynamic_cast<ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper*>(instance.params())->getControllerWrapper();
    auto& shared = *static_cast<SharedStateBlock*>(instance.privateData(kFieldSharedState));
    auto* engine = static_cast<ZUB_AAX_EngineBlock*>(instance.privateData(kFieldEngine))->engine();
    ASSERT_NE(engine, nullptr);

    double lastMix = 0;
    int32_t engineMessages = 0;
    runConcurrently(
        instance,
        [&](std::atomic<bool>& done) {
            for (int32_t i = 0; !done.load() || i < 200; ++i) {
                wrapper.setParameter(8 + i % 9, (i % 100) / 100.0);
                lastMix = (i % 97) / 97.0;
                const ParameterChange change{1, lastMix};
                unsigned char message[64];
                const uint32_t size = buildParameterChangeMessage(&change, 1, message, sizeof message);
                EXPECT_TRUE(wrapper.sendMessageToProcessor(message, size));
                if (i % 7 == 0)
                    wrapper.setParameter(2, (i % 50) / 50.0);
            }
        },
        [&] {
            // The engine side sends now and then (on the audio thread, as the engine would).
            if (++engineMessages % 5 == 0) {
                const unsigned char note[4] = {1, 2, 3, 4};
                shared.master.sendMessageToController(note, sizeof note);
            }
        });

    // The last message is never lost: it arrives within two rounds of timer and block.
    for (int round = 0; round < 3; ++round) {
        instance.timerTick();
        std::vector<float> in(8, 0.0f), out0(8), out1(8);
        float* inPtr[] = {in.data(), in.data()};
        float* outPtr[] = {out0.data(), out1.data()};
        instance.render(inPtr, outPtr, 8);
    }
    EXPECT_NEAR(engine->getMix(), lastMix, 1e-12);
    for (int32_t index = 8; index < 17; ++index)
        EXPECT_LT(shared.values[index], 0.0f) << index; // every pending value was consumed
}

TEST(AAXThreads, HostParameterChangesWhileTheBundleProcesses)
{
    Instance instance(bundle(), Component::MonoToStereo);
    ASSERT_TRUE(instance.ok());
    runConcurrently(instance, [&](std::atomic<bool>& done) {
        for (int32_t i = 0; !done.load(); ++i) {
            instance.userEdit("1: Mix", (i % 10) / 10.0);
            instance.automate("2: Decay", (i % 20) / 20.0);
            AAX_Result result = 0;
            instance.getChunk(kAll, &result);
            EXPECT_EQ(result, AAX_SUCCESS);
        }
    });
    instance.userEdit("1: Mix", 1.0);
    const Rendered r = renderImpulse(instance, 512);
    EXPECT_TRUE(std::isfinite(r.out[0][300]));
}

TEST(AAXThreads, ChunksAndParametersFromAHostThreadWhileTheGUIThreadTicksTheEditor)
{
    auto plugin = linkedPlugin();
    ASSERT_NE(plugin, nullptr);
    std::vector<uint8_t> states[2];
    ASSERT_NO_FATAL_FAILURE(saveTwoStates(*plugin, states));
    Instance instance(*plugin, Component::Stereo);
    aaxhost::ViewContainer view(AAX_eViewContainer_Type_Headless);
    ASSERT_EQ(instance.setView(&view), AAX_SUCCESS);
    auto& editor = *dynamic_cast<ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI&>(*instance.gui()).getEditor();
    ASSERT_TRUE(editor.isOpen());

    std::atomic<bool> done{false};
    std::thread hostThread = restoreAndSetOnAHostThread(instance, states, done);
    int32_t ticks = 0;
    while (!done.load() || ticks < 20) {
        VSTGUI::Headless::advanceTime(Quendra::IdleUpdate_ZUB_Handler::kPeriodMs);
        ++ticks;
    }
    hostThread.join();
    VSTGUI::Headless::advanceTime(2 * Quendra::IdleUpdate_ZUB_Handler::kPeriodMs);

    // The window ends at what the host thread did last.
    expectTheLastHostRound(editor, view);
    instance.setView(nullptr);
}

TEST(AAXThreads, TheViewOpensAndClosesWhileAHostThreadRestoresChunksAndSetsValues)
{
    // A view given while a host thread works on the parameters: the GUI object reads every host
    // parameter (its values reported as the view opens) as the host thread changes them.
    auto plugin = linkedPlugin();
    ASSERT_NE(plugin, nullptr);
    std::vector<uint8_t> states[2];
    ASSERT_NO_FATAL_FAILURE(saveTwoStates(*plugin, states));
    Instance instance(*plugin, Component::Stereo);
    aaxhost::ViewContainer view(AAX_eViewContainer_Type_Headless);
    auto& editor = *dynamic_cast<ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI&>(*instance.gui()).getEditor();

    std::atomic<bool> done{false};
    std::thread hostThread = restoreAndSetOnAHostThread(instance, states, done);
    for (int32_t opened = 0; !done.load() || opened < 20; ++opened) {
        ASSERT_EQ(instance.setView(&view), AAX_SUCCESS);
        ASSERT_TRUE(editor.isOpen());
        VSTGUI::Headless::advanceTime(Quendra::IdleUpdate_ZUB_Handler::kPeriodMs);
        ASSERT_EQ(instance.setView(nullptr), AAX_SUCCESS);
    }
    hostThread.join();

    // Opened again, the window shows what the host thread did last.
    ASSERT_EQ(instance.setView(&view), AAX_SUCCESS);
    expectTheLastHostRound(editor, view);
    instance.setView(nullptr);
}

TEST(AAXThreads, TheEditorHandOverKeepsTheNewestOfEveryThreadsSends)
{
    // Host threads send to the window at once while the GUI thread takes at its own pace: no
    // index ever goes back to an older value, and once the threads are done the last take leaves
    // every index at the newest value sent.
    constexpr int32_t kThreads = 4;
    constexpr int32_t kIndexesEach = 8;
    constexpr int32_t kSends = 3000;
    ZUB_AAX_EditorHandOver handOver;
    double shown[ZUB_AAX_EditorHandOver::kIndexes];
    std::fill(std::begin(shown), std::end(shown), -1.0);
    int32_t wentBack = 0;
    const auto take = [&] {
        handOver.take([&](int32_t index, double value) {
            if (value < shown[index])
                ++wentBack;
            shown[index] = value;
        });
    };
    std::atomic<int32_t> sending{kThreads};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Thread t owns indexes 30 t .. 30 t + 7 (values and notices alike).
            for (int32_t i = 0; i < kSends; ++i)
                EXPECT_TRUE(handOver.post(30 * t + i % kIndexesEach, double(i)));
            sending.fetch_sub(1);
        });
    }
    while (sending.load() > 0) {
        take();
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    take();

    EXPECT_EQ(wentBack, 0);
    for (int32_t t = 0; t < kThreads; ++t)
        for (int32_t k = 0; k < kIndexesEach; ++k)
            EXPECT_EQ(shown[30 * t + k], double(kSends - kIndexesEach + k)) << 30 * t + k;
}
