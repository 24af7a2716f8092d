#include "Vst3VSTGUIEditor.h"

#include "Vst3HostRunLoop.h"
#include "Vst3KeyCodes.h"
#include "Vst3ViewRect.h"

#include "vstgui/CFrame.h"

#include <cstring>

namespace Steinberg::Vst {

VSTGUIEditor::VSTGUIEditor(EditController* controller, ViewRect* size)
    : EditorView(controller, size),
      idleTimer(VSTGUI::owned(new VSTGUI::CVSTGUITimer(static_cast<VSTGUI::CBaseObject*>(this), 100, false)))
{
}

VSTGUIEditor::~VSTGUIEditor()
{
    idleTimer->stop();
    releaseHostRunLoop();
}

VSTGUI::IRunLoop* VSTGUIEditor::getRunLoop() const
{
    return hostRunLoop ? static_cast<VSTGUI::IRunLoop*>(hostRunLoop) : ownRunLoop;
}

void VSTGUIEditor::setIdleRate(uint32 milliseconds)
{
    idleTimer->setFireTime(milliseconds);
}

bool VSTGUIEditor::requestResize(const ViewRect& newSize)
{
    rect = newSize;
    if (inResizeRequest || !plugFrame)
        return false;
    inResizeRequest = true;
    ViewRect asked = newSize;
    const tresult result = plugFrame->resizeView(this, &asked);
    inResizeRequest = false;
    return result == kResultTrue;
}

void VSTGUIEditor::beginEdit(int32_t index)
{
    if (controller)
        controller->beginEdit(static_cast<ParamID>(index));
}

void VSTGUIEditor::endEdit(int32_t index)
{
    if (controller)
        controller->endEdit(static_cast<ParamID>(index));
}

int32_t VSTGUIEditor::getKnobMode() const
{
    return EditController::getHostKnobMode();
}

VSTGUI::CMessageResult VSTGUIEditor::notify(VSTGUI::CBaseObject*, const char* message)
{
    if (message != VSTGUI::kMsgTimer)
        return VSTGUI::kMessageUnknown;
    if (frame && !VSTGUI::CView::isImmediateDirtyRedraw())
        frame->idle();
    return VSTGUI::kMessageNotified;
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type)
{
    if (isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    // A host that attaches again without removing the view first: the first window goes as at a
    // removal (and the controller hears it), then the view opens in the new parent.
    if (isAttached())
        removed();
    // Asked now, not in setFrame: some hosts hand their loop only to an attached view.
    if (plugFrame) {
        FUnknownPtr<Linux::IRunLoop> hostLoop(plugFrame);
        if (hostLoop)
            hostRunLoop = HostRunLoop::create(hostLoop);
    }
    if (!open(parent, VSTGUI::kPlatformX11Window)) {
        releaseHostRunLoop();
        return kResultFalse;
    }
    CPluginView::attached(parent, type);
    if (frame) {
        const VSTGUI::CRect& size = frame->getViewSize();
        requestResize(
            viewRectOfSize(rect, static_cast<int32>(size.getWidth()), static_cast<int32>(size.getHeight())));
    }
    idleTimer->start();
    return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::removed()
{
    idleTimer->stop();
    close();
    // After close: the toolkit removes its registrations from the loop when its last window goes.
    releaseHostRunLoop();
    return CPluginView::removed();
}

tresult PLUGIN_API VSTGUIEditor::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    // The view cannot be resized by its host: it takes only the size it answers itself, which is
    // also the size it asks for in requestResize (and so the one a host hands back from inside
    // resizeView). Anything else would have the window allocate and draw whatever the host says.
    ViewRect own;
    if (getSize(&own) != kResultTrue || !viewRectsHaveOneSize(*newSize, own))
        return kResultFalse;
    rect = *newSize;
    if (frame)
        frame->setSize(static_cast<VSTGUI::CCoord>(viewRectWidth(own)),
                       static_cast<VSTGUI::CCoord>(viewRectHeight(own)));
    return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::onWheel(float distance)
{
    VSTGUI::IPlatformFrame* window = frame ? frame->getPlatformFrame() : nullptr;
    if (!window)
        return kResultFalse;
    VSTGUI::SharedPointer<VSTGUI::CFrame> guard(frame);
    // The host took the wheel from its own input: ours of the same moment may not be read yet,
    // so the window asks where the pointer is.
    return window->wheelFromHost(VSTGUI::kMouseWheelAxisY, distance) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    if (!frame)
        return kResultFalse;
    return frame->platformOnKeyDown(toToolkitKeyCode(key, keyCode, modifiers)) == 1 ? kResultTrue
                                                                                    : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp(char16 key, int16 keyCode, int16 modifiers)
{
    if (!frame)
        return kResultFalse;
    return frame->platformOnKeyUp(toToolkitKeyCode(key, keyCode, modifiers)) == 1 ? kResultTrue
                                                                                  : kResultFalse;
}

void VSTGUIEditor::releaseHostRunLoop()
{
    if (hostRunLoop)
        hostRunLoop->forget();
    hostRunLoop = nullptr;
}

} // namespace Steinberg::Vst
