/*
 * Tests ZUBHarpenfoldController against a real preset manager wired to the recording fake master:
 * saving and restoring the host chunk, reuse of the manager's chunk buffer, falling back to setup
 * A's values for short or foreign data, truncated, byte-swapped and rejected images, and hooks
 * that change nothing. Each test builds one or more Instance objects; because the fake master
 * forwards preset-parameter changes to the manager, values set through it land in the undo
 * tracking before a chunk is taken, and `sent` shows exactly what a restore passed to the host.
 */
#include "FakeMasterController.h"
#include "ParameterChangeMessage.h"
#include "PresetImageBytes.h"
#include "TempHome.h"
#include "ZUBHarpenfoldController.h"
#include "ZUBIndexSpace.h"
#include "ZUBPresetFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One plug-in instance as a binding wires it: master, preset manager and product controller.
struct Instance
{
    // The order matters: the manager needs the master at construction, and the master must know
    // the manager before the controller exists so every later setParameter reaches undo tracking
    // and hostBypass.
    Instance()
    {
        manager = std::make_unique<ZUBPresetManager>(&master);
        master.manager = manager.get();
        controller = std::make_unique<ZUBHarpenfoldController>(&master);
    }
    // Members die after this body, controller then manager then master; clearing the link keeps a
    // setParameter made during that teardown from reaching a manager being destroyed.
    ~Instance() { master.manager = nullptr; }

    // Copies the bytes out because getChunk hands back the manager's own buffer, which the next
    // getChunk rewrites; the copy keeps an earlier image intact.
    std::vector<uint8_t> chunk()
    {
        void* data = nullptr;
        const int32_t size = controller->getChunk(&data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }

    FakeMasterController master;
    std::unique_ptr<ZUBPresetManager> manager;
    std::unique_ptr<ZUBHarpenfoldController> controller;
};

class HarpenfoldController : public testing::Test
{
protected:
    void SetUp() override { zubtest::useTemporaryHome(); }
    // Built before SetUp and destroyed after TearDown, so every test sees the injected clock
    // starting at 100000 ms.
    TestClock clock;
};

TEST_F(HarpenfoldController, ChunkOfAnotherInstanceBringsValuesBypassAndZoom)
{
    Instance source;
    source.master.setParameter(kParamDecay, 0.8);
    source.master.setParameter(kParamOutput, 0.3);
    source.manager->hostBypass = 1;
    source.manager->zoomPercent = 200;
    const auto image = source.chunk();
    // A default image is 1321 bytes whatever the values, as the buffer-reuse test also expects.
    ASSERT_EQ(image.size(), 1321u);

    Instance target;
    target.controller->setChunk(image.data(), int32_t(image.size()));
    // A successful restore sends index 17 (host bypass), then 47, then the eight values 0 to 7;
    // with zoom 200 the value for 47 is 2.0.
    EXPECT_EQ(target.master.sentIndexes(), (std::vector<int32_t>{17, 47, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(target.master.sent[0].second, 1.0);
    EXPECT_EQ(target.master.sent[1].second, 2.0);
    EXPECT_FLOAT_EQ(float(target.master.sent[2].second), 0.3f);
    EXPECT_FLOAT_EQ(float(target.master.sent[4].second), 0.8f);
    EXPECT_EQ(target.manager->hostBypass, 1);
    EXPECT_EQ(target.manager->zoomPercent, 200);
    // -1 here against 0 in the rejected cases below tells a restored image from one that left the
    // manager alone.
    EXPECT_EQ(target.manager->entry, -1);
    EXPECT_FALSE(*target.manager->modifiedFlag) << "the sent values match the restored record";
}

TEST_F(HarpenfoldController, GetChunkReusesTheManagersBuffer)
{
    Instance instance;
    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(instance.controller->getChunk(&first), 1321);
    instance.master.setParameter(kParamMix, 0.9);
    EXPECT_EQ(instance.controller->getChunk(&second), 1321);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, instance.manager->hostStateBuffer);
    float mix = 0;
    // The mix value is the float at byte 49 + 168 + 32 + 24 = 273 of the image.
    std::memcpy(&mix, static_cast<uint8_t*>(second) + 49 + 168 + 32 + 24, 4);
    EXPECT_FLOAT_EQ(mix, 0.9f) << "rewritten";

    // Without a preset manager getChunk returns 0 and leaves the caller's pointer as it was.
    FakeMasterController noManager;
    ZUBHarpenfoldController lonely(&noManager);
    void* untouched = &noManager;
    EXPECT_EQ(lonely.getChunk(&untouched), 0);
    EXPECT_EQ(untouched, &noManager);
    lonely.setChunk(nullptr, 0); // nothing to restore into: nothing sent
    EXPECT_TRUE(noManager.sent.empty());
}

TEST_F(HarpenfoldController, ForeignOrShortDataSendsOnlySetupA)
{
    Instance source;
    const std::vector<uint8_t> image = source.chunk();
    const std::vector<uint8_t> zeros(20, 0);
    struct Case
    {
        const char* name;
        const uint8_t* data;
        int32_t size;
    };
    const Case cases[] = {
        {"20 bytes of zeros", zeros.data(), int32_t(zeros.size())},
        {"no data", nullptr, 5000},
        {"a matching image cut below 49 bytes", image.data(), 48},
        {"a matching image of size 0", image.data(), 0},
        {"a negative size", image.data(), -1321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instance instance;
        instance.master.setParameter(kParamDamp, 0.6);
        instance.manager->switchSetup(true); // B is active: A's values are the ones sent
        // Drops the damp and switch traffic so only what setChunk sends is checked.
        instance.master.sent.clear();
        instance.controller->setChunk(c.data, c.size);
        EXPECT_EQ(instance.master.sentIndexes(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_FLOAT_EQ(float(instance.master.sent[3].second), 0.6f) << "setup A's values, not the active B";
        EXPECT_EQ(instance.manager->entry, 0) << "nothing was restored";
    }
}

TEST_F(HarpenfoldController, TruncatedAndByteSwappedImages)
{
    Instance source;
    source.master.setParameter(kParamTune, 0.9);
    source.manager->zoomPercent = 125;
    const auto image = source.chunk();

    // Cut inside program 0's parameters: what was read is restored, nothing beyond is touched.
    Instance cut;
    // 49 + 168 + 32 * 6 = 409 bytes: tune comes through with 0.9 but detune stays 0.
    std::vector<uint8_t> head(image.begin(), image.begin() + 49 + 168 + 32 * 6);
    cut.controller->setChunk(head.data(), int32_t(head.size()));
    EXPECT_EQ(cut.master.sentIndexes().front(), 17);
    EXPECT_FLOAT_EQ(cut.manager->setupA.current.values[kParamTune], 0.9f);
    EXPECT_FLOAT_EQ(cut.manager->setupA.current.values[kParamDetune], 0.0f);

    // Every 32-bit field reversed: the magic reads swapped and the image restores the same.
    const std::vector<uint8_t> swapped = reverseImageFields(image, 8);
    Instance target;
    target.controller->setChunk(swapped.data(), int32_t(swapped.size()));
    EXPECT_EQ(target.master.sentIndexes().size(), 10u);
    EXPECT_EQ(target.manager->zoomPercent, 125);
    EXPECT_FLOAT_EQ(target.manager->setupA.current.values[kParamTune], 0.9f);
    EXPECT_STREQ(target.manager->setupA.current.name, "Default");

    // A negative chunk count still sends 17 and 47, and leaves the setups alone.
    std::vector<uint8_t> negative = image;
    const int32_t minusOne = -1;
    // Byte 8 + 13 = 21 holds the chunk count; writing -1 there keeps the header valid but the
    // count unusable.
    std::memcpy(negative.data() + 8 + 13, &minusOne, 4);
    Instance rejecting;
    rejecting.master.setParameter(kParamDecay, 0.95);
    rejecting.master.sent.clear();
    rejecting.controller->setChunk(negative.data(), int32_t(negative.size()));
    EXPECT_EQ(rejecting.master.sentIndexes(), (std::vector<int32_t>{17, 47, 0, 1, 2, 3, 4, 5, 6, 7}));
    // The decay of 0.95 set before the restore survives, so setup A was not overwritten.
    EXPECT_FLOAT_EQ(rejecting.manager->setupA.current.values[kParamDecay], 0.95f);
    EXPECT_EQ(rejecting.manager->entry, 0);
}

TEST_F(HarpenfoldController, HooksLeaveTheInstanceAsItWas)
{
    // The bindings already record every change in the undo history and pass it on: a hook that
    // also acted would record, send or change it twice. Hook calls under every index, messages and
    // idle ticks leave the preset manager, its history and the host state exactly as they were.
    Instance instance;
    instance.master.setParameter(kParamDecay, 0.7);
    // Advancing before the snapshot separates the decay change from the hook calls in time.
    clock.advance(100);
    const std::vector<uint8_t> stateBefore = instance.chunk();
    const PresetSlot setupA = instance.manager->setupA;
    const int32_t newest = instance.manager->undoNewest;
    const int32_t cursor = instance.manager->undoCursor;
    instance.master.sent.clear();

    uint8_t message[64];
    const ParameterChange change{uint32_t(kParamMix), 0.9};
    const uint32_t size = buildParameterChangeMessage(&change, 1, message, sizeof message);
    // 100 indexes times 3 values gives 300 hook calls, each 100 ms apart on the test clock, wide
    // enough apart for any time-based grouping of changes to start anew.
    for (uint32_t index = 0; index < 100; ++index) {
        for (double value : {0.0, 0.35, 1.0}) {
            clock.advance(100);
            instance.controller->onParameterChanged(index, value);
        }
    }
    instance.controller->onIdle();
    EXPECT_TRUE(instance.controller->onProcessorMessage(message, size));
    // A null message of size 0 is still accepted rather than refused.
    EXPECT_TRUE(instance.controller->onProcessorMessage(nullptr, 0));

    EXPECT_TRUE(instance.master.sent.empty());
    EXPECT_EQ(instance.manager->undoNewest, newest);
    EXPECT_EQ(instance.manager->undoCursor, cursor);
    EXPECT_EQ(std::memcmp(&instance.manager->setupA.current, &setupA.current, sizeof(PresetRecord)), 0);
    // Comparing whole chunks also covers bypass, zoom and setup B, which the checks above do not.
    EXPECT_EQ(instance.chunk(), stateBefore);
}

} // namespace
