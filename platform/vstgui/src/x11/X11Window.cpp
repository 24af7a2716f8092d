#include "X11Window.h"

#include "../PlatformBackend.h"
#include "X11FileDialog.h"
#include "X11PopupMenu.h"
#include "X11Tooltip.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CVSTGUITimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace VSTGUI {

namespace X11 {

namespace {

// No keys: X gives a key to the deepest window under the pointer that selects it, so a window
// that always took keys would keep every key from the host's window around it (a host's
// transport on Space) while the pointer is over the editor. Keys are selected only while a text
// field edits (setKeyboardFocus); otherwise they pass on to the host, which may hand them to the
// editor through its plug-in interface.
constexpr uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr uint32_t kKeyEvents = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;

// Window sizes: whole pixels, at least one (X has no empty windows) and at most X's largest
// side (the window's image refuses far less than that).
int side(CCoord v)
{
    constexpr CCoord kLargestSide = 65535;
    return std::isfinite(v) ? int(std::clamp(std::floor(v), CCoord(1), kLargestSide)) : 1;
}

} // namespace

Window::Window(IPlatformFrameCallback* f, IRunLoop* loop, Display& d) : frame(f), runLoop(loop), display(d)
{
}

Window* Window::create(IPlatformFrameCallback* frame, const CRect& size, void* parent, PlatformType type,
                       IRunLoop* runLoop)
{
    if (!runLoop) {
        std::fprintf(stderr, "ZUB toolkit: a native window needs a run loop\n");
        return nullptr;
    }
    const bool topLevel = type == kPlatformTopLevel;
    const auto parentId = xcb_window_t(reinterpret_cast<uintptr_t>(parent));
    if (!topLevel && parentId == 0) {
        std::fprintf(stderr, "ZUB toolkit: no parent window to open in\n");
        return nullptr;
    }
    Display& display = Display::get();
    if (!display.acquire(runLoop))
        return nullptr;
    auto* w = new Window(frame, runLoop, display);
    w->topLevel = topLevel;
    if (!w->make(size, topLevel ? display.getScreen()->root : parentId)) {
        delete w;
        return nullptr;
    }
    return w;
}

bool Window::make(const CRect& size, xcb_window_t parent)
{
    xcb_connection_t* c = display.getConnection();
    xcb_screen_t* screen = display.getScreen();
    width = side(size.getWidth());
    height = side(size.getHeight());
    shownWidth = width;
    shownHeight = height;
    window = xcb_generate_id(c);
    // Our own visual and colour map, whatever the parent's: the images are drawn for it. No
    // background, so an exposed area keeps its old pixels until we copy new ones (no flicker).
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, XCB_GRAVITY_NORTH_WEST, kEventMask,
                               screen->default_colormap};
    const xcb_void_cookie_t cookie = xcb_create_window_checked(
        c, screen->root_depth, window, parent, 0, 0, uint16_t(width), uint16_t(height), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
        values);
    // The answer to a later request: the creation's error, if any, came before it, and the check
    // below waits no more. A server that does not answer in time (another client holds a grab of
    // it) is taken to make the window later; an error that comes then is dropped like the others.
    bool answered = false;
    std::free(display.waitForReply(xcb_get_input_focus(c).sequence, Display::kAnswerLimitMs, &answered));
    if (!answered) {
        xcb_discard_reply(c, cookie.sequence);
    } else if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        std::fprintf(stderr, "ZUB toolkit: cannot make a window in the parent window 0x%x (X error %d)\n",
                     unsigned(parent), int(error->error_code));
        std::free(error);
        window = 0;
        return false;
    }
    display.addTarget(window, this);
    display.addServiced(this);
    parentWindow = parent;
    watchAncestors();
    gc = xcb_generate_id(c);
    const uint32_t gcValues[] = {0};
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    if (topLevel) {
        // Without it a window manager ends the program instead of asking it to close.
        display.setAtomProperty(window, Atom::WmProtocols, Atom::WmDeleteWindow);
        static const char wmClass[] = "zub-harpenfold\0ZUB Harpenfold";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        setSizeHints(width, height);
        setOwnerProperties();
    }
    image = CPlatformBitmap::create(width, height);
    damage.setBounds(CRect(0, 0, width, height));
    damage.add(CRect(0, 0, width, height));
    xcb_map_window(c, window);
    // Replies read while opening may have queued events with no data left on the socket.
    display.wake();
    return image != nullptr;
}

Window::~Window()
{
    for (uint64_t* handle : {&tooltipPlace, &pointerQuery, &wheelQuery, &ancestorQuery})
        display.forgetAnswer(*handle);
    cancelPopupsAndDialogs();
    tooltip.reset();
    if (window) {
        display.removeTarget(window);
        display.removeServiced(this);
        display.unwatchAncestors(this);
        if (display.isConnected()) {
            xcb_connection_t* c = display.getConnection();
            if (hasFocus && focusBefore != XCB_NONE)
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, focusBefore, XCB_CURRENT_TIME);
            // Unchecked: when the host destroyed its window first, ours is gone already and the
            // error that comes back is dropped.
            xcb_free_gc(c, gc);
            if (!destroyed) {
                xcb_destroy_window(c, window);
                // Out of the host's window before the host hears that we closed: a host that
                // looks at, reuses or destroys its window at once must not meet ours there. One
                // round trip: the server has carried out the destruction when it answers. Not
                // longer than a moment: a host that holds a grab of the server while it closes
                // us would wait for ever (the server answers no one else meanwhile).
                std::free(display.waitForReply(xcb_get_input_focus(c).sequence, Display::kConfirmLimitMs));
            }
            display.flush();
        }
    }
    display.release(runLoop);
}

void Window::setOwnerProperties()
{
    // Which process on which machine the window belongs to, for window managers and tools that
    // look a program's windows up by its process. Only our own top-level windows: a window inside
    // a host's belongs to the host's.
    xcb_connection_t* c = display.getConnection();
    char machine[256] = {};
    if (gethostname(machine, sizeof machine - 1) == 0 && machine[0])
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                            uint32_t(std::strlen(machine)), machine);
    const uint32_t pid = uint32_t(getpid());
    display.setProperty(window, Atom::NetWmPid, XCB_ATOM_CARDINAL, 32, &pid, 1);
}

void Window::setSizeHints(int w, int h)
{
    // WM_NORMAL_HINTS: the editor has one size, so minimum and maximum are both that size.
    uint32_t hints[18] = {};
    hints[0] = (1u << 4) | (1u << 5); // PMinSize | PMaxSize
    hints[5] = uint32_t(w);
    hints[6] = uint32_t(h);
    hints[7] = uint32_t(w);
    hints[8] = uint32_t(h);
    xcb_change_property(display.getConnection(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void Window::setTitle(const char* title)
{
    if (!topLevel || !title || !display.isConnected())
        return;
    xcb_connection_t* c = display.getConnection();
    const auto length = uint32_t(std::strlen(title));
    display.setTextProperty(window, Atom::NetWmName, title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length,
                        title);
    display.flush();
}

void Window::setCursor(CCursorType type)
{
    if (destroyed || !display.isConnected())
        return;
    // Unchecked, like every request on a window the host may destroy at any time.
    const uint32_t value = display.cursor(type);
    xcb_change_window_attributes(display.getConnection(), window, XCB_CW_CURSOR, &value);
    display.flush();
}

bool Window::getCurrentMousePosition(CPoint& where) const
{
    if (destroyed || !display.isConnected())
        return false;
    return pointer.position(where);
}

CButtonState Window::getCurrentMouseButtons() const
{
    if (destroyed || !display.isConnected())
        return CButtonState();
    return CButtonState(buttonStateFromX(pointer.state(), display.getModifierMasks()) | extraButtons);
}

bool Window::queryMouseNow(CPoint& where, CButtonState& buttons) const
{
    buttons = CButtonState();
    if (destroyed || !display.isConnected())
        return false;
    xcb_connection_t* c = display.getConnection();
    auto* reply = static_cast<xcb_query_pointer_reply_t*>(
        display.waitForReply(xcb_query_pointer(c, window).sequence, Display::kAnswerLimitMs));
    if (!reply)
        return false;
    const bool sameScreen = reply->same_screen;
    where = CPoint(reply->win_x, reply->win_y);
    buttons = CButtonState(buttonStateFromX(reply->mask, display.getModifierMasks()) | extraButtons);
    std::free(reply);
    return sameScreen;
}

bool Window::wheelFromHost(const CMouseWheelAxis& axis, float distance)
{
    if (destroyed || !display.isConnected())
        return false;
    // Turns handed over while the pointer is still being asked for, or while earlier ones are
    // being handed on, follow them.
    if (wheelQuery || !handedWheels.empty()) {
        if (handedWheels.size() < kHandedWheelsKept)
            handedWheels.push_back({axis, distance});
        return true;
    }
    handedWheels.push_back({axis, distance});
    wheelQuery = display.expectAnswer(
        xcb_query_pointer(display.getConnection(), window).sequence, [this](void* reply) {
            wheelQuery = 0;
            auto* r = static_cast<const xcb_query_pointer_reply_t*>(reply);
            if (!r || !r->same_screen || destroyed) {
                handedWheels.clear();
                return;
            }
            wheelAt = CPoint(r->win_x, r->win_y);
            wheelButtons = buttonStateFromX(r->mask, display.getModifierMasks()) | extraButtons;
            wheelPlaced = true;
        });
    // Not longer than a moment: the host may hold a grab of the server while it hands the wheel
    // over. An answer that comes later hands the turn on then (service), so a slow display loses
    // no turn; the host hears that it was taken.
    if (!display.awaitAnswer(wheelQuery, Display::kAnswerLimitMs))
        return true;
    if (!wheelPlaced)
        return false; // the pointer is not on the window's screen
    return handOverWheel();
}

bool Window::handOverWheel()
{
    const HandedWheel turn = handedWheels.front();
    handedWheels.erase(handedWheels.begin());
    if (handedWheels.empty())
        wheelPlaced = false;
    return frame->platformOnWheel(wheelAt, turn.axis, turn.distance, CButtonState(wheelButtons));
}

bool Window::toRoot(const CPoint& p, int& x, int& y, int limitMs) const
{
    if (destroyed || !display.isConnected())
        return false;
    xcb_connection_t* c = display.getConnection();
    auto* reply = static_cast<xcb_translate_coordinates_reply_t*>(display.waitForReply(
        xcb_translate_coordinates(c, window, display.getScreen()->root, int16_t(p.x), int16_t(p.y)).sequence,
        limitMs));
    if (!reply)
        return false;
    x = reply->dst_x;
    y = reply->dst_y;
    std::free(reply);
    return true;
}

void Window::showTooltip(const CRect& rect, const char* text)
{
    if (!text || !*text || destroyed || !display.isConnected())
        return;
    // Shown where the server says the window lies on the screen once its answer comes, never
    // waited for: on a slow display the tooltip comes late, not never.
    tooltipText = text;
    tooltipAt = CPoint(rect.left, rect.bottom);
    if (tooltipPlace)
        return; // the answer on its way places this text
    tooltipPlace = display.expectAnswer(
        xcb_translate_coordinates(display.getConnection(), window, display.getScreen()->root, 0, 0).sequence,
        [this](void* reply) {
            tooltipPlace = 0;
            auto* origin = static_cast<const xcb_translate_coordinates_reply_t*>(reply);
            if (!origin || destroyed)
                return;
            if (!tooltip)
                tooltip = std::make_unique<Tooltip>(display);
            tooltip->show(origin->dst_x + int(tooltipAt.x), origin->dst_y + int(tooltipAt.y), tooltipText);
        });
    display.flush();
}

void Window::hideTooltip()
{
    display.forgetAnswer(tooltipPlace);
    if (tooltip)
        tooltip->hide();
}

void Window::invalidRect(const CRect& rect)
{
    damage.add(rect);
    // Outside the loop's callbacks (a host call), nothing would come to draw it soon.
    if (!display.isInCallback())
        display.wake();
}

bool Window::setSize(const CRect& size)
{
    const int w = side(size.getWidth());
    const int h = side(size.getHeight());
    if (w == width && h == height && image)
        return true;
    SharedPointer<CPlatformBitmap> resized = CPlatformBitmap::create(w, h);
    if (!resized)
        return false;
    image = resized;
    width = w;
    height = h;
    damage.setBounds(CRect(0, 0, w, h));
    damage.add(CRect(0, 0, w, h));
    fillBeyondImageLater();
    if (!destroyed && display.isConnected()) {
        if (topLevel)
            setSizeHints(w, h);
        const uint32_t values[] = {uint32_t(w), uint32_t(h)};
        xcb_configure_window(display.getConnection(), window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        display.wake();
    }
    return true;
}

CRect Window::getSize() const
{
    return CRect(0, 0, width, height);
}

void Window::setKeyboardFocus(bool wanted)
{
    if (destroyed || !display.isConnected())
        return;
    xcb_connection_t* c = display.getConnection();
    if (wanted) {
        // Keys first, so that none typed between the two requests is lost.
        selectKeys(true);
        if (!hasFocus) {
            // X sends keys to the window under the pointer only while the pointer is inside the
            // focus window; with the focus ours, typing reaches the field wherever the pointer
            // is. It goes back to whoever had it when the text field is done.
            if (auto* reply = static_cast<xcb_get_input_focus_reply_t*>(
                    display.waitForReply(xcb_get_input_focus(c).sequence, display.answerLimitMs()))) {
                focusBefore = reply->focus != window ? reply->focus : XCB_NONE;
                std::free(reply);
            }
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, display.getLastEventTime());
            hasFocus = true;
        }
        display.flush();
        return;
    }
    selectKeys(false);
    if (hasFocus) {
        hasFocus = false;
        if (focusBefore != XCB_NONE)
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, focusBefore, display.getLastEventTime());
        focusBefore = XCB_NONE;
    }
    display.flush();
}

void Window::selectKeys(bool on)
{
    if (on == keysSelected)
        return;
    keysSelected = on;
    const uint32_t mask = on ? kEventMask | kKeyEvents : kEventMask;
    // Unchecked, like every request on a window the host may destroy at any time.
    xcb_change_window_attributes(display.getConnection(), window, XCB_CW_EVENT_MASK, &mask);
}

bool Window::popupMenu(COptionMenu* menu, const CPoint& where, PopupMenuCallback done)
{
    if (popup || !menu || destroyed)
        return false;
    // Opened by the user's press, it may wait as long as a remote display needs; otherwise not
    // longer than a host holding a grab of the server may be kept waiting.
    const uint64_t end = monotonicMilliseconds() + uint64_t(display.answerLimitMs());
    int x = 0, y = 0;
    if (!toRoot(where, x, y, millisecondsUntil(end)))
        return false;
    auto created = std::make_unique<PopupMenu>(display, menu);
    if (!created->open(x, y, millisecondsUntil(end)))
        return false;
    popup = std::move(created);
    popupDone = std::move(done);
    return true;
}

bool Window::runFileSelector(const CNewFileSelector& selector, FileSelectorCallback done)
{
    if (dialog) {
        std::fprintf(stderr, "ZUB toolkit: a file dialog is already open for this window\n");
        return false;
    }
    dialog = FileDialog::start(selector, runLoop, std::move(done));
    return dialog != nullptr;
}

void Window::cancelPopupsAndDialogs()
{
    if (popup) {
        auto closing = std::move(popup);
        auto done = std::move(popupDone);
        popupDone = nullptr;
        closing.reset();
        if (done)
            done({});
    }
    if (dialog) {
        auto closing = std::move(dialog);
        closing->cancel(); // ends the dialog (reaped by the helper service), answers "cancelled"
    }
}

bool Window::wantsTicks() const
{
    return dialog && dialog->wantsTicks();
}

void Window::service()
{
    // A press whose release will not come ends its drag here, outside the event handling: what
    // the frame's views do then (a host told the end of an edit) may close this window.
    if (releaseLost) {
        releaseLost = false;
        Display::get().wake();             // what it changes is drawn on the next turn
        frame->platformOnMouseCancelled(); // may delete this window: return at once
        return;
    }
    // A wheel turn a host handed over, whose pointer the server told late: one a turn.
    if (wheelPlaced && !handedWheels.empty() && !destroyed) {
        Display::get().wake();
        handOverWheel(); // may delete this window: return at once
        return;
    }
    // Once for every batch of moves; asked again when the window moved while an answer was on
    // its way.
    if (pointerStale && !pointerQuery)
        askPointer();
    // Finish what a pop-up or the dialog decided (here, never inside their own event handling,
    // since the answer may close this window).
    if (popup && popup->isFinished()) {
        auto closing = std::move(popup);
        auto done = std::move(popupDone);
        popupDone = nullptr;
        const std::vector<int32_t> path = closing->getResult();
        closing.reset();
        // What the answer changes is drawn on the next turn, which the wake brings.
        Display::get().wake();
        if (done)
            done(path); // may delete this window: return at once
        return;
    }
    if (dialog && dialog->poll()) {
        auto finished = std::move(dialog);
        Display::get().wake();
        finished->deliver(); // may delete this window: return at once
        return;
    }
    flushDamage();
}

void Window::flushDamage()
{
    if (destroyed) {
        damage.clear();
        exposedBeyond = CRect();
        return;
    }
    fillBeyondImage();
    if (damage.empty() || !image)
        return;
    const std::vector<CRect> rects = damage.take();
    {
        CDrawContext context(image->getSurface(), 1.0);
        for (const CRect& r : rects)
            frame->platformDrawRect(&context, r);
        context.endDraw();
    }
    for (const CRect& r : rects)
        display.putImage(window, gc, *image, r);
}

void Window::fillBeyondImageLater()
{
    // The window is larger than the image: a host that takes our size requests itself answers
    // with a size of its own (a GTK socket gives its plug-in window at least its own smallest
    // size). A window that only shrinks to it exposes nothing, and what lies beyond the image
    // there is the frame's last picture at its last size.
    if (shownWidth > width || shownHeight > height)
        exposedBeyond.unite(CRect(0, 0, shownWidth, shownHeight));
}

void Window::fillBeyondImage()
{
    if (exposedBeyond.isEmpty())
        return;
    const CRect area = exposedBeyond;
    exposedBeyond = CRect();
    if (!display.isConnected())
        return;
    // No background: the server would leave there whatever was on the screen before (the last
    // zoom's picture, the host's windows). The frame's drawing, its hit areas and the image keep
    // the frame's size; the rest of the window shows the frame's background colour.
    std::vector<xcb_rectangle_t> rects;
    const auto add = [&rects](CCoord left, CCoord top, CCoord right, CCoord bottom) {
        if (right > left && bottom > top)
            rects.push_back(
                xcb_rectangle_t{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)});
    };
    add(std::max(area.left, CCoord(width)), area.top, area.right, area.bottom);
    add(area.left, std::max(area.top, CCoord(height)), std::min(area.right, CCoord(width)), area.bottom);
    if (rects.empty())
        return;
    // As the image shows a colour: premultiplied, in the pixel layout putImage sends.
    const CColor c = frame->platformBackgroundColor();
    const auto channel = [&c](uint8_t v) { return uint32_t((v * c.alpha + 127) / 255); };
    const uint32_t pixel = channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
    xcb_connection_t* connection = display.getConnection();
    xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &pixel);
    xcb_poly_fill_rectangle(connection, window, gc, uint32_t(rects.size()), rects.data());
}

void Window::trackPointer(const xcb_generic_event_t* event)
{
    // Crossings flag the same screen in bit 1 of same_screen_focus; the others in a byte.
    constexpr uint8_t kCrossingSameScreen = 0x02;
    switch (event->response_type & 0x7f) {
    case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        pointer.moved(CPoint(e->event_x, e->event_y), e->state, e->same_screen);
        break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        // Also where a grab (ours, a pop-up's, another client's) begins or ends.
        auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
        pointer.moved(CPoint(e->event_x, e->event_y), e->state, e->same_screen_focus & kCrossingSameScreen);
        break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
        const CPoint where(e->event_x, e->event_y);
        if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS)
            pointer.pressed(e->detail, where, e->state, e->same_screen);
        else
            pointer.released(e->detail, where, e->state, e->same_screen);
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        // Only the server's own key event for this window has the pointer's position in it. A
        // host may forward the keys it received with a position of its own making (a GTK socket
        // sends (0, 0) in every one, wherever the pointer is), and such an event reaches us
        // whatever our event mask says: its position would move the pointer we believe in.
        auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
        const bool ownPosition = !(event->response_type & 0x80) && e->event == window && e->same_screen;
        const CPoint where(e->event_x, e->event_y);
        pointer.key(display.keysymFor(e->detail, 0), (event->response_type & 0x7f) == XCB_KEY_PRESS,
                    ownPosition ? &where : nullptr, e->state, display.getModifierMasks());
        break;
    }
    default:
        break;
    }
}

void Window::followPosition(const xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7f) {
    case XCB_ENTER_NOTIFY:
        pointerInside = true;
        break;
    case XCB_LEAVE_NOTIFY:
        if (reinterpret_cast<const xcb_leave_notify_event_t*>(event)->detail != XCB_NOTIFY_DETAIL_INFERIOR)
            pointerInside = false;
        break;
    case XCB_CONFIGURE_NOTIFY: {
        // A host that moves (scrolls) our window in its own; a size of ours changes nothing.
        auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (e->x != xInParent || e->y != yInParent)
            pointerStale = pointerInside;
        xInParent = e->x;
        yInParent = e->y;
        // A crossing's position belongs to the size the window had when the server made it, which
        // a resize of ours changes only once the server has done it (watchReleases).
        shownWidth = e->width;
        shownHeight = e->height;
        fillBeyondImageLater();
        break;
    }
    case XCB_GRAVITY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_gravity_notify_event_t*>(event);
        xInParent = e->x;
        yInParent = e->y;
        pointerStale = pointerInside;
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        // Into another window (a window manager's frame around our own top-level window).
        auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        parentWindow = e->parent;
        xInParent = e->x;
        yInParent = e->y;
        pointerStale = pointerInside;
        watchAncestors();
        break;
    }
    default:
        break;
    }
}

void Window::ancestorChanged(const xcb_generic_event_t* event)
{
    if (destroyed)
        return;
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_UNMAP_NOTIFY) {
        // Our window is no longer viewable, wherever the ancestor was (a host's top-level window
        // withdrawn or minimised): the server has ended the grab of a press held here. The
        // crossing that follows need not show it: the pointer may land in a window of the host's
        // that is no ancestor of ours. A synthetic notice shows nothing the server did.
        if (!(event->response_type & 0x80))
            loseHeldPresses();
        return;
    }
    // Any other change of an ancestor may move us on the screen; only a pointer inside can be
    // wrong.
    pointerStale = pointerInside;
    if (type == XCB_REPARENT_NOTIFY)
        watchAncestors();
}

void Window::watchAncestors()
{
    // From the parent up to the root's child, one question a level, each answer taken when it
    // comes (a slow display watches them late, not never); an error (the window went) ends the
    // line there. Until the new line is complete, the old one stays watched too.
    display.forgetAnswer(ancestorQuery);
    ancestorsBefore.insert(ancestorsBefore.end(), ancestors.begin(), ancestors.end());
    ancestors.clear();
    askAncestor(parentWindow);
}

void Window::askAncestor(xcb_window_t w)
{
    if (w == XCB_NONE || w == display.getScreen()->root) {
        ancestorsBefore.clear();
        display.watchAncestors(this, ancestors);
        return;
    }
    ancestors.push_back(w);
    std::vector<xcb_window_t> watched = ancestors;
    watched.insert(watched.end(), ancestorsBefore.begin(), ancestorsBefore.end());
    display.watchAncestors(this, watched);
    ancestorQuery =
        display.expectAnswer(xcb_query_tree(display.getConnection(), w).sequence, [this](void* reply) {
            ancestorQuery = 0;
            auto* tree = static_cast<const xcb_query_tree_reply_t*>(reply);
            askAncestor(tree ? tree->parent : xcb_window_t(XCB_NONE));
        });
}

void Window::askPointer()
{
    pointerStale = false;
    if (destroyed || !display.isConnected())
        return;
    pointerQuery = display.expectAnswer(
        xcb_query_pointer(display.getConnection(), window).sequence, [this](void* reply) {
            pointerQuery = 0;
            pointerAnswered(static_cast<const xcb_query_pointer_reply_t*>(reply));
        });
}

void Window::pointerAnswered(const xcb_query_pointer_reply_t* reply)
{
    if (!reply || destroyed)
        return;
    const CPoint where(reply->win_x, reply->win_y);
    const uint16_t state = reply->mask;
    const bool sameScreen = reply->same_screen;
    CPoint before;
    const bool moved = !pointer.position(before) || before != where;
    pointer.moved(where, state, sameScreen);
    // As a motion would: what lies under the pointer now hears it. Leaving the window is the
    // server's to tell (a crossing comes with the move).
    if (moved && sameScreen && where.x >= 0 && where.y >= 0 && where.x < width && where.y < height)
        frame->platformOnMouseMoved(where,
                                    buttonStateFromX(state, display.getModifierMasks()) | extraButtons);
}

void Window::watchReleases(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        const uint8_t button = reinterpret_cast<const xcb_button_press_event_t*>(event)->detail;
        CMouseWheelAxis axis = kMouseWheelAxisY;
        float distance = 0;
        if (button >= 16 || wheelFromX(button, axis, distance))
            return; // a wheel notch is no press that waits for its release
        if (type == XCB_BUTTON_PRESS) {
            pressesHeld |= uint16_t(1u << button);
            releaseLost = false; // the frame ends a drag still held when a press comes
        } else {
            pressesHeld &= uint16_t(~(1u << button));
        }
        return;
    }
    if (!pressesHeld)
        return;
    // While a press is held the window has the pointer (X's implicit grab) and its release comes
    // here, also from outside the window. It will not come once the grab is gone: the window or
    // an ancestor was unmapped (the window sees its own unmap and its ancestors' through
    // ancestorChanged, or leaves the pointer to an ancestor while the pointer is still within
    // it), a grab took the pointer or one ended (crossings in the Grab and Ungrab modes), or an
    // event shows a held button up (buttons 1 to 3 have state masks, bits 8 to 10).
    const auto upInState = [this](uint16_t state) {
        const uint16_t down = uint16_t(((state >> 8) & 0x7u) << 1);
        return (pressesHeld & 0x0eu & ~down) != 0;
    };
    bool lost = false;
    switch (type) {
    case XCB_UNMAP_NOTIFY:
        lost = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window &&
               !(event->response_type & 0x80);
        break;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
        const bool within =
            e->event_x >= 0 && e->event_y >= 0 && e->event_x < shownWidth && e->event_y < shownHeight;
        lost = e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB || upInState(e->state) ||
               (type == XCB_LEAVE_NOTIFY && e->detail == XCB_NOTIFY_DETAIL_ANCESTOR && within);
        break;
    }
    case XCB_MOTION_NOTIFY:
        lost = upInState(reinterpret_cast<const xcb_motion_notify_event_t*>(event)->state);
        break;
    default:
        break;
    }
    if (lost)
        loseHeldPresses();
}

void Window::loseHeldPresses()
{
    if (!pressesHeld)
        return;
    pressesHeld = 0;
    releaseLost = true;
}

void Window::handleEvent(const xcb_generic_event_t* event)
{
    trackPointer(event);
    followPosition(event);
    watchReleases(event);
    const ModifierMasks& masks = display.getModifierMasks();
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
        const CRect exposed(e->x, e->y, e->x + e->width, e->y + e->height);
        damage.add(exposed);
        // Beyond the image: a host made the window larger than the frame (a GTK socket gives
        // its plug-in window at least its own smallest size).
        if (exposed.right > width || exposed.bottom > height)
            exposedBeyond.unite(exposed);
        break;
    }
    case XCB_BUTTON_PRESS: {
        auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
        const CPoint where(e->event_x, e->event_y);
        CMouseWheelAxis axis = kMouseWheelAxisY;
        float distance = 0;
        if (wheelFromX(e->detail, axis, distance)) {
            frame->platformOnWheel(where, axis, distance, buttonStateFromX(e->state, masks) | extraButtons);
            break;
        }
        const uint32_t bit = buttonBitFromX(e->detail);
        if (!bit)
            break;
        if (bit == kButton4 || bit == kButton5)
            extraButtons |= bit;
        uint32_t buttons = buttonStateFromX(e->state, masks) | extraButtons | bit;
        if (clicks.press(e->detail, e->time, where))
            buttons |= kDoubleClick;
        frame->platformOnMouseDown(where, buttons); // may close this window
        break;
    }
    case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<const xcb_button_release_event_t*>(event);
        const uint32_t bit = buttonBitFromX(e->detail);
        if (!bit)
            break;
        const uint32_t buttons = buttonStateFromX(e->state, masks) | extraButtons | bit;
        extraButtons &= ~bit;
        frame->platformOnMouseUp(CPoint(e->event_x, e->event_y), buttons);
        break;
    }
    case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        frame->platformOnMouseMoved(CPoint(e->event_x, e->event_y),
                                    buttonStateFromX(e->state, masks) | extraButtons);
        break;
    }
    case XCB_ENTER_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
        frame->platformOnMouseMoved(CPoint(e->event_x, e->event_y),
                                    buttonStateFromX(e->state, masks) | extraButtons);
        break;
    }
    case XCB_LEAVE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
        if (e->detail == XCB_NOTIFY_DETAIL_INFERIOR)
            break;
        frame->platformOnMouseExited(CPoint(e->event_x, e->event_y), buttonStateFromX(e->state, masks));
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
        const KeyCode key = keyCodeFromKeysym(display.keysymFor(e->detail, e->state), e->state, masks);
        if (!key.character && key.virt == kVirtualKeyNone)
            break;
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            frame->platformOnKeyDown(key);
        else
            frame->platformOnKeyUp(key);
        break;
    }
    case XCB_FOCUS_IN: {
        auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (e->detail != XCB_NOTIFY_DETAIL_POINTER && e->mode != XCB_NOTIFY_MODE_GRAB)
            hasFocus = true;
        break;
    }
    case XCB_FOCUS_OUT: {
        auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        // Grabs (a pop-up menu's keyboard grab) move the focus only for a moment.
        if (e->detail == XCB_NOTIFY_DETAIL_POINTER || e->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB || !hasFocus)
            break;
        hasFocus = false;
        focusBefore = XCB_NONE;
        frame->platformOnFocusLost();
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // The host destroyed its window with ours inside: keep the frame alive but quiet until
        // it is closed, and tell its owner once.
        if (destroyed)
            break;
        destroyed = true;
        hasFocus = false;
        damage.clear();
        hideTooltip();
        frame->platformOnWindowDestroyed();
        break;
    case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
        const xcb_atom_t protocols = display.atom(Atom::WmProtocols);
        const xcb_atom_t deleteWindow = display.atom(Atom::WmDeleteWindow);
        if (protocols != XCB_ATOM_NONE && deleteWindow != XCB_ATOM_NONE && e->type == protocols &&
            e->data.data32[0] == deleteWindow)
            frame->platformOnCloseRequest();
        break;
    }
    default:
        break;
    }
}

} // namespace X11

IPlatformFrame* Backend::createX11Frame(IPlatformFrameCallback* frame, const CRect& size, void* parent,
                                        PlatformType type, IRunLoop* runLoop)
{
    return X11::Window::create(frame, size, parent, type, runLoop);
}

} // namespace VSTGUI
