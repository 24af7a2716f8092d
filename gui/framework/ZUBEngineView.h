#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBBaseControl;
class ZUBFont;
class ZUBOffscreenContext;

// The on-screen twin (peer) of one engine control. The view owns its engine control: its
// destructor clears the control's peer link and then deletes the control. Once a control has
// been added to a container it belongs to its view, and the view to the toolkit's view tree.
// GUI thread only.
class ZUBEngineView
{
public:
    explicit ZUBEngineView(ZUBBaseControl* control = nullptr) : engineControl(control) {}
    virtual ~ZUBEngineView();

    ZUBEngineView(const ZUBEngineView&) = delete;
    ZUBEngineView& operator=(const ZUBEngineView&) = delete;

    // Asks for the view to be redrawn.
    virtual void invalidate() = 0;
    // Reports the view's tag and value to the window's control listener.
    virtual void notifyValueChanged() = 0;
    // The begin and end of the user's gesture on the control (a drag, a wheel turn), for the
    // window's control listener, which tells a host that records gestures. Text and menu views
    // report their own edits and ignore these.
    virtual void notifyBeginEdit() {}
    virtual void notifyEndEdit() {}
    // Tooltip text; null is ignored.
    virtual void setTooltip(const char* text) = 0;
    // Background colour of a text view; no effect on other views.
    virtual void setBackColour(const ZUBColour& colour) = 0;
    // The view's own value (0..1; the entry index of an option menu); redrawn.
    virtual void setValue(double value) = 0;
    // Moves and resizes the view; the mouse area becomes the same rectangle.
    virtual void setViewSize(const ZUBRect& rect) = 0;
    // True while part of an open window's view tree.
    virtual bool isAttached() = 0;
    // A new offscreen surface of that logical size (count 1); null from text and menu views.
    virtual ZUBOffscreenContext* createOffscreenContext(double width, double height) = 0;
    // A negative tag is ignored.
    virtual void setTag(int32_t tag) = 0;
    virtual int32_t getTag() = 0;
    // The part of the view that takes mouse events.
    virtual void setMouseableArea(const ZUBRect& rect) = 0;
    // The pointer's shape over the whole window (ZUBCursor) until asked again; views whose
    // window cannot change it ignore it.
    virtual void setCursor(int32_t cursor) { (void)cursor; }

    ZUBBaseControl* getEngineControl() const { return engineControl; }

protected:
    // Owned; deleted with the view.
    ZUBBaseControl* engineControl = nullptr;
};

// Peer of a text label or a text field.
class ZUBEngineTextEdit : public ZUBEngineView
{
public:
    using ZUBEngineView::ZUBEngineView;

    // Shown text (null: empty); redrawn.
    virtual void setText(const char* text) = 0;
    // Font of the text; null is ignored.
    virtual void setFont(ZUBFont* font) = 0;
    // Text colour; redrawn only when it changes.
    virtual void setFontColour(const ZUBColour& colour) = 0;
    // A text field starts editing; nothing for a label.
    virtual void takeFocus() = 0;
    // Styling slots that both text views accept and ignore.
    virtual void reservedStyle16() = 0;
    virtual bool reservedStyle17() = 0; // answers false
    virtual void setExtraColour1(const ZUBColour& colour) = 0;
    virtual void setExtraColour2(const ZUBColour& colour) = 0;
    virtual void setExtraColour3(const ZUBColour& colour) = 0;
    virtual void setExtraColour4(const ZUBColour& colour) = 0;
    virtual void setExtraWidth(double width) = 0;
    virtual void setExtraOffset(const ZUBPoint& offset) = 0;
    virtual void reservedStyle24() = 0;
    // The toolkit's style bits of the text view; redrawn.
    virtual void setStyle(int32_t style) = 0;
};

// Entry types of ZUBEngineOptionMenu::addEntry.
enum ZUBMenuEntryType : int32_t
{
    kZUBMenuEntryPlain = -1,
    kZUBMenuEntryTitle = 1,
    kZUBMenuEntrySeparator = 2,
};

// Peer of a toolkit pop-up menu.
class ZUBEngineOptionMenu : public ZUBEngineView
{
public:
    using ZUBEngineView::ZUBEngineView;

    // Inserts at index, or appends when index is beyond the count; index < 0 takes the view's
    // running counter, which then advances. The title "-" always makes a separator.
    virtual void addEntry(const char* title, int32_t index, int32_t type) = 0;
    virtual void setEntryTitle(const char* title, int32_t index) = 0;
    virtual void selectEntry(int32_t index) = 0;
    virtual int32_t getCurrentIndex() = 0;
    // Null when there is no such entry.
    virtual const char* getEntryTitle(int32_t index) = 0;
    virtual int32_t getEntryCount() = 0;
    virtual bool removeEntry(int32_t index) = 0;
    virtual bool removeAllEntries() = 0;
    virtual bool isPopupOpen() = 0;
    // Opens the menu; a choice arrives as a value change of the view.
    virtual void popup() = 0;
    virtual void reservedMenu22() = 0;
};
