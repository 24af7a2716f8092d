#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBBitmap;
class ZUBDrawContext;
class ZUBEngineView;
class ZUBViewContainer;

// What peer the view factory makes for a control.
enum ZUBControlKind : int32_t
{
    kZUBKindNone = 0,
    kZUBKindPlain = 1,
    kZUBKindOnOffButton = 2,
    kZUBKindHorizontalSwitch = 4,
    kZUBKindAnimKnob = 5,
    kZUBKindKickButton = 8,
    kZUBKindTextLabel = 10,
    kZUBKindTextEdit = 11,
    kZUBKindOptionMenu = 12,
    kZUBKindCustom = 13,
};

// The toolkit-neutral control: value 0..1, default value, tag, rectangle and mouse area. It
// draws itself through a ZUBDrawContext and reaches its on-screen twin (peer) only through
// ZUBEngineView. Once added to a container it belongs to its peer, which deletes it; the
// destructor never touches the peer. Without a peer every peer call is skipped. GUI thread only.
class ZUBBaseControl
{
public:
    ZUBBaseControl(const ZUBRect& rect, int32_t tag, ZUBBitmap* bitmap, int32_t kind);
    virtual ~ZUBBaseControl();

    ZUBBaseControl(const ZUBBaseControl&) = delete;
    ZUBBaseControl& operator=(const ZUBBaseControl&) = delete;

    // Ignored while editing (a host echo cannot fight the user's gesture); clamped to 0..1.
    virtual void setValue(double value);
    // A negative tag is ignored.
    virtual void setTag(int32_t tag);
    // The begin and end of the user's gesture: editing is set or cleared and the peer tells the
    // window's listener, once per gesture (a second begin, or an end without a begin, tells no one).
    virtual void beginEdit();
    // The peer takes the control's value and reports (tag, value) to the window's listener.
    virtual void valueChanged();
    virtual void endEdit();
    virtual bool isEditing();
    virtual void setDefaultValue(double value);
    virtual double getDefaultValue();
    virtual void setViewSize(const ZUBRect& rect);
    // Keeps left and top; width and height are the construction size times factor.
    virtual void scaleSize(double factor);
    virtual void draw(ZUBDrawContext* context);
    // A null bitmap is ignored.
    virtual void setBitmap(ZUBBitmap* bitmap);
    // Mouse operations answer a ZUBMouseResult; buttons is the ZUBButtonState word.
    virtual int32_t onMouseDown(ZUBPoint where, uint32_t buttons);
    virtual int32_t onMouseMoved(ZUBPoint where, uint32_t buttons);
    virtual int32_t onMouseUp(ZUBPoint where, uint32_t buttons);
    virtual int32_t onMouseEntered(ZUBPoint where, uint32_t buttons);
    virtual int32_t onMouseExited(ZUBPoint where, uint32_t buttons);
    // distance is positive for a turn away from the user.
    virtual bool onWheel(ZUBPoint where, float distance, uint32_t buttons);
    virtual void setMouseableArea(const ZUBRect& rect);
    virtual ZUBRect getMouseableArea();
    virtual void setValueAndNotify(double value);

    // Copies at most 511 characters and hands them to the peer; null empties an existing text.
    void setTooltip(const char* text);
    // The tooltip text, or null when none was ever set.
    const char* getTooltip() const { return tooltip; }

    double getValue() const { return value; }
    int32_t getTag() const { return tag; }
    int32_t getKind() const { return kind; }
    const ZUBRect& getViewRect() const { return viewRect; }
    const ZUBRect& getInitialRect() const { return initialRect; }
    ZUBBitmap* getBitmap() const { return bitmap; }
    const ZUBColour& getBackColour() const { return backColour; }
    void setBackColour(const ZUBColour& colour) { backColour = colour; }
    bool wantsHostClicks() const { return hostClicks; }
    void setHostClicks(bool on) { hostClicks = on; }

    // The peer and container links, kept by the view factory and the containers.
    ZUBEngineView* getPeer() const { return peer; }
    void setPeer(ZUBEngineView* view) { peer = view; }
    ZUBViewContainer* getContainer() const { return container; }
    void setContainer(ZUBViewContainer* owner) { container = owner; }

    // Asks the peer to redraw the control; skipped without a peer.
    void redraw();
    // Asks the peer for a pointer shape over the window (ZUBCursor); skipped without a peer.
    void setCursor(int32_t cursor);

protected:
    // value := v clamped to 0..1; NaN leaves the value as it was.
    void storeValue(double v);

    ZUBColour backColour;
    ZUBBitmap* bitmap = nullptr; // not owned
    ZUBRect viewRect;
    ZUBRect mouseableArea;
    double value = 0.0;
    int32_t tag = 0;
    int32_t kind = kZUBKindNone;
    double defaultValue = 0.0;
    bool editing = false;
    bool hostClicks = true;
    ZUBEngineView* peer = nullptr;
    char* tooltip = nullptr; // 512 bytes, made on the first setTooltip
    ZUBRect initialRect;
    ZUBViewContainer* container = nullptr;
};
