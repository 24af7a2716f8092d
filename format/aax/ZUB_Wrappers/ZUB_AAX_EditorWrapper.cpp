/*
 * Adapts the preset-bar editor window to an AAX instance. GUI edits are routed by index to host
 * automation, to the product controller, to the window itself and to the stored pending values.
 * Values from other threads are posted into a hand-over and shown at the next idle tick under the
 * product lock. The frame runs on an adapter of the host's run loop, which may be swapped only
 * while the window is closed and is destroyed only after the window.
 */
#include "ZUB_AAX_EditorWrapper.h"

#include "ZUB_AAX_ControllerWrapper.h"
#include "ZUB_AAX_Describe.h"
#include "ZUB_AAX_Threads.h"
#include "ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI.h"

#include "AAX_IHost.h"

#include "ZUBDebugCheck.h"
#include "ZUBGuiTypes.h"
#include "ZUBWin32.h"

#include "vstgui/CControl.h"
#include "vstgui/Keyboard.h"

#include <atomic>
#include <mutex>

namespace {

// Counts the windows alive across all instances. It is relaxed because only the number is read and
// nothing is published with it.
std::atomic<int32_t> gLiveEditors{0};

bool toolkitKeyHeld(void*, uint32_t keysym)
{
    return VSTGUI::isKeyHeld(keysym);
}

// The keyboard that GetKeyState reads (the toolkit's display connection), set while the library
// loads.
struct EditorSetUpAtLoad
{
    EditorSetUpAtLoad() { zubwin32::setKeyboard(&toolkitKeyHeld, nullptr); }
};
// A static object, so its constructor installs the keyboard reader once when the library loads,
// before any window asks for key states.
const EditorSetUpAtLoad gEditorSetUpAtLoad;

// True when either key of a left/right pair is down; the high bit (0x8000) of a key's state marks
// it as held.
bool held(int left, int right)
{
    return ((GetKeyState(left) | GetKeyState(right)) & 0x8000) != 0;
}

} // namespace

ZUB_AAX_EditorWrapper::ZUB_AAX_EditorWrapper()
{
    gLiveEditors.fetch_add(1, std::memory_order_relaxed);
}

ZUB_AAX_EditorWrapper::~ZUB_AAX_EditorWrapper()
{
    // The window goes before the loop that drives it.
    if (isOpen())
        close();
    // This comes only after close, because the adapter's destructor takes back every registration
    // it still holds with the host's loop.
    hostRunLoop.reset();
    gLiveEditors.fetch_sub(1, std::memory_order_relaxed);
}

int32_t ZUB_AAX_EditorWrapper::liveCount()
{
    return gLiveEditors.load(std::memory_order_relaxed);
}

void ZUB_AAX_EditorWrapper::setHostRunLoop(AAX_IRunLoop* loop)
{
    ZUB_REFUSE_IF(isOpen()); // the open window's toolkit registrations live in the current loop
    // The same host loop keeps the current adapter and its registrations; a new adapter is built
    // only for a different loop.
    if (hostRunLoop && hostRunLoop->getHostLoop() == loop)
        return;
    // The frame lets go of the old adapter before reset destroys it and its registrations are
    // taken back. A null loop leaves the frame with no run loop.
    setRunLoop(nullptr);
    hostRunLoop.reset(loop ? new ZUB_AAX_HostRunLoop(loop) : nullptr);
    setRunLoop(hostRunLoop.get());
}

void ZUB_AAX_EditorWrapper::cacheOpeningSize(double zoomFactor)
{
    int32_t width = 0, height = 0;
    // The size is computed for the zoom without opening the window, so a closed window can still
    // answer the host.
    windowSizeAt(zoomFactor, width, height);
    cachedRect = ZUBRect{0.0, 0.0, double(width), double(height)};
}

// --- ZUBMasterGraphicalEngine ---

void ZUB_AAX_EditorWrapper::editParameter(int32_t index, double value)
{
    if (!controllerWrapper)
        return;
    // Host parameters 0..7 go only to automation; the control moves when the host reports the
    // value back.
    if (index >= 0 && index < kNumParameters) {
        controllerWrapper->automateParameter(index, value);
        return;
    }
    controllerWrapper->notifyProductController(index, value);
    // Only a negative index stops here, so it reaches the product controller alone.
    if (index < kNumParameters)
        return;
    if (ZUB_AAX_EditorLink* editor = controllerWrapper->getEditorLink())
        editor->showParameter(index, value);
    // Indexes 8..16 (12, for example) are also stored as pending and as the current value. Notices
    // above 16 are only shown in the window.
    if (index < kNumParameterSlots) {
        controllerWrapper->storePending(index, value);
        controllerWrapper->storeValue(index, value);
    }
}

void ZUB_AAX_EditorWrapper::resize(int32_t width, int32_t height)
{
    ZUBVSTGUIEditorWrapperV4_PresetBar::resize(width, height);
    cachedRect = getEditorRect();
    AAX_IViewContainer* view = guiObject ? guiObject->GetViewContainer() : nullptr;
    if (view) {
        // Height goes first and width second.
        view->SetViewSize(AAX_Point{static_cast<float>(cachedRect.bottom - cachedRect.top),
                                    static_cast<float>(cachedRect.right - cachedRect.left)});
    }
}

void ZUB_AAX_EditorWrapper::onParameterMouseDown(int32_t index, uint32_t buttons)
{
    AAX_IViewContainer* view = guiObject ? guiObject->GetViewContainer() : nullptr;
    if (index < 0 || index >= kNumParameters || !view)
        return;
    uint32_t modifiers = AAX_eModifiers_None;
    if (buttons & kZUBControl)
        modifiers |= AAX_eModifiers_Control;
    if (buttons & kZUBApple)
        modifiers |= AAX_eModifiers_WindowsKey;
    if (buttons & kZUBAlt)
        modifiers |= AAX_eModifiers_Alt;
    if (buttons & kZUBRightButton)
        modifiers |= AAX_eModifiers_SecondaryButton;
    // With all three keyboard modifiers held, the mapped set is replaced outright, which drops the
    // right-button flag.
    if (held(VK_LCONTROL, VK_RCONTROL) && held(VK_LMENU, VK_RMENU) && held(VK_LWIN, VK_RWIN))
        modifiers = AAX_eModifiers_Control | AAX_eModifiers_Alt | AAX_eModifiers_WindowsKey;
    view->HandleParameterMouseDown(kAAXParameterIDs[index], modifiers);
}

// --- the control listener ---

void ZUB_AAX_EditorWrapper::controlBeginEdit(VSTGUI::CControl* control)
{
    if (controllerWrapper && control)
        controllerWrapper->beginGesture(control->getTag());
}

void ZUB_AAX_EditorWrapper::controlEndEdit(VSTGUI::CControl* control)
{
    if (controllerWrapper && control)
        controllerWrapper->endGesture(control->getTag());
}

// --- the window wrapper's operations ---

void ZUB_AAX_EditorWrapper::updateParameter(int32_t index, double value)
{
    ZUBVSTGUIEditorWrapperV4_PresetBar::updateParameter(index, value);
}

void ZUB_AAX_EditorWrapper::onIdle()
{
    ZUB_AAX_GUIThread::claim(); // the thread that ticks the window is the toolkit's
    // try_to_lock keeps a tick from blocking the GUI thread on a host thread. Whatever waits stays
    // in the hand-over for a later tick.
    std::unique_lock<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex(), std::try_to_lock);
    if (!lock.owns_lock())
        return;
    showHandedOver();
    ZUBVSTGUIEditorWrapperV4_PresetBar::onIdle();
}

void ZUB_AAX_EditorWrapper::showParameter(int32_t index, double value)
{
    // Off the GUI thread nothing of the window is touched. The value is posted, replacing any
    // older value of that index.
    if (!ZUB_AAX_GUIThread::isCurrent()) {
        handedToWindow.post(index, value);
        return;
    }
    // The lock is recursive, so a call made on this thread while it already holds the lock (an
    // idle tick, a run-loop callback) does not deadlock.
    const std::lock_guard<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex());
    showHandedOver(); // older than this value: shown first
    updateParameter(index, value);
}

void ZUB_AAX_EditorWrapper::showHandedOver()
{
    // What a shown value sets off may show a value itself: the outer take goes on with its own.
    if (showingHandedOver)
        return;
    // While the flag is set, a showParameter made during the take shows its own value at once,
    // ahead of the rest of the outer take.
    showingHandedOver = true;
    handedToWindow.take([this](int32_t index, double value) { updateParameter(index, value); });
    showingHandedOver = false;
}

ZUBBaseEditor* ZUB_AAX_EditorWrapper::getProductEditor()
{
    return getEditor();
}

// --- the window ---

bool PLUGIN_API ZUB_AAX_EditorWrapper::open(void* parent, const VSTGUI::PlatformType& platformType)
{
    if (!getEditor())
        return false;
    // Any type but the toolkit's top-level one makes the frame a child of the host's window.
    const VSTGUI::PlatformType type =
        platformType == VSTGUI::kPlatformHeadless ? VSTGUI::kPlatformHeadless : VSTGUI::kPlatformX11Window;
    return ZUBVSTGUIEditorWrapperV4_PresetBar::open(parent, type);
}

void PLUGIN_API ZUB_AAX_EditorWrapper::close()
{
    if (controllerWrapper)
        controllerWrapper->endGestures();
    ZUBVSTGUIEditorWrapperV4_PresetBar::close();
}
