#include "ZUBVSTGUIEditorWrapperV1.h"

#include "CZUBBitmap.h"
#include "CZUBBitmapWrapper.h"
#include "CZUBViewContainer.h"
#include "CZUBViewContainerWrapper.h"
#include "ZUBDebugCheck.h"
#include "ZUBFrame.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUBIndexSpace.h"
#include "ZUBSettings.h"
#include "ZUBToolkitTypes.h"

#include <cmath>

using namespace VSTGUI;

namespace Quendra {

namespace {

constexpr ZUBRect kProductPanelRect{0, 0, 435, 327};
// Buttons and modifiers of the idle tick's button word.
constexpr uint32_t kModifierMask = 0xf0; // Shift, Control, Alt, Apple
constexpr uint32_t kButtonMask = 0x30e;  // left, middle, right, buttons 4 and 5
constexpr double kTooltipWidth = 25.0;   // window pixels right of the pointer
constexpr double kTooltipHeight = 15.0;  // and below it

const CColor kFrameBackground(kFrameBackgroundGrey, kFrameBackgroundGrey, kFrameBackgroundGrey, 0xff);

} // namespace

ZUBVSTGUIEditorWrapperV1::ZUBVSTGUIEditorWrapperV1(Steinberg::Vst::EditController* controller)
    : VSTGUIEditor(controller), productPanel(new ZUBHarpenfoldEditor(this, kProductPanelRect))
{
}

ZUBVSTGUIEditorWrapperV1::~ZUBVSTGUIEditorWrapperV1()
{
    if (frame)
        ZUBVSTGUIEditorWrapperV1::close();
    delete productPanel;
    productPanel = nullptr;
}

ZUBFrame* ZUBVSTGUIEditorWrapperV1::getZUBFrame() const
{
    return static_cast<ZUBFrame*>(frame);
}

// --- ZUBMasterGraphicalEngine ---

void ZUBVSTGUIEditorWrapperV1::setBackground(ZUBBitmap* bitmap)
{
    ZUB_REFUSE_IF(!bitmap);
    if (frame)
        frame->setBackgroundColor(kFrameBackground);
    auto* wrapper = dynamic_cast<CZUBBitmapWrapper*>(bitmap);
    if (rootContainer && wrapper)
        rootContainer->setBackground(wrapper->getToolkitBitmap());
}

void ZUBVSTGUIEditorWrapperV1::setBackgroundById(int32_t id)
{
    if (frame)
        frame->setBackgroundColor(kFrameBackground);
    if (rootContainer) {
        auto* bitmap = new CZUBBitmap(id);
        rootContainer->setBackground(bitmap); // the container keeps its own reference
        bitmap->forget();
    }
}

void ZUBVSTGUIEditorWrapperV1::addViewContainer(ZUBViewContainer* container)
{
    CViewContainer* view = toolkitContainerOf(container);
    if (frame && rootContainer && view)
        rootContainer->addView(view);
}

void ZUBVSTGUIEditorWrapperV1::removeViewContainer(ZUBViewContainer* container)
{
    CViewContainer* view = toolkitContainerOf(container);
    if (frame && rootContainer && view)
        rootContainer->removeView(view, false);
}

ZUBViewContainer* ZUBVSTGUIEditorWrapperV1::createViewContainer(const ZUBRect& rect)
{
    if (!frame)
        return nullptr;
    return tracker.createViewContainer(rect, this, this, false);
}

bool ZUBVSTGUIEditorWrapperV1::hasViewContainer(ZUBViewContainer* container)
{
    CViewContainer* view = toolkitContainerOf(container);
    return frame && rootContainer && view && rootContainer->isChild(view);
}

ZUBBitmap* ZUBVSTGUIEditorWrapperV1::createBitmap(int32_t id, int32_t flag)
{
    if (flag != 0)
        return nullptr;
    return new CZUBBitmapWrapper(id);
}

ZUBPoint ZUBVSTGUIEditorWrapperV1::getMousePosition()
{
    return ZUBPoint{mousePosition.x * inverseZoom, mousePosition.y * inverseZoom};
}

uint32_t ZUBVSTGUIEditorWrapperV1::getMouseButtons()
{
    return mouseInside ? static_cast<uint32_t>(buttonState) & kZUBButtonMask : 0;
}

void ZUBVSTGUIEditorWrapperV1::setKnobMode(int32_t mode)
{
    gKnobMode = mode;
}

void ZUBVSTGUIEditorWrapperV1::editParameter(int32_t, double)
{
}

void ZUBVSTGUIEditorWrapperV1::resize(int32_t width, int32_t height)
{
    if (resizeHold)
        dragRect = normaliseRect(ZUBRect{0, 0, static_cast<double>(width), static_cast<double>(height)});
}

void ZUBVSTGUIEditorWrapperV1::setResizing(bool on)
{
    if (on) {
        resizeHold = true;
        dragRect = ZUBRect{};
        return;
    }
    resizeHold = false;
    const double width = dragRect.right - dragRect.left;
    const double height = dragRect.bottom - dragRect.top;
    if (width > 0 && height > 0)
        resize(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

void ZUBVSTGUIEditorWrapperV1::invalidateFrame()
{
    if (frame)
        frame->invalid();
}

void* ZUBVSTGUIEditorWrapperV1::getHostData()
{
    return hostData;
}

ZUBBaseEditor* ZUBVSTGUIEditorWrapperV1::getEditor()
{
    return productPanel;
}

void ZUBVSTGUIEditorWrapperV1::onParameterMouseDown(int32_t, uint32_t)
{
}

// --- added operations ---

void ZUBVSTGUIEditorWrapperV1::onIdle()
{
    if (!frame)
        return;
    ZUBFrame* zubFrame = getZUBFrame();
    // A hold on size requests (an overlay open) leaves the pointer as it is: the overlays show
    // tooltips and follow the pointer themselves.
    mouseInside = zubFrame->isMouseInside();
    CPoint where;
    if (frame->getCurrentMouseLocation(where)) {
        // Back to window pixels, whatever the zoom.
        const CPoint window = frame->getTransform().transform(where);
        mousePosition = ZUBPoint{window.x, window.y};
    }
    const uint32_t buttons = frame->getCurrentMouseButtons().getButtonState();
    // Modifiers count as they are; a button only while the frame itself saw it pressed.
    buttonState = static_cast<int32_t>((buttons & kModifierMask) |
                                       (buttons & zubFrame->getMouseButtons() & kButtonMask));
    if (productPanel)
        productPanel->onIdleMouseState(buttons);
    // A hints change made in any window reaches every window within a tick.
    if (gHintsEnabled != hintsShown)
        updateParameter(kTagHintsFlag, static_cast<double>(gHintsEnabled));
    if (!frame)
        return; // closed by what the tick called
    if (hintsShown != 0 && mouseInside)
        updateTooltip();
    else {
        hideTooltip();
        hoveredView = nullptr;
    }
    previousMousePosition = mousePosition;
    if (refreshCountdown-- == 0) {
        invalidateFrame();
        refreshCountdown = kRefreshTicks;
    }
}

void ZUBVSTGUIEditorWrapperV1::updateTooltip()
{
    const CPoint local = frame->getTransform().inverse().transform(CPoint(mousePosition.x, mousePosition.y));
    // The top-most container under the pointer ends the search: an overlay hides the views below
    // it, and their tooltips with them. A container itself is never the hovered view.
    CView* view = frame->getViewAt(local, kGetViewDeep | kGetViewIncludeContainers);
    if (view && view->asViewContainer())
        view = nullptr;
    const uint32_t held = static_cast<uint32_t>(buttonState) & kButtonMask;
    const bool moved = std::fabs(mousePosition.x - previousMousePosition.x) > 1.0 ||
                       std::fabs(mousePosition.y - previousMousePosition.y) > 1.0;
    if (held == kZUBLeftButton || held == kZUBRightButton || moved || view != hoveredView) {
        hideTooltip();
    } else if (!tooltipShown) {
        if (++hoverTicks == tooltipDelay) {
            const std::string text = view ? view->getTooltipText() : std::string();
            if (!text.empty() && frame->getPlatformFrame()) {
                frame->getPlatformFrame()->showTooltip(CRect(mousePosition.x, mousePosition.y,
                                                             mousePosition.x + kTooltipWidth,
                                                             mousePosition.y + kTooltipHeight),
                                                       text.c_str());
            }
            // Its turn has passed even without a text: nothing more until the pointer moves.
            tooltipShown = true;
        }
    }
    hoveredView = view;
}

void ZUBVSTGUIEditorWrapperV1::hideTooltip()
{
    if (tooltipShown && frame && frame->getPlatformFrame())
        frame->getPlatformFrame()->hideTooltip();
    tooltipShown = false;
    hoverTicks = 0;
}

void ZUBVSTGUIEditorWrapperV1::updateParameter(int32_t index, double value)
{
    if (productPanel)
        productPanel->updateParameter(index, value);
}

void ZUBVSTGUIEditorWrapperV1::setFrameworkController(ZUBPresetManager*)
{
}

void ZUBVSTGUIEditorWrapperV1::setHostData(void* data)
{
    hostData = data;
}

double ZUBVSTGUIEditorWrapperV1::getZoom()
{
    return 1.0;
}

// --- the window ---

bool PLUGIN_API ZUBVSTGUIEditorWrapperV1::open(void* parent, const PlatformType& platformType)
{
    return openWindow(parent, platformType, 0.0);
}

bool ZUBVSTGUIEditorWrapperV1::openWindow(void* parent, const PlatformType& platformType, double bandHeight)
{
    if (frame)
        close(); // a second open starts from a closed window
    if (!productPanel)
        return false;
    hoverTicks = 0;
    const ZUBRect panel = normaliseRect(productPanel->getSize());
    const ZUBRect window{panel.left, panel.top, panel.right, panel.bottom + bandHeight};
    auto* made = new ZUBFrame(toCRect(window), this);
    made->setBackgroundColor(kFrameBackground);
    // A press handler that asks where the pointer is (the zoom list places itself by it) must
    // get the press's own position: the last tick's may be older, when the pointer jumped onto
    // the control and pressed before the next tick (a touch screen, a tablet, a quick hand).
    made->setPressObserver([this, made](const CPoint& where, uint32_t buttons) {
        const CPoint window = made->getTransform().transform(where);
        mousePosition = ZUBPoint{window.x, window.y};
        onWindowPress(buttons);
    });
    if (!made->open(parent, platformType, getRunLoop())) {
        made->close(); // releases it
        return false;
    }
    frame = made;
    editorRect = normaliseRect(window);
    const ZUBRect rootRect{panel.left, panel.top + bandHeight, panel.right, panel.bottom + bandHeight};
    rootContainer = new CZUBViewContainer(toCRect(rootRect));
    rootContainer->setViewSize(toCRect(rootRect));
    rootContainer->setMouseableArea(toCRect(rootRect));
    frame->addView(rootContainer);
    productPanel->open();
    if (frame && frame->getPlatformFrame())
        platformWindow = frame->getPlatformFrame()->getPlatformRepresentation();
    return frame != nullptr;
}

void PLUGIN_API ZUBVSTGUIEditorWrapperV1::close()
{
    platformWindow = nullptr;
    if (productPanel)
        productPanel->close(); // forgets its controls first, deletes its container wrappers
    if (frame) {
        // Off the screen now, even when someone else still holds the frame: a child window that
        // outlived its host's parent window would be an error on the X server.
        CFrame* closing = frame;
        getZUBFrame()->setPressObserver(nullptr); // the frame may outlive this window
        frame = nullptr;
        rootContainer = nullptr;
        closing->close();
    }
    // Containers that never joined the frame or were taken out of it, and views of removed
    // controls, with everything they hold.
    tracker.releaseViews();
    rootContainer = nullptr;
    hoveredView = nullptr;
    // A hold on size requests never outlives the window (the next opening would hold for ever).
    resizeHold = false;
    dragRect = ZUBRect{};
    tooltipShown = false;
    hoverTicks = 0;
    mouseInside = false;
}

// --- VSTGUI::IControlListener ---

void ZUBVSTGUIEditorWrapperV1::valueChanged(CControl* control)
{
    if (control && productPanel)
        productPanel->valueChanged(control->getTag(), static_cast<double>(control->getValue()));
}

} // namespace Quendra
