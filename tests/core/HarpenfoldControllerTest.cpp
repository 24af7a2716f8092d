#include "FakeMasterController.h"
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
    Instance()
    {
        manager = std::make_unique<ZUBPresetManager>(&master);
        master.manager = manager.get();
        controller = std::make_unique<ZUBHarpenfoldController>(&master);
    }
    ~Instance() { master.manager = nullptr; }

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
    ASSERT_EQ(image.size(), 1321u);

    Instance target;
    target.controller->setChunk(image.data(), int32_t(image.size()));
    EXPECT_EQ(target.master.sentIndexes(), (std::vector<int32_t>{17, 47, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(target.master.sent[0].second, 1.0);
    EXPECT_EQ(target.master.sent[1].second, 2.0);
    EXPECT_FLOAT_EQ(float(target.master.sent[2].second), 0.3f);
    EXPECT_FLOAT_EQ(float(target.master.sent[4].second), 0.8f);
    EXPECT_EQ(target.manager->hostBypass, 1);
    EXPECT_EQ(target.manager->zoomPercent, 200);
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
    std::memcpy(&mix, static_cast<uint8_t*>(second) + 49 + 168 + 32 + 24, 4);
    EXPECT_FLOAT_EQ(mix, 0.9f) << "rewritten";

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
    Instance instance;
    instance.master.setParameter(kParamDamp, 0.6);
    instance.manager->switchSetup(true);
    instance.master.sent.clear();

    const std::vector<uint8_t> zeros(20, 0);
    instance.controller->setChunk(zeros.data(), int32_t(zeros.size()));
    EXPECT_EQ(instance.master.sentIndexes(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FLOAT_EQ(float(instance.master.sent[3].second), 0.6f) << "setup A's values, not the active B";

    instance.master.sent.clear();
    instance.controller->setChunk(nullptr, 5000);
    EXPECT_EQ(instance.master.sent.size(), 8u);

    // A matching image cut below 49 bytes is too short to restore.
    Instance source;
    auto image = source.chunk();
    instance.master.sent.clear();
    instance.controller->setChunk(image.data(), 48);
    EXPECT_EQ(instance.master.sent.size(), 8u);
    EXPECT_NE(instance.manager->entry, -1);
}

TEST_F(HarpenfoldController, TruncatedAndByteSwappedImages)
{
    Instance source;
    source.master.setParameter(kParamTune, 0.9);
    source.manager->zoomPercent = 125;
    const auto image = source.chunk();

    // Cut inside program 0's parameters: what was read is restored, nothing beyond is touched.
    Instance cut;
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
    std::memcpy(negative.data() + 8 + 13, &minusOne, 4);
    Instance rejecting;
    rejecting.master.setParameter(kParamDecay, 0.95);
    rejecting.master.sent.clear();
    rejecting.controller->setChunk(negative.data(), int32_t(negative.size()));
    EXPECT_EQ(rejecting.master.sentIndexes(), (std::vector<int32_t>{17, 47, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FLOAT_EQ(rejecting.manager->setupA.current.values[kParamDecay], 0.95f);
    EXPECT_EQ(rejecting.manager->entry, 0);
}

TEST_F(HarpenfoldController, EmptyHooks)
{
    Instance instance;
    instance.controller->onParameterChanged(3, 0.5);
    instance.controller->onIdle();
    EXPECT_TRUE(instance.controller->onProcessorMessage(nullptr, 0));
    EXPECT_TRUE(instance.master.sent.empty());
}

} // namespace
