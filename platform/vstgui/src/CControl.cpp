/*
 * Keeps a control's value inside its range, holds its tag, and forwards edit and value events to
 * one main listener, any extra registered listeners and the frame's editor. editCount counts open
 * beginEdit calls and never drops below zero. Notifications iterate over a copy of the listener
 * list and hold a reference to the control, so callbacks may unregister listeners or release the
 * control.
 */
#include "vstgui/CControl.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CFrame.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CControl::CControl(const CRect& rect, IControlListener* l, int32_t t, CBitmap* bg)
    : CView(rect), listener(l), tag(t)
{
    if (bg)
        setBackground(bg);
}

// NaN becomes minValue. Clamping uses the smaller and larger bound, so a reversed range such as
// min 1, max 0 still works.
void CControl::setValue(float v)
{
    if (std::isnan(v))
        v = minValue;
    value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

// NaN becomes 0. The clamped fraction is mapped linearly, so 0.5 on a 0 to 10 range sets 5.
void CControl::setValueNormalized(float v)
{
    if (std::isnan(v))
        v = 0.f;
    setValue(minValue + std::clamp(v, 0.f, 1.f) * (maxValue - minValue));
}

// A zero range gives 0 instead of dividing by zero.
float CControl::getValueNormalized() const
{
    const float range = maxValue - minValue;
    return range == 0.f ? 0.f : (value - minValue) / range;
}

void CControl::setTag(int32_t t)
{
    if (listener)
        listener->controlTagWillChange(this);
    tag = t;
    if (listener)
        listener->controlTagDidChange(this);
}

void CControl::beginEdit()
{
    ++editCount;
    SharedPointer<CControl> guard(this);
    if (listener)
        listener->controlBeginEdit(this);
    for (IControlListener* l : std::vector<IControlListener*>(subListeners))
        l->controlBeginEdit(this);
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor())
            editor->beginEdit(tag);
}

// The editor hears endEdit before the listeners, the reverse of beginEdit's order.
void CControl::endEdit()
{
    if (editCount > 0)
        --editCount;
    SharedPointer<CControl> guard(this);
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor())
            editor->endEdit(tag);
    if (listener)
        listener->controlEndEdit(this);
    for (IControlListener* l : std::vector<IControlListener*>(subListeners))
        l->controlEndEdit(this);
}

void CControl::valueChanged()
{
    SharedPointer<CControl> guard(this);
    if (listener)
        listener->valueChanged(this);
    for (IControlListener* l : std::vector<IControlListener*>(subListeners))
        l->valueChanged(this);
}

void CControl::registerControlListener(IControlListener* l)
{
    // Null and already registered listeners are ignored, so each listener is called once per
    // event.
    if (l && std::find(subListeners.begin(), subListeners.end(), l) == subListeners.end())
        subListeners.push_back(l);
}

void CControl::unregisterControlListener(IControlListener* l)
{
    subListeners.erase(std::remove(subListeners.begin(), subListeners.end(), l), subListeners.end());
}

void CControl::draw(CDrawContext* context)
{
    if (context && getBackground())
        getBackground()->draw(context, getViewSize(), backOffset);
}

} // namespace VSTGUI
