#pragma once

// A view with a value (a float from its minimum to its maximum, 0 to 1 unless set), a tag, and a
// listener that hears value changes and the begin and end of an edit.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CView.h"

#include <vector>

namespace VSTGUI {

class CControl;

// Receives the notices of the controls it listens to.
class IControlListener
{
public:
    virtual ~IControlListener() = default;
    // The control's value changed through the user (read getValue and getTag).
    virtual void valueChanged(CControl* control) = 0;
    // A press with modifiers; answer 1 when the listener took it (the control then ignores it).
    virtual int32_t controlModifierClicked(CControl* control, CButtonState buttons)
    {
        (void)control;
        (void)buttons;
        return 0;
    }
    virtual void controlBeginEdit(CControl* control) { (void)control; }
    virtual void controlEndEdit(CControl* control) { (void)control; }
    virtual void controlTagWillChange(CControl* control) { (void)control; }
    virtual void controlTagDidChange(CControl* control) { (void)control; }
};

class CControl : public CView
{
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
             CBitmap* background = nullptr);

    // Stores v clamped to minimum..maximum (a NaN becomes the minimum). No redraw by itself.
    virtual void setValue(float v);
    float getValue() const { return value; }
    // Value mapped from / to 0..1 over minimum..maximum.
    void setValueNormalized(float v);
    float getValueNormalized() const;
    virtual void setMin(float v) { minValue = v; }
    virtual void setMax(float v) { maxValue = v; }
    float getMin() const { return minValue; }
    float getMax() const { return maxValue; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }

    // The listener hears tag-will-change, the tag is set, the listener hears tag-did-change.
    virtual void setTag(int32_t tag);
    int32_t getTag() const { return tag; }

    // Begin and end of a user edit: the listener and the frame's editor interface hear them.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editCount > 0; }

    // Tells the listener, then the registered sub-listeners, that the value changed.
    virtual void valueChanged();

    IControlListener* getListener() const { return listener; }
    void setListener(IControlListener* l) { listener = l; }
    // Further listeners (not owned) that hear valueChanged, begin and end of edits.
    void registerControlListener(IControlListener* l);
    void unregisterControlListener(IControlListener* l);

    // Offset into the background bitmap for drawing.
    void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    // Draws the background bitmap from the back offset.
    void draw(CDrawContext* context) override;

private:
    IControlListener* listener;
    std::vector<IControlListener*> subListeners;
    int32_t tag;
    float value = 0.f;
    float minValue = 0.f;
    float maxValue = 1.f;
    float defaultValue = 0.5f;
    int32_t editCount = 0;
    CPoint backOffset;
};

} // namespace VSTGUI
