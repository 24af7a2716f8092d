// A test host of our own: loads the built VST 2.4 library with dlopen, finds its entry points and
// drives the effect only through the AEffect record, as a host does.

#include "ExportedSymbols.h"
#include "RecordingHost.h"
#include "VstInterface.h"
#include "ZUBSettings.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using vst2test::RecordingHost;

namespace {

const char* const kPluginPath = ZUB_VST2_PLUGIN_PATH;

intptr_t call(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// A text the effect writes into a host buffer of `size` bytes with a guard behind it.
std::string text(AEffect* effect, int32_t opcode, int32_t index, size_t size)
{
    // The buffer is 8 bytes longer than size and filled with 0x5A, so any byte the effect writes
    // past the allowed length shows up in the tail that the loop below checks; the dispatcher's
    // return value is ignored here.
    std::vector<char> buffer(size + 8, 0x5A);
    call(effect, opcode, index, 0, buffer.data());
    for (size_t i = size; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0x5A) << "opcode " << opcode << " wrote past " << size;
    // strnlen stops at size, so a text the effect leaves unterminated still yields at most size
    // characters and never takes in the guard bytes.
    return std::string(buffer.data(), strnlen(buffer.data(), size));
}

// Runs input through the effect in blocks of blockSize (32- or 64-bit samples); both inputs get
// the same signal. Returns the left and the right output.
template <typename Sample>
std::vector<std::vector<Sample>> run(AEffect* effect, const std::vector<Sample>& input, int32_t blockSize)
{
    // Copies, because processReplacing takes non-const channel pointers; the caller's input stays
    // untouched and both channels start with identical samples.
    std::vector<Sample> left = input, right = input;
    std::vector<std::vector<Sample>> out(2, std::vector<Sample>(input.size()));
    // Example: 1000 samples with blockSize 97 give ten blocks of 97 and a last one of 30; the min
    // keeps that last block from running past the end.
    for (size_t start = 0; start < input.size(); start += size_t(blockSize)) {
        int32_t frames = int32_t(std::min(input.size() - start, size_t(blockSize)));
        // Both pointer pairs advance by start, so each block writes its own slice of out in place
        // and out ends up as one full-length signal per channel.
        Sample* ins[2] = {left.data() + start, right.data() + start};
        Sample* outs[2] = {out[0].data() + start, out[1].data() + start};
        // Chosen at compile time from the sample's size: float goes to processReplacing, double to
        // processDoubleReplacing, and no runtime precision check is made.
        if constexpr (sizeof(Sample) == sizeof(float))
            effect->processReplacing(effect, ins, outs, frames);
        else
            effect->processDoubleReplacing(effect, ins, outs, frames);
    }
    return out;
}

// A host keeps the system libraries under the editor loaded while plug-ins come and go (its own
// GUI uses them); their process-wide caches, which the plug-in leaves to them, stay theirs.
void keepSystemLibrariesLoaded()
{
    // Opened with RTLD_GLOBAL and never closed, so they stay resident across the plug-in's
    // dlclose; a failed ASSERT here only returns from this helper, not from the calling test.
    for (const char* name : {"libcairo.so.2", "libfontconfig.so.1", "libfreetype.so.6"})
        ASSERT_NE(dlopen(name, RTLD_NOW | RTLD_GLOBAL), nullptr) << name;
}

class VST24Host : public ::testing::Test
{
protected:
    // Runs once per suite: one dlopen of the plug-in is shared by every test, and a missing symbol
    // leaves its pointer null so SetUp fails each test instead of crashing it.
    static void SetUpTestSuite()
    {
        keepSystemLibrariesLoaded();
        library = dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        pluginMain = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
        legacyMain = reinterpret_cast<VstPluginMainProc>(dlsym(library, "main"));
    }

    // The null check covers a suite whose dlopen failed; resetting the pointer keeps a second
    // teardown from closing the handle twice.
    static void TearDownTestSuite()
    {
        if (library != nullptr)
            dlclose(library);
        library = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(pluginMain, nullptr);
        ASSERT_NE(legacyMain, nullptr);
    }

    void TearDown() override
    {
        // Every effect collected in opened is closed, including those a test created straight
        // through an entry point without effOpen.
        for (AEffect* effect : opened)
            call(effect, effClose);
    }

    // A new instance through VSTPluginMain, opened and started as a host does it.
    AEffect* open(float sampleRate = 44100.0f, int32_t blockSize = 512)
    {
        // The instance is recorded in opened before any dispatcher call, so TearDown closes it
        // even when a later assertion ends the test early.
        AEffect* effect = pluginMain(&RecordingHost::callback);
        if (effect == nullptr)
            return nullptr;
        opened.push_back(effect);
        // Host order: open, then sample rate (passed in opt as a float), then block size (passed
        // in value), and finally effMainsChanged 1 to resume processing.
        call(effect, effOpen);
        call(effect, effSetSampleRate, 0, 0, nullptr, sampleRate);
        call(effect, effSetBlockSize, 0, blockSize);
        call(effect, effMainsChanged, 0, 1);
        return effect;
    }

    // Each test gets a fresh RecordingHost whose version it can set and whose recorded calls it
    // can query and clear.
    RecordingHost host;
    std::vector<AEffect*> opened;

    // static inline lets the handle and entry points outlive single tests without a definition
    // outside the class.
    static inline void* library = nullptr;
    static inline VstPluginMainProc pluginMain = nullptr;
    static inline VstPluginMainProc legacyMain = nullptr;
};

TEST_F(VST24Host, LibraryExportsOnlyItsTwoEntryPoints)
{
    // Reads the symbol table of the file on disk; any further defined export makes the set
    // comparison fail.
    const std::set<std::string> names = zubtest::definedDynamicSymbols(kPluginPath);
    EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST_F(VST24Host, BothEntryPointsReturnTheEffect)
{
    // Each entry point is called once; clearing the host between rounds makes the second check see
    // only the second entry's version query.
    for (VstPluginMainProc entry : {pluginMain, legacyMain}) {
        AEffect* effect = entry(&RecordingHost::callback);
        ASSERT_NE(effect, nullptr);
        opened.push_back(effect);
        EXPECT_EQ(effect->magic, kEffectMagic);
        EXPECT_EQ(effect->uniqueID, 0x5168467A);
        auto asked = host.callsOf({audioMasterVersion});
        ASSERT_FALSE(asked.empty());
        host.clear();
    }
    // opened holds both records here, so two calls must have produced two distinct AEffect
    // objects.
    EXPECT_NE(opened[0], opened[1]) << "two instances";
}

TEST_F(VST24Host, HostWithoutAVersionGetsNoEffect)
{
    // With version 0 both entries must refuse, and a null callback must give null too; no instance
    // is created, so TearDown has nothing to close.
    host.version = 0;
    EXPECT_EQ(pluginMain(&RecordingHost::callback), nullptr);
    EXPECT_EQ(legacyMain(&RecordingHost::callback), nullptr);
    EXPECT_EQ(pluginMain(nullptr), nullptr);
}

TEST_F(VST24Host, EffectRecordHasTheAnnouncedFields)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 8);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    // Exact equality: any flag beyond these four fails the test.
    EXPECT_EQ(effect->flags,
              effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsProgramChunks);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(effect->uniqueID, 1365788282);
    EXPECT_NE(effect->object, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);
    EXPECT_NE(effect->setParameter, nullptr);
    EXPECT_NE(effect->getParameter, nullptr);
    EXPECT_EQ(call(effect, effGetPlugCategory), kPlugCategRoomFx);
    EXPECT_EQ(call(effect, effGetVendorVersion), 0x010A03);
    EXPECT_EQ(text(effect, effGetEffectName, 0, kVstMaxEffectNameLen), "ZUB Harpenfold");
    EXPECT_EQ(text(effect, effGetVendorString, 0, kVstMaxVendorStrLen), "Quendra");
    // rfind at position 0 is a prefix test, true only when the product string starts with this
    // text; the rest may vary.
    EXPECT_EQ(text(effect, effGetProductString, 0, kVstMaxProductStrLen).rfind("ZUB Harpenfold - ", 0), 0u);
}

// The first arrivals of a single impulse at 44100 Hz with Mix 1: string 11 on the right output
// after 213 samples, string 10 on the left after 226, both 0.13922; odd block sizes on purpose.
template <typename Sample> void checkImpulseResponse(AEffect* effect)
{
    // Index 1 is Mix in the parameter table below; 1.0 leaves only the wet signal, so nothing
    // precedes the first arrivals.
    effect->setParameter(effect, 1, 1.0f);
    std::vector<Sample> input(1000, Sample(0));
    input[0] = Sample(1);
    // Block 97 puts boundaries at 97, 194 and 291, so both arrivals (213 and 226) fall inside the
    // third block rather than at a block start.
    auto out = run<Sample>(effect, input, 97);
    // ASSERT stops the helper at the first early sample instead of reporting up to 213 failures.
    for (size_t i = 0; i < 213; ++i)
        ASSERT_LT(std::fabs(double(out[1][i])), 1e-6) << "right at " << i;
    for (size_t i = 0; i < 226; ++i)
        ASSERT_LT(std::fabs(double(out[0][i])), 1e-6) << "left at " << i;
    // A tolerance of 5e-6 lets the same expected value serve both float and double runs.
    EXPECT_NEAR(double(out[1][213]), 0.13922, 5e-6);
    EXPECT_NEAR(double(out[0][226]), 0.13922, 5e-6);

    // A change between blocks: with Mix 0 the output is the input, the offset against
    // denormals aside.
    effect->setParameter(effect, 1, 0.0f);
    // The ramp runs from -0.5 to 299/300 - 0.5, about 0.4967, in blocks of 64, so the Mix change
    // takes effect at a block boundary.
    std::vector<Sample> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = Sample(double(i) / 300.0 - 0.5);
    auto dry = run<Sample>(effect, ramp, 64);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ASSERT_NEAR(double(dry[0][i]), double(ramp[i]), 1e-7) << i;
        ASSERT_NEAR(double(dry[1][i]), double(ramp[i]), 1e-7) << i;
    }
}

TEST_F(VST24Host, ImpulseResponseIn32Bit)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    checkImpulseResponse<float>(effect);
}

TEST_F(VST24Host, ImpulseResponseIn64Bit)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    // Precision is switched before any processing; run<double> then calls processDoubleReplacing.
    call(effect, effSetProcessPrecision, 0, kVstProcessPrecision64);
    checkImpulseResponse<double>(effect);
}

TEST_F(VST24Host, ParameterTextsNamesAndPrograms)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    // One row per parameter index 0 to 7; shortLabel is expected both in properties.label and in
    // properties.shortLabel.
    struct Expected
    {
        const char* name;
        const char* label;
        const char* display;
        const char* shortLabel;
        int32_t flags;
    } expected[8] = {
        {"Output", " dB", "0.0", "Output", kVstParameterUsesFloatStep},
        {"Mix", " %", "25.0", "Mix", kVstParameterUsesFloatStep},
        {"Decay", " %", "25.0", "Decay", kVstParameterUsesFloatStep},
        {"Damp", " %", "25.0", "Damp", kVstParameterUsesFloatStep},
        {"Transpo", "", "0", "Transpo", kVstParameterUsesFloatStep},
        {"Tune", " c", "0.0", "Tune", kVstParameterUsesFloatStep},
        {"Detune", " %", "0.0", "Detune", kVstParameterUsesFloatStep},
        {"Bypass", " ", "process", "Bypass", kVstParameterIsSwitch | kVstParameterUsesFloatStep},
    };
    for (int32_t i = 0; i < 8; ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(text(effect, effGetParamName, i, kVstMaxParamStrLen), e.name) << i;
        EXPECT_EQ(text(effect, effGetParamLabel, i, kVstMaxParamStrLen), e.label) << i;
        EXPECT_EQ(text(effect, effGetParamDisplay, i, kVstMaxParamStrLen), e.display) << i;
        // Zero-initialised, so fields the effect leaves alone compare as zero.
        VstParameterProperties properties{};
        // A return of 1 means the effect filled the struct; ASSERT avoids reading fields that were
        // never set.
        ASSERT_EQ(call(effect, effGetParameterProperties, i, 0, &properties), 1);
        EXPECT_STREQ(properties.label, e.shortLabel);
        EXPECT_STREQ(properties.shortLabel, e.shortLabel);
        EXPECT_EQ(properties.flags, e.flags);
        EXPECT_EQ(call(effect, effCanBeAutomated, i), 1);
    }

    // Extremes pin the mapping to display text: Output at 1.0 shows 12.0, Transpo at 0.75 shows
    // "12 #", Tune at 0.0 shows -100.0.
    effect->setParameter(effect, 0, 1.0f);
    effect->setParameter(effect, 4, 0.75f);
    effect->setParameter(effect, 5, 0.0f);
    EXPECT_EQ(text(effect, effGetParamDisplay, 0, kVstMaxParamStrLen), "12.0");
    EXPECT_EQ(text(effect, effGetParamDisplay, 4, kVstMaxParamStrLen), "12 #");
    EXPECT_EQ(text(effect, effGetParamDisplay, 5, kVstMaxParamStrLen), "-100.0");
    // getParameter returns the normalised value as set, not the display value.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 1.0f);

    EXPECT_EQ(text(effect, effGetProgramName, 0, kVstMaxProgNameLen), "Default");
    // Eight names are expected for indices 0 to 7 although numPrograms is 1; the last two are both
    // "Init".
    const char* factory[8] = {"Default",       "Bright",  "High", "Low & Dark",
                              "Almost reverb", "Detuned", "Init", "Init"};
    for (int32_t i = 0; i < 8; ++i) {
        char name[kVstMaxProgNameLen + 8];
        // Filled with 0x5A instead of zeros, so a name the effect does not write cannot match by
        // accident.
        std::memset(name, 0x5A, sizeof name);
        EXPECT_EQ(call(effect, effGetProgramNameIndexed, i, 0, name), 1);
        EXPECT_STREQ(name, factory[i]);
    }
    // Asking for names by index must leave the current program at 0.
    EXPECT_EQ(call(effect, effGetProgram), 0);
}

TEST_F(VST24Host, ProgramChunkRestoredIntoASecondInstance)
{
    AEffect* first = open();
    ASSERT_NE(first, nullptr);
    // A value for each of the eight parameters, Bypass included at 0.0.
    const float values[8] = {0.45f, 0.9f, 0.6f, 0.3f, 0.25f, 0.7f, 0.2f, 0.0f};
    for (int32_t i = 0; i < 8; ++i)
        first->setParameter(first, i, values[i]);
    char name[] = "Strings at night";
    // A writable array because the dispatcher's ptr is a void pointer.
    call(first, effSetProgramName, 0, 0, name);

    void* data = nullptr;
    // effGetChunk returns the size and points data at bytes the effect provides; the test copies
    // them at once, and 1321 pins the exact chunk size.
    intptr_t size = call(first, effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, 1321);
    std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    AEffect* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(call(second, effSetChunk, 0, intptr_t(saved.size()), saved.data()), 0);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(second->getParameter(second, i), values[i]) << i;
    EXPECT_EQ(text(second, effGetProgramName, 0, kVstMaxProgNameLen), "Strings at night");

    // Same sound afterwards: both take their values, start from silence, hear the same input.
    std::vector<std::vector<float>> outputs[2];
    AEffect* both[2] = {first, second};
    std::vector<float> input(3000, 0.0f);
    input[0] = 1.0f;
    input[1500] = -0.5f;
    // Each instance processes one silent block, then is suspended and resumed with effMainsChanged
    // 0 and 1, so both start cleared before the same input of impulses at 0 and 1500 in blocks of
    // 256.
    for (int32_t k = 0; k < 2; ++k) {
        run<float>(both[k], std::vector<float>(64, 0.0f), 64);
        call(both[k], effMainsChanged, 0, 0);
        call(both[k], effMainsChanged, 0, 1);
        outputs[k] = run<float>(both[k], input, 256);
    }
    // Vector equality: every sample of both channels must be identical.
    EXPECT_EQ(outputs[0], outputs[1]);
    // A right-channel peak above 0.05 rules out two instances that merely agree on silence.
    float peak = 0.0f;
    for (float sample : outputs[1][1])
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.05f);
}

// The host's automation thread sets parameters while its audio thread processes in both
// precisions and its GUI thread asks for texts and state (run under the thread sanitizer).
TEST_F(VST24Host, SetParameterFromASecondThreadWhileProcessing)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    // stop ends the audio loop; blocks counts finished float-plus-double rounds.
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    // Audio thread: each round runs a 128-sample float block and a 128-sample double block with
    // constant inputs of opposite sign and checks that the outputs are finite.
    std::thread audio([effect, &stop, &blocks] {
        std::vector<float> input(128, 0.25f);
        std::vector<double> input64(128, -0.25);
        while (!stop.load()) {
            auto out = run<float>(effect, input, 128);
            auto out64 = run<double>(effect, input64, 128);
            for (float sample : out[0])
                ASSERT_TRUE(std::isfinite(sample));
            for (double sample : out64[1])
                ASSERT_TRUE(std::isfinite(sample));
            blocks.fetch_add(1);
        }
    });
    // 3000 steps cycle over parameters 0 to 6, never Bypass, with values step % 97 / 96 in [0, 1];
    // the two final writes leave Decay at 0.33 and Mix at 0.5 for the checks after the join.
    std::thread automation([effect] {
        for (int32_t step = 0; step < 3000; ++step)
            effect->setParameter(effect, step % 7, float(step % 97) / 96.0f);
        effect->setParameter(effect, 2, 0.33f);
        effect->setParameter(effect, 1, 0.5f);
    });
    // This thread acts as the GUI: 300 rounds of display text and getParameter over all eight
    // parameters, plus a chunk every 50th round (six times).
    for (int32_t i = 0; i < 300; ++i) {
        text(effect, effGetParamDisplay, i % 8, kVstMaxParamStrLen);
        effect->getParameter(effect, i % 8);
        if (i % 50 == 0) {
            void* data = nullptr;
            call(effect, effGetChunk, 0, 0, &data);
        }
    }
    // Joining first makes every automation write finish; then at least three audio rounds must
    // complete before stop is set.
    automation.join();
    while (blocks.load() < 3)
        std::this_thread::yield();
    stop.store(true);
    audio.join();

    // The automation thread's last write must win, and 0.33 must show as "33.0".
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 2), 0.33f);
    EXPECT_EQ(text(effect, effGetParamDisplay, 2, kVstMaxParamStrLen), "33.0");
    // The changes reached the preset manager on this (GUI) thread: the state has them.
    void* data = nullptr;
    // The chunk taken on this thread must already hold the automation's values, which a fresh
    // instance then proves through getParameter.
    ASSERT_EQ(call(effect, effGetChunk, 0, 0, &data), 1321);
    std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 1321);
    AEffect* copy = open();
    ASSERT_NE(copy, nullptr);
    // The return value is not checked; the parameter reads below carry the test.
    call(copy, effSetChunk, 0, 1321, saved.data());
    EXPECT_FLOAT_EQ(copy->getParameter(copy, 2), 0.33f);
    EXPECT_FLOAT_EQ(copy->getParameter(copy, 1), 0.5f);
}

// The hints flag and the zoom are the user's, shared by every instance and plug-in: the library
// reads them before its first instance, which writes back what it found when it goes.
TEST(VST24Settings, AnInstanceLeavesTheUsersSettingsAsItFoundThem)
{
    // Both settings are written before the library is loaded, and a return of 0 is taken as
    // success; as a plain TEST it opens and closes its own library handle.
    ASSERT_EQ(writeRegistrySetting(kSettingHints, 0.0), 0);
    ASSERT_EQ(writeRegistrySetting(kSettingZoom, 0.25), 0); // 250 %
    keepSystemLibrariesLoaded();
    RecordingHost host;
    void* library = dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
    // A missing entry point leads to an EXPECT failure below rather than a call through null.
    AEffect* effect = entry != nullptr ? entry(&RecordingHost::callback) : nullptr;
    EXPECT_NE(effect, nullptr);
    // Closed without effOpen: creating and closing one instance is all that happens before the
    // library is unloaded.
    if (effect != nullptr)
        call(effect, effClose);
    dlclose(library);

    // The -1 starting values make a failed read fail the checks below.
    double hints = -1.0;
    double zoom = -1.0;
    readRegistrySetting(kSettingHints, &hints);
    readRegistrySetting(kSettingZoom, &zoom);
    EXPECT_EQ(hints, 0.0);
    EXPECT_FLOAT_EQ(float(zoom), 0.25f);
}

} // namespace
