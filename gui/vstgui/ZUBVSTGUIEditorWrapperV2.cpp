#include "ZUBVSTGUIEditorWrapperV2.h"

#include "IdleUpdate_ZUB_Handler.h"
#include "ZUBBaseEditor.h"
#include "ZUBGuiGlobals.h"

#include "Vst3ViewRect.h"

#include "base/source/updatehandler.h"
#include "vstgui/CView.h"

#include <algorithm>
#include <utility>

using namespace Steinberg;
using namespace VSTGUI;

namespace Quendra {

namespace {

// The singleton.
IdleUpdate_ZUB_Handler* gIdleUpdateHandler = nullptr;
// Set when the handler was released for the library's unload: none is made after that.
constinit bool gIdleUpdateHandlerReleased = false;

// Releases the handler when the library unloads (or the process ends). It is made together with
// the handler, after everything the library set up while it loaded, and the C++ runtime destroys
// statics in the reverse order of their making: so the handler and its timer go before the editor's
// globals (gOpenEditors, the shared images and fonts), the toolkit's timer list and the SDK's
// statics, whatever order the linker gave those. (The SDK's singleton list would release it only
// where the linker happened to put the SDK's objects.)
struct IdleUpdateHandlerRelease
{
    ~IdleUpdateHandlerRelease()
    {
        gIdleUpdateHandlerReleased = true;
        if (IdleUpdate_ZUB_Handler* handler = std::exchange(gIdleUpdateHandler, nullptr))
            handler->release();
    }
};

void joinOpenEditors(ZUBMasterGraphicalEngine* window)
{
    if (std::find(gOpenEditors.begin(), gOpenEditors.end(), window) == gOpenEditors.end())
        gOpenEditors.push_back(window);
    if (IdleUpdate_ZUB_Handler* handler = ZUBVSTGUIEditorWrapperV2::getIdleUpdateHandler())
        handler->onOpenEditorsChanged();
}

void leaveOpenEditors(ZUBMasterGraphicalEngine* window)
{
    auto it = std::find(gOpenEditors.begin(), gOpenEditors.end(), window);
    if (it == gOpenEditors.end())
        return;
    gOpenEditors.erase(it); // later windows keep their order
    if (gIdleUpdateHandler)
        gIdleUpdateHandler->onOpenEditorsChanged();
}

} // namespace

ZUBVSTGUIEditorWrapperV2::ZUBVSTGUIEditorWrapperV2(Vst::EditController* controller)
    : ZUBVSTGUIEditorWrapperV1(controller)
{
    if (getIdleTimer())
        setIdleRate(kIdleRateMs);
    getIdleUpdateHandler();
    const ZUBRect panel = productPanel ? productPanel->getSize() : ZUBRect{};
    rect =
        ViewRect(0, 0, static_cast<int32>(panel.right), static_cast<int32>(panel.bottom + kPresetBarHeight));
    minimumSize[0] = maximumSize[0] = panel.getWidth();
    minimumSize[1] = maximumSize[1] = panel.getHeight() + kPresetBarHeight;
    editorRect = ZUBRect{0, 0, minimumSize[0], minimumSize[1]};
}

ZUBVSTGUIEditorWrapperV2::~ZUBVSTGUIEditorWrapperV2()
{
    if (frame)
        ZUBVSTGUIEditorWrapperV2::close();
    leaveOpenEditors(this); // a destroyed window is never ticked
}

IdleUpdate_ZUB_Handler* ZUBVSTGUIEditorWrapperV2::getIdleUpdateHandler()
{
    if (gIdleUpdateHandler)
        return gIdleUpdateHandler;
    if (gIdleUpdateHandlerReleased || Singleton::isTerminated())
        return nullptr; // the library is unloading
    auto* handler = new IdleUpdate_ZUB_Handler();
    UpdateHandler::instance();
    // From now on views redraw at once when marked, in every window of the library; the editor
    // view's own timer no longer needs to run the frames' idle.
    CView::setImmediateDirtyRedraw(true);
    gIdleUpdateHandler = handler;
    static IdleUpdateHandlerRelease releaseAtUnload; // made now, so destroyed before any static made at load
    if (!gOpenEditors.empty())
        handler->onOpenEditorsChanged();
    return handler;
}

bool PLUGIN_API ZUBVSTGUIEditorWrapperV2::open(void* parent, const PlatformType& platformType)
{
    if (frame)
        close();
    if (!openWindow(parent, platformType, kPresetBarHeight))
        return false;
    joinOpenEditors(this);
    return true;
}

void PLUGIN_API ZUBVSTGUIEditorWrapperV2::close()
{
    leaveOpenEditors(this);
    ZUBVSTGUIEditorWrapperV1::close(); // a drag under way ends with the frame
    // The host must not keep a parameter in an edit that no control will end.
    for (const int32_t tag : std::exchange(editsBegun, {}))
        controller->endEdit(static_cast<Vst::ParamID>(tag));
}

CMessageResult ZUBVSTGUIEditorWrapperV2::notify(CBaseObject* sender, const char* message)
{
    if (message != kMsgTimer)
        return kMessageUnknown;
    onIdle();
    return VSTGUIEditor::notify(sender, message);
}

void ZUBVSTGUIEditorWrapperV2::controlBeginEdit(CControl* control)
{
    if (!controller || !control)
        return;
    const int32_t tag = control->getTag();
    if (std::find(editsBegun.begin(), editsBegun.end(), tag) != editsBegun.end())
        return;
    editsBegun.push_back(tag);
    controller->beginEdit(static_cast<Vst::ParamID>(tag));
}

void ZUBVSTGUIEditorWrapperV2::controlEndEdit(CControl* control)
{
    if (!controller || !control)
        return;
    const auto begun = std::find(editsBegun.begin(), editsBegun.end(), control->getTag());
    if (begun == editsBegun.end())
        return;
    editsBegun.erase(begun);
    controller->endEdit(static_cast<Vst::ParamID>(control->getTag()));
}

void ZUBVSTGUIEditorWrapperV2::beginEdit(int32_t)
{
}

void ZUBVSTGUIEditorWrapperV2::endEdit(int32_t)
{
}

tresult PLUGIN_API ZUBVSTGUIEditorWrapperV2::checkSizeConstraint(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    // In 64 bits: any int32 rectangle (inverted, or spanning the whole range) has an exact size.
    const auto width = static_cast<double>(Vst::viewRectWidth(*size));
    const auto height = static_cast<double>(Vst::viewRectHeight(*size));
    const double acceptedWidth = width < minimumSize[0] ? minimumSize[0] : std::min(maximumSize[0], width);
    const double acceptedHeight = height < minimumSize[1] ? minimumSize[1] : std::min(maximumSize[1], height);
    if (acceptedWidth != width || acceptedHeight != height)
        *size =
            Vst::viewRectOfSize(*size, static_cast<int32>(acceptedWidth), static_cast<int32>(acceptedHeight));
    return kResultTrue;
}

tresult PLUGIN_API ZUBVSTGUIEditorWrapperV2::findParameter(int32, int32, Vst::ParamID&)
{
    return kResultFalse;
}

tresult PLUGIN_API ZUBVSTGUIEditorWrapperV2::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, Vst::IParameterFinder::iid)) {
        addRef();
        *obj = static_cast<Vst::IParameterFinder*>(this);
        return kResultOk;
    }
    return VSTGUIEditor::queryInterface(iid, obj);
}

} // namespace Quendra
