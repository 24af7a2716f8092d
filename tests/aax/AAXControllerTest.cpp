// The controller wrapper inside the parameters object: the product side's changes to the host,
// the editor and the algorithm, the host's updates back, and controller messages.

#include "AAXTestSupport.h"

#include "ZUB_AAX_EditorLink.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"

using namespace aaxtest;
using aaxhost::AutomationEvent;
using aaxhost::InstanceOptions;

namespace {
// Records every showParameter call as an (index, value) pair and offers no product editor.
struct RecordingEditor final : ZUB_AAX_EditorLink
{
    void showParameter(int32_t index, double value) override { updates.emplace_back(index, value); }
    ZUBBaseEditor* getProductEditor() override { return nullptr; }
    std::vector<std::pair<int32_t, double>> updates;
};

// Reaches the controller wrapper through the product's parameters object, which must be the
// product wrapper type.
ZUB_AAX_ControllerWrapper& wrapperOf(Instance& instance)
{
    auto* parameters = dynamic_cast<ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper*>(instance.params());
    EXPECT_NE(parameters, nullptr);
    return parameters->getControllerWrapper();
}

std::vector<double> pendingOf(ZUB_AAX_ControllerWrapper& wrapper, bool* changed)
{
    // Slots start at -2, outside the normalized range, so the test can tell which slot takePending
    // wrote. The bool says whether anything was pending.
    std::vector<double> out(kNumParameterSlots, -2.0);
    *changed = wrapper.takePending(out.data());
    return out;
}

} // namespace

// Routing by index: 0 and 3 go to the host as touch, set and release. Output's 1.7 reaches the
// host as 1.0, yet getValue returns the 1.7 asked for. Indices 8 and 12 tell the editor, leave a
// pending value and store it. Indices 17, 81 and 200 only tell the editor. Indices 47 and -3 do
// nothing at all.
TEST(AAXController, SetParameterRoutesByIndex)
{
    const struct
    {
        int32_t index;
        double value;
        bool editorTold;
        bool pending;
        bool stored;
        const char* automation;
    } cases[] = {
        {3, 0.4, false, false, true, "touch 3: Damp; set 3: Damp=0.400000; release 3: Damp; "},
        {0, 1.7, false, false, true, "touch 0: Output; set 0: Output=1.000000; release 0: Output; "},
        {12, 0.3, true, true, true, ""},
        {8, 0.0, true, true, true, ""},
        {17, 1.0, true, false, false, ""},
        {47, 1.5, false, false, false, ""},
        {81, 1.0, true, false, false, ""},
        {200, 0.5, true, false, false, ""},
        {-3, 0.5, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Instance instance(bundle(), Component::Stereo);
        ASSERT_TRUE(instance.ok());
        ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(instance);
        RecordingEditor editor;
        wrapper.setEditor(&editor);
        // Taken before the call so the rows that store nothing can prove the value is unchanged.
        const double before = wrapper.getValue(c.index);
        instance.clearAutomationLog();

        wrapper.setParameter(c.index, c.value);

        EXPECT_EQ(describe(instance.automationLog()), c.automation);
        EXPECT_EQ(!editor.updates.empty(), c.editorTold);
        if (c.editorTold) {
            EXPECT_EQ(editor.updates.back(), std::make_pair(c.index, c.value));
        }
        bool changed = false;
        const auto pending = pendingOf(wrapper, &changed);
        EXPECT_EQ(changed, c.pending);
        if (c.pending) {
            EXPECT_DOUBLE_EQ(pending[size_t(c.index)], c.value);
        }
        EXPECT_DOUBLE_EQ(wrapper.getValue(c.index), c.stored ? c.value : before);
        // The editor is a local declared after the instance, so it is destroyed first. Clearing
        // the pointer keeps the wrapper from holding it while the instance goes away.
        wrapper.setEditor(nullptr);
    }
}

TEST(AAXController, HostUpdateIsNotEchoedAndKeepsTheUsersTouch)
{
    // A host that answers a set request at once, while the user holds the control.
    Instance instance(bundle(), Component::Stereo);
    ASSERT_TRUE(instance.ok());
    ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(instance);
    // The touch is posted before the call, as if the user were already holding the control.
    instance.PostTouchRequest("3: Damp");
    instance.clearAutomationLog();

    wrapper.setParameter(3, 0.6);

    EXPECT_EQ(describe(instance.automationLog()), "touch 3: Damp; set 3: Damp=0.600000; release 3: Damp; ");
    // An update depth of 1 shows the host's answer was not sent back as a second set. The user's
    // touch also outlasts the wrapper's own release.
    EXPECT_EQ(instance.maxUpdateDepth(), 1);
    EXPECT_TRUE(instance.touched("3: Damp"));
    EXPECT_DOUBLE_EQ(wrapper.getValue(3), 0.6);
    double host = 0;
    instance.params()->GetParameterNormalizedValue("3: Damp", &host);
    EXPECT_DOUBLE_EQ(host, 0.6);

    // The user's own move while touching reaches the product side without a new request.
    instance.clearAutomationLog();
    instance.automate("3: Damp", 0.2);
    EXPECT_TRUE(instance.automationLog().empty());
    EXPECT_DOUBLE_EQ(wrapper.getValue(3), 0.2);
}

TEST(AAXController, HostUpdatesReachTheProductSideOnlyWhenTouched)
{
    const struct
    {
        bool touch;
        AAX_EUpdateSource source;
        bool reaches;
    } cases[] = {
        {true, AAX_eUpdateSource_Unspecified, true}, {false, AAX_eUpdateSource_Unspecified, false},
        {true, AAX_eUpdateSource_Parameter, false},  {true, AAX_eUpdateSource_Chunk, false},
        {true, AAX_eUpdateSource_Delay, false},
    };
    for (const auto& c : cases) {
        // The trace encodes the source in the tens and the touch flag in the units.
        SCOPED_TRACE(int(c.source) * 10 + c.touch);
        Instance instance(bundle(), Component::Mono);
        ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(instance);
        if (c.touch)
            instance.PostTouchRequest("3: Damp");
        instance.automate("3: Damp", 0.9, c.source);
        EXPECT_DOUBLE_EQ(wrapper.getValue(3), c.reaches ? 0.9 : 0.25);
        double host = 0;
        instance.params()->GetParameterNormalizedValue("3: Damp", &host);
        EXPECT_DOUBLE_EQ(host, 0.9); // the host's value and packet follow in every case
    }
}

TEST(AAXController, DeferredHostAnswerStillReachesTheProductSide)
{
    InstanceOptions options;
    // The host queues the set request instead of answering inside setParameter. The value must
    // still reach the wrapper once the queue is answered.
    options.answerAtOnce = false;
    Instance instance(bundle(), Component::Mono, options);
    ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(instance);
    instance.PostTouchRequest("1: Mix");
    wrapper.setParameter(1, 0.8);
    instance.answerPendingRequests();
    EXPECT_DOUBLE_EQ(wrapper.getValue(1), 0.8);
    double host = 0;
    instance.params()->GetParameterNormalizedValue("1: Mix", &host);
    EXPECT_DOUBLE_EQ(host, 0.8);
}

TEST(AAXController, MessagesToTheProcessor)
{
    Instance instance(bundle(), Component::Stereo);
    ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(instance);
    std::vector<uint8_t> message(1025, 0x5A);
    // 1025 bytes is refused and queues nothing, while 1024 is accepted.
    EXPECT_FALSE(wrapper.sendMessageToProcessor(message.data(), 1025));
    EXPECT_FALSE(wrapper.hasOutgoingMessage());
    EXPECT_FALSE(wrapper.sendMessageToProcessor(nullptr, 10));
    EXPECT_TRUE(wrapper.sendMessageToProcessor(message.data(), 1024));
    EXPECT_TRUE(wrapper.hasOutgoingMessage());
    message[0] = 1;
    EXPECT_TRUE(wrapper.sendMessageToProcessor(message.data(), 3)); // replaces the waiting one
    unsigned char taken[kAAXMessageBytes];
    // The take returns the latest message's length of 3. Byte 3 is 0, not the 0x5A of the earlier
    // 1024-byte message. A second take finds nothing.
    EXPECT_EQ(wrapper.takeOutgoingMessage(taken), 3u);
    EXPECT_EQ(taken[0], 1);
    EXPECT_EQ(taken[3], 0);
    EXPECT_EQ(wrapper.takeOutgoingMessage(taken), 0u);
    EXPECT_TRUE(wrapper.sendMessageToProcessor(message.data(), 5));
    // A zero-size send succeeds but clears the waiting message.
    EXPECT_TRUE(wrapper.sendMessageToProcessor(message.data(), 0)); // size 0 leaves no message
    EXPECT_FALSE(wrapper.hasOutgoingMessage());
}

TEST(AAXController, SettingsGoToTheRegistryStore)
{
    Instance instance(bundle(), Component::Mono);
    ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(instance);
    // Setting 45 is written as 0.0 and read back. Both calls return 0.
    EXPECT_EQ(wrapper.writeSetting(45, 0.0), 0);
    double value = 1.0;
    EXPECT_EQ(wrapper.readSetting(45, &value), 0);
    EXPECT_DOUBLE_EQ(value, 0.0);
    EXPECT_NE(wrapper.getPresetManager(), nullptr);
    EXPECT_NE(wrapper.getParametersController(), nullptr);
    // No editor has been attached to this wrapper.
    EXPECT_EQ(wrapper.getEditor(), nullptr);
}
