/*
 * Shows a COptionMenu as a pop-up in override-redirect windows, one level per window: the root
 * menu, then each open sub-menu. open() makes the first level, grabs the pointer (waiting a
 * bounded time) and the keyboard, and draws. handleEvent() finds the level and row under the
 * pointer with hit(), highlights and opens sub-menus with hover(), and picks with choose(). Each
 * level is laid out by layout() and painted into its own bitmap, which is copied to its window.
 * finish() keeps the chosen index path (empty when cancelled), closes every level and releases the
 * grabs; events after it are ignored.
 */
#include "X11PopupMenu.h"

#include "vstgui/CDrawContext.h"
#include "vstgui/COptionMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VSTGUI::X11 {

namespace {

// Row heights and column parts in pixels: a column is the widest title plus a check column on the
// left, an arrow column on the right and padding on both sides.
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kCheckColumn = 18;
constexpr int kArrowColumn = 16;
constexpr int kPaddingX = 6;
constexpr int kFontSize = 12;
// A release this soon after the menu opened is the end of the click that opened it.
constexpr uint32_t kOpeningClickMs = 300;

const CColor kMenuBack(245, 245, 245, 255);
const CColor kMenuBorder(140, 140, 140, 255);
const CColor kMenuText(20, 20, 20, 255);
const CColor kMenuDisabled(150, 150, 150, 255);
const CColor kMenuHighlight(60, 110, 200, 255);

} // namespace

// Titles are measured with the default font on a 1×1 bitmap; the widest (at least 40) sets the
// column width. Rows stack from y 1, and a new column starts after getNbItemsPerColumn() rows when
// that count is positive; the 1-pixel offsets leave room for the border. E.g. titles 60 wide give
// columns of 60+18+16+12 = 106, and five rows of 20 at three per column give width 2*106+2 = 214
// and height 3*20+2 = 62.
std::vector<PopupMenu::Item> PopupMenu::layout(COptionMenu* menu, int& width, int& height)
{
    std::vector<Item> items;
    CCoord textWidth = 40;
    // If no bitmap can be made, the 40-pixel minimum stands.
    if (SharedPointer<CPlatformBitmap> probe = CPlatformBitmap::create(1, 1)) {
        CDrawContext context(probe->getSurface());
        context.setFont(getDefaultFont(), kFontSize);
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            textWidth = std::max(textWidth, context.getStringWidth(menu->getEntry(i)->getTitle()));
    }
    const int columnWidth = int(std::ceil(textWidth)) + kCheckColumn + kArrowColumn + 2 * kPaddingX;
    // A count of zero or less puts every row in one column.
    const int perColumn = menu->getNbItemsPerColumn() > 0 ? menu->getNbItemsPerColumn() : INT32_MAX;
    int column = 0, y = 1, inColumn = 0;
    height = 2;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        if (inColumn == perColumn) {
            ++column;
            y = 1;
            inColumn = 0;
        }
        const CMenuItem* entry = menu->getEntry(i);
        const int h = entry->isSeparator() ? kSeparatorHeight : kItemHeight;
        const int x = 1 + column * columnWidth;
        items.push_back(
            {CRect(x, y, x + columnWidth, y + h), i, entry->isSelectable(), entry->getSubmenu() != nullptr});
        y += h;
        ++inColumn;
        height = std::max(height, y + 1);
    }
    width = (column + 1) * columnWidth + 2;
    return items;
}

PopupMenu::PopupMenu(Display& d, COptionMenu* menu) : display(d), rootMenu(menu)
{
}

// Closes any levels still open; when still connected, releases grabs that finish() did not release
// and frees the graphics context.
PopupMenu::~PopupMenu()
{
    closeLevelsAbove(0);
    if (display.isConnected()) {
        xcb_connection_t* c = display.getConnection();
        if (grabbed) {
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        }
        if (gc)
            xcb_free_gc(c, gc);
        display.flush();
    }
}

// limitMs bounds the wait for the pointer grab's reply. openedAt lets handleEvent tell the release
// of the opening click from a real choice.
bool PopupMenu::open(int x, int y, int limitMs)
{
    xcb_connection_t* c = display.getConnection();
    if (!c || !rootMenu || rootMenu->getNbEntries() == 0)
        return false;
    openedAt = display.getLastEventTime();
    // gc is still 0 here, so openLevel does not draw; the loop at the end draws once the grab is
    // held.
    openLevel(rootMenu, x, y);
    Level& top = levels.front();
    gc = xcb_generate_id(c);
    const uint32_t gcValues[] = {0};
    xcb_create_gc(c, gc, top.window, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    // Events outside our windows come to the first level (owner events: our own windows get
    // theirs as usual).
    const xcb_grab_pointer_cookie_t grab = xcb_grab_pointer(
        c, 1, top.window,
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    bool answered = false;
    auto* pointer =
        static_cast<xcb_grab_pointer_reply_t*>(display.waitForReply(grab.sequence, limitMs, &answered));
    const bool pointerTaken = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    // A refused or unanswered grab closes the level and returns false; the graphics context is
    // left for the destructor to free.
    if (!pointerTaken) {
        // A grab that the server carries out after we stopped waiting is undone right after.
        if (!answered)
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        closeLevelsAbove(0);
        display.flush();
        return false;
    }
    grabbed = true;
    // The keyboard is a convenience, not waited for: without it the menu still works with the
    // mouse (the grab, which the server carries out after the pointer's, ends with the menu).
    xcb_discard_reply(
        c, xcb_grab_keyboard(c, 1, top.window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
               .sequence);
    for (Level& level : levels)
        draw(level);
    display.flush();
    return true;
}

void PopupMenu::openLevel(COptionMenu* menu, int x, int y)
{
    xcb_connection_t* c = display.getConnection();
    xcb_screen_t* screen = display.getScreen();
    Level level{menu, 0, x, y, 0, 0, {}, nullptr, -1};
    level.items = layout(menu, level.width, level.height);
    // Kept on the screen.
    level.x = std::max(0, std::min(x, int(screen->width_in_pixels) - level.width));
    level.y = std::max(0, std::min(y, int(screen->height_in_pixels) - level.height));
    level.window = xcb_generate_id(c);
    // Values follow the order of their mask bits: no background, border pixel 0, override-redirect
    // on so the window manager leaves the window alone, the events the menu handles, and the
    // default colormap.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                   XCB_EVENT_MASK_KEY_PRESS,
                               screen->default_colormap};
    xcb_create_window(c, screen->root_depth, level.window, screen->root, int16_t(level.x), int16_t(level.y),
                      uint16_t(level.width), uint16_t(level.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                          XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                      values);
    display.setAtomProperty(level.window, Atom::NetWmWindowType, Atom::NetWmWindowTypePopupMenu);
    level.image = CPlatformBitmap::create(level.width, level.height);
    // The current entry starts highlighted.
    for (size_t i = 0; i < level.items.size(); ++i)
        if (level.items[i].index == menu->getCurrentIndex() && level.items[i].selectable)
            level.highlighted = int(i);
    xcb_map_window(c, level.window);
    // removeTarget in closeLevelsAbove undoes this registration.
    display.addTarget(level.window, this);
    levels.push_back(level);
    // Only sub-menus opened after open() has made the graphics context are drawn here; the first
    // level is drawn by open().
    if (gc)
        draw(levels.back());
}

void PopupMenu::closeLevelsAbove(size_t depth)
{
    // Levels close from the deepest up until depth remain: 0 closes all, l + 1 keeps levels 0 to
    // l.
    while (levels.size() > depth) {
        Level& level = levels.back();
        display.removeTarget(level.window);
        if (display.isConnected())
            xcb_destroy_window(display.getConnection(), level.window);
        levels.pop_back();
    }
}

// Repaints the whole level into its bitmap and copies all of it to the window; it does nothing
// before the graphics context exists.
void PopupMenu::draw(Level& level)
{
    if (!level.image || !gc)
        return;
    CDrawContext context(level.image->getSurface());
    const CRect all(0, 0, level.width, level.height);
    context.setFillColor(kMenuBack);
    context.drawRect(all, kDrawFilled);
    context.setFrameColor(kMenuBorder);
    context.drawRect(all, kDrawStroked);
    context.setFont(getDefaultFont(), kFontSize);
    // With kCheckStyle the menu's current entry gets a check mark too, besides entries checked on
    // their own.
    const bool checkCurrent = (level.menu->getStyle() & kCheckStyle) != 0;
    for (size_t i = 0; i < level.items.size(); ++i) {
        const Item& item = level.items[i];
        const CMenuItem* entry = level.menu->getEntry(item.index);
        if (!entry)
            continue;
        if (entry->isSeparator()) {
            const CCoord mid = std::floor((item.rect.top + item.rect.bottom) / 2);
            context.setFrameColor(kMenuBorder);
            context.drawLine(CPoint(item.rect.left + kPaddingX, mid),
                             CPoint(item.rect.right - kPaddingX, mid));
            continue;
        }
        // A highlight shows only on a row that can be chosen or has a sub-menu; rows that are
        // neither are grey.
        const bool lit = int(i) == level.highlighted && (item.selectable || item.hasSubmenu);
        if (lit) {
            context.setFillColor(kMenuHighlight);
            context.drawRect(item.rect, kDrawFilled);
        }
        CColor text = kMenuText;
        if (lit)
            text = kWhiteCColor;
        else if (!item.selectable && !item.hasSubmenu)
            text = kMenuDisabled;
        context.setFontColor(text);
        context.setFrameColor(text);
        context.setFillColor(text);
        // The title is kept clear of the check column on the left and the arrow column on the
        // right.
        const CRect textRect(item.rect.left + kCheckColumn, item.rect.top, item.rect.right - kArrowColumn,
                             item.rect.bottom);
        context.drawString(entry->getTitle(), textRect, kLeftText);
        if (entry->isChecked() || (checkCurrent && item.index == level.menu->getCurrentIndex())) {
            // The check is two strokes relative to the row, from (5,10) to (8,14) to (14,6), drawn
            // 2 wide and anti-aliased; the settings are restored for the rows after it.
            const CCoord cx = item.rect.left + 5, cy = item.rect.top + 10;
            context.setLineWidth(2);
            context.setDrawMode(kAntiAliasing);
            context.drawLine(CPoint(cx, cy), CPoint(cx + 3, cy + 4));
            context.drawLine(CPoint(cx + 3, cy + 4), CPoint(cx + 9, cy - 4));
            context.setLineWidth(1);
            context.setDrawMode(kAliasing);
        }
        if (item.hasSubmenu) {
            // A filled triangle 5 wide and 8 tall, 12 pixels in from the row's right edge, marks a
            // sub-menu.
            const CCoord ax = item.rect.right - 12, ay = item.rect.top + 6;
            context.drawPolygon({CPoint(ax, ay), CPoint(ax + 5, ay + 4), CPoint(ax, ay + 8)}, kDrawFilled);
        }
    }
    context.endDraw();
    display.putImage(level.window, gc, *level.image, all);
}

bool PopupMenu::hit(int rootX, int rootY, size_t& level, int& item) const
{
    // Levels are tried from the deepest, so where levels overlap the last opened one wins. A point
    // inside a level but on no row, such as its border, still counts as a hit, with item -1.
    for (size_t l = levels.size(); l-- > 0;) {
        const Level& lv = levels[l];
        const int x = rootX - lv.x, y = rootY - lv.y;
        if (x < 0 || y < 0 || x >= lv.width || y >= lv.height)
            continue;
        level = l;
        item = -1;
        for (size_t i = 0; i < lv.items.size(); ++i)
            if (lv.items[i].rect.pointInside(CPoint(x, y)))
                item = int(i);
        return true;
    }
    return false;
}

void PopupMenu::hover(size_t l, int item)
{
    Level& level = levels[l];
    // The level is redrawn only when its highlight changes.
    if (level.highlighted != item) {
        level.highlighted = item;
        draw(level);
    }
    // A sub-menu opens beside its entry; any deeper level that belongs to another entry closes.
    if (item >= 0 && level.items[size_t(item)].hasSubmenu) {
        COptionMenu* sub = level.menu->getEntry(level.items[size_t(item)].index)->getSubmenu();
        // The sub-menu of this row is already open, so moving within the row does not reopen it.
        if (levels.size() > l + 1 && levels[l + 1].menu == sub)
            return;
        closeLevelsAbove(l + 1);
        if (sub && sub->getNbEntries() > 0) {
            const CRect& r = levels[l].items[size_t(item)].rect;
            // The sub-menu opens at the row's right edge and top in root coordinates; openLevel
            // then clamps it onto the screen.
            openLevel(sub, levels[l].x + int(r.right), levels[l].y + int(r.top));
        }
    } else if (item >= 0) {
        // A plain row closes any deeper levels; item -1 (off every row) leaves them open.
        closeLevelsAbove(l + 1);
    }
    display.flush();
}

void PopupMenu::choose(size_t l, int item)
{
    // The path holds the highlighted row of every level above l, then item, as entry indexes; e.g.
    // entry 2 of the root, then entry 0 of its sub-menu, gives {2, 0}. A row that cannot be
    // chosen, or a level above with nothing highlighted, chooses nothing.
    if (item < 0 || !levels[l].items[size_t(item)].selectable)
        return;
    std::vector<int32_t> path;
    for (size_t i = 0; i < l; ++i) {
        const int lit = levels[i].highlighted;
        if (lit < 0)
            return;
        path.push_back(levels[i].items[size_t(lit)].index);
    }
    path.push_back(levels[l].items[size_t(item)].index);
    finish(std::move(path));
}

void PopupMenu::finish(std::vector<int32_t> path)
{
    // Only the first call counts; result keeps the path, which is empty on cancel.
    if (finished)
        return;
    finished = true;
    result = std::move(path);
    closeLevelsAbove(0);
    if (grabbed && display.isConnected()) {
        xcb_ungrab_pointer(display.getConnection(), XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(display.getConnection(), XCB_CURRENT_TIME);
        grabbed = false;
    }
    display.flush();
}

void PopupMenu::onKey(uint32_t keysym)
{
    // Keys act on the deepest open level.
    Level& level = levels.back();
    const int count = int(level.items.size());
    // Moves the highlight with wrap-around to the next row that can be chosen or has a sub-menu,
    // trying each row at most once, so a level without one keeps its highlight. From no highlight
    // (-1), Down lands on row 0.
    auto step = [&](int direction) {
        int i = level.highlighted;
        for (int n = 0; n < count; ++n) {
            i = (i + direction + count) % count;
            if (level.items[size_t(i)].selectable || level.items[size_t(i)].hasSubmenu) {
                level.highlighted = i;
                draw(level);
                return;
            }
        }
    };
    switch (keysym) {
    case 0xff1b: // Escape
        finish({});
        break;
    case 0xff52: // Up
    // The second code of each pair is the keypad key of the same name.
    case 0xff97:
        step(-1);
        break;
    case 0xff54: // Down
    case 0xff99:
        step(1);
        break;
    case 0xff53: // Right: open the sub-menu and go into it
    case 0xff98:
        if (level.highlighted >= 0 && level.items[size_t(level.highlighted)].hasSubmenu) {
            hover(levels.size() - 1, level.highlighted);
            // After the sub-menu opens, its first selectable row is highlighted.
            if (levels.size() > 1)
                for (size_t i = 0; i < levels.back().items.size(); ++i)
                    if (levels.back().items[i].selectable) {
                        levels.back().highlighted = int(i);
                        draw(levels.back());
                        break;
                    }
        }
        break;
    case 0xff51: // Left
    case 0xff96:
        // Left never closes the root level.
        if (levels.size() > 1)
            closeLevelsAbove(levels.size() - 1);
        break;
    case 0xff0d: // Return
    case 0xff8d:
        if (level.highlighted >= 0)
            choose(levels.size() - 1, level.highlighted);
        break;
    default:
        break;
    }
    display.flush();
}

void PopupMenu::handleEvent(const xcb_generic_event_t* event)
{
    if (finished)
        return;
    // The top bit of response_type marks an event sent by another client; masking it handles such
    // events like the server's own.
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
        // Exposure copies the stored bitmap again without repainting it.
        for (Level& level : levels)
            if (level.window == e->window && level.image)
                display.putImage(level.window, gc, *level.image, CRect(0, 0, level.width, level.height));
        break;
    }
    case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        size_t l = 0;
        int item = -1;
        if (hit(e->root_x, e->root_y, l, item))
            hover(l, item);
        break;
    }
    case XCB_BUTTON_PRESS: {
        auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
        size_t l = 0;
        int item = -1;
        // A press on none of the levels cancels; pressedInside lets a later release choose even
        // within kOpeningClickMs.
        if (!hit(e->root_x, e->root_y, l, item)) {
            finish({}); // a press anywhere else cancels
            break;
        }
        pressedInside = true;
        break;
    }
    case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<const xcb_button_release_event_t*>(event);
        if (e->detail > 3)
            break; // the wheel
        size_t l = 0;
        int item = -1;
        if (!hit(e->root_x, e->root_y, l, item))
            break;
        // The release of the click that opened the menu chooses nothing, unless the pointer was
        // dragged onto an entry (press, drag, release).
        if (!pressedInside && uint32_t(e->time - openedAt) < kOpeningClickMs)
            break;
        // E.g. opened at time 1000 with no press inside, a release at 1200 was ignored above and
        // one at 1350 gets here; the unsigned difference stays right when the server clock wraps.
        // hover comes first so highlights and open levels match the row, and a release on a row
        // that only has a sub-menu just opens it.
        hover(l, item);
        choose(l, item);
        break;
    }
    case XCB_KEY_PRESS: {
        auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Shift is taken out of the state, so the navigation keys match whether or not Shift is
        // held.
        onKey(display.keysymFor(e->detail, e->state & ~uint16_t(kXShiftMask)));
        break;
    }
    default:
        break;
    }
}

} // namespace VSTGUI::X11
