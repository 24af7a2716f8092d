/*
 * Puts the engine's container interface onto a toolkit view container. Child containers and
 * controls are added by moving their toolkit views into it, and a control without a peer first
 * gets a toolkit view made for its kind. createToolkitView picks the view type from the kind,
 * makes the view's face the control's peer and copies the control's fields onto it. It then hands
 * the view to the container and, when present, to the tracker. Every call checks for a missing
 * container and then does nothing or answers false, -1 or an empty rect.
 */
#include "CZUBViewContainerWrapper.h"

#include "CZUBBaseControlWrapper.h"
#include "CZUBBitmap.h"
#include "CZUBBitmapWrapper.h"
#include "CZUBOptionMenu.h"
#include "CZUBTextEdit.h"
#include "CZUBTextLabel.h"
#include "CZUBViewContainer.h"
#include "CZUBViewTracker.h"
#include "ZUBBaseControl.h"
#include "ZUBGuiGlobals.h"
#include "ZUBTextEditControl.h"
#include "ZUBToolkitTypes.h"

using namespace VSTGUI;

namespace Quendra {

namespace {

// Kinds whose views removeControl and hasControl know.
bool isRemovableKind(int32_t kind)
{
    // Covers every kind from kZUBKindOnOffButton through kZUBKindCustom, both ends included.
    return kind >= kZUBKindOnOffButton && kind <= kZUBKindCustom;
}

// Takes a view out of the container it is in, handing the container's reference to the caller.
void detach(CView* view)
{
    if (CView* parent = view->getParentView()) {
        // Passing false keeps the view alive after removal, so the caller can add it elsewhere.
        if (CViewContainer* old = parent->asViewContainer())
            old->removeView(view, false);
    }
}

// Text, colours, font and alignment of a label or text-edit control, through the view's face.
void applyLabelFields(ZUBEngineTextEdit* face, CParamDisplay* view, ZUBBaseControl* control)
{
    const char* tooltip = control->getTooltip();
    if (tooltip)
        face->setTooltip(tooltip);
    face->setBackColour(control->getBackColour());
    face->setTooltip(tooltip); // ignored when null
    // Only a ZUBTextLabel carries text, font and alignment; other controls stop after the tooltip
    // and back colour.
    auto* label = dynamic_cast<ZUBTextLabel*>(control);
    if (!label)
        return;
    face->setText(label->getText());
    face->setFontColour(label->getFontColour());
    face->setFont(label->getFont());
    const int32_t align = label->getAlignment();
    // Any other alignment value leaves the view's own alignment unchanged.
    if (align == kZUBAlignLeft || align == kZUBAlignCentre || align == kZUBAlignRight)
        view->setHoriAlign(align);
}

} // namespace

CViewContainer* toolkitContainerOf(ZUBViewContainer* container)
{
    // Answers null for a container that is not one of these wrappers, which makes the add, remove
    // and has calls refuse it.
    auto* wrapper = dynamic_cast<CZUBViewContainerWrapper*>(container);
    return wrapper ? wrapper->getToolkitContainer() : nullptr;
}

CZUBViewContainerWrapper::CZUBViewContainerWrapper(ZUBMasterGraphicalEngine* engine,
                                                   CZUBViewContainer* container, IControlListener* listener,
                                                   bool overlay, CZUBViewTracker* tracker)
    : engine(engine), overlay(overlay), container(container), listener(listener), tracker(tracker)
{
}

CZUBViewContainerWrapper::~CZUBViewContainerWrapper()
{
    // Tells the tracker to forget this wrapper before it is destroyed.
    if (tracker)
        tracker->forgetWrapper(this);
}

void CZUBViewContainerWrapper::setViewSize(const ZUBRect& rect)
{
    if (!container)
        return;
    container->setViewSize(toCRect(rect), true);
    // The mouseable area is reset to the new rect, so clicks follow the new bounds.
    container->setMouseableArea(toCRect(rect));
    container->setDirty(true);
}

ZUBRect CZUBViewContainerWrapper::getViewSize()
{
    if (!container)
        return ZUBRect{};
    const CRect& r = container->getViewSize();
    return ZUBRect{r.left, r.top, r.right, r.bottom};
}

void CZUBViewContainerWrapper::setBackground(ZUBBitmap* bitmap)
{
    auto* wrapper = dynamic_cast<CZUBBitmapWrapper*>(bitmap);
    if (container && wrapper)
        container->setBackground(wrapper->getToolkitBitmap()); // a wrapper without bitmap clears it
}

void CZUBViewContainerWrapper::setBackgroundById(int32_t id)
{
    auto* bitmap = new CZUBBitmap(id);
    if (container)
        container->setBackground(bitmap); // the container keeps the only reference
    // Drops the creation reference; with no container to hold the bitmap, this releases it.
    bitmap->forget();
}

void CZUBViewContainerWrapper::setBackgroundColour(const ZUBColour& colour)
{
    if (container)
        container->setBackgroundColor(toCColor(colour));
}

void CZUBViewContainerWrapper::setAlphaValue(float alpha)
{
    if (container)
        container->setAlphaValue(alpha);
}

void CZUBViewContainerWrapper::setMouseEnabled(bool enabled)
{
    if (container)
        container->setMouseEnabled(enabled);
}

void CZUBViewContainerWrapper::setMouseableArea(const ZUBRect& rect)
{
    if (container)
        container->setMouseableArea(toCRect(rect));
}

bool CZUBViewContainerWrapper::isAttached()
{
    return container && container->isAttached();
}

void CZUBViewContainerWrapper::setAlwaysRedraw(bool on)
{
    // gAlwaysRedraw is process-wide, so this turns always-redraw on or off for every
    // CZUBViewContainer, not just this one.
    if (container)
        gAlwaysRedraw = on ? 1 : 0;
}

bool CZUBViewContainerWrapper::addViewContainer(ZUBViewContainer* child)
{
    CViewContainer* view = toolkitContainerOf(child);
    if (!container || !view)
        return false;
    // Refuses this container itself and any container that already contains it, since either would
    // make a cycle.
    if (view == container || view->isChild(container, true))
        return false;
    // The view is taken out of its old parent first, so that it only ever has one parent.
    detach(view);
    return container->addView(view);
}

bool CZUBViewContainerWrapper::removeViewContainer(ZUBViewContainer* child)
{
    CViewContainer* view = toolkitContainerOf(child);
    if (!container || !view)
        return false;
    // The child is removed without being released.
    return container->removeView(view, false);
}

bool CZUBViewContainerWrapper::hasViewContainer(ZUBViewContainer* child, bool deep)
{
    CViewContainer* view = toolkitContainerOf(child);
    return container && view && container->isChild(view, deep);
}

bool CZUBViewContainerWrapper::addControl(ZUBBaseControl* control)
{
    if (!container || !control)
        return false;
    // A control without a peer has no toolkit view yet, so one is made and added here.
    if (!control->getPeer()) {
        createToolkitView(control);
    } else if (control->getKind() >= kZUBKindPlain && control->getKind() <= kZUBKindCustom) {
        if (CView* view = toolkitViewOf(control->getPeer())) {
            // A view still in another container would end up with two parents.
            detach(view);
            container->addView(view);
        }
    }
    // The control is linked to this wrapper, and true is returned even when no view was made for
    // its kind.
    control->setContainer(this);
    container->setDirty(true);
    return true;
}

bool CZUBViewContainerWrapper::removeControl(ZUBBaseControl* control)
{
    if (!container || !control)
        return false;
    // The container link is cleared before any check, so it is gone even when false is returned.
    control->setContainer(nullptr);
    if (!isRemovableKind(control->getKind()) || !control->getPeer())
        return false;
    CView* view = toolkitViewOf(control->getPeer());
    return view && container->removeView(view, false);
}

bool CZUBViewContainerWrapper::hasControl(ZUBBaseControl* control, bool deep)
{
    if (!container || !control || !isRemovableKind(control->getKind()) || !control->getPeer())
        return false;
    CView* view = toolkitViewOf(control->getPeer());
    return view && container->isChild(view, deep);
}

int32_t CZUBViewContainerWrapper::getTagAt(const ZUBPoint& point, bool deep)
{
    if (!container)
        return -1;
    CView* view =
        container->getViewAt(CPoint(point.x, point.y), deep ? static_cast<uint32_t>(kGetViewDeep) : 0u);
    auto* control = dynamic_cast<CControl*>(view);
    // A point over no view, or over a view that is not a control, gives -1.
    return control ? control->getTag() : -1;
}

CView* CZUBViewContainerWrapper::createToolkitView(ZUBBaseControl* control)
{
    if (!container || !control)
        return nullptr;
    const int32_t kind = control->getKind();
    const CRect rect = toCRect(control->getViewRect());
    CView* made = nullptr;
    // Kinds kZUBKindPlain through 9, and kZUBKindCustom, all share the base control wrapper.
    if ((kind >= kZUBKindPlain && kind <= 9) || kind == kZUBKindCustom) {
        auto* view = new CZUBBaseControlWrapper(rect, listener, control->getTag(), engine, control);
        // The control's peer becomes the view's engine face, which addControl, removeControl and
        // hasControl later pass to toolkitViewOf.
        control->setPeer(view->getEngineView());
        // The pen starts at the view's top-left corner; for example, a rect at left 10, top 20
        // puts it at (10, 20).
        view->setPenPoint(ZUBPoint{rect.left, rect.top});
        view->setMouseableArea(toCRect(control->getMouseableArea()));
        container->addView(view);
        if (control->getTooltip())
            view->getEngineView()->setTooltip(control->getTooltip());
        made = view;
    } else if (kind == kZUBKindTextLabel) {
        auto* view = new CZUBTextLabelWrapper(rect, control);
        control->setPeer(view->getEngineView());
        applyLabelFields(view->getEngineView(), view, control);
        container->addView(view);
        made = view;
    } else if (kind == kZUBKindTextEdit) {
        auto* view = new CZUBTextEditWrapper(rect, listener, control->getTag(), engine, control);
        // The text field and the option menu ask for keyboard focus here; the base control and
        // label views do not.
        view->setWantsFocus(true);
        ZUBEngineTextEdit* face = view->getEngineView();
        control->setPeer(face);
        applyLabelFields(face, view, control);
        if (auto* edit = dynamic_cast<ZUBTextEditControl*>(control)) {
            if (const ZUBColour* colour = edit->getExtraColour(0))
                face->setExtraColour1(*colour);
            if (const ZUBColour* colour = edit->getExtraColour(1))
                face->setExtraColour2(*colour);
            if (const ZUBColour* colour = edit->getExtraColour(2))
                face->setExtraColour3(*colour);
            if (const ZUBColour* colour = edit->getExtraColour(3))
                face->setExtraColour4(*colour);
            // A negative width is not passed on to the face.
            if (edit->getExtraWidth() >= 0.0)
                face->setExtraWidth(edit->getExtraWidth());
            face->setExtraOffset(edit->getExtraOffset());
            face->setStyle(edit->getStyle());
        }
        container->addView(view);
        made = view;
    } else if (kind == kZUBKindOptionMenu) {
        CBitmap* background = nullptr;
        // A bitmap that is not a CZUBBitmapWrapper leaves the menu without a background.
        if (auto* bitmap = dynamic_cast<CZUBBitmapWrapper*>(control->getBitmap()))
            background = bitmap->getToolkitBitmap();
        auto* view = new CZUBOptionMenuWrapper(rect, listener, control->getTag(), background, control);
        view->setWantsFocus(true);
        control->setPeer(view->getEngineView());
        if (control->getTooltip())
            view->getEngineView()->setTooltip(control->getTooltip());
        // Up to 32 items go in one column of the popup.
        view->setNbItemsPerColumn(32);
        view->setStyle(kNoTextStyle | kNoDrawStyle | kPopupStyle | kCheckStyle); // 0x318
        container->addView(view);
        made = view;
    }
    // An unknown kind makes nothing and returns null, so nothing is tracked.
    if (made && tracker)
        tracker->trackView(made);
    return made;
}

} // namespace Quendra
