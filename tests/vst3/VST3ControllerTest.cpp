// The edit controller through the built bundle: host parameters and their texts, the
// controller state, the processor state as the controller applies it, and its lifecycle.

#include "VST3PluginFixture.h"

#include "ZUBIndexSpace.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zubvst3test {
namespace {

using namespace Steinberg::Vst;

// Copies each UTF-16 unit up to the terminating zero into one char, keeping only its low byte, so
// only ASCII texts compare correctly; the argument must be zero-terminated.
std::string narrow(const TChar* text)
{
    std::string out;
    for (int i = 0; text[i]; ++i)
        out += char(text[i]);
    return out;
}

// A stream that can only be read from the start, on the test's stack (no counting).
class ReadOnlyStream : public IBStream
{
public:
    // Writing, seeking and telling are all refused, so the controller can only read forward from
    // wherever the stream already stands; subclasses supply read.
    tresult PLUGIN_API write(void*, int32, int32*) SMTG_OVERRIDE { return kResultFalse; }
    tresult PLUGIN_API seek(int64, int32, int64*) SMTG_OVERRIDE { return kResultFalse; }
    tresult PLUGIN_API tell(int64*) SMTG_OVERRIDE { return kResultFalse; }
    // Answers no interface for any id, so the controller sees nothing beyond the plain IBStream.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) SMTG_OVERRIDE
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is constant and release never deletes, because each stream lives on the test's
    // stack and the controller must not free it.
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }
};

// A stream whose reads fail after `good` bytes.
class FailingStream : public ReadOnlyStream
{
public:
    // good is the number of bytes still served before reads start failing.
    explicit FailingStream(int32 good_) : good(good_) {}
    // With FailingStream(100), a read of 60 gives 60 zero bytes and leaves 40; the next read of 60
    // gives 40 bytes, still with kResultOk; every read after that returns kInternalError.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) SMTG_OVERRIDE
    {
        if (good <= 0)
            return kInternalError;
        const int32 n = std::min(numBytes, good);
        std::memset(buffer, 0, size_t(n));
        good -= n;
        if (numBytesRead)
            *numBytesRead = n;
        return kResultOk;
    }

private:
    int32 good;
};

// A stream over bytes that answers a read reaching its end with kResultFalse and the bytes that
// were left, as a stream over a file does.
class ShortReadStream : public ReadOnlyStream
{
public:
    explicit ShortReadStream(std::vector<unsigned char> bytes_) : bytes(std::move(bytes_)) {}
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) SMTG_OVERRIDE
    {
        // position never passes the end, so left is never negative.
        const int32 left = int32(bytes.size() - position);
        // The max with 0 also keeps a negative numBytes from becoming a negative copy length.
        const int32 n = std::max(0, std::min(numBytes, left));
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, size_t(n));
        position += size_t(n);
        if (numBytesRead)
            *numBytesRead = n;
        // Over 10 bytes, a read of 8 gives kResultOk; the next read of 8 gives the last 2 bytes
        // with kResultFalse; any read after that gives 0 bytes, also with kResultFalse.
        return n == numBytes ? kResultOk : kResultFalse;
    }

private:
    std::vector<unsigned char> bytes;
    size_t position = 0;
};

class VST3Controller : public VST3PluginFixture
{
protected:
    // The base fixture loads the built bundle; controller stays null when no plugin came up.
    void SetUp() override
    {
        VST3PluginFixture::SetUp();
        if (plugin)
            controller = plugin->controller();
    }

    IEditController* controller = nullptr;
};

// Checks every registered parameter's info against the table, then the unit interface and the
// value read for an unknown id.
TEST_F(VST3Controller, RegistersTheHostParameters)
{
    struct Row
    {
        ParamID id;
        const char* title;
        const char* shortTitle;
        const char* units;
        int32 steps;
        double defaultValue;
        int32 flags;
    };
    // Rows are in index order, and ids jump from 7 to 17 and 61, so index and ParamID differ for
    // the last two rows.
    const Row rows[] = {
        {0, "Output", "Output", " dB", 0, 0.5, ParameterInfo::kCanAutomate},
        {1, "Mix", "Mix", " %", 0, 0.25, ParameterInfo::kCanAutomate},
        {2, "Decay", "Decay", " %", 0, 0.25, ParameterInfo::kCanAutomate},
        {3, "Damp", "Damp", " %", 0, 0.25, ParameterInfo::kCanAutomate},
        {4, "Transpose", "Transpo", "", 0, 0.5, ParameterInfo::kCanAutomate},
        {5, "Tune", "Tune", " c", 0, 0.5, ParameterInfo::kCanAutomate},
        {6, "Detune", "Detune", " %", 0, 0.0, ParameterInfo::kCanAutomate},
        {7, "Bypass", "Bypass", " ", 1, 0.0, ParameterInfo::kCanAutomate},
        {17, "Bypass", "", "", 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
        {61, "Processing", "", "", 0, 0.0, ParameterInfo::kIsReadOnly},
    };
    ASSERT_EQ(controller->getParameterCount(), 10);
    for (int32 i = 0; i < 10; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.title);
        ParameterInfo info;
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultTrue);
        EXPECT_EQ(info.id, row.id);
        EXPECT_EQ(narrow(info.title), row.title);
        EXPECT_EQ(narrow(info.shortTitle), row.shortTitle);
        EXPECT_EQ(narrow(info.units), row.units);
        EXPECT_EQ(info.stepCount, row.steps);
        EXPECT_EQ(info.defaultNormalizedValue, row.defaultValue);
        EXPECT_EQ(info.flags, row.flags);
        EXPECT_EQ(info.unitId, kRootUnitId);
        // The value read by id before any edit equals the registered default.
        EXPECT_EQ(controller->getParamNormalized(row.id), row.defaultValue);
    }
    ParameterInfo none;
    // Index 10 is one past the last, and -1 lies below the first.
    EXPECT_EQ(controller->getParameterInfo(10, none), kResultFalse);
    EXPECT_EQ(controller->getParameterInfo(-1, none), kResultFalse);
    IUnitInfo* units = nullptr;
    // The controller offers IUnitInfo but lists no unit, although every parameter names the root
    // unit.
    ASSERT_EQ(controller->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)), kResultOk);
    UnitInfo unit;
    EXPECT_EQ(units->getUnitCount(), 0);
    EXPECT_EQ(units->getUnitInfo(0, unit), kResultFalse);
    // Balances the reference that queryInterface added.
    units->release();
    // Id 30 is not registered; reading it gives 0.0 rather than an error.
    EXPECT_EQ(controller->getParamNormalized(30), 0.0);
}

TEST_F(VST3Controller, ValueTextsComeFromTheProductWithoutUnits)
{
    struct Row
    {
        ParamID id;
        double value;
        const char* text;
    };
    // Units stay out of the text: Output at 0.25 reads "-12.0", not "-12.0 dB"; Bypass reads
    // "bypassed" already at 0.3.
    const Row rows[] = {
        {0, 0.25, "-12.0"}, {0, 0.5, "0.0"},    {0, 0.0, "-oo"},     {1, 0.5, "50.0"},     {4, 0.0, "24 b"},
        {4, 1.0, "24 #"},   {5, 0.0, "-100.0"}, {7, 0.0, "process"}, {7, 0.3, "bypassed"},
    };
    for (const Row& row : rows) {
        String128 text = {};
        ASSERT_EQ(controller->getParamStringByValue(row.id, row.value, text), kResultTrue);
        EXPECT_EQ(narrow(text), row.text) << row.id << " at " << row.value;
    }
    String128 text = {};
    // An unregistered id yields no text.
    EXPECT_EQ(controller->getParamStringByValue(30, 0.5, text), kResultFalse);
    // Turning a text back into a value is refused, even for a plain number.
    TChar entry[] = {'1', '2', 0};
    ParamValue value = 0.0;
    EXPECT_EQ(controller->getParamValueByString(0, entry, value), kResultFalse);
}

TEST_F(VST3Controller, ValueTextsOfHostValuesFarOutOfRangeStayInTheHostsString)
{
    // The host's string is 128 units; what lies behind it must stay untouched. Every registered
    // parameter gets the text of the value limited to 0..1; a value that is no number, none.
    constexpr TChar kGuard = 0x5A5A;
    for (int32 p = 0; p < controller->getParameterCount(); ++p) {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(p, info), kResultTrue);
        struct Case
        {
            double value, limited;
        };
        for (const Case& c : {Case{1e300, 1.0}, Case{-1e300, 0.0}, Case{2.5, 1.0}, Case{-0.5, 0.0}}) {
            // 384 units filled with the guard: the first 128 are the host's String128, and the
            // rest must still hold the guard after the call.
            std::vector<TChar> buffer(128 + 256, kGuard);
            ASSERT_EQ(controller->getParamStringByValue(info.id, c.value, buffer.data()), kResultTrue)
                << info.id << " at " << c.value;
            EXPECT_TRUE(std::all_of(buffer.begin() + 128, buffer.end(), [](TChar t) { return t == kGuard; }))
                << "written past the host's string: parameter " << info.id << " at " << c.value;
            String128 expected = {};
            // The expected text comes from the same call with the value already limited, so 2.5
            // must read like 1.0 and -1e300 like 0.0.
            ASSERT_EQ(controller->getParamStringByValue(info.id, c.limited, expected), kResultTrue);
            EXPECT_EQ(narrow(buffer.data()), narrow(expected)) << info.id << " at " << c.value;
        }
        // NaN and both infinities are rejected with kInvalidArgument instead of being limited.
        for (double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
            String128 text = {};
            EXPECT_EQ(controller->getParamStringByValue(info.id, odd, text), kInvalidArgument) << info.id;
        }
    }
}

TEST_F(VST3Controller, ControllerStateMovesToASecondInstanceWithoutHostEdits)
{
    const std::pair<ParamID, double> values[] = {{0, 0.6},  {1, 0.7}, {2, 0.8}, {3, 0.1},
                                                 {4, 0.75}, {5, 0.3}, {6, 0.2}, {7, 1.0}};
    for (const auto& [id, value] : values)
        ASSERT_EQ(controller->setParamNormalized(id, value), kResultOk);
    // The host bypass id is set as well, so it must travel in the controller state too.
    ASSERT_EQ(controller->setParamNormalized(kIndexHostBypass, 1.0), kResultOk);
    MemoryStream saved;
    ASSERT_EQ(controller->getState(&saved), kResultOk);
    // The controller state has a fixed size of 1321 bytes.
    EXPECT_EQ(saved.getSize(), 1321);

    auto second = newPlugin();
    ASSERT_TRUE(second);
    // getState left the stream at its end; without rewinding, setState would read nothing.
    rewind(saved);
    ASSERT_EQ(second->controller()->setState(&saved), kResultOk);
    for (const auto& [id, value] : values)
        EXPECT_EQ(second->controller()->getParamNormalized(id), double(float(value)))
            << id; // 32-bit in presets
    EXPECT_EQ(second->controller()->getParamNormalized(kIndexHostBypass), 1.0);
    // The host restores the processor itself; edits now would look like the user's gestures.
    EXPECT_TRUE(second->handler().edits().empty());

    MemoryStream again;
    ASSERT_EQ(second->controller()->getState(&again), kResultOk);
    // Saving the restored instance reproduces the original bytes exactly.
    EXPECT_EQ(bytesOf(again), bytesOf(saved));
}

TEST_F(VST3Controller, StateIsReadFromWhereTheStreamStands)
{
    ASSERT_EQ(controller->setParamNormalized(kParamDecay, 0.9), kResultOk);
    MemoryStream saved;
    ASSERT_EQ(controller->getState(&saved), kResultOk);

    // A host that keeps several states in one stream hands it over positioned at ours.
    MemoryStream combined;
    // Twelve characters plus the terminating zero make a 13-byte prefix.
    char prefix[13] = "other state.";
    int32 written = 0;
    combined.write(prefix, sizeof prefix, &written);
    auto image = bytesOf(saved);
    combined.write(image.data(), int32(image.size()), &written);
    // Leaves the stream at byte 13, where the saved image begins; setState must not rewind to 0.
    combined.seek(sizeof prefix, IBStream::kIBSeekSet, nullptr);

    auto second = newPlugin();
    ASSERT_TRUE(second);
    ASSERT_EQ(second->controller()->setState(&combined), kResultOk);
    EXPECT_EQ(second->controller()->getParamNormalized(kParamDecay), double(0.9f));
}

TEST_F(VST3Controller, StateIsReadFromAStreamThatReportsItsEndAsAShortRead)
{
    ASSERT_EQ(controller->setParamNormalized(kParamDecay, 0.9), kResultOk);
    ASSERT_EQ(controller->setParamNormalized(kParamTune, 0.3), kResultOk);
    MemoryStream saved;
    ASSERT_EQ(controller->getState(&saved), kResultOk);

    auto second = newPlugin();
    ASSERT_TRUE(second);
    ShortReadStream stream(bytesOf(saved));
    // The read that reaches the end answers kResultFalse, yet the state is still accepted.
    ASSERT_EQ(second->controller()->setState(&stream), kResultOk);
    EXPECT_EQ(second->controller()->getParamNormalized(kParamDecay), double(0.9f));
    EXPECT_EQ(second->controller()->getParamNormalized(kParamTune), double(0.3f));

    // Such a stream with nothing in it has nothing to restore.
    ShortReadStream empty({});
    // A stream with no bytes at all is refused.
    EXPECT_EQ(second->controller()->setState(&empty), kResultFalse);
}

TEST_F(VST3Controller, DamagedControllerStatesHaveADefinedOutcome)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        tresult result;
    };
    // Twenty zero bytes and an empty stream are both answered kResultOk without restoring
    // anything, while an image of 200 KiB is refused.
    const Case cases[] = {
        {"twenty zero bytes", std::vector<unsigned char>(20, 0), kResultOk},
        {"empty", {}, kResultOk},
        {"larger than any state", std::vector<unsigned char>(200 * 1024, 0x5A), kResultFalse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = newPlugin();
        ASSERT_TRUE(p);
        ASSERT_EQ(p->controller()->setParamNormalized(kParamMix, 0.9), kResultOk);
        MemoryStream before;
        ASSERT_EQ(p->controller()->getState(&before), kResultOk);
        // A copy, because MemoryStream takes a non-const pointer to the bytes.
        auto bytes = c.bytes;
        MemoryStream stream(bytes.data(), TSize(bytes.size()));
        EXPECT_EQ(p->controller()->setState(&stream), c.result);
        // Nothing is restored: the parameters keep setup A's values and the state stays.
        EXPECT_NEAR(p->controller()->getParamNormalized(kParamMix), 0.9, 1e-7);
        // Decay was never set, so it keeps its default of 0.25.
        EXPECT_EQ(p->controller()->getParamNormalized(kParamDecay), 0.25);
        MemoryStream after;
        ASSERT_EQ(p->controller()->getState(&after), kResultOk);
        EXPECT_EQ(bytesOf(after), bytesOf(before));
        EXPECT_TRUE(p->handler().edits().empty());
    }

    // Feeds 100 zero bytes, then fails the read.
    FailingStream failing(100);
    EXPECT_EQ(controller->setState(&failing), kResultFalse);
    EXPECT_EQ(controller->setState(nullptr), kResultFalse);
    EXPECT_EQ(controller->getState(nullptr), kResultFalse);
}

TEST_F(VST3Controller, ProcessorStateSetsTheParametersWithoutHostEdits)
{
    // The processor state is nine doubles in the order Output, Mix, Decay, Damp, Transpose, Tune,
    // Detune, Bypass and host bypass; -1 marks a value never set.
    double state[9] = {0.6, -1.0, 0.9, 0.1, 0.5, 0.5, 0.0, 1.0, 1.0};
    // The raw doubles are read in the machine's byte order.
    MemoryStream stream(state, sizeof state);
    ASSERT_EQ(controller->setComponentState(&stream), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kParamOutput), 0.6);
    EXPECT_EQ(controller->getParamNormalized(kParamMix), 0.25); // -1: never received, unchanged
    EXPECT_EQ(controller->getParamNormalized(kParamDecay), 0.9);
    EXPECT_EQ(controller->getParamNormalized(kParamBypass), 1.0);
    EXPECT_EQ(controller->getParamNormalized(kIndexHostBypass), 1.0);
    // Applying the processor's values must not report edits to the host.
    EXPECT_TRUE(plugin->handler().edits().empty());

    // A short stream applies what it holds.
    double shortState[2] = {0.2, 0.3};
    // Two doubles set only Output and Mix; Decay keeps the 0.9 from the previous state.
    MemoryStream shortStream(shortState, sizeof shortState);
    ASSERT_EQ(controller->setComponentState(&shortStream), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kParamOutput), 0.2);
    EXPECT_EQ(controller->getParamNormalized(kParamMix), 0.3);
    EXPECT_EQ(controller->getParamNormalized(kParamDecay), 0.9);
    // A null processor stream is accepted, unlike a null controller stream.
    EXPECT_EQ(controller->setComponentState(nullptr), kResultOk);
}

TEST_F(VST3Controller, SecondInitializeIsRefused)
{
    ASSERT_EQ(controller->setParamNormalized(kParamMix, 0.7), kResultOk);
    MemoryStream before;
    ASSERT_EQ(controller->getState(&before), kResultOk);
    // A second initialize is refused and must leave the state and the ten parameters as they were.
    EXPECT_EQ(controller->initialize(nullptr), kResultFalse);
    MemoryStream after;
    ASSERT_EQ(controller->getState(&after), kResultOk);
    EXPECT_EQ(bytesOf(after), bytesOf(before));
    EXPECT_EQ(controller->getParameterCount(), 10);
}

TEST_F(VST3Controller, ProcessorMessagesGoToTheProductController)
{
    const unsigned char bytes[4] = {1, 2, 3, 4};
    // Only the message id "MyProcData" is accepted; any other id gets a different result.
    EXPECT_EQ(plugin->sendToController("ProcToCntr", "MyProcData", bytes, sizeof bytes), kResultOk);
    EXPECT_NE(plugin->sendToController("ProcToCntr", "Other", bytes, sizeof bytes), kResultOk);
}

TEST_F(VST3Controller, NothingFreedByTerminateIsUsedAfterwards)
{
    // After terminate the parameters are gone, so every call below must answer without touching
    // them.
    ASSERT_EQ(controller->terminate(), kResultOk);
    MemoryStream saved;
    EXPECT_EQ(controller->getState(&saved), kResultFalse);
    unsigned char image[1321] = {};
    MemoryStream stream(image, sizeof image);
    // A zero image of the state's 1321 bytes is still answered kResultOk.
    EXPECT_EQ(controller->setState(&stream), kResultOk);
    double state[9] = {0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 1.0};
    MemoryStream componentState(state, sizeof state);
    EXPECT_EQ(controller->setComponentState(&componentState), kResultOk);
    EXPECT_EQ(controller->setParamNormalized(kParamMix, 0.4), kResultFalse); // no parameters left
    const unsigned char bytes[4] = {};
    EXPECT_EQ(plugin->sendToController("ProcToCntr", "MyProcData", bytes, sizeof bytes), kResultFalse);
    EXPECT_EQ(controller->createView("editor"), nullptr);
    // The host may initialize it again.
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->getState(&saved), kResultOk);
}

} // namespace
} // namespace zubvst3test
