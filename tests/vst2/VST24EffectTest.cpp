// The VST 2.4 effect driven directly (linked in), with a recording host and a fake editor.

#include "ParameterChangeMessage.h"
#include "RecordingHost.h"
#include "TaskThread.h"
#include "TempHome.h"
#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"
#include "ZUBVST24EditorLink.h"
#include "ZUBVST24EffectWrapper.h"
#include "ZUBVST24MasterAudioEffect.h"
#include "ZUBVST24MasterController.h"
#include "ZUBVST24ProductLock.h"
#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using vst2test::HostCall;
using vst2test::RecordingHost;
using vst2test::TaskThread;

namespace {

// A quiet NaN sent as a host value; the cases below expect the engine and the preset record to
// keep their last value while the host's table still reports the NaN.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity is one of the out-of-range host values: the cases expect +kInf to reach the engine as
// 1.0 and -kInf as 0.0.
constexpr float kInf = std::numeric_limits<float>::infinity();

// An editor that records what the effect shows in it, with the thread of each call, and checks
// in its destructor that what a real view reaches while it closes is still alive.
struct FakeEditor final : ZUBVST24EditorLink
{
    // One call of updateViewParameter as the editor saw it; the thread id lets tests check that a
    // change was shown on the GUI thread and not on the thread that set it.
    struct Update
    {
        int32_t index;
        double value;
        std::thread::id thread;
    };

    // The owner is kept so that the destructor can still ask the wrapper for its preset manager
    // and engine while the effect closes.
    explicit FakeEditor(ZUBVST24EffectWrapper* owner) : ZUBVST24EditorLink(owner), owner(owner) {}

    // Counts each destruction so a test can expect exactly one, and samples at that moment whether
    // the preset manager, its current record and the engine are still reachable; the result lands
    // in presetManagerAliveAtClose.
    ~FakeEditor() override
    {
        ++destroyed;
        ZUBPresetManager* manager = owner->getPresetManager();
        presetManagerAliveAtClose = manager != nullptr && manager->currentRecord != nullptr &&
                                    manager->currentRecord->name[0] != '\x7f' &&
                                    owner->getEngine() != nullptr;
    }

    // Every shown value is appended, never merged, so tests read back() as the newest value and
    // the whole vector as the order of delivery.
    void updateViewParameter(int32_t index, double value) override
    {
        updates.push_back({index, value, std::this_thread::get_id()});
    }

    // Factory handed to create; the test never deletes the editor itself, and
    // ClosingDeletesTheEditorOnce expects effClose to do it. Only the newest editor is kept in
    // last, so after a second create it points at the second instance's editor.
    static ZUBVST24EditorLink* make(ZUBVST24EffectWrapper* effect)
    {
        last = new FakeEditor(effect);
        return last;
    }

    ZUBVST24EffectWrapper* owner;
    std::vector<Update> updates;

    // SetUp resets last and destroyed before each create; presetManagerAliveAtClose is written
    // only by a destructor and is not reset.
    static inline FakeEditor* last = nullptr;
    static inline int destroyed = 0;
    static inline bool presetManagerAliveAtClose = false;
};

// Each test gets a fresh effect made with the recording host callback and the fake editor factory;
// TearDown closes whatever instance effect points to at the end, which lets a test swap instances
// as long as it leaves one open there.
class VST24Effect : public ::testing::Test
{
protected:
    // The statics are reset before create because create itself calls FakeEditor::make, which sets
    // last.
    void SetUp() override
    {
        FakeEditor::last = nullptr;
        FakeEditor::destroyed = 0;
        // The editor is read from FakeEditor::last straight after create, so the fixture's editor
        // belongs to this instance.
        effect = ZUBVST24EffectWrapper::create(&RecordingHost::callback, &FakeEditor::make);
        ASSERT_NE(effect, nullptr);
        editor = FakeEditor::last;
        // Host calls made while the effect was being created are dropped, so the counts in each
        // test begin with that test's own calls.
        host.clear();
    }

    // A test that closed its instance through dispatch has already set effect to null, so the
    // instance is not closed twice.
    void TearDown() override
    {
        if (effect != nullptr)
            dispatch(effClose);
    }

    // Goes through the AEffect dispatcher as a host does, not through wrapper methods. After
    // effClose the instance is gone, so effect is cleared to keep later calls and TearDown away
    // from it.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        AEffect* record = effect->getAeffect();
        intptr_t result = record->dispatcher(record, opcode, index, value, ptr, opt);
        if (opcode == effClose)
            effect = nullptr;
        return result;
    }

    // The engine behind this wrapper is a ZUBHarpenfoldEffect; the cast gives tests its
    // getRawValue, getMix and getMaster.
    ZUBHarpenfoldEffect* engine() { return static_cast<ZUBHarpenfoldEffect*>(effect->getEngine()); }
    ZUBPresetManager* presets() { return effect->getPresetManager(); }
    ZUBVST24MasterController* master() { return effect->getMasterController(); }

    // One block through the host's 32-bit entry; returns the left and right outputs.
    std::vector<std::vector<float>> process(const std::vector<float>& input)
    {
        std::vector<float> left = input, right = input;
        std::vector<float> outLeft(input.size()), outRight(input.size());
        float* ins[2] = {left.data(), right.data()};
        float* outs[2] = {outLeft.data(), outRight.data()};
        AEffect* record = effect->getAeffect();
        record->processReplacing(record, ins, outs, int32_t(input.size()));
        return {outLeft, outRight};
    }

    // Sixteen silent frames are enough to run one block; tests use it so that values waiting for
    // the next block reach the engine before they read getRawValue.
    void processSilence(int32_t frames = 16) { process(std::vector<float>(size_t(frames), 0.0f)); }

    RecordingHost host;
    ZUBVST24EffectWrapper* effect = nullptr;
    FakeEditor* editor = nullptr;
};

// Needs frames of at least one, since sample 0 is set to 1.0 without a check.
std::vector<float> impulse(size_t frames)
{
    std::vector<float> samples(frames, 0.0f);
    samples[0] = 1.0f;
    return samples;
}

// ---- what the host sees ------------------------------------------------------------------

TEST_F(VST24Effect, DescribesItselfToTheHost)
{
    // Every field of the AEffect record is checked against fixed expectations, including the flags
    // as a whole, so adding or dropping a flag fails here.
    const AEffect* record = effect->getAeffect();
    EXPECT_EQ(record->magic, kEffectMagic);
    EXPECT_EQ(record->numPrograms, 1);
    EXPECT_EQ(record->numParams, 8);
    EXPECT_EQ(record->numInputs, 2);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_EQ(record->uniqueID, 0x5168467A);
    EXPECT_EQ(record->initialDelay, 0);
    EXPECT_EQ(record->ioRatio, 1.0f);
    EXPECT_EQ(record->flags,
              effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsProgramChunks);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategRoomFx);
    EXPECT_EQ(dispatch(effGetVendorVersion), 68099);
    EXPECT_EQ(dispatch(effGetVstVersion), kVstVersion);

    // Entries past the six given are zero-initialised, so any further slots are expected to start
    // at 0.0.
    const float defaults[kNumParameterSlots] = {0.5f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f};
    for (int32_t i = 0; i < kNumParameterSlots; ++i)
        EXPECT_EQ(record->getParameter(const_cast<AEffect*>(record), i), defaults[i]) << i;
    EXPECT_EQ(std::string(presets()->currentRecord->name), "Default");
}

// The fixture's instance is closed first; TearDown then closes the editor-less instance made here,
// because effect now points to it.
TEST_F(VST24Effect, WithoutAnEditorTheFlagIsClearAndEditorCodesAnswerZero)
{
    dispatch(effClose);
    // A factory that cannot make the editor.
    effect = ZUBVST24EffectWrapper::create(
        &RecordingHost::callback, [](ZUBVST24EffectWrapper*) -> ZUBVST24EditorLink* { return nullptr; });
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, 0);
    // The test expects each editor opcode to answer 0 when no editor could be made.
    ERect* rect = reinterpret_cast<ERect*>(0x1);
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 0);
    EXPECT_EQ(dispatch(effEditIdle), 0);
    EXPECT_EQ(dispatch(effEditClose), 0);
}

// The engine's rate is kept within a range while the wrapper reports the host's rate unchanged:
// 22050 reaches the engine as 44100 and 400000 as 192000, but getSampleRate returns 22050 and
// 400000.
TEST_F(VST24Effect, SampleRateReachesTheEngineAndKeepsTheTail)
{
    struct Case
    {
        float rate;
        double engineRate;
    } cases[] = {{48000.0f, 48000.0}, {96000.0f, 96000.0}, {22050.0f, 44100.0}, {400000.0f, 192000.0}};
    // Each rate change is checked to leave the record's flags and latency as they were, so a tail
    // of sound after the input stops is never announced as silence.
    for (const Case& c : cases) {
        dispatch(effSetSampleRate, 0, 0, nullptr, c.rate);
        EXPECT_EQ(engine()->getSampleRate(), c.engineRate) << c.rate;
        EXPECT_EQ(effect->getSampleRate(), c.rate);
        // A ten-second tail: a host must not take the effect for silent when its input stops.
        EXPECT_EQ(effect->getAeffect()->flags & effFlagsNoSoundInStop, 0) << c.rate;
        EXPECT_EQ(effect->getAeffect()->initialDelay, 0);
    }
}

// Mix at 1.0 makes the output pure reverb, so any ringing left over after the mains change shows
// up in the silent block.
TEST_F(VST24Effect, SuspendAndResumeClearTheStrings)
{
    effect->setParameter(kParamMix, 1.0f);
    process(impulse(512));
    // The impulse inside the loop excites the strings again right before each call, so resume (1)
    // is tested with fresh ringing too and not only after the suspend already cleared it.
    for (int32_t opcodeValue : {0, 1}) // suspend, then resume
    {
        process(impulse(512));
        dispatch(effMainsChanged, 0, opcodeValue);
        auto out = process(std::vector<float>(512, 0.0f));
        for (size_t i = 0; i < out[0].size(); ++i) {
            // A limit of 1e-6 on every sample of both channels counts as silence; ASSERT stops at
            // the first offending sample to keep the output short.
            ASSERT_LT(std::fabs(out[0][i]), 1e-6f) << opcodeValue << " at " << i;
            ASSERT_LT(std::fabs(out[1][i]), 1e-6f) << opcodeValue << " at " << i;
        }
    }
}

// ---- host values and the engine ---------------------------------------------------------

TEST_F(VST24Effect, EngineGetsValuesLimitedToTheRangeAndNoNaN)
{
    // Each case first sets 0.5 and runs a block, so a NaN case expects the engine still to hold
    // 0.5 afterwards, while out-of-range values are expected at the nearer end of 0..1, e.g. 2.0
    // gives 1.0 and -0.5 gives 0.0.
    struct Case
    {
        int32_t index;
        float sent;
        double engineGets;
    } cases[] = {
        {kParamMix, 2.0f, 1.0},    {kParamMix, -1.0f, 0.0},    {kParamDecay, -0.5f, 0.0},
        {kParamOutput, kInf, 1.0}, {kParamOutput, -kInf, 0.0}, {kParamMix, kNaN, 0.5},
        {kParamDecay, kNaN, 0.5},  {kParamTune, 0.75f, 0.75},
    };
    for (const Case& c : cases) {
        effect->setParameter(c.index, 0.5f);
        processSilence();
        effect->setParameter(c.index, c.sent);
        processSilence();
        // Read only after processSilence, because values reach the engine with the next block.
        EXPECT_EQ(engine()->getRawValue(uint32_t(c.index)), c.engineGets) << c.index << " " << c.sent;
        // The table still reports what the host sent.
        float reported = effect->getAeffect()->getParameter(effect->getAeffect(), c.index);
        // NaN never compares equal to itself, so the NaN cases are checked with isnan instead of
        // EXPECT_EQ.
        if (std::isnan(c.sent)) {
            EXPECT_TRUE(std::isnan(reported));
        } else {
            EXPECT_EQ(reported, c.sent);
        }
    }
}

// Negative decay and NaN damp must still leave finite output with some energy, and raising decay
// afterwards must keep it sounding; the energy sums the squares of both channels of both
// 4096-frame blocks.
TEST_F(VST24Effect, NegativeDecayAndNaNLeaveTheReverbSounding)
{
    effect->setParameter(kParamMix, 1.0f);
    effect->setParameter(kParamDecay, -0.5f);
    effect->setParameter(kParamDamp, kNaN);
    auto out = process(impulse(4096));
    effect->setParameter(kParamDecay, 0.5f);
    auto later = process(impulse(4096));
    double energy = 0.0;
    for (const auto& block : {out, later})
        for (const auto& channel : block)
            for (float sample : channel) {
                ASSERT_TRUE(std::isfinite(sample));
                energy += double(sample) * sample;
            }
    EXPECT_GT(energy, 0.01);
}

// Probes the edges of the index ranges: mix and 16 are table slots whose change is marked for the
// GUI, kIndexHostBypass, kIndexZoom and 95 only raise the refresh flag, and 96, -1 and 1000 do
// neither. takeRefreshPending clears the flag: after case 95 sets it, case 96 expects false.
TEST_F(VST24Effect, ValueMarksFollowTheIndexRanges)
{
    struct Case
    {
        int32_t index;
        bool tableChange;
        bool refresh;
    } cases[] = {
        {kParamMix, true, false},  {16, true, false},    {kIndexHostBypass, false, true},
        {kIndexZoom, false, true}, {95, false, true},    {96, false, false},
        {-1, false, false},        {1000, false, false},
    };
    for (const Case& c : cases) {
        effect->setParameter(c.index, 0.625f);
        double shown = -1.0;
        // shown starts at -1.0 so that a table change visibly overwrites it with 0.625.
        EXPECT_EQ(effect->takeGuiChange(c.index, &shown), c.tableChange) << c.index;
        if (c.tableChange) {
            EXPECT_EQ(shown, 0.625);
        } else {
            // Indices outside the table are expected to report 0.0 even though 0.625 was just
            // sent.
            EXPECT_EQ(effect->getAeffect()->getParameter(effect->getAeffect(), c.index), 0.0f);
        }
        EXPECT_EQ(effect->takeRefreshPending(), c.refresh) << c.index;
    }
}

// A mark appears only when the value differs from the one the table holds: 0.7 twice marks once,
// 0.71 marks again.
TEST_F(VST24Effect, SameValueTwiceMarksOnce)
{
    effect->setParameter(kParamDamp, 0.7f);
    double shown = 0.0;
    EXPECT_TRUE(effect->takeGuiChange(kParamDamp, &shown));
    effect->setParameter(kParamDamp, 0.7f);
    EXPECT_FALSE(effect->takeGuiChange(kParamDamp, &shown));
    effect->setParameter(kParamDamp, 0.71f);
    EXPECT_TRUE(effect->takeGuiChange(kParamDamp, &shown));
}

// ---- the GUI thread ---------------------------------------------------------------------

TEST_F(VST24Effect, GuiThreadChangeIsTrackedAndShownAtOnce)
{
    // On the thread that runs the fixture the change is applied at once: the preset record, its
    // modified flag and the editor are all updated before setParameter returns, with no idle call
    // needed.
    effect->setParameter(kParamDecay, 0.8f);
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDecay], 0.8f);
    EXPECT_TRUE(*presets()->modifiedFlag);
    ASSERT_FALSE(editor->updates.empty());
    EXPECT_EQ(editor->updates.back().index, kParamDecay);
    EXPECT_FLOAT_EQ(float(editor->updates.back().value), 0.8f);
}

// From another thread the same calls are held back: the record is unchanged, the editor hears
// nothing and undoNewest still equals undoOldest, until a dispatcher call on the GUI thread takes
// them in.
TEST_F(VST24Effect, OtherThreadChangeWaitsForTheGuiThread)
{
    const float before = presets()->currentRecord->values[kParamDecay];
    std::thread automation([this] {
        effect->setParameter(kParamDecay, 0.8f);
        effect->setParameter(kParamDetune, 0.3f);
        effect->setParameter(kIndexZoom, 1.5f);
    });
    automation.join();
    EXPECT_EQ(presets()->currentRecord->values[kParamDecay], before);
    EXPECT_TRUE(editor->updates.empty());
    EXPECT_EQ(presets()->undoNewest, presets()->undoOldest);

    dispatch(effIdle); // any dispatcher call on the GUI thread

    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDecay], 0.8f);
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDetune], 0.3f);
    EXPECT_NE(presets()->undoNewest, presets()->undoOldest);
    std::vector<int32_t> shown;
    for (const FakeEditor::Update& update : editor->updates) {
        // Each delivered change must arrive on the test's thread, in the order it was set;
        // kIndexZoom is included although it has no slot in the record.
        EXPECT_EQ(update.thread, std::this_thread::get_id());
        shown.push_back(update.index);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{kParamDecay, kParamDetune, kIndexZoom}));

    editor->updates.clear();
    dispatch(effIdle);
    // A second idle delivers nothing, so a waiting change is delivered once and then forgotten.
    EXPECT_TRUE(editor->updates.empty()) << "each waiting change is delivered once";
}

// A change that waits for the GUI thread must not bring back an older value: the product side
// gets what the host's table holds when the GUI thread takes it, as the engine does.
TEST_F(VST24Effect, WaitingChangeNeverOverridesANewerOne)
{
    // Trace: the automation thread leaves 0.8 waiting, the GUI thread's 0.3 applies at once and
    // updates the table, and the idle then delivers the table's 0.3 again rather than the stale
    // 0.8; the engine, the record and the editor all end at 0.3.
    std::thread automation([this] { effect->setParameter(kParamDecay, 0.8f); });
    automation.join();
    effect->setParameter(kParamDecay, 0.3f); // the GUI thread's own change comes after
    dispatch(effIdle);
    processSilence();

    EXPECT_FLOAT_EQ(effect->getParameter(kParamDecay), 0.3f);
    EXPECT_FLOAT_EQ(float(engine()->getRawValue(kParamDecay)), 0.3f);
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDecay], 0.3f);
    ASSERT_FALSE(editor->updates.empty());
    EXPECT_EQ(editor->updates.back().index, kParamDecay);
    EXPECT_FLOAT_EQ(float(editor->updates.back().value), 0.3f);
}

// A NaN from either thread leaves the record at its earlier 0.25, keeps the modified flag clear
// and shows nothing in the editor.
TEST_F(VST24Effect, NaNFromTheHostDoesNotReachThePresetManager)
{
    std::thread automation([this] { effect->setParameter(kParamMix, kNaN); });
    automation.join();
    effect->setParameter(kParamDamp, kNaN);
    dispatch(effIdle);
    EXPECT_EQ(presets()->currentRecord->values[kParamMix], 0.25f);
    EXPECT_EQ(presets()->currentRecord->values[kParamDamp], 0.25f);
    EXPECT_FALSE(*presets()->modifiedFlag);
    EXPECT_TRUE(editor->updates.empty());
}

// After effOpen on the gui task thread, that thread is the GUI thread: the test's own setParameter
// waits, and its effGetProgram does not take the waiting change in; the same call made on the gui
// thread does.
TEST_F(VST24Effect, TheThreadThatOpensTheEffectBecomesTheGuiThread)
{
    TaskThread gui;
    gui.run([this] { dispatch(effOpen); });

    effect->setParameter(kParamDamp, 0.9f); // the test's thread is no longer the GUI thread
    dispatch(effGetProgram);
    EXPECT_EQ(presets()->currentRecord->values[kParamDamp], 0.25f);

    gui.run([this] { dispatch(effGetProgram); });
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDamp], 0.9f);
    ASSERT_FALSE(editor->updates.empty());
    // The value was shown on the gui thread, not on the test's thread that set it.
    EXPECT_NE(editor->updates.back().thread, std::this_thread::get_id());

    // Closing runs on the GUI thread, as a host does.
    gui.run([this] { dispatch(effClose); });
}

// One stereo block of 64 frames, run through both audio entry points.
struct StereoBlock
{
    std::vector<float> in = std::vector<float>(64, 0.1f), out = std::vector<float>(64);
    std::vector<double> in64 = std::vector<double>(64, 0.1), out64 = std::vector<double>(64);

    // Both channel pointers alias the same buffer for input and for output, and the same 64 frames
    // run through the 32-bit and then the 64-bit entry, so both audio entry points are exercised
    // in one call.
    void process(AEffect* record)
    {
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out.data(), out.data()};
        double* ins64[2] = {in64.data(), in64.data()};
        double* outs64[2] = {out64.data(), out64.data()};
        record->processReplacing(record, ins, outs, 64);
        record->processDoubleReplacing(record, ins64, outs64, 64);
    }
};

// A host thread busy on the product side: takes the product lock, says so in locked, and holds it
// until finished is set or ten seconds pass (generous: a call that waits for the lock never
// finishes while it is held); finishedWhileHeld tells which came first.
void holdProductLockUntil(std::atomic<bool>& locked, const std::atomic<bool>& finished,
                          std::atomic<bool>& finishedWhileHeld)
{
    // The lock is taken before locked is set, so a thread that sees locked true knows the lock is
    // already held.
    ZUBVST24ProductLock::lock();
    locked.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // finished is read again before unlock, so finishedWhileHeld is true only if the other side
    // finished while the lock was still held.
    finishedWhileHeld.store(finished.load());
    ZUBVST24ProductLock::unlock();
}

// A host's thread that opened the effect or its editor ends, and the C library gives its id to
// the next thread the host starts, here its audio thread: that thread is no GUI thread. Its
// setParameter returns while the host's GUI thread holds the product lock (restoring a state, say),
// and the product side hears of the change only on a thread that may work there.
TEST_F(VST24Effect, ANewThreadWithTheIdOfAnEndedGuiThreadIsNoGuiThread)
{
    // Two ways a thread becomes the GUI thread, by effOpen and by effEditOpen, each with its own
    // value so that the second case cannot pass on the first one's result.
    const struct
    {
        int32_t opcode;
        float value;
    } cases[] = {{effOpen, 0.8f}, {effEditOpen, 0.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        editor->updates.clear();
        // kWait holds a helper thread at its start, kGo lets it do its work, and kLeave lets it
        // end without doing anything when the test skips.
        enum : int
        {
            kWait,
            kGo,
            kLeave
        };
        // The host's GUI thread, busy on the product side (restoring a state, say) while the audio
        // thread sets a parameter. Started before the opener, so that the thread started after it
        // may get the opener's id.
        std::atomic<int> holderOrder{kWait}, audioOrder{kWait};
        std::atomic<bool> locked{false}, returned{false}, returnedWhileHeld{false};
        // The lock holder is started before the opener and parked, so that the next thread created
        // after the opener ends is the audio thread, which may then receive the opener's id.
        std::thread lockHolder([&] {
            while (holderOrder.load() == kWait)
                std::this_thread::yield();
            if (holderOrder.load() == kGo)
                holdProductLockUntil(locked, returned, returnedWhileHeld);
        });
        std::thread::id openerId;
        std::thread opener([&] {
            openerId = std::this_thread::get_id();
            dispatch(c.opcode, 0, 0, reinterpret_cast<void*>(0x1234));
        });
        opener.join();

        std::thread audio([&] {
            while (audioOrder.load() == kWait)
                std::this_thread::yield();
            if (audioOrder.load() != kGo)
                return;
            effect->setParameter(kParamDecay, c.value);
            returned.store(true);
        });
        // The test means something only if the id was reused; otherwise both parked threads are
        // released with kLeave and joined before the skip, so no std::thread is destroyed while
        // still joinable.
        if (audio.get_id() != openerId) {
            audioOrder.store(kLeave);
            holderOrder.store(kLeave);
            audio.join();
            lockHolder.join();
            GTEST_SKIP() << "the C library gave the new thread another id";
        }
        // Order: the holder takes the lock, the test waits until it is held, and only then does
        // the audio thread set the parameter; returnedWhileHeld tells whether setParameter
        // returned before the lock was released.
        holderOrder.store(kGo);
        while (!locked.load())
            std::this_thread::yield();
        audioOrder.store(kGo);
        audio.join();
        lockHolder.join();
        EXPECT_TRUE(returnedWhileHeld.load()) << "setParameter waited for the product lock";
        EXPECT_TRUE(editor->updates.empty()) << "product-side work on the audio thread";

        // The test's thread then takes the change in through a product-side call, and the editor
        // shows it on that thread.
        dispatch(effIdle); // a product-side call takes the change in
        EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDecay], c.value);
        ASSERT_FALSE(editor->updates.empty());
        EXPECT_EQ(editor->updates.back().thread, std::this_thread::get_id());
    }
}

// ---- the product side's road ------------------------------------------------------------

TEST_F(VST24Effect, ProductSideChangeOfAHostParameterIsAHostEdit)
{
    // A host parameter changed by the product side reaches the host as one begin, automate, end
    // triple for the same index, with the value as opt; the host's table, the preset record and,
    // after a block, the engine all take 0.6.
    master()->setParameter(kParamDecay, 0.6);
    auto calls = host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
    EXPECT_FLOAT_EQ(calls[1].opt, 0.6f);
    EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
    for (const HostCall& call : calls)
        EXPECT_EQ(call.index, kParamDecay);
    EXPECT_FLOAT_EQ(effect->getParameter(kParamDecay), 0.6f);
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDecay], 0.6f);
    processSilence();
    EXPECT_FLOAT_EQ(float(engine()->getRawValue(kParamDecay)), 0.6f);
}

TEST_F(VST24Effect, ProductSideChangeOfAnotherIndexStaysInThePlugIn)
{
    // kIndexZoom is no host parameter, so the host hears nothing; the change only raises the
    // refresh flag and reaches the editor.
    master()->setParameter(kIndexZoom, 1.5);
    EXPECT_TRUE(host.callsOf({audioMasterBeginEdit, audioMasterAutomate}).empty());
    EXPECT_TRUE(effect->takeRefreshPending());
    ASSERT_FALSE(editor->updates.empty());
    EXPECT_EQ(editor->updates.back().index, kIndexZoom);
    EXPECT_EQ(editor->updates.back().value, 1.5);
}

TEST_F(VST24Effect, ChangeMadeWhileTheProductControllerIsNotifiedIsNotSentToTheHost)
{
    // While notifying is set, changes stay inside the plug-in: the host's table keeps its 0.25,
    // yet the GUI mark carries 0.9, the record holds 0.9 and the engine receives 0.9 after a
    // block, so the engine is fed without the host's table.
    master()->notifying = true;
    master()->setParameter(kParamDamp, 0.9);
    master()->setParameter(kIndexZoom, 1.0);
    master()->notifying = false;

    EXPECT_TRUE(host.callsOf({audioMasterBeginEdit, audioMasterAutomate}).empty());
    EXPECT_EQ(effect->getParameter(kParamDamp), 0.25f) << "the host's table stays";
    double shown = 0.0;
    EXPECT_TRUE(effect->takeGuiChange(kParamDamp, &shown));
    EXPECT_DOUBLE_EQ(shown, 0.9);
    EXPECT_TRUE(effect->takeRefreshPending());
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDamp], 0.9f);
    processSilence();
    EXPECT_DOUBLE_EQ(engine()->getRawValue(kParamDamp), 0.9);
}

TEST_F(VST24Effect, ChangeMadeDuringTheEditorsNotificationIsAHostEdit)
{
    // A change made while viewEditNotifying is set still goes to the host as a full edit, and the
    // test expects setParameter to leave viewEditNotifying and automating false.
    master()->viewEditNotifying = true;
    master()->setParameter(kParamMix, 0.4);
    EXPECT_FALSE(master()->viewEditNotifying);
    EXPECT_EQ(host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}).size(), 3u);
    EXPECT_FLOAT_EQ(effect->getParameter(kParamMix), 0.4f);
    EXPECT_FALSE(master()->automating);
}

TEST_F(VST24Effect, PresetLoadReachesTheHostAsAutomatedEdits)
{
    // host.clear after the first change, so only the calls caused by the preset load are counted;
    // the load must send all eight host parameters, in index order, and leave the host's table
    // equal to what it sent.
    master()->setParameter(kParamOutput, 0.9);
    host.clear();
    presets()->selectEntry(3); // "Low & Dark"
    auto automated = host.callsOf({audioMasterAutomate});
    ASSERT_EQ(automated.size(), 8u);
    const float expected[8] = {0.9f, 0.25f, 0.6f, 0.75f, 0.25f, 0.5f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(automated[size_t(i)].index, i);
        EXPECT_FLOAT_EQ(automated[size_t(i)].opt, expected[i]) << i;
        EXPECT_FLOAT_EQ(effect->getParameter(i), expected[i]) << i;
    }
    EXPECT_TRUE(effect->takeRefreshPending()) << "group markers 58 and 59";
    char name[kVstMaxProgNameLen] = {};
    dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Low & Dark");
}

// Every way the user loads a preset from the editor is the user's edit: each of the eight host
// parameters reaches the host as begin, automated value, end, also after a restored host state.
TEST_F(VST24Effect, EveryPresetTheUserLoadsIsAHostEdit)
{
    // The chunk is read and written back first, so that every load below runs after a restored
    // host state.
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    std::vector<uint8_t> state(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    dispatch(effSetChunk, 0, intptr_t(state.size()), state.data());

    const struct
    {
        const char* what;
        std::function<void(ZUBPresetManager*)> load;
    } cases[] = {
        {"an entry of the browser", [](ZUBPresetManager* m) { m->selectEntry(3); }},
        {"the next entry", [](ZUBPresetManager* m) { m->selectNextEntry(); }},
        {"the previous entry", [](ZUBPresetManager* m) { m->selectPreviousEntry(); }},
        {"setup B", [](ZUBPresetManager* m) { m->switchSetup(true); }},
        {"setup A", [](ZUBPresetManager* m) { m->switchSetup(false); }},
        {"undo", [](ZUBPresetManager* m) { m->undo(); }},
        {"redo", [](ZUBPresetManager* m) { m->redo(); }},
        {"a pasted record",
         [](ZUBPresetManager* m) {
             *m->currentRecord = m->clipboardRecord;
             m->applyRecord(m->currentRecord);
         }},
    };
    for (const auto& c : cases) {
        host.clear();
        c.load(presets());
        const std::vector<HostCall> calls =
            host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit});
        // One record sent, so the host writes one point per parameter (undo and redo of a
        // selection included).
        ASSERT_EQ(calls.size(), 3u * kNumParameters) << c.what;
        // Calls come in triples, begin, automate, end, one triple per index; e.g. edit 9 is the
        // fourth triple and so belongs to index 3. Each automated value must equal what the record
        // holds after the load.
        for (size_t edit = 0; edit < calls.size(); edit += 3) {
            const int32_t index = int32_t(edit / 3) % kNumParameters;
            EXPECT_EQ(calls[edit].opcode, audioMasterBeginEdit) << c.what;
            EXPECT_EQ(calls[edit + 1].opcode, audioMasterAutomate) << c.what;
            EXPECT_EQ(calls[edit + 2].opcode, audioMasterEndEdit) << c.what;
            for (size_t k = edit; k < edit + 3; ++k)
                EXPECT_EQ(calls[k].index, index) << c.what;
            EXPECT_FLOAT_EQ(calls[edit + 1].opt, presets()->currentRecord->values[index])
                << c.what << " " << index;
        }
    }
}

// ---- programs and state -----------------------------------------------------------------

TEST_F(VST24Effect, ProgramNameNeverOverrunsTheHostBuffer)
{
    // The guard right behind the name buffer is filled with 0x5A along with it, so any byte
    // written past kVstMaxProgNameLen shows up; the name is read with strnlen so that a missing
    // NUL cannot run into the guard.
    struct Buffer
    {
        char name[kVstMaxProgNameLen];
        char guard[8];
    };
    auto read = [this] {
        Buffer buffer;
        std::memset(&buffer, 0x5A, sizeof buffer);
        dispatch(effGetProgramName, 0, 0, buffer.name);
        for (char c : buffer.guard)
            EXPECT_EQ(c, 0x5A);
        return std::string(buffer.name, strnlen(buffer.name, sizeof buffer.name));
    };

    EXPECT_EQ(read(), "Default");

    // 29 characters go in; both the reported name and the record's name are cut to 23 characters,
    // leaving room for the NUL, and the editor is told through kIndexReloadNotice with 0.0.
    char longName[] = "A thirty character long name!";
    dispatch(effSetProgramName, 0, 0, longName);
    EXPECT_EQ(read(), "A thirty character long");
    EXPECT_EQ(std::string(presets()->currentRecord->name), "A thirty character long");
    ASSERT_FALSE(editor->updates.empty());
    EXPECT_EQ(editor->updates.back().index, kIndexReloadNotice);
    EXPECT_EQ(editor->updates.back().value, 0.0);

    // A record name that fills all 24 bytes without its NUL.
    std::memset(presets()->currentRecord->name, 'x', kPresetNameBytes);
    EXPECT_EQ(read(), std::string(23, 'x'));
}

// Out-of-range indices still answer 1 and write an empty string; the buffer starts full of 'q', so
// an empty result proves a NUL was written.
TEST_F(VST24Effect, ProgramNamesByIndexComeFromTheFactoryFolder)
{
    struct Case
    {
        int32_t index;
        const char* name;
    } cases[] = {{0, "Default"}, {3, "Low & Dark"}, {5, "Detuned"}, {7, "Init"},
                 {8, ""},        {600, ""},         {-1, ""}};
    for (const Case& c : cases) {
        char text[kVstMaxProgNameLen];
        std::memset(text, 'q', sizeof text);
        EXPECT_EQ(dispatch(effGetProgramNameIndexed, c.index, 0, text), 1) << c.index;
        EXPECT_STREQ(text, c.name) << c.index;
    }
}

// The second instance is created while the first is still open, so the state passes between two
// live instances as in a host session.
TEST_F(VST24Effect, ChunkRestoredIntoASecondInstanceBringsTheSameSound)
{
    const float values[8] = {0.6f, 1.0f, 0.7f, 0.1f, 0.75f, 0.4f, 0.5f, 0.0f};
    for (int32_t i = 0; i < 8; ++i)
        effect->setParameter(i, values[i]);
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
    // The chunk has a fixed size of 1321 bytes for this state.
    ASSERT_EQ(size, 1321);
    ASSERT_NE(data, nullptr);
    const std::vector<uint8_t> image(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    ZUBVST24EffectWrapper* first = effect;
    effect = ZUBVST24EffectWrapper::create(&RecordingHost::callback, &FakeEditor::make);
    ASSERT_NE(effect, nullptr);
    host.clear();
    // setChunk receives its own copy, so image stays exactly as getChunk gave it.
    std::vector<uint8_t> copy = image;
    EXPECT_EQ(dispatch(effSetChunk, 0, intptr_t(copy.size()), copy.data()), 0);

    // The host gave these values: it hears no edits of them (it would take them for the user's).
    EXPECT_TRUE(host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}).empty());
    std::vector<int32_t> shown;
    // FakeEditor::last is now the second instance's editor; the fixture's editor still belongs to
    // the first.
    for (const FakeEditor::Update& update : FakeEditor::last->updates)
        shown.push_back(update.index);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(effect->getParameter(i), values[i]) << i;
        EXPECT_FLOAT_EQ(presets()->currentRecord->values[i], values[i]) << i;
        EXPECT_NE(std::find(shown.begin(), shown.end(), i), shown.end()) << "shown in the editor: " << i;
    }
    EXPECT_TRUE(effect->takeRefreshPending());
    // After a restore the reload notice carries 1.0, where a rename sent 0.0.
    EXPECT_EQ(FakeEditor::last->updates.back().index, kIndexReloadNotice);
    EXPECT_EQ(FakeEditor::last->updates.back().value, 1.0);

    // Both engines take their values, start from silence and hear the same impulse.
    ZUBVST24EffectWrapper* second = effect;
    std::vector<std::vector<std::vector<float>>> outputs;
    // For each instance a silent block hands the values to the engine and a resume clears any
    // ringing, so both start from silence; the 2048-frame impulse responses must then match sample
    // for sample.
    for (ZUBVST24EffectWrapper* instance : {first, second}) {
        effect = instance;
        processSilence();
        dispatch(effMainsChanged, 0, 1);
        outputs.push_back(process(impulse(2048)));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // Closes the second instance by hand and puts the first back in effect, so TearDown closes the
    // first.
    dispatch(effClose); // the second
    effect = first;
}

TEST_F(VST24Effect, BadHostStateIsAnsweredWithoutHarm)
{
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, 1321);
    std::vector<uint8_t> valid(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // From byte 49 on, each byte becomes 255 minus its index, wrapped to eight bits: byte 49
    // becomes 206.
    std::vector<uint8_t> garbage(valid);
    for (size_t i = 49; i < garbage.size(); ++i)
        garbage[i] = uint8_t(0xFF - i);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        intptr_t size;
        bool nullData;
        // Null data is answered with -1 and every other bad input with 0; each case first sets mix
        // to 0.8, so a case that left that value in place would not match setup A.
        intptr_t result;
    } cases[] = {
        {"null data", {}, 100, true, -1},
        {"twenty zero bytes", std::vector<uint8_t>(20, 0), 20, false, 0},
        {"truncated image", std::vector<uint8_t>(valid.begin(), valid.begin() + 60), 60, false, 0},
        {"size below zero", valid, -5, false, 0},
        {"chunks of noise", garbage, intptr_t(garbage.size()), false, 0},
    };
    for (Case& c : cases) {
        host.clear();
        effect->setParameter(kParamMix, 0.8f);
        void* ptr = c.nullData ? nullptr : static_cast<void*>(c.bytes.data());
        EXPECT_EQ(dispatch(effSetChunk, 0, c.size, ptr), c.result) << c.what;
        processSilence();
        if (c.nullData)
            continue;
        // Setup A's values are the effect's in every case (the host hears no edits), and the
        // engine keeps sounding.
        EXPECT_TRUE(host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}).empty())
            << c.what;
        // After each bad state the host's table must equal setup A's current values, every engine
        // value must lie in 0..1, and an impulse must give only finite samples.
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(effect->getParameter(i), presets()->setupA.current.values[i]) << c.what << " " << i;
        for (uint32_t i = 0; i < 8; ++i) {
            double value = engine()->getRawValue(i);
            EXPECT_TRUE(value >= 0.0 && value <= 1.0) << c.what << " " << i;
        }
        for (const auto& channel : process(impulse(256)))
            for (float sample : channel)
                ASSERT_TRUE(std::isfinite(sample)) << c.what;
    }
    // The effect still writes a full-size state after all the bad input.
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &data), 1321);
}

// ---- texts -------------------------------------------------------------------------------

// Host buffers of their format size with a guard behind them: at most size - 1 characters and a
// NUL are written.
TEST_F(VST24Effect, TextsRespectTheHostBufferSizes)
{
    // Bypass is set first, so its display text is the bypassed one, cut to seven characters by the
    // eight-byte parameter buffer.
    effect->setParameter(kParamBypass, 1.0f);
    struct Case
    {
        int32_t opcode;
        int32_t index;
        size_t size;
        const char* text;
    } cases[] = {
        {effGetEffectName, 0, kVstMaxEffectNameLen, "ZUB Harpenfold"},
        {effGetVendorString, 0, kVstMaxVendorStrLen, "Quendra"},
        {effGetProductString, 0, kVstMaxProductStrLen, "ZUB Harpenfold - Sympathetic string reverb"},
        {effGetParamName, kParamOutput, kVstMaxParamStrLen, "Output"},
        {effGetParamName, kParamTranspose, kVstMaxParamStrLen, "Transpo"},
        {effGetParamName, 9, kVstMaxParamStrLen, "-"},
        {effGetParamLabel, kParamOutput, kVstMaxParamStrLen, " dB"},
        {effGetParamLabel, kParamTranspose, kVstMaxParamStrLen, ""},
        {effGetParamLabel, kParamBypass, kVstMaxParamStrLen, " "},
        {effGetParamLabel, 20, kVstMaxParamStrLen, "  "},
        {effGetParamDisplay, kParamBypass, kVstMaxParamStrLen, "bypasse"},
        {effGetParamDisplay, kParamOutput, kVstMaxParamStrLen, "0.0"},
    };
    for (const Case& c : cases) {
        // Sixteen guard bytes of 0x5A follow each buffer of the format's size; the text must be
        // exact, shorter than the size, and no guard byte may change.
        std::vector<char> buffer(c.size + 16, 0x5A);
        std::string expected = c.text;
        dispatch(c.opcode, c.index, 0, buffer.data());
        EXPECT_EQ(std::string(buffer.data()), expected) << c.opcode << " " << c.index;
        EXPECT_LT(std::strlen(buffer.data()), c.size);
        for (size_t i = c.size; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0x5A) << c.opcode << " " << c.index << " wrote past " << c.size;
    }
}

// The display follows the value the engine gets, not the one the host sent: output 2.0 shows 12.0,
// as 1.0 would, and mix -3.0 shows 0.0.
TEST_F(VST24Effect, DisplayShowsWhatTheEngineGets)
{
    struct Case
    {
        int32_t index;
        float value;
        const char* text;
    } cases[] = {
        {kParamOutput, 0.5f, "0.0"},
        {kParamOutput, 0.0f, "-oo"},
        {kParamOutput, 2.0f, "12.0"},
        {kParamMix, 0.25f, "25.0"},
        {kParamMix, -3.0f, "0.0"},
        {kParamTranspose, 0.0f, "24 b"},
        {kParamTranspose, 1.0f, "24 #"},
        {kParamTune, 0.0f, "-100.0"},
        {kParamBypass, 0.0f, "process"},
        {kParamDecay, kNaN, ""},
        {9, 0.7f, ""},
        {20, 0.7f, ""},
    };
    for (const Case& c : cases) {
        effect->setParameter(c.index, c.value);
        // The buffer starts with 'x', so an empty expected text proves a NUL was written at the
        // start.
        char text[kVstMaxParamStrLen] = {'x'};
        dispatch(effGetParamDisplay, c.index, 0, text);
        EXPECT_STREQ(text, c.text) << c.index << " " << c.value;
    }
}

TEST_F(VST24Effect, ParameterPropertiesAndAutomation)
{
    struct Case
    {
        int32_t index;
        const char* label;
        int32_t flags;
        float step;
        bool automatable;
    } cases[] = {
        {kParamOutput, "Output", kVstParameterUsesFloatStep, 0.001f, true},
        {kParamTranspose, "Transpo", kVstParameterUsesFloatStep, 0.001f, true},
        {kParamBypass, "Bypass", kVstParameterIsSwitch | kVstParameterUsesFloatStep, 1.0f, true},
        {9, "-", kVstParameterUsesFloatStep, 0.001f, false},
    };
    // The properties are pre-filled with 0x5A, so fields the effect leaves alone keep that
    // pattern: label and short label match, the bypass switch steps by 1.0, the others by 0.001,
    // and index 9 is described but not automatable.
    for (const Case& c : cases) {
        VstParameterProperties properties;
        std::memset(&properties, 0x5A, sizeof properties);
        ASSERT_EQ(dispatch(effGetParameterProperties, c.index, 0, &properties), 1);
        EXPECT_STREQ(properties.label, c.label);
        EXPECT_STREQ(properties.shortLabel, c.label);
        EXPECT_EQ(properties.flags, c.flags);
        EXPECT_FLOAT_EQ(properties.stepFloat, c.step);
        EXPECT_FLOAT_EQ(properties.smallStepFloat, c.step);
        EXPECT_FLOAT_EQ(properties.largeStepFloat, c.step);
        EXPECT_EQ(properties.minInteger, 0x5A5A5A5A) << "fields the effect does not fill stay";
        EXPECT_EQ(properties.categoryLabel[0], 0x5A);
        EXPECT_EQ(dispatch(effCanBeAutomated, c.index), c.automatable ? 1 : 0) << c.index;
    }
    // A null properties pointer is answered with 0.
    EXPECT_EQ(dispatch(effGetParameterProperties, 0, 0, nullptr), 0);
}

// ---- channels ----------------------------------------------------------------------------

TEST_F(VST24Effect, SpeakerArrangementsOfOneOrTwoChannels)
{
    // Only one or two input channels into an output of at least as many, and at most two, are
    // accepted: 1 to 1, 1 to 2 and 2 to 2; 2 to 1, 0, 3, 6 and -1 are refused.
    struct Case
    {
        int32_t ins, outs;
        bool accepted;
    } cases[] = {{1, 1, true},  {1, 2, true},  {2, 2, true},  {2, 1, false},
                 {0, 2, false}, {3, 3, false}, {2, 6, false}, {-1, 2, false}};
    for (const Case& c : cases) {
        VstSpeakerArrangement input{}, output{};
        input.numChannels = c.ins;
        output.numChannels = c.outs;
        // The input arrangement travels in value as an integer and the output arrangement in ptr.
        EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output),
                  c.accepted ? 1 : 0)
            << c.ins << "->" << c.outs;
    }
    VstSpeakerArrangement one{};
    one.numChannels = 2;
    // A missing input or output arrangement is refused with 0.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, 0, &one), 0);
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&one), nullptr), 0);
}

// After a mono arrangement the effect touches only the channels the host has: channel arrays of
// one pointer on the heap, so reading a second one is caught by the address sanitizer.
TEST_F(VST24Effect, MonoArrangementTouchesOnlyTheHostsChannels)
{
    effect->setParameter(kParamMix, 1.0f);
    struct Case
    {
        int32_t ins, outs;
    } cases[] = {{1, 1}, {1, 2}};
    for (const Case& c : cases) {
        VstSpeakerArrangement input{}, output{};
        input.numChannels = c.ins;
        output.numChannels = c.outs;
        // The channel counts the wrapper reports must match the arrangement just accepted.
        ASSERT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output), 1);
        EXPECT_EQ(effect->getInputChannels(), c.ins);
        EXPECT_EQ(effect->getOutputChannels(), c.outs);

        dispatch(effMainsChanged, 0, 1);
        std::vector<float> in = impulse(512);
        // Outputs are pre-filled with 7.0, so every sample the effect leaves unwritten fails the
        // check below.
        std::vector<std::vector<float>> outs(size_t(c.outs), std::vector<float>(512, 7.0f));
        // Exactly as many channel pointers as the arrangement names, each array on the heap.
        std::vector<float*> inPointers{in.data()};
        std::vector<float*> outPointers;
        for (auto& channel : outs)
            outPointers.push_back(channel.data());
        AEffect* record = effect->getAeffect();
        record->processReplacing(record, inPointers.data(), outPointers.data(), 512);

        // The mono sum rings on the one output; a stereo output hears both sides.
        EXPECT_GT(std::fabs(outs.back()[213]), 0.01f) << c.ins << "->" << c.outs;
        for (auto& channel : outs)
            for (float sample : channel)
                ASSERT_TRUE(std::isfinite(sample) && sample != 7.0f);
    }
}

// ---- messages and time -------------------------------------------------------------------

TEST_F(VST24Effect, MessagesReachTheEngineBeforeTheNextBlock)
{
    // One parameter change for mix is packed into a message; the engine still reports its 0.25
    // until a block is processed.
    const ParameterChange change{kParamMix, 1.0};
    uint8_t message[64] = {};
    const uint32_t size = buildParameterChangeMessage(&change, 1, message, sizeof message);
    ASSERT_GT(size, 0u);
    EXPECT_TRUE(master()->sendMessageToProcessor(message, size));
    EXPECT_EQ(engine()->getMix(), 0.25) << "not before the block";
    processSilence();
    EXPECT_EQ(engine()->getMix(), 1.0);

    // 1024 bytes is the largest message taken; 1025 is refused.
    std::vector<uint8_t> tooLong(1025, 0);
    EXPECT_FALSE(master()->sendMessageToProcessor(tooLong.data(), uint32_t(tooLong.size())));
    std::vector<uint8_t> longest(1024, 0);
    EXPECT_TRUE(master()->sendMessageToProcessor(longest.data(), uint32_t(longest.size())));
    processSilence();

    // While the host does not process, parameter changes beyond the queue's slots are taken too,
    // and the newest value of each index reaches the engine with the next block.
    for (int32_t i = 1; i <= 20; ++i) {
        const ParameterChange step[2] = {{kParamMix, i / 20.0}, {kParamDamp, 1.0 - i / 20.0}};
        uint8_t bytes[64] = {};
        const uint32_t length = buildParameterChangeMessage(step, 2, bytes, sizeof bytes);
        EXPECT_TRUE(master()->sendMessageToProcessor(bytes, length)) << i;
    }
    processSilence();
    EXPECT_EQ(engine()->getMix(), 1.0);
    EXPECT_EQ(engine()->getRawValue(kParamDamp), 0.0);

    // A message the engine does not read as parameter changes waits in a slot or is refused.
    int32_t taken = 0;
    // Messages that carry no parameter changes fill slots until one is refused: 8 are taken. The
    // cap of 100 stops the loop if none is ever refused; after a block there is room again.
    while (master()->sendMessageToProcessor(longest.data(), uint32_t(longest.size())) && taken < 100)
        ++taken;
    EXPECT_EQ(taken, 8);
    processSilence();
    EXPECT_TRUE(master()->sendMessageToProcessor(message, size));

    // Engine to product controller: taken at once, delivered on the GUI thread.
    ZUBMasterAudioProcessor* audioSide = engine()->getMaster();
    ASSERT_NE(audioSide, nullptr);
    EXPECT_TRUE(audioSide->sendMessageToController(message, size));
    EXPECT_FALSE(audioSide->sendMessageToController(tooLong.data(), uint32_t(tooLong.size())));
    dispatch(effIdle);
}

TEST_F(VST24Effect, TimeInfoIsCopiedFromTheHost)
{
    // Fields in VstTimeInfo order, so nanoSeconds arrives as systemTime and smpteFrameRate as
    // frameRate in the copy.
    host.timeInfo = VstTimeInfo{
        1000.0, 48000.0, 5.0e9, 16.5, 98.0, 16.0, 8.0,
        24.0,   7,       8,     3,    4,    12,   kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid};
    ZUBMasterAudioProcessor* audioSide = engine()->getMaster();
    const TransportInfo* info = audioSide->getTimeInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->samplePos, 1000.0);
    EXPECT_EQ(info->sampleRate, 48000.0);
    EXPECT_EQ(info->systemTime, 5.0e9);
    EXPECT_EQ(info->ppqPos, 16.5);
    EXPECT_EQ(info->tempo, 98.0);
    EXPECT_EQ(info->barStartPos, 16.0);
    EXPECT_EQ(info->cycleStartPos, 8.0);
    EXPECT_EQ(info->cycleEndPos, 24.0);
    EXPECT_EQ(info->timeSigNumerator, 7);
    EXPECT_EQ(info->timeSigDenominator, 8);
    EXPECT_EQ(info->smpteOffset, 3);
    EXPECT_EQ(info->frameRate, 4);
    EXPECT_EQ(info->samplesToNextClock, 12);
    EXPECT_EQ(info->flags, kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid);
    // One call to getTimeInfo asks the host once, and its request includes the position, tempo and
    // time signature flags.
    auto asked = host.callsOf({audioMasterGetTime});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value & (kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid),
              kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid);

    // When the host gives no time info, the engine gets null.
    host.givesTimeInfo = false;
    EXPECT_EQ(audioSide->getTimeInfo(), nullptr);
}

// ---- life ----------------------------------------------------------------------------------

TEST_F(VST24Effect, ClosingDeletesTheEditorOnceWhileTheRestStillLives)
{
    // The fixture's editor must be the one the wrapper holds, so the count of 1 refers to that
    // editor.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(effect->getEditor(), editor);
    dispatch(effClose);
    EXPECT_EQ(FakeEditor::destroyed, 1);
    EXPECT_TRUE(FakeEditor::presetManagerAliveAtClose);
}

// Not a fixture test: with no editor factory there is no editor flag and no editor, and closing
// answers 1; the instance is closed by hand because no TearDown runs here.
TEST(VST24EffectCreation, WithoutAnEditorFactoryThereIsNoEditor)
{
    RecordingHost host;
    ZUBVST24EffectWrapper* effect = ZUBVST24EffectWrapper::create(&RecordingHost::callback, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(effect->getEditor(), nullptr);
    AEffect* record = effect->getAeffect();
    EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f), 1);
}

// Every instance writes the settings (hints, zoom) when it closes. A host that closes a session of
// many instances that changed nothing must not wait for the disk once per instance: a setting the
// store already holds is not written again, one that changed is.
TEST(VST24EffectCreation, InstancesClosedWithUnchangedSettingsWriteNothing)
{
    zubtest::useTemporaryHome(); // an empty store
    RecordingHost host;
    // The global zoom is saved and restored, so tests that run later see the same value.
    const int32_t savedZoom = gZoomPercent;
    struct Steps
    {
        int syncs = 0, renames = 0;
    };
    // Counts the file syncs and renames made while N editor-less instances are opened and then all
    // closed; steps counts only within this call.
    auto openAndClose = [](int instances) {
        const zubwin32::CountedFileWrites steps;
        std::vector<AEffect*> opened;
        for (int i = 0; i < instances; ++i) {
            ZUBVST24EffectWrapper* effect = ZUBVST24EffectWrapper::create(&RecordingHost::callback, nullptr);
            EXPECT_NE(effect, nullptr);
            if (effect == nullptr)
                break;
            opened.push_back(effect->getAeffect());
            opened.back()->dispatcher(opened.back(), effOpen, 0, 0, nullptr, 0.0f);
        }
        for (AEffect* record : opened)
            record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
        return Steps{steps.syncs, steps.renames};
    };
    // From the empty store the first round writes two settings, one sync and one rename each;
    // twenty instances do not multiply that.
    const Steps first = openAndClose(20);
    EXPECT_EQ(first.renames, 2) << "the first instance to close stores both settings";
    EXPECT_EQ(first.syncs, 2);
    const Steps second = openAndClose(20);
    EXPECT_EQ(second.renames, 0) << "nothing is written again";
    EXPECT_EQ(second.syncs, 0);

    // A changed setting is written, once.
    gZoomPercent = gZoomPercent == 150 ? 200 : 150;
    const Steps changed = openAndClose(20);
    EXPECT_EQ(changed.renames, 1);
    double stored = 0.0;
    EXPECT_EQ(readRegistrySetting(kSettingZoom, &stored), 0);
    // The store holds the zoom divided by 1000: a zoom of 150 is read back as 0.15.
    EXPECT_NEAR(stored * 1000.0, gZoomPercent, 0.01);
    gZoomPercent = savedZoom;
}

// ---- threads -----------------------------------------------------------------------------

// The host sets parameters on an automation thread while its audio thread processes and its GUI
// thread asks for texts and state: clean under the thread sanitizer, and every value arrives.
TEST_F(VST24Effect, ParametersFromAnotherThreadWhileProcessing)
{
    std::atomic<bool> stop{false};
    // Audio thread: processes 64-frame stereo blocks until stop is set.
    std::thread audio([this, &stop] {
        std::vector<float> left(64, 0.1f), right(64, -0.1f), outLeft(64), outRight(64);
        float* ins[2] = {left.data(), right.data()};
        float* outs[2] = {outLeft.data(), outRight.data()};
        AEffect* record = effect->getAeffect();
        while (!stop.load())
            record->processReplacing(record, ins, outs, 64);
    });
    std::thread automation([this] {
        AEffect* record = effect->getAeffect();
        // Steps cycle through indices 0..7 with values step%101/100, e.g. step 13 sets index 5 to
        // 0.13; the bypass index is swapped for mix so processing is never switched off, and
        // decay's 0.42 comes last.
        for (int32_t step = 0; step <= 2000; ++step)
            record->setParameter(record, step % 8 == kParamBypass ? kParamMix : step % 8,
                                 float(step % 101) / 100.0f);
        record->setParameter(record, kParamDecay, 0.42f);
    });
    // Meanwhile the test's thread asks for display texts and the state 200 times.
    for (int32_t i = 0; i < 200; ++i) {
        char text[kVstMaxParamStrLen];
        dispatch(effGetParamDisplay, i % 8, 0, text);
        void* data = nullptr;
        dispatch(effGetChunk, 0, 0, &data);
    }
    automation.join();
    // The idle takes in the changes still waiting from the automation thread, and processSilence
    // after the audio thread ends hands the newest values to the engine, so decay's last 0.42 must
    // be in both.
    dispatch(effIdle);
    stop.store(true);
    audio.join();
    processSilence();
    EXPECT_FLOAT_EQ(float(engine()->getRawValue(kParamDecay)), 0.42f);
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDecay], 0.42f);
}

// Ardour idles and closes the editor on a thread of its own, which thereby became the GUI thread,
// and asks for the state on its GUI thread: a change the host made meanwhile on a third thread
// is in the state it saves, although the editor thread never calls again.
TEST_F(VST24Effect, AProductSideCallOnAnyThreadTakesInTheWaitingChanges)
{
    // The task thread opens and closes the editor and so becomes the GUI thread; afterwards it
    // never calls again.
    TaskThread editorThread;
    editorThread.run([this] {
        dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234));
        dispatch(effEditClose);
    });
    std::thread automation([this] { effect->setParameter(kParamDecay, 0.8f); });
    automation.join();
    // A display text on the test's thread leaves the waiting change alone, as the expectation
    // below states.
    dispatch(effGetParamDisplay, kParamDecay, 0, std::vector<char>(kVstMaxParamStrLen).data());
    EXPECT_EQ(presets()->currentRecord->values[kParamDecay], 0.25f) << "a text is no product-side call";

    void* data = nullptr;
    // getChunk on the test's thread is product-side work: it takes the waiting 0.8 in, shows it on
    // this thread and writes it into the state.
    const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDecay], 0.8f);
    ASSERT_FALSE(editor->updates.empty());
    EXPECT_EQ(editor->updates.back().thread, std::this_thread::get_id());

    const std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // The state is checked by restoring it into an editor-less instance, which is closed by hand
    // since the fixture does not own it.
    ZUBVST24EffectWrapper* copy = ZUBVST24EffectWrapper::create(&RecordingHost::callback, nullptr);
    ASSERT_NE(copy, nullptr);
    AEffect* record = copy->getAeffect();
    record->dispatcher(record, effSetChunk, 0, intptr_t(saved.size()), const_cast<uint8_t*>(saved.data()), 0);
    EXPECT_FLOAT_EQ(copy->getParameter(kParamDecay), 0.8f);
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
}

// The audio thread's entry points (and the dispatcher's real-time calls) complete while another
// thread holds the product lock for as long as it likes: they never take it, since taking it
// would mean waiting here.
TEST_F(VST24Effect, TheAudioThreadNeverTakesTheProductLock)
{
    // The test's thread holds the lock during the whole audio run, so any call that takes it would
    // hang the audio thread.
    ZUBVST24ProductLock::lock(); // a GUI thread busy on the product side the whole time
    std::atomic<bool> done{false};
    std::thread audio([this, &done] {
        AEffect* record = effect->getAeffect();
        StereoBlock block;
        // Fifty rounds of every audio-thread call: parameter and host bypass changes, reads, the
        // real-time dispatcher codes, and blocks through both entry points.
        for (int32_t step = 0; step < 50; ++step) {
            record->setParameter(record, step % kNumParameters, float(step % 11) / 10.0f);
            record->setParameter(record, kIndexHostBypass, 1.0f);
            record->getParameter(record, step % kNumParameters);
            record->dispatcher(record, effStartProcess, 0, 0, nullptr, 0.0f);
            record->dispatcher(record, effProcessEvents, 0, 0, nullptr, 0.0f);
            block.process(record);
            record->dispatcher(record, effGetTailSize, 0, 0, nullptr, 0.0f);
            record->dispatcher(record, effStopProcess, 0, 0, nullptr, 0.0f);
        }
        record->setParameter(record, kParamDamp, 0.9f);
        done.store(true);
    });
    // Generous: a stuck audio thread never finishes at all.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool finished = done.load();
    // Unlocked before join whether or not the audio thread finished, so that a thread stuck on the
    // lock can end and join cannot hang.
    ZUBVST24ProductLock::unlock();
    audio.join();
    EXPECT_TRUE(finished) << "the audio thread waited for the lock";

    // The damp value set from the audio thread is taken in by the idle on this thread.
    dispatch(effIdle); // the GUI thread takes in what the audio thread set
    EXPECT_FLOAT_EQ(presets()->currentRecord->values[kParamDamp], 0.9f);
}

// The GUI thread's own audio entry points and real-time dispatcher calls (a host that processes
// on its GUI thread, an offline render) complete while another thread holds the product lock.
TEST_F(VST24Effect, TheGuiThreadsRealTimeCallsNeverTakeTheProductLock)
{
    // done is set by the test's thread once its real-time calls are over; doneWhileHeld is true
    // only if that happened while the other thread still held the lock.
    std::atomic<bool> locked{false}, done{false}, doneWhileHeld{false};
    std::thread lockHolder([&] { holdProductLockUntil(locked, done, doneWhileHeld); });
    while (!locked.load())
        std::this_thread::yield();

    AEffect* record = effect->getAeffect();
    StereoBlock block;
    // The test's thread is the GUI thread here; these dispatcher codes, both audio entry points
    // and getParameter must all complete while the lock is held elsewhere.
    for (int32_t opcode : {effStartProcess, effProcessEvents, effSetBypass, effGetTailSize, effStopProcess})
        record->dispatcher(record, opcode, 0, 0, nullptr, 0.0f);
    block.process(record);
    record->getParameter(record, kParamDecay);
    done.store(true);
    lockHolder.join();
    EXPECT_TRUE(doneWhileHeld.load()) << "a real-time call on the GUI thread waited for the lock";
}

} // namespace
