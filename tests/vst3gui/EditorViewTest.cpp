// The VST3 editor view on the toolkit (Steinberg::Vst::VSTGUIEditor) as a host drives it: attach
// in an X11 window with the host's run loop, size negotiation (also re-entered from onSize), the
// idle timer, removal, keys and wheel, and the begin and end of edits for the controller.

#include "FakePlugFrame.h"
#include "Vst3HostRunLoop.h"
#include "Vst3KeyCodes.h"
#include "Vst3VSTGUIEditor.h"
#include "Vst3ViewRect.h"

#include "vstgui/CFrame.h"
#include "vstgui/CTextEdit.h"
#include "vstgui/Headless.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace VSTGUI;
using zubtest::FakeHostLoop;
using zubtest::FakePlugFrame;

namespace {

// An editor whose frame is a plain toolkit frame of 200 x 100.
class TestEditor : public Vst::VSTGUIEditor
{
public:
    // The controller defaults to null so most tests build an editor without one; the last test
    // passes a recording controller to see edit notices arrive.
    explicit TestEditor(Vst::EditController* controller = nullptr) : VSTGUIEditor(controller) {}
    // Closes a frame that a test left open; the qualified call names this class's close, which
    // also counts the close.
    ~TestEditor() override
    {
        if (frame)
            TestEditor::close();
    }

    // Records every call before deciding, so a failed open still appears in opens; with failOpen
    // set it returns false and creates no frame.
    bool PLUGIN_API open(void* parent, const PlatformType& type) override
    {
        opens.push_back({parent, type, getRunLoop()});
        if (failOpen)
            return false;
        // The 200 x 100 frame is the size that the resize and onSize tests expect to see reported
        // and kept.
        frame = new CFrame(CRect(0, 0, 200, 100), this);
        // The loop passed here is the one stored in opens, so tests can tell whether the host's
        // adapter or the editor's own loop was in effect at open time.
        return frame->open(parent, type, getRunLoop());
    }
    // Counts every call, even one with no frame; frame is cleared before the frame's close runs,
    // so a second close finds nothing to do.
    void PLUGIN_API close() override
    {
        ++closes;
        if (CFrame* f = frame) {
            frame = nullptr;
            f->close();
        }
    }
    // Counts each notification before handing it on; the idle test reads notices to see exactly
    // when the timer fired.
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        ++notices;
        return VSTGUIEditor::notify(sender, message);
    }

    // The arguments of one open call, including the run loop current at that moment.
    struct Open
    {
        void* parent;
        PlatformType type;
        VSTGUI::IRunLoop* loop;
    };
    std::vector<Open> opens;
    int closes = 0;
    int notices = 0;
    bool failOpen = false;
};

// The toolkit side of a registration: counts its calls.
struct CountingHandler : VSTGUI::IRunLoop::IEventHandler, VSTGUI::IRunLoop::ITimerHandler
{
    // One object serves as both event and timer handler, so a single registration of each kind can
    // be checked by its own counter.
    void onEvent() override { ++events; }
    void onTimer() override { ++timers; }
    int events = 0;
    int timers = 0;
};

class EditorView : public ::testing::Test
{
protected:
    // Resets the headless backend so windows and advanced time from an earlier test do not carry
    // over.
    void SetUp() override
    {
        Headless::reset();
        Headless::setForced(true); // X11 windows open on the headless backend here
    }
};

// The only platform type the editor accepts, per the first test.
const FIDString kX11 = kPlatformTypeX11EmbedWindowID;

} // namespace

TEST_F(EditorView, SupportsOnlyTheX11EmbeddedWindow)
{
    // owned takes over the reference the new object starts with, so the IPtr ends up the sole
    // owner.
    IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
    struct Case
    {
        FIDString type;
        tresult supported;
    };
    // A null type is among the cases and must be refused like the other foreign types.
    for (const Case c : {Case{kX11, kResultTrue}, Case{kPlatformTypeHWND, kResultFalse},
                         Case{kPlatformTypeNSView, kResultFalse}, Case{nullptr, kResultFalse}}) {
        EXPECT_EQ(editor->isPlatformTypeSupported(c.type), c.supported) << (c.type ? c.type : "null");
    }
    // The handle is arbitrary; because the type is refused, open is never reached, as the empty
    // opens list confirms.
    EXPECT_EQ(editor->attached(reinterpret_cast<void*>(0x42), kPlatformTypeHWND), kResultFalse);
    EXPECT_TRUE(editor->opens.empty());
}

TEST_F(EditorView, AttachOpensInTheHostWindowWithTheHostsLoopAndResizesTheHost)
{
    auto loop = Steinberg::owned(new FakeHostLoop());
    auto host = Steinberg::owned(new FakePlugFrame(loop));
    IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
    editor->setFrame(host);
    // setFrame alone must not query the host for its loop; attach does, once.
    EXPECT_EQ(host->loopQueries, 0) << "the loop is asked for at attach, not in setFrame";

    // An arbitrary handle value, only passed through and compared.
    void* parent = reinterpret_cast<void*>(0x5a00001);
    ASSERT_EQ(editor->attached(parent, kX11), kResultTrue);
    ASSERT_EQ(editor->opens.size(), 1u);
    EXPECT_EQ(editor->opens[0].parent, parent);
    // The host's string type arrives at open as the toolkit's X11 window type.
    EXPECT_EQ(editor->opens[0].type, kPlatformX11Window);
    ASSERT_NE(editor->opens[0].loop, nullptr);
    EXPECT_EQ(host->loopQueries, 1);
    EXPECT_TRUE(editor->isAttached());

    // The view takes the frame's size and the host is asked to follow.
    ASSERT_EQ(host->requests.size(), 1u);
    // The request carries the frame's 200 x 100, the size the view takes on attach.
    EXPECT_EQ(host->requests[0].getWidth(), 200);
    EXPECT_EQ(host->requests[0].getHeight(), 100);
    ViewRect size;
    editor->getSize(&size);
    EXPECT_EQ(size.getWidth(), 200);
    EXPECT_EQ(size.getHeight(), 100);
    // Attaching starts the idle timer; removal stops it again below.
    EXPECT_TRUE(editor->getIdleTimer()->isRunning());

    // What the toolkit registers reaches the host's loop, and the host's calls come back.
    CountingHandler handler;
    VSTGUI::IRunLoop* toolkitLoop = editor->getRunLoop();
    // Registering on the toolkit's loop puts an entry for fd 9 in the fake host loop's event list.
    EXPECT_TRUE(toolkitLoop->registerEventHandler(9, &handler));
    // The same handler may hold only one event registration, so the second call fails and the list
    // keeps one entry.
    EXPECT_FALSE(toolkitLoop->registerEventHandler(9, &handler)) << "a second registration is refused";
    EXPECT_TRUE(toolkitLoop->registerTimer(33, &handler));
    ASSERT_EQ(loop->events.size(), 1u);
    EXPECT_EQ(loop->events[0].fd, 9);
    ASSERT_EQ(loop->timers.size(), 1u);
    EXPECT_EQ(loop->timers[0].ms, 33u);
    // Firing the host loop calls back into the toolkit handler once for the event and once for the
    // timer.
    loop->fireEvents();
    loop->fireTimers();
    EXPECT_EQ(handler.events, 1);
    EXPECT_EQ(handler.timers, 1);
    // Unregistering through the toolkit loop removes the entries from the host loop, leaving both
    // lists empty.
    EXPECT_TRUE(toolkitLoop->unregisterEventHandler(&handler));
    EXPECT_TRUE(toolkitLoop->unregisterTimer(&handler));
    EXPECT_TRUE(loop->events.empty());
    EXPECT_TRUE(loop->timers.empty());

    // Attached again without a removal: the first window goes, the view opens in the new parent.
    void* secondParent = reinterpret_cast<void*>(0x5a00002);
    // A second attach without removal first closes the old frame (closes becomes 1), then opens
    // again in the new parent.
    EXPECT_EQ(editor->attached(secondParent, kX11), kResultTrue) << "attached twice";
    EXPECT_EQ(editor->closes, 1);
    ASSERT_EQ(editor->opens.size(), 2u);
    EXPECT_EQ(editor->opens[1].parent, secondParent);
    EXPECT_NE(editor->opens[1].loop, nullptr);
    EXPECT_TRUE(editor->isAttached());
    // Removal closes the second frame (closes 2), stops the idle timer and leaves no run loop.
    EXPECT_EQ(editor->removed(), kResultOk);
    EXPECT_EQ(editor->closes, 2);
    EXPECT_FALSE(editor->isAttached());
    EXPECT_FALSE(editor->getIdleTimer()->isRunning());
    EXPECT_EQ(editor->getRunLoop(), nullptr);
}

TEST_F(EditorView, ABindingsOwnLoopServesWhenTheHostLendsNone)
{
    struct Case
    {
        const char* what;
        bool hostLoop;
    };
    // Each case builds its own host, loop and editor, so nothing carries from one case to the
    // next.
    for (const Case c : {Case{"host without a loop", false}, Case{"host with a loop", true}}) {
        CountingHandler handler;
        // This loop accepts everything and is never fired; the test only compares its address.
        struct OwnLoop : VSTGUI::IRunLoop
        {
            bool registerEventHandler(int, IEventHandler*) override { return true; }
            bool unregisterEventHandler(IEventHandler*) override { return true; }
            bool registerTimer(uint32_t, ITimerHandler*) override { return true; }
            bool unregisterTimer(ITimerHandler*) override { return true; }
        } own;
        auto host = Steinberg::owned(new FakePlugFrame(c.hostLoop ? new FakeHostLoop() : nullptr));
        if (host->loop)
            host->loop->release(); // the frame's IPtr holds it
        IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
        // The editor's own loop is set before the host frame, so the host's loop, when it has one,
        // must take precedence at attach.
        editor->setRunLoop(&own);
        editor->setFrame(host);
        ASSERT_EQ(editor->attached(nullptr, kX11), kResultTrue) << c.what;
        ASSERT_EQ(editor->opens.size(), 1u);
        // With a host loop the open sees an adapter, not own; without one it sees own itself.
        if (c.hostLoop)
            EXPECT_NE(editor->opens[0].loop, &own) << c.what;
        else
            EXPECT_EQ(editor->opens[0].loop, &own) << c.what;
        editor->removed();
        // After removal both cases fall back to the editor's own loop.
        EXPECT_EQ(editor->getRunLoop(), &own) << c.what;
    }
}

TEST_F(EditorView, TheLoopAdapterOutlivesItsEditorWhileTheToolkitIsRegistered)
{
    // The toolkit registers once per library and unregisters when its last window goes, maybe
    // through the loop of an editor the host has released meanwhile.
    auto loop = Steinberg::owned(new FakeHostLoop());
    auto host = Steinberg::owned(new FakePlugFrame(loop));
    CountingHandler handler;
    // Kept outside the scope so the adapter can still be used after the editor is released.
    VSTGUI::IRunLoop* toolkitLoop = nullptr;
    {
        IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
        editor->setFrame(host);
        ASSERT_EQ(editor->attached(nullptr, kX11), kResultTrue);
        toolkitLoop = editor->getRunLoop();
        ASSERT_TRUE(toolkitLoop->registerEventHandler(11, &handler));
        // Removal followed by the end of the scope drops the last editor reference while fd 11 is
        // still registered.
        editor->removed();
    }
    // The host loop still holds the registration made through the released editor's adapter.
    ASSERT_EQ(loop->events.size(), 1u);
    loop->fireEvents();
    EXPECT_EQ(handler.events, 1);
    EXPECT_TRUE(toolkitLoop->unregisterEventHandler(&handler)); // frees the adapter (checked by ASan)
    EXPECT_TRUE(loop->events.empty());
}

TEST_F(EditorView, ARefusingHostLoopAndAFailedOpenLeaveNothingBehind)
{
    auto loop = Steinberg::owned(new FakeHostLoop());
    // A refusing host loop turns down every registration; attach must still succeed.
    loop->refuse = true;
    auto host = Steinberg::owned(new FakePlugFrame(loop));
    IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
    editor->setFrame(host);
    ASSERT_EQ(editor->attached(nullptr, kX11), kResultTrue);
    CountingHandler handler;
    // The refusal reaches the toolkit as false through the adapter.
    EXPECT_FALSE(editor->getRunLoop()->registerTimer(30, &handler));
    editor->removed();

    editor->failOpen = true;
    // A failed open makes attach fail and leaves no attachment, no running idle timer and no run
    // loop.
    EXPECT_EQ(editor->attached(nullptr, kX11), kResultFalse);
    EXPECT_FALSE(editor->isAttached());
    EXPECT_FALSE(editor->getIdleTimer()->isRunning());
    EXPECT_EQ(editor->getRunLoop(), nullptr);
}

namespace {

// A view that asks the host for a size whenever it takes one from the host (as a zooming window
// does): the request made from inside the host's resizeView must not go back to the host.
class ReentrantEditor : public TestEditor
{
public:
    // Only an accepted size is counted and asked for again; a refused one returns at once without
    // a request.
    tresult PLUGIN_API onSize(ViewRect* newSize) override
    {
        const tresult result = VSTGUIEditor::onSize(newSize);
        if (result != kResultTrue)
            return result;
        ++sizes;
        // Asks the host for the size just taken, from inside the host's own resize handling.
        requestResize(*newSize);
        return result;
    }
    int sizes = 0;
};

// The expectation sits here so a failing getSize is reported where it happens; the caller then
// gets whatever the call left in the rectangle.
ViewRect sizeOf(IPlugView* view)
{
    ViewRect size;
    EXPECT_EQ(view->getSize(&size), kResultTrue);
    return size;
}

// Compares all four edges, so the same size at another origin counts as different.
bool sameRect(const ViewRect& a, const ViewRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST_F(EditorView, TheHostsOnSizeFromInsideResizeViewIsTakenWithoutAskingAgain)
{
    // This frame has no loop; only the size handshake is under test.
    auto host = Steinberg::owned(new FakePlugFrame());
    IPtr<ReentrantEditor> editor = Steinberg::owned(new ReentrantEditor());
    editor->setFrame(host);
    ASSERT_EQ(editor->attached(nullptr, kX11), kResultTrue);
    // One request in all: the re-entrant request made during onSize did not reach the host again.
    EXPECT_EQ(host->requests.size(), 1u);
    EXPECT_EQ(host->onSizeAnswers, std::vector<tresult>{kResultTrue}) << "the size the view asked for";
    // The host's onSize was answered true once, so the size was taken exactly once.
    EXPECT_EQ(editor->sizes, 1);
    EXPECT_TRUE(sameRect(sizeOf(editor), ViewRect(0, 0, 200, 100)));
    editor->removed();
}

// The view cannot be resized by its host: onSize takes the size the view has, at any origin, and
// refuses every other whatever the host's rectangle, leaving the view, its frame and its window's
// image as they were. A host that answers a request with a size of its own is refused too.
TEST_F(EditorView, OnSizeTakesOnlyTheViewsOwnSize)
{
    // The extremes of int32, for origins and edges whose 32-bit differences would overflow.
    constexpr int32 kLow = std::numeric_limits<int32>::min();
    constexpr int32 kHigh = std::numeric_limits<int32>::max();
    auto host = Steinberg::owned(new FakePlugFrame());
    // The host answers every request with 20000 x 20000, which the view refuses, as onSizeAnswers
    // shows after attach.
    host->answer = ViewRect(0, 0, 20000, 20000);
    IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
    editor->setFrame(host);
    ASSERT_EQ(editor->attached(nullptr, kX11), kResultTrue);
    EXPECT_EQ(host->onSizeAnswers, std::vector<tresult>{kResultFalse}) << "the host's own size";
    EXPECT_EQ(editor->canResize(), kResultFalse);

    struct Case
    {
        ViewRect asked;
        tresult answer;
    };
    // Accepted rows are 200 wide and 100 high at any origin, e.g. 230 - 30 = 200 and 140 - 40 =
    // 100. In the last row the exact width is kLow + 199 - kHigh = -4294967096, not 200.
    const Case cases[] = {
        {{0, 0, 200, 100}, kResultTrue},
        {{30, 40, 230, 140}, kResultTrue},
        {{-100, -50, 100, 50}, kResultTrue},
        {{kLow, kLow, kLow + 200, kLow + 100}, kResultTrue},
        {{kHigh - 200, kHigh - 100, kHigh, kHigh}, kResultTrue},
        {{0, 0, 20000, 20000}, kResultFalse},
        {{0, 0, 201, 100}, kResultFalse},
        {{0, 0, 0, 0}, kResultFalse},
        {{0, 0, -200, -100}, kResultFalse},
        {{200, 100, 0, 0}, kResultFalse},
        {{kLow, kLow, kHigh, kHigh}, kResultFalse},
        {{kHigh, kHigh, kLow, kLow}, kResultFalse},
        {{kLow, 0, kHigh, 100}, kResultFalse},
        {{kHigh, 0, kLow + 199, 100}, kResultFalse}, // 200 wide only in 32-bit arithmetic that wraps
    };
    for (const Case& c : cases) {
        // Kept so that a refused case can be checked to leave the reported rectangle unchanged.
        const ViewRect before = sizeOf(editor);
        ViewRect given = c.asked;
        EXPECT_EQ(editor->onSize(&given), c.answer) << c.asked.left << ", " << c.asked.right;
        // An accepted size is reported at the origin the host gave; a refused one leaves the
        // previous rectangle.
        EXPECT_TRUE(sameRect(sizeOf(editor), c.answer == kResultTrue ? c.asked : before))
            << c.asked.left << ", " << c.asked.right;
        // Whatever the answer, the frame and the headless window stay 200 x 100.
        EXPECT_EQ(editor->getFrame()->getViewSize(), CRect(0, 0, 200, 100));
        HeadlessWindow* window = Headless::windowOf(editor->getFrame());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getWidth(), 200) << c.asked.left << ", " << c.asked.right;
        EXPECT_EQ(window->getHeight(), 100);
    }
    // A null rectangle is an invalid argument, not a refusal.
    EXPECT_EQ(editor->onSize(nullptr), kInvalidArgument);
    editor->removed();
}

// Widths and heights are computed in 64 bits, so kLow to kHigh gives 2^32 - 1 = 4294967295 instead
// of wrapping, and reversed edges give negatives.
TEST(ViewRectSizes, AreExactForAnyRectangle)
{
    constexpr int32 kLow = std::numeric_limits<int32>::min();
    constexpr int32 kHigh = std::numeric_limits<int32>::max();
    struct Case
    {
        ViewRect r;
        int64 width, height;
    };
    const Case cases[] = {
        {{0, 0, 435, 379}, 435, 379},
        {{10, 20, 0, 0}, -10, -20},
        {{kLow, kLow, kHigh, kHigh}, 4294967295LL, 4294967295LL},
        {{kHigh, kHigh, kLow, kLow}, -4294967295LL, -4294967295LL},
        {{kHigh, 0, kLow + 199, 0}, -4294967096LL, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vst::viewRectWidth(c.r), c.width) << c.r.left << ", " << c.r.right;
        EXPECT_EQ(Vst::viewRectHeight(c.r), c.height) << c.r.top << ", " << c.r.bottom;
    }
    // A size placed at a rectangle's origin stays there while it fits in 32 bits, else at 0, 0.
    struct Placed
    {
        ViewRect at;
        ViewRect placed;
    };
    // kHigh - 435 + 435 = kHigh still fits, so the origin stays; kHigh - 434 + 435 would exceed
    // kHigh, so the size goes to 0, 0; the same applies to a top of kHigh plus 379.
    const Placed placed[] = {
        {{10, 20, 0, 0}, {10, 20, 445, 399}},
        {{kLow, kLow, 0, 0}, {kLow, kLow, kLow + 435, kLow + 379}},
        {{kHigh - 435, kHigh - 379, 0, 0}, {kHigh - 435, kHigh - 379, kHigh, kHigh}},
        {{kHigh - 434, 0, 0, 0}, {0, 0, 435, 379}},
        {{0, kHigh, 0, 0}, {0, 0, 435, 379}},
    };
    for (const Placed& p : placed)
        EXPECT_TRUE(sameRect(Vst::viewRectOfSize(p.at, 435, 379), p.placed)) << p.at.left << ", " << p.at.top;
}

TEST_F(EditorView, TheIdleTimerRunsTheFramesIdleFromAttachToRemoval)
{
    IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
    // With a rate of 50, the idle fires after 50 ms of headless time following attach.
    editor->setIdleRate(50);
    // Time before attach must not fire the idle, since the timer only starts at attach.
    Headless::advanceTime(500);
    EXPECT_EQ(editor->notices, 0) << "not started before the host attaches";
    ASSERT_EQ(editor->attached(nullptr, kX11), kResultTrue);
    HeadlessWindow* window = Headless::windowOf(editor->getFrame());
    // Drawing now clears what the open left pending, so a later pending redraw can come only from
    // the idle.
    window->redraw();

    auto* view = new CView(CRect(10, 10, 20, 20));
    editor->getFrame()->addView(view);
    window->redraw();
    // With immediate redraw off, setDirty only marks the view, and it takes an idle pass to turn
    // the mark into an invalidation.
    ASSERT_FALSE(CView::isImmediateDirtyRedraw());
    view->setDirty(true);
    EXPECT_FALSE(window->hasPendingRedraw());
    // At 49 ms nothing fires; the next millisecond reaches the 50 ms rate and gives exactly one
    // notice.
    Headless::advanceTime(49);
    EXPECT_EQ(editor->notices, 0);
    Headless::advanceTime(1);
    EXPECT_EQ(editor->notices, 1);
    EXPECT_TRUE(window->hasPendingRedraw()) << "the dirty mark became an invalidation";

    editor->removed();
    // After removal, time passes without further idle notices.
    Headless::advanceTime(500);
    EXPECT_EQ(editor->notices, 1);
    // A message the editor does not know is answered as unknown.
    EXPECT_EQ(editor->notify(nullptr, "another message"), kMessageUnknown);
}

namespace {

class KeyView : public CView
{
public:
    // Wanting focus lets setFocusView make this view the target of key events.
    KeyView() : CView(CRect(0, 0, 200, 100)) { setWantsFocus(true); }
    int32_t onKeyDown(const KeyCode& key) override
    {
        keys.push_back(key);
        return 1;
    }
    // Adds up the distance and keeps the last position, so the test can check the wheel arrived
    // once with its full amount.
    bool onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                 const CButtonState&) override
    {
        wheelAt = where;
        wheel += distance;
        return true;
    }
    std::vector<KeyCode> keys;
    CPoint wheelAt;
    float wheel = 0;
};

} // namespace

TEST_F(EditorView, KeysAndWheelReachTheFrame)
{
    IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
    // Without a frame neither keys nor wheel are handled.
    EXPECT_EQ(editor->onKeyDown('a', 0, 0), kResultFalse) << "no frame";
    EXPECT_EQ(editor->onWheel(1.f), kResultFalse);
    ASSERT_EQ(editor->attached(nullptr, kX11), kResultTrue);
    auto* view = new KeyView();
    editor->getFrame()->addView(view);
    editor->getFrame()->setFocusView(view);
    // The VST3 shift modifier reaches the view as the toolkit's kShift.
    EXPECT_EQ(editor->onKeyDown('a', 0, kShiftKey), kResultTrue);
    ASSERT_EQ(view->keys.size(), 1u);
    EXPECT_EQ(view->keys[0].character, U'a');
    EXPECT_EQ(view->keys[0].modifiers, static_cast<uint32_t>(kShift));

    // The wheel needs a pointer position, which is unknown until the window sees a mouse move.
    EXPECT_EQ(editor->onWheel(1.f), kResultFalse) << "the pointer's position is not known yet";
    Headless::windowOf(editor->getFrame())->mouseMoved(CPoint(30, 40));
    EXPECT_EQ(editor->onWheel(2.f), kResultTrue);
    EXPECT_EQ(view->wheel, 2.f);
    EXPECT_EQ(view->wheelAt, CPoint(30, 40));
    editor->removed();
}

// A text field that edits takes the keys it uses; every other key, and every release, answers
// "not handled" so that the host may use it. Once the edit ends no key is taken.
TEST_F(EditorView, ATextFieldThatEditsTakesOnlyTheKeysItUses)
{
    IPtr<TestEditor> editor = Steinberg::owned(new TestEditor());
    ASSERT_EQ(editor->attached(nullptr, kX11), kResultTrue);
    // A field with no listener, tag 1 and text "ab"; once focused it is editing.
    auto* field = new CTextEdit(CRect(0, 0, 100, 20), nullptr, 1, "ab");
    editor->getFrame()->addView(field);
    editor->getFrame()->setFocusView(field);
    ASSERT_TRUE(field->isEditingText());
    const struct
    {
        char16 key;
        int16 code, modifiers;
        tresult answer;
        const char* text; // being edited, afterwards
    } cases[] = {
        {u'c', 0, 0, kResultTrue, "abc"},        {0, KEY_SPACE, 0, kResultTrue, "abc "},
        {0, KEY_BACK, 0, kResultTrue, "abc"},    {u's', 0, kCommandKey, kResultFalse, "abc"},
        {0, KEY_PAGEUP, 0, kResultFalse, "abc"}, {0, KEY_TAB, 0, kResultFalse, "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor->onKeyDown(c.key, c.code, c.modifiers), c.answer) << int(c.key) << " " << c.code;
        EXPECT_EQ(field->getEditText(), c.text);
        // Releases are never taken, even for a key whose press was.
        EXPECT_EQ(editor->onKeyUp(c.key, c.code, c.modifiers), kResultFalse) << int(c.key) << " " << c.code;
    }
    // Return ends the edit and commits the edited text.
    EXPECT_EQ(editor->onKeyDown(0, KEY_RETURN, 0), kResultTrue);
    EXPECT_FALSE(field->isEditingText());
    EXPECT_STREQ(field->getText().c_str(), "abc");
    EXPECT_EQ(editor->onKeyDown(u'd', 0, 0), kResultFalse) << "no edit, no key taken";
    editor->removed();
}

TEST(EditorViewKeys, VST3KeyEventsBecomeToolkitKeys)
{
    struct Case
    {
        char16 key;
        int16 code;
        int16 modifiers;
        char32_t character;
        VirtualKey virt;
        uint32_t toolkitModifiers;
    };
    // Space gives a character, not a virtual key; Return and Enter both become Return; page up has
    // no toolkit key; both Command and Control become kControl.
    const Case cases[] = {
        {u'x', 0, 0, U'x', kVirtualKeyNone, 0},
        {0, KEY_SPACE, 0, U' ', kVirtualKeyNone, 0},
        {0, KEY_RETURN, 0, 0, kVirtualKeyReturn, 0},
        {0, KEY_ENTER, 0, 0, kVirtualKeyReturn, 0},
        {0, KEY_BACK, 0, 0, kVirtualKeyBack, 0},
        {0, KEY_DELETE, 0, 0, kVirtualKeyDelete, 0},
        {0, KEY_ESCAPE, 0, 0, kVirtualKeyEscape, 0},
        {0, KEY_LEFT, kShiftKey, 0, kVirtualKeyLeft, kShift},
        {0, KEY_PAGEUP, 0, 0, kVirtualKeyNone, 0},
        {u'c', 0, kCommandKey, U'c', kVirtualKeyNone, kControl},
        {u'c', 0, kControlKey | kAlternateKey, U'c', kVirtualKeyNone, kControl | kAlt},
    };
    for (const Case& c : cases) {
        const KeyCode key = Vst::toToolkitKeyCode(c.key, c.code, c.modifiers);
        EXPECT_EQ(key.character, c.character) << c.code;
        EXPECT_EQ(key.virt, c.virt) << c.code;
        EXPECT_EQ(key.modifiers, c.toolkitModifiers) << c.code;
    }
}

namespace {

class RecordingController : public Vst::EditController
{
public:
    // Records each edit call in order, so the test can check begin came before end for the same
    // tag.
    tresult beginEdit(Vst::ParamID tag) override
    {
        log.push_back("begin " + std::to_string(tag));
        return kResultOk;
    }
    tresult endEdit(Vst::ParamID tag) override
    {
        log.push_back("end " + std::to_string(tag));
        return kResultOk;
    }
    std::vector<std::string> log;
};

} // namespace

TEST_F(EditorView, TheFramesEditNoticesReachTheController)
{
    auto controller = Steinberg::owned(new RecordingController());
    IPtr<TestEditor> editor = Steinberg::owned(new TestEditor(controller));
    // The editor forwards these edit notices to its controller unchanged.
    editor->beginEdit(3);
    editor->endEdit(3);
    EXPECT_EQ(controller->log, (std::vector<std::string>{"begin 3", "end 3"}));
    IPtr<TestEditor> without = Steinberg::owned(new TestEditor());
    without->beginEdit(3); // no controller: nothing happens
    without->endEdit(3);
}
