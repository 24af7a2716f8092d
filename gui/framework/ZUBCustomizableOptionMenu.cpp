/*
 * Implements a self-drawn pop-up list, the button that shows it, and the invisible catchers that
 * close it. A left press on the handler makes the list on first use and, through openMenu, the two
 * containers and four catchers once. Later presses toggle between positionMenu, which sizes and
 * places the list and attaches the catcher container to the window's engine, and closeMenu, which
 * detaches it. The popup container holding the list sits inside the catcher container, so one
 * attach or detach shows or hides both. Clicks in the list and on catchers both end in the list's
 * onMouseDown, which closes through the owner and then reports. List and handler pass tags to each
 * other and unlink when either is destroyed.
 */
#include "ZUBCustomizableOptionMenu.h"

#include "ZUBDrawContext.h"
#include "ZUBEngineView.h"
#include "ZUBGuiGlobals.h"
#include "ZUBMasterGraphicalEngine.h"
#include "ZUBTextCopy.h"
#include "ZUBViewContainer.h"

#include <cmath>

namespace {

constexpr ZUBColour kListFrame = makeZUBColour(0xd0e0eec8);
constexpr ZUBColour kListFill = makeZUBColour(0x16171ac8);
constexpr ZUBColour kEntryText = makeZUBColour(0xb8b8b8ff);
constexpr ZUBColour kSelectedFill = makeZUBColour(0x32588dff);
constexpr ZUBColour kSelectedText = makeZUBColour(0xf5f6f9ff);
constexpr ZUBColour kHandlerFill = makeZUBColour(0x5e6061ff);
constexpr ZUBColour kHandlerLine = makeZUBColour(0xd2d2d2ff);
constexpr ZUBColour kHandlerLineHover = makeZUBColour(0xf0f0f0ff);
constexpr ZUBColour kTransparent = makeZUBColour(0x00000000);

// Size every list is built with, and the size openMenu gives the popup container, until
// positionMenu resizes the list to its entries.
constexpr double kDefaultListWidth = 200.0;
constexpr double kDefaultListHeight = 340.0;
// Size of the catcher container; the four catchers tile it around the list, so a click beyond this
// area reaches no catcher.
constexpr double kCatcherAreaWidth = 1920.0;
constexpr double kCatcherAreaHeight = 1080.0;
// The right-aligned placement lines the list up with a 200-pixel list, whatever its width.
constexpr double kRightAlignedWidth = 200.0;

} // namespace

// --- ZUBCustomizableOptionMenu ---------------------------------------------------------------

ZUBCustomizableOptionMenu::ZUBCustomizableOptionMenu(const ZUBRect& rect, int32_t tag)
    : ZUBCustomControl(rect, tag), listRect(rect)
{
    hostClicks = false;
    // Entries span the list's width minus both margins: a 200-wide rect with margins 4 gives 192.
    entryWidth = rect.getWidth() - 2.0 * horizontalMargin;
    const double left = rect.left + horizontalMargin;
    // The first slot sits one row above where the first entry goes, because addEntry steps down a
    // row before placing; with top 0, margin 4 and row 20 the slot starts at -16 and the first
    // entry at 4.
    const double top = rect.top + verticalMargin - rowHeight;
    nextEntryRect = normaliseRect(ZUBRect{left, top, left + entryWidth, top + rowHeight});
}

ZUBCustomizableOptionMenu::~ZUBCustomizableOptionMenu()
{
    // Unlinks from the handler so that it keeps no pointer to a deleted list.
    if (owner)
        owner->forgetMenu(this);
}

void ZUBCustomizableOptionMenu::setValue(double v)
{
    ZUBCustomControl::setValue(v);
    // Out-of-range values are weeded out in doubles, so that the conversion cannot overflow;
    // int() truncates towards zero, so a value just below 0 still gives entry 0.
    const double d = (static_cast<double>(entries.size()) - 1.0) * v + 0.5;
    const auto i = d > -1.0 && d < 2147483647.0 ? static_cast<int32_t>(d) : -1;
    // Example with five entries: v 0.5 gives 4 x 0.5 + 0.5 = 2.5, entry 2; v 1 gives 4.5, entry 4.
    // With no entries every value ends with no selection.
    if (i >= 0 && i < getEntryCount()) {
        selected = i;
        redraw();
    } else {
        selected = -1;
    }
    hovered = -1;
}

void ZUBCustomizableOptionMenu::setTag(int32_t t)
{
    // Equal tags stop here, which ends the exchange in which the list and the handler each pass a
    // new tag on to the other.
    if (t == tag)
        return;
    ZUBCustomControl::setTag(t);
    if (owner)
        owner->setTag(t);
}

void ZUBCustomizableOptionMenu::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    context->setLineWidth(2.0);
    context->setFrameColour(kListFrame);
    context->setFillColour(kListFill);
    // The whole view is filled and framed first; the entries are drawn on top.
    context->drawRect(viewRect, kZUBDrawFilledAndStroked);
    drawItems(context);
}

void ZUBCustomizableOptionMenu::drawItems(ZUBDrawContext* context)
{
    if (!context)
        return;
    context->setFontColour(kEntryText);
    context->setFont(gFontLabel);
    // Every entry is drawn plainly first. The selected one is then painted over with its fill and
    // bright text, and the hover frame comes last, so it also shows on a selected entry.
    for (const Entry& entry : entries) {
        context->setFontColour(kEntryText);
        context->drawText(entry.text, offsetRect(entry.rect, textOffsetX, textOffsetY), kZUBAlignLeft);
    }
    if (selected >= 0 && selected < getEntryCount()) {
        const Entry& entry = entries[static_cast<size_t>(selected)];
        // The selected entry is highlighted only while its rect overlaps listRect vertically.
        if (entry.rect.bottom >= listRect.top && listRect.bottom >= entry.rect.top) {
            context->setFillColour(kSelectedFill);
            context->drawRoundRect(entry.rect, kZUBDrawFilled, 4.0);
            context->setFontColour(kSelectedText);
            context->drawText(entry.text, offsetRect(entry.rect, textOffsetX, textOffsetY), kZUBAlignLeft);
        }
    }
    if (hovered >= 0 && hovered < getEntryCount()) {
        context->setFrameColour(kListFrame);
        context->drawRoundRect(entries[static_cast<size_t>(hovered)].rect, kZUBDrawStroked, 4.0);
    }
}

int32_t ZUBCustomizableOptionMenu::onMouseMoved(ZUBPoint where, uint32_t)
{
    int32_t found = -1;
    // Only points inside listRect count, and only the first entry that contains the point. A
    // redraw is requested only when the hovered index changes.
    if (listRect.contains(where.x, where.y)) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].rect.contains(where.x, where.y)) {
                found = static_cast<int32_t>(i);
                break;
            }
        }
    }
    if (found != hovered) {
        hovered = found;
        redraw();
    }
    return kZUBMouseHandled;
}

int32_t ZUBCustomizableOptionMenu::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    // Other buttons are swallowed without selecting, closing or reporting.
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseHandled;
    if (listRect.contains(where.x, where.y)) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].rect.contains(where.x, where.y)) {
                // Example with five entries: entry 2 stores 2 / 4 = 0.5, which setValue maps back
                // to entry 2; a lone entry stores 0.
                selected = static_cast<int32_t>(i);
                const size_t count = entries.size();
                // Stored without telling the peer: the report below carries it.
                storeValue(count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0);
                break;
            }
        }
    }
    // Hit, miss or outside: the list closes and reports, so a click that selects nothing still
    // tells the window that the list went.
    if (owner) {
        ZUBCustomizableOptionMenuPackageHandler* handler = owner;
        handler->closeMenu();
        handler->redraw();
    }
    // Reported after closeMenu, so when there is an owner the list is already out of the window
    // when the report goes out.
    valueChanged();
    hovered = -1;
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBCustomizableOptionMenu::onMouseUp(ZUBPoint, uint32_t)
{
    // The press already selected and closed, so the release is left unhandled.
    return kZUBMouseNotHandled;
}

int32_t ZUBCustomizableOptionMenu::onMouseEntered(ZUBPoint, uint32_t)
{
    return kZUBMouseHandled;
}

int32_t ZUBCustomizableOptionMenu::onMouseExited(ZUBPoint, uint32_t)
{
    hovered = -1;
    redraw();
    return kZUBMouseHandled;
}

bool ZUBCustomizableOptionMenu::onWheel(ZUBPoint, float, uint32_t)
{
    // The wheel is taken without scrolling the list.
    return true;
}

void ZUBCustomizableOptionMenu::addEntry(const char* text, int32_t entryTag)
{
    // Steps down one row before placing, so entries follow each other at rowHeight spacing from
    // the slot the constructor prepared.
    nextEntryRect = offsetRect(nextEntryRect, 0.0, rowHeight);
    Entry entry{};
    copyTextCut(entry.text, kEntryTextBytes, text);
    entry.rect = nextEntryRect;
    entry.tag = entryTag;
    entries.push_back(entry);
    // Marks the size as stale; positionMenu recomputes it from the entry count before the next
    // showing.
    layoutPending = true;
}

// --- ZUBCustomizableOptionMenuMouseCatcher -----------------------------------------------------

ZUBCustomizableOptionMenuMouseCatcher::ZUBCustomizableOptionMenuMouseCatcher(const ZUBRect& rect, int32_t tag)
    : ZUBKickButton(rect, tag, nullptr)
{
    hostClicks = false;
}

// Draws nothing, so the catchers stay invisible.
void ZUBCustomizableOptionMenuMouseCatcher::draw(ZUBDrawContext*)
{
}

int32_t ZUBCustomizableOptionMenuMouseCatcher::onMouseDown(ZUBPoint, uint32_t buttons)
{
    if (menu) {
        const ZUBRect& r = menu->getListRect();
        // The point one pixel above and left of the list's corner lies outside listRect, so no
        // entry is hit and the selection stays, while the list still closes and reports. Buttons
        // pass on unchanged, so a non-left click on a catcher leaves the list open.
        menu->onMouseDown(ZUBPoint{r.left - 1.0, r.top - 1.0}, buttons);
    }
    return kZUBMouseHandled;
}

// --- ZUBCustomizableOptionMenuPackageHandler ---------------------------------------------------

ZUBCustomizableOptionMenuPackageHandler::ZUBCustomizableOptionMenuPackageHandler(const ZUBRect& rect)
    : ZUBKickButton(rect, 48, nullptr)
{
    hostClicks = false;
}

ZUBCustomizableOptionMenuPackageHandler::~ZUBCustomizableOptionMenuPackageHandler()
{
    if (list) {
        // Cleared first so that the list's destructor, whenever it runs, does not call back into
        // this handler.
        list->setOwner(nullptr);
        // A list that never reached a container has no view to delete it.
        if (!list->getPeer())
            delete list;
        list = nullptr;
    }
    // Only the wrappers: the toolkit containers, open or not, go with the window's views.
    delete catcherContainer;
    delete popupContainer;
}

void ZUBCustomizableOptionMenuPackageHandler::forgetMenu(ZUBCustomizableOptionMenu* gone)
{
    // The catchers are not touched: they go in the same teardown and may be gone already.
    if (list == gone)
        list = nullptr;
}

ZUBMasterGraphicalEngine* ZUBCustomizableOptionMenuPackageHandler::getWindowEngine() const
{
    // Without a container the handler has no engine, and openMenu and positionMenu then do
    // nothing.
    return container ? container->getEngine() : nullptr;
}

ZUBViewContainer*
ZUBCustomizableOptionMenuPackageHandler::createPopupContainer(ZUBMasterGraphicalEngine& engine,
                                                              const ZUBRect& rect)
{
    return engine.createViewContainer(rect);
}

void ZUBCustomizableOptionMenuPackageHandler::setValue(double v)
{
    // Without a list only the button's value changes; no list is created here.
    ZUBKickButton::setValue(v);
    if (list)
        list->setValue(v);
}

void ZUBCustomizableOptionMenuPackageHandler::setTag(int32_t t)
{
    // The same guard as the list's, which ends the tag exchange once both hold the new tag.
    if (t == tag)
        return;
    ZUBKickButton::setTag(t);
    if (list)
        list->setTag(t);
    // Catchers take the tag too; empty slots, before openMenu or where the container did not take
    // a catcher, are skipped.
    for (ZUBCustomizableOptionMenuMouseCatcher* catcher : catchers) {
        if (catcher)
            catcher->setTag(t);
    }
}

void ZUBCustomizableOptionMenuPackageHandler::drawBox(const ZUBRect& rect, ZUBDrawContext* context, double r)
{
    if (!context)
        return;
    // Example with radius 4 on a 100 x 20 rect: circles of diameter 8 sit in the four corners, one
    // band runs from y 4 to 16 across the full width and one from x 4 to 96 across the full
    // height; their union is the rounded box.
    const double L = rect.left, T = rect.top, R = rect.right, B = rect.bottom, d = 2.0 * r;
    context->drawEllipse(ZUBRect{L, T, L + d, T + d}, kZUBDrawFilled);
    context->drawEllipse(ZUBRect{L, B - d, L + d, B}, kZUBDrawFilled);
    context->drawEllipse(ZUBRect{R - d, B - d, R, B}, kZUBDrawFilled);
    context->drawEllipse(ZUBRect{R - d, T, R, T + d}, kZUBDrawFilled);
    context->drawRect(ZUBRect{L, T + r, R, B - r}, kZUBDrawFilled);
    context->drawRect(ZUBRect{L + r, T, R - r, B}, kZUBDrawFilled);
}

void ZUBCustomizableOptionMenuPackageHandler::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    context->setFillColour(kHandlerFill);
    drawBox(viewRect, context, 4.0);
    // Lines and text brighten while the pointer hovers over the button.
    const ZUBColour line = hover ? kHandlerLineHover : kHandlerLine;
    context->setLineWidth(1.0);
    context->setFrameColour(line);
    const double x = viewRect.right - 4.0;
    // Three 10-pixel lines end 4 pixels from the right edge, at the middle row and 3 pixels above
    // and below it; a height of 21 puts the middle at top + 11.
    const double y = viewRect.top + std::ceil(viewRect.getHeight() * 0.5);
    for (const double dy : {0.0, -3.0, 3.0}) {
        context->moveTo(ZUBPoint{x, y + dy});
        context->lineTo(ZUBPoint{x - 10.0, y + dy});
    }
    if (list) {
        const int32_t s = list->getSelected();
        // The button shows the selected entry's text centred, or nothing when no entry is
        // selected.
        const char* text = s >= 0 && s < list->getEntryCount() ? list->getEntry(s).text : "";
        context->setFont(gFontMenuButton);
        context->setFontColour(line);
        context->drawText(text, viewRect, kZUBAlignCentre);
    }
}

int32_t ZUBCustomizableOptionMenuPackageHandler::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    // Non-left presses neither open nor close the list.
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseHandledNoFollow;
    pressed = true;
    if (ZUBMasterGraphicalEngine* engine = getWindowEngine()) {
        // Example: with the handler's left at 50, a press at local x 60 and the engine reporting x
        // 360, origin.x is 50 + 360 - 60 = 350.
        pointerPosition = engine->getMousePosition();
        // The handler's corner in the coordinates of the engine's mouse position, where the
        // catcher container is placed.
        origin =
            ZUBPoint{viewRect.left + pointerPosition.x - where.x, viewRect.top + pointerPosition.y - where.y};
    }
    // The first press builds the list and the containers; later presses only toggle.
    if (!list)
        createDefaultMenu();
    if (!popupContainer)
        openMenu();
    // When openMenu could not make its containers, positionMenu returns at once and the list stays
    // hidden.
    if (!open)
        positionMenu();
    else
        closeMenu();
    redraw();
    return kZUBMouseHandled;
}

void ZUBCustomizableOptionMenuPackageHandler::createDefaultMenu()
{
    // The list is built with the default 200 x 340 rect; positionMenu resizes it to its entries
    // before showing it.
    listRect = ZUBRect{0.0, 0.0, kDefaultListWidth, kDefaultListHeight};
    list = createMenu();
    if (list)
        list->setOwner(this);
}

ZUBCustomizableOptionMenu* ZUBCustomizableOptionMenuPackageHandler::createMenu()
{
    // The list gets the handler's tag, so its report arrives under the same tag.
    return new ZUBCustomizableOptionMenu(listRect, tag);
}

ZUBCustomizableOptionMenu* ZUBCustomizableOptionMenuPackageHandler::getMenu()
{
    if (!list)
        createDefaultMenu();
    return list;
}

void ZUBCustomizableOptionMenuPackageHandler::openMenu()
{
    ZUBMasterGraphicalEngine* engine = getWindowEngine();
    // Containers are made once per handler: once popupContainer is set, later calls do nothing.
    if (!engine || !list || popupContainer)
        return;
    listRect = ZUBRect{0.0, 0.0, kDefaultListWidth, kDefaultListHeight};
    popupContainer = createPopupContainer(*engine, listRect);
    if (!popupContainer)
        return;
    popupContainer->setBackgroundColour(kTransparent);
    popupContainer->addControl(list);
    // The catcher container will hold the four catchers and, as a child, the popup container, so
    // attaching it alone shows the list.
    catcherContainer =
        createPopupContainer(*engine, ZUBRect{0.0, 0.0, kCatcherAreaWidth, kCatcherAreaHeight});
    if (!catcherContainer)
        return;
    catcherContainer->setBackgroundColour(kTransparent);
    for (ZUBCustomizableOptionMenuMouseCatcher*& catcher : catchers) {
        // Catchers start with empty rects; positionMenu sizes them around the list each time it
        // opens.
        auto* made = new ZUBCustomizableOptionMenuMouseCatcher(ZUBRect{}, tag);
        made->setMenu(list);
        catcherContainer->addControl(made);
        if (!made->getPeer()) {
            // Not taken by the container: nothing else would ever delete it.
            delete made;
            made = nullptr;
        }
        catcher = made;
    }
    catcherContainer->addViewContainer(popupContainer);
    // Made but not attached; showing is left to positionMenu.
    open = false;
}

void ZUBCustomizableOptionMenuPackageHandler::positionMenu()
{
    ZUBMasterGraphicalEngine* engine = getWindowEngine();
    if (open || !list || !popupContainer || !catcherContainer || !engine)
        return;
    // Example: five entries 192 wide with margins 4 give a list of 200 x 108 (5 x 20 + 8).
    if (list->isLayoutPending()) {
        const double width = list->getEntryWidth() + 2.0 * list->getHorizontalMargin();
        const double height = list->getEntryCount() * list->getRowHeight() + 2.0 * list->getVerticalMargin();
        list->setViewSize(ZUBRect{0.0, 0.0, width, height});
        list->setLayoutPending(false);
    }
    const ZUBRect& shown = list->getViewRect();
    const double w = shown.getWidth(), h = shown.getHeight();
    listRect = ZUBRect{0.0, 0.0, w, h};
    const double bx = origin.x, by = origin.y, bw = viewRect.getWidth(), bh = viewRect.getHeight();
    ZUBRect r;
    // Above ends one pixel over the handler, and both placements below start one pixel under it.
    // The default code 1 aligns as if the list were 200 wide: with origin x 350 and a 120-wide
    // handler the list starts at 270, so a 200-wide list ends flush at 470 and a wider one
    // overhangs to the right.
    if (placementCode == kPlacementAbove)
        r = ZUBRect{bx, by - h - 1.0, bx + w, by - 1.0};
    else if (placementCode == kPlacementBelowLeft)
        r = ZUBRect{bx, by + bh + 1.0, bx + w, by + bh + 1.0 + h};
    else
        r = ZUBRect{bx + bw - kRightAlignedWidth, by + bh + 1.0, bx + bw - kRightAlignedWidth + w,
                    by + bh + 1.0 + h};
    // The offset is applied after the placement rule, and listRect keeps the shifted rect.
    r = offsetRect(r, popupOffset.x, popupOffset.y);
    listRect = r;
    popupContainer->setViewSize(r);

    // The four strips wind around the list like a pinwheel (left, top, right, bottom), each taking
    // one corner. Together they leave only the list and a one-pixel ring around it uncovered, so a
    // click anywhere else in the catcher area lands on a catcher.
    const ZUBRect around[4] = {
        ZUBRect{0.0, 0.0, r.left - 1.0, r.bottom},
        normaliseRect(ZUBRect{r.left, 0.0, kCatcherAreaWidth, r.top - 1.0}),
        normaliseRect(ZUBRect{r.right + 1.0, r.top, kCatcherAreaWidth, kCatcherAreaHeight}),
        normaliseRect(ZUBRect{0.0, r.bottom + 1.0, r.right, kCatcherAreaHeight}),
    };
    for (int32_t i = 0; i < 4; ++i) {
        // Slots left empty by openMenu are skipped.
        if (catchers[i])
            catchers[i]->setViewSize(around[i]);
    }
    // Attaching the catcher container shows the catchers and the list together.
    engine->addViewContainer(catcherContainer);
    open = true;
}

void ZUBCustomizableOptionMenuPackageHandler::closeMenu()
{
    ZUBMasterGraphicalEngine* engine = getWindowEngine();
    // Does nothing unless positionMenu has shown the list.
    if (!open || !list || !popupContainer || !catcherContainer)
        return;
    // Only the container is detached: both containers and the catchers stay made, so the next
    // press only repositions.
    if (engine)
        engine->removeViewContainer(catcherContainer);
    open = false;
}
