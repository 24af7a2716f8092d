#include "ZUBVSTGUIEditorWrapperV4_PresetBar.h"

#include "CZUBViewContainerWrapper.h"
#include "ZUBBaseEditor.h"
#include "ZUBDebugCheck.h"
#include "ZUBFrame.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"

#include "Vst3ViewRect.h"

#include "vstgui/CFrame.h"
#include "vstgui/CViewContainer.h"

using namespace Steinberg;
using namespace VSTGUI;

namespace Quendra {

namespace {

bool isOverlay(ZUBViewContainer* container)
{
    auto* wrapper = dynamic_cast<CZUBViewContainerWrapper*>(container);
    return wrapper && wrapper->isOverlay();
}

} // namespace

ZUBVSTGUIEditorWrapperV4_PresetBar::ZUBVSTGUIEditorWrapperV4_PresetBar(Vst::EditController* controller)
    : ZUBVSTGUIEditorWrapperV2(controller), ZUBPresetBarEditor(this)
{
}

ZUBVSTGUIEditorWrapperV4_PresetBar::~ZUBVSTGUIEditorWrapperV4_PresetBar()
{
    // Here, not in V2's destructor: by then the bar, whose dialog answer the close delivers, is
    // gone.
    if (frame)
        ZUBVSTGUIEditorWrapperV4_PresetBar::close();
}

int32_t ZUBVSTGUIEditorWrapperV4_PresetBar::panelWidth() const
{
    return productPanel ? static_cast<int32_t>(productPanel->getSize().getWidth()) : 0;
}

int32_t ZUBVSTGUIEditorWrapperV4_PresetBar::panelHeight() const
{
    return productPanel ? static_cast<int32_t>(productPanel->getSize().getHeight()) : 0;
}

// --- ZUBMasterGraphicalEngine ---

void ZUBVSTGUIEditorWrapperV4_PresetBar::addViewContainer(ZUBViewContainer* container)
{
    if (!isOverlay(container)) {
        ZUBVSTGUIEditorWrapperV1::addViewContainer(container);
        return;
    }
    if (frame)
        frame->addView(toolkitContainerOf(container)); // last child: drawn on top
}

void ZUBVSTGUIEditorWrapperV4_PresetBar::removeViewContainer(ZUBViewContainer* container)
{
    if (!isOverlay(container)) {
        ZUBVSTGUIEditorWrapperV1::removeViewContainer(container);
        return;
    }
    if (frame)
        frame->removeView(toolkitContainerOf(container), false);
}

ZUBPoint ZUBVSTGUIEditorWrapperV4_PresetBar::getMousePosition()
{
    const ZUBPoint& window = ZUBVSTGUIEditorWrapperV1::mousePosition; // of the last tick or press
    return ZUBPoint{window.x * inverseZoom, window.y * inverseZoom - kPresetBarHeight};
}

void ZUBVSTGUIEditorWrapperV4_PresetBar::resize(int32_t width, int32_t height)
{
    if (zoomResize) {
        if (frame)
            sizeWindow(width, height);
        return;
    }
    if (resizeHold) {
        ZUBVSTGUIEditorWrapperV1::resize(width, height); // recorded, applied when the hold ends
        return;
    }
    const auto bandedHeight = static_cast<int32_t>(height + kPresetBarHeight);
    if (frame) {
        sizeWindow(static_cast<int32_t>(effectiveZoom * width),
                   static_cast<int32_t>(effectiveZoom * bandedHeight));
    }
    if (rootContainer) {
        const CRect panel(0, kPresetBarHeight, width, bandedHeight);
        rootContainer->setViewSize(panel);
        rootContainer->setMouseableArea(panel);
        rootContainer->setDirty(true);
    }
    resizeBar(width, height);
}

void ZUBVSTGUIEditorWrapperV4_PresetBar::sizeWindow(int32_t width, int32_t height)
{
    // Our own window follows at once; a size it refuses (above the largest zoom's) changes nothing.
    if (!frame->setSize(width, height))
        return;
    const ViewRect size = Vst::viewRectOfSize(rect, width, height);
    rect = size;
    editorRect = normaliseRect(ZUBRect{static_cast<double>(size.left), static_cast<double>(size.top),
                                       static_cast<double>(size.right), static_cast<double>(size.bottom)});
    // The host's window: VST3 through its IPlugFrame, VST 2.4 through the binding's frame. While
    // the view is being attached the base asks with the frame's size once open returns.
    if (isAttached())
        requestResize(size);
}

// --- the window wrapper's operations ---

void ZUBVSTGUIEditorWrapperV4_PresetBar::onIdle()
{
    ZUBVSTGUIEditorWrapperV2::onIdle();
    if (frame) // not closed by what the window's tick called
        idle();
}

void ZUBVSTGUIEditorWrapperV4_PresetBar::onWindowPress(uint32_t buttons)
{
    if (buttons & kLButton)
        leftPressed(getMousePosition());
}

void ZUBVSTGUIEditorWrapperV4_PresetBar::updateParameter(int32_t index, double value)
{
    ZUBVSTGUIEditorWrapperV2::updateParameter(index, value);
    parameterChanged(index, value);
}

void ZUBVSTGUIEditorWrapperV4_PresetBar::setFrameworkController(ZUBPresetManager* presetManager)
{
    manager = presetManager;
}

double ZUBVSTGUIEditorWrapperV4_PresetBar::getZoom()
{
    return effectiveZoom;
}

bool PLUGIN_API ZUBVSTGUIEditorWrapperV4_PresetBar::open(void* parent, const PlatformType& platformType)
{
    if (!productPanel)
        return false;
    if (frame) {
        // A second open starts from a closed window; the instance's manager stays.
        ZUBPresetManager* keep = manager;
        close();
        manager = keep;
    }
    if (!ZUBVSTGUIEditorWrapperV2::open(parent, platformType))
        return false;
    // Whatever size reaches the frame, its window never allocates more than the largest zoom needs.
    int32_t largestWidth = 0, largestHeight = 0;
    windowSizeAt(kLargestZoomFactor, largestWidth, largestHeight);
    frame->setMaximumSize(CPoint(largestWidth, largestHeight));
    buildControls(panelWidth(), panelHeight());
    // At its zoom from the start (the host sizes its window from the frame once open returns),
    // not at 100 % until the first idle tick.
    syncZoom();
    return frame != nullptr;
}

void PLUGIN_API ZUBVSTGUIEditorWrapperV4_PresetBar::close()
{
    ZUBVSTGUIEditorWrapperV2::close(); // the frame's close answers an open dialog "cancelled"
    closeControls();
}

tresult PLUGIN_API ZUBVSTGUIEditorWrapperV4_PresetBar::checkSizeConstraint(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    // A host that checks the size of a zoomed window must not shrink it back to the unzoomed one.
    const ViewRect window = windowRectAtZoom();
    if (!Vst::viewRectsHaveOneSize(*size, window)) {
        *size = Vst::viewRectOfSize(*size, static_cast<int32>(Vst::viewRectWidth(window)),
                                    static_cast<int32>(Vst::viewRectHeight(window)));
    }
    return kResultTrue;
}

tresult PLUGIN_API ZUBVSTGUIEditorWrapperV4_PresetBar::getSize(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    *size = windowRectAtZoom();
    return kResultTrue;
}

ViewRect ZUBVSTGUIEditorWrapperV4_PresetBar::windowRectAtZoom() const
{
    int32_t width = 0, height = 0;
    if (!frame && manager) {
        // Closed: a host that sizes its window before it attaches must not get 100 % for a
        // window that opens zoomed (the bar applies the stored zoom as it builds).
        windowSizeAt(manager->getZoomFactor(), width, height);
    } else {
        // Open, or closed without the instance's manager: the size the window has, or last had.
        width = static_cast<int32>(editorRect.getWidth());
        height = static_cast<int32>(editorRect.getHeight());
    }
    return Vst::viewRectOfSize(rect, width, height); // at the host's origin
}

void ZUBVSTGUIEditorWrapperV4_PresetBar::windowSizeAt(double factor, int32_t& width, int32_t& height,
                                                      double* applied) const
{
    double z = factor;
    clampZoomFactor(&z);
    const auto unzoomedHeight = static_cast<int32_t>(panelHeight() + kPresetBarHeight);
    width = static_cast<int32_t>(panelWidth() * z);
    height = static_cast<int32_t>(unzoomedHeight * z);
    if (applied) {
        *applied = unzoomedHeight > 0 ? static_cast<double>(height) / unzoomedHeight : 1.0;
        clampZoomFactor(applied);
    }
}

// --- VSTGUI::IControlListener ---

void ZUBVSTGUIEditorWrapperV4_PresetBar::valueChanged(CControl* control)
{
    if (!control)
        return;
    const int32_t tag = control->getTag();
    const auto value = static_cast<double>(control->getValue());
    ZUBPresetBarEditor::valueChanged(tag, value);
    if (productPanel)
        productPanel->valueChanged(tag, value);
}

// --- ZUBPresetBarEditor's window operations ---

void ZUBVSTGUIEditorWrapperV4_PresetBar::setHintsEnabled(bool on)
{
    hintsShown = on ? 1 : 0;
}

bool ZUBVSTGUIEditorWrapperV4_PresetBar::openFileDialog(const char* title, const char* initialFolder,
                                                        const char* filterDescription, const char* extension,
                                                        ZUBFileDialogCompletion* completion)
{
    return runFileDialog(CNewFileSelector::kSelectFile, title, initialFolder, nullptr, filterDescription,
                         extension, completion);
}

bool ZUBVSTGUIEditorWrapperV4_PresetBar::saveFileDialog(const char* title, const char* initialFolder,
                                                        const char* defaultFileName,
                                                        const char* filterDescription, const char* extension,
                                                        ZUBFileDialogCompletion* completion)
{
    return runFileDialog(CNewFileSelector::kSelectSaveFile, title, initialFolder, defaultFileName,
                         filterDescription, extension, completion);
}

bool ZUBVSTGUIEditorWrapperV4_PresetBar::runFileDialog(CNewFileSelector::Style style, const char* title,
                                                       const char* initialFolder, const char* defaultFileName,
                                                       const char* filterDescription, const char* extension,
                                                       ZUBFileDialogCompletion* completion)
{
    ZUB_REFUSE_IF(!completion, false);
    if (!frame)
        return false;
    CNewFileSelector* selector = CNewFileSelector::create(frame, style);
    if (!selector)
        return false;
    selector->setTitle(title);
    selector->setInitialDirectory(initialFolder);
    const CFileExtension type(filterDescription, extension);
    if (style == CNewFileSelector::kSelectSaveFile) {
        selector->setDefaultSaveName(defaultFileName);
        selector->setDefaultExtension(type);
    } else {
        selector->addFileExtension(type);
        selector->setAllowMultiFileSelection(false);
    }
    // The answer comes later from the run loop (or at once on the headless backend); the frame's
    // close answers "cancelled" before it returns, so the completion is never called after the
    // window closed.
    const bool started = selector->run([completion](CNewFileSelector* answered, bool confirmed) {
        const bool one = confirmed && answered->getNumSelectedFiles() == 1;
        completion->fileDialogFinished(one ? answered->getSelectedFile(0) : nullptr);
    });
    selector->forget(); // a running dialog keeps its selector until it answers
    return started;
}

void ZUBVSTGUIEditorWrapperV4_PresetBar::setZoom(double factor)
{
    if (!frame)
        return;
    double z = factor;
    clampZoomFactor(&z);
    zoomFactor = z;
    // The window is a whole number of pixels high at exactly the zoom applied.
    int32_t zoomedWidth = 0, zoomedHeight = 0;
    double applied = 1.0;
    windowSizeAt(z, zoomedWidth, zoomedHeight, &applied);
    effectiveZoom = applied;
    getZUBFrame()->setZoom(applied);
    inverseZoom = 1.0 / applied;
    // Virtual: a binding that tells its host the size itself (AAX) does so after the frame.
    zoomResize = true;
    resize(zoomedWidth, zoomedHeight);
    zoomResize = false;
    if (frame) {
        frame->setDirty(true);
        frame->invalid();
    }
}

ZUBViewContainer* ZUBVSTGUIEditorWrapperV4_PresetBar::createContainerView(const ZUBRect& area)
{
    if (!frame)
        return nullptr;
    return tracker.createViewContainer(area, this, this, true);
}

} // namespace Quendra
