#pragma once

// The framework's own pop-up list: a list of entries that draws itself
// (ZUBCustomizableOptionMenu), the button that owns a list and shows it next to itself in the
// window (ZUBCustomizableOptionMenuPackageHandler), and the four invisible buttons around an open
// list that close it on a click anywhere else (ZUBCustomizableOptionMenuMouseCatcher). They see
// the window only through the engine of the container the handler lies in. GUI thread only.
//
// Ownership: the list and the catchers belong to their views once added to the handler's
// containers. The handler asks the window for its two containers once and deletes their
// wrappers exactly once, when it goes with the window's views at close; the toolkit containers
// themselves, with the list and catchers in them, are the window's to release, attached or not,
// so a list that is open at close is not freed twice. A list that never reached a container goes
// with its handler. The list and the handler unlink themselves when either goes first.

#include "ZUBCustomControl.h"
#include "ZUBKickButton.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZUBCustomizableOptionMenuPackageHandler;
class ZUBMasterGraphicalEngine;
class ZUBViewContainer;

class ZUBCustomizableOptionMenu : public ZUBCustomControl
{
public:
    static constexpr size_t kEntryTextBytes = 64; // at most 63 bytes of text

    struct Entry
    {
        char text[kEntryTextBytes];
        ZUBRect rect;
        int32_t tag;
    };

    ZUBCustomizableOptionMenu(const ZUBRect& rect, int32_t tag);
    ~ZUBCustomizableOptionMenu() override;

    // Selects entry int((count - 1) x v + 0.5) when it exists, else none; clears the hover.
    void setValue(double v) override;
    // Passes a new tag on to the owner.
    void setTag(int32_t t) override;
    void draw(ZUBDrawContext* context) override;
    // A left click selects the entry under the point (if any), closes the list through its owner
    // and reports the list's tag and value, also when nothing was selected.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseEntered(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseExited(ZUBPoint where, uint32_t buttons) override;
    bool onWheel(ZUBPoint where, float distance, uint32_t buttons) override;

    // Appends an entry one row below the last one (text cut at 63 bytes on a character
    // boundary); the owner resizes the list before it shows it again.
    void addEntry(const char* text, int32_t tag);
    void drawItems(ZUBDrawContext* context);

    int32_t getEntryCount() const { return static_cast<int32_t>(entries.size()); }
    const Entry& getEntry(int32_t index) const { return entries[static_cast<size_t>(index)]; }
    int32_t getSelected() const { return selected; }
    int32_t getHovered() const { return hovered; }
    void setSelected(int32_t index) { selected = index; }
    void setHovered(int32_t index) { hovered = index; }
    const ZUBRect& getListRect() const { return listRect; }
    double getRowHeight() const { return rowHeight; }
    double getEntryWidth() const { return entryWidth; }
    double getHorizontalMargin() const { return horizontalMargin; }
    double getVerticalMargin() const { return verticalMargin; }
    bool isLayoutPending() const { return layoutPending; }
    void setLayoutPending(bool pending) { layoutPending = pending; }
    ZUBCustomizableOptionMenuPackageHandler* getOwner() const { return owner; }
    void setOwner(ZUBCustomizableOptionMenuPackageHandler* handler) { owner = handler; }

protected:
    std::vector<Entry> entries;
    ZUBRect listRect;
    double rowHeight = 20.0;
    double entryWidth = 0.0;
    double horizontalMargin = 4.0;
    double verticalMargin = 4.0;
    double textOffsetX = 5.0;
    double textOffsetY = -1.0;
    ZUBRect nextEntryRect;
    int32_t hovered = -1;
    int32_t selected = -1;
    bool layoutPending = true;
    ZUBCustomizableOptionMenuPackageHandler* owner = nullptr; // not owned
};

class ZUBCustomizableOptionMenuMouseCatcher : public ZUBKickButton
{
public:
    ZUBCustomizableOptionMenuMouseCatcher(const ZUBRect& rect, int32_t tag);

    void draw(ZUBDrawContext* context) override;
    // Hands the click to the list as one outside it: the list closes, its selection stays.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;

    void setMenu(ZUBCustomizableOptionMenu* list) { menu = list; }
    ZUBCustomizableOptionMenu* getMenu() const { return menu; }

private:
    ZUBCustomizableOptionMenu* menu = nullptr; // not owned
};

class ZUBCustomizableOptionMenuPackageHandler : public ZUBKickButton
{
public:
    // Where positionMenu puts the list.
    static constexpr int32_t kPlacementAbove = 4;
    static constexpr int32_t kPlacementBelowLeft = 8; // any other code: below, right-aligned

    explicit ZUBCustomizableOptionMenuPackageHandler(const ZUBRect& rect);
    ~ZUBCustomizableOptionMenuPackageHandler() override;

    // Also sets the list's value (its selection).
    void setValue(double v) override;
    void setTag(int32_t t) override;
    void draw(ZUBDrawContext* context) override;
    // A left press opens the list when it is closed and closes it when it is open.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;

    virtual void createDefaultMenu();
    // Makes the two containers and the catchers once; nothing without a window or a list.
    virtual void openMenu();
    // Places the list next to the handler and attaches the catcher container to the window.
    virtual void positionMenu();
    // Takes the catcher container (with the list) out of the window.
    virtual void closeMenu();
    virtual ZUBCustomizableOptionMenu* createMenu();

    // The list, made first when there is none.
    ZUBCustomizableOptionMenu* getMenu();
    // A rounded box in the context's fill colour: four circles and two rectangles.
    void drawBox(const ZUBRect& rect, ZUBDrawContext* context, double radius);

    bool isOpen() const { return open; }
    ZUBCustomizableOptionMenu* peekMenu() const { return list; }
    ZUBViewContainer* getPopupContainer() const { return popupContainer; }
    ZUBViewContainer* getCatcherContainer() const { return catcherContainer; }
    ZUBCustomizableOptionMenuMouseCatcher* getCatcher(int32_t index) const { return catchers[index]; }
    const ZUBPoint& getOrigin() const { return origin; }
    void setOrigin(const ZUBPoint& point) { origin = point; }
    const ZUBPoint& getPopupOffset() const { return popupOffset; }
    void setPopupOffset(const ZUBPoint& offset) { popupOffset = offset; }
    int32_t getPlacementCode() const { return placementCode; }
    void setPlacementCode(int32_t code) { placementCode = code; }

    // Called by a list that goes before its owner.
    void forgetMenu(ZUBCustomizableOptionMenu* gone);

protected:
    // The engine of the window the handler's container belongs to; null without one.
    ZUBMasterGraphicalEngine* getWindowEngine() const;
    // A new container for the pop-up (openMenu asks for two: the list's and the catchers'); by
    // default the window's, in the coordinates of the engine's mouse position, where onMouseDown
    // finds the origin. The handler owns the wrapper either way.
    virtual ZUBViewContainer* createPopupContainer(ZUBMasterGraphicalEngine& engine, const ZUBRect& rect);

    ZUBViewContainer* popupContainer = nullptr;   // owned wrapper
    ZUBCustomizableOptionMenu* list = nullptr;    // its view's once added
    ZUBViewContainer* catcherContainer = nullptr; // owned wrapper
    ZUBCustomizableOptionMenuMouseCatcher* catchers[4] = {};
    bool open = false;
    ZUBRect listRect;
    ZUBPoint pointerPosition;
    ZUBPoint origin;
    ZUBPoint popupOffset;
    int32_t placementCode = 1;
};
