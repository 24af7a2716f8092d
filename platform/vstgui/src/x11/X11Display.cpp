#include "X11Display.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CVSTGUITimer.h"
#include "vstgui/DisplayConnection.h"
#include "vstgui/Keyboard.h"

#include <cairo.h>
#include <poll.h>
#include <xcb/bigreq.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace VSTGUI::X11 {

namespace {

const char* const kAtomNames[int(Atom::Count)] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "UTF8_STRING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_ZUB_TOOLKIT_WAKE",
};

// Glyphs of the X "cursor" font (each shape's mask is the next glyph): the arrow into the
// bottom right corner, which window managers show on that corner of a window.
constexpr uint16_t kGlyphBottomRightCorner = 14;

// The service turn while something wants ticks (a dialog process waiting to be reaped).
constexpr uint64_t kTickMs = 10;

bool hostIsLittleEndian()
{
    const uint32_t one = 1;
    uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

} // namespace

int millisecondsUntil(uint64_t end)
{
    const uint64_t now = monotonicMilliseconds();
    return now < end ? int(end - now) : 0;
}

Display& Display::get()
{
    // One per library: the toolkit is linked statically, with hidden symbols, into each plug-in.
    static Display display;
    return display;
}

bool Display::connect(std::string& why)
{
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        const char* name = std::getenv("DISPLAY");
        why = std::string("cannot connect to the X display \"") + (name ? name : "") + "\"";
        xcb_disconnect(connection);
        connection = nullptr;
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    screen = it.rem ? it.data : nullptr;

    // The window images are cairo's 32-bit pixels: the screen must take them as they are (or
    // byte-swapped), which every true-colour screen of 24 or 32 bits does.
    bool formatOk = false;
    if (screen && (screen->root_depth == 24 || screen->root_depth == 32)) {
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == screen->root_depth && f.data->bits_per_pixel == 32)
                formatOk = true;
        bool visualOk = false;
        for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == screen->root_visual)
                    visualOk = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                               v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                               v.data->blue_mask == 0xff;
        formatOk = formatOk && visualOk;
    }
    if (!formatOk) {
        why = "the X screen's pixel format is not supported";
        xcb_disconnect(connection);
        connection = nullptr;
        screen = nullptr;
        return false;
    }
    swapBytes = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostIsLittleEndian();
    // Asked for now, before any window of ours exists, and never waited for: the server answers
    // before any event about our windows, and a slow display makes nothing wait.
    for (int i = 0; i < int(Atom::Count); ++i)
        askAtom(i);
    askKeyboard();
    askLargestRequest();

    // An input-only window that is never mapped: the address of the messages we send ourselves.
    wakeWindow = xcb_generate_id(connection);
    xcb_create_window(connection, 0, wakeWindow, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    useMonotonicTimerClock(true);
    broken = false;
    wakePending = false;
    xcb_flush(connection);
    return true;
}

void Display::disconnect()
{
    if (!connection)
        return;
    if (!broken && wakeWindow)
        xcb_destroy_window(connection, wakeWindow);
    if (!broken && sizeCursor != XCB_CURSOR_NONE)
        xcb_free_cursor(connection, sizeCursor);
    xcb_disconnect(connection);
    sizeCursor = XCB_CURSOR_NONE;
    connection = nullptr;
    screen = nullptr;
    wakeWindow = 0;
    for (int i = 0; i < int(Atom::Count); ++i) {
        atoms[i] = XCB_ATOM_NONE;
        atomAsked[i] = false;
    }
    waitingProperties.clear();
    expected.clear();
    keymap.clear();
    keysymsPerKeycode = 0;
    masks = ModifierMasks();
    keyboardAsked = modifiersAsked = keyboardMissing = false;
    imageBuffer = std::vector<uint8_t>();
    targets.clear();
    watches.clear();
}

void Display::askLargestRequest()
{
    // The set-up's size until the server has said whether it takes bigger requests: xcb's own
    // question (BIG-REQUESTS) would wait for two answers in a row. Each step goes on once the
    // answer to a request sent after xcb's has come, since answers come in order: xcb has its own
    // answer by then and waits for nothing.
    maxRequestBytes = uint32_t(xcb_get_setup(connection)->maximum_request_length) * 4;
    xcb_prefetch_extension_data(connection, &xcb_big_requests_id);
    expectAnswer(xcb_get_input_focus(connection).sequence, [this](void* reply) {
        if (!reply)
            return;
        xcb_prefetch_maximum_request_length(connection);
        expectAnswer(xcb_get_input_focus(connection).sequence, [this](void* enabled) {
            if (enabled)
                maxRequestBytes = xcb_get_maximum_request_length(connection) * 4;
        });
    });
}

void Display::askAtom(int index)
{
    atomRequests[index] =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(kAtomNames[index])), kAtomNames[index]).sequence;
    atomAsked[index] = true;
}

void Display::collectAtoms()
{
    for (int i = 0; i < int(Atom::Count); ++i) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!atomAsked[i] || !xcb_poll_for_reply(connection, atomRequests[i], &reply, &error))
            continue;
        atomAsked[i] = false;
        atoms[i] = reply ? static_cast<xcb_intern_atom_reply_t*>(reply)->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        std::free(error);
    }
}

xcb_atom_t Display::atom(Atom a)
{
    const int i = int(a);
    if (atoms[i] != XCB_ATOM_NONE || !connection || broken)
        return atoms[i];
    if (atomAsked[i]) {
        collectAtoms();
        afterRoundTrip(); // what it read of the socket may hold events
    }
    if (atoms[i] == XCB_ATOM_NONE && !atomAsked[i])
        askAtom(i); // the answer was an error: asked again, for the next time it is needed
    return atoms[i];
}

void Display::setProperty(xcb_window_t window, Atom name, xcb_atom_t type, uint8_t format, const void* data,
                          uint32_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    writeOrKeep({window, name, Atom::Count, type, format,
                 std::vector<uint8_t>(bytes, bytes + size_t(count) * (format / 8)), Atom::Count});
}

void Display::setAtomProperty(xcb_window_t window, Atom name, Atom value)
{
    writeOrKeep({window, name, Atom::Count, XCB_ATOM_ATOM, 32, {}, value});
}

void Display::setTextProperty(xcb_window_t window, Atom name, const char* utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8);
    writeOrKeep({window, name, Atom::Utf8String, XCB_ATOM_NONE, 8,
                 std::vector<uint8_t>(bytes, bytes + std::strlen(utf8)), Atom::Count});
}

void Display::writeOrKeep(PropertyWrite write)
{
    if (!connection || broken)
        return;
    // Replaced by the newer value; once its atoms are known a property never waits again, so
    // nothing written at once can be overwritten by an older one written later.
    waitingProperties.erase(std::remove_if(waitingProperties.begin(), waitingProperties.end(),
                                           [&](const PropertyWrite& w) {
                                               return w.window == write.window && w.name == write.name;
                                           }),
                            waitingProperties.end());
    waitingProperties.push_back(std::move(write));
    writeWaitingProperties();
}

void Display::writeWaitingProperties()
{
    for (auto it = waitingProperties.begin(); it != waitingProperties.end();) {
        const xcb_atom_t name = atom(it->name);
        const xcb_atom_t type = it->typeAtom == Atom::Count ? it->type : atom(it->typeAtom);
        const xcb_atom_t value =
            it->valueAtom == Atom::Count ? xcb_atom_t(XCB_ATOM_NONE) : atom(it->valueAtom);
        if (name == XCB_ATOM_NONE || type == XCB_ATOM_NONE ||
            (it->valueAtom != Atom::Count && value == XCB_ATOM_NONE)) {
            ++it;
            continue;
        }
        if (it->valueAtom != Atom::Count)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, it->window, name, type, 32, 1, &value);
        else
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, it->window, name, type, it->format,
                                uint32_t(it->bytes.size() / (it->format / 8)), it->bytes.data());
        it = waitingProperties.erase(it);
    }
}

void Display::askKeyboard()
{
    if (keyboardAsked)
        xcb_discard_reply(connection, keyboardRequest);
    if (modifiersAsked)
        xcb_discard_reply(connection, modifierRequest);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    minKeycode = setup->min_keycode;
    maxKeycode = setup->max_keycode;
    keyboardRequest =
        xcb_get_keyboard_mapping(connection, minKeycode, uint8_t(maxKeycode - minKeycode + 1)).sequence;
    modifierRequest = xcb_get_modifier_mapping(connection).sequence;
    keyboardAsked = modifiersAsked = true;
    keyboardMissing = false;
}

void Display::collectKeyboard()
{
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (keyboardAsked && xcb_poll_for_reply(connection, keyboardRequest, &reply, &error)) {
        keyboardAsked = false;
        if (auto* keys = static_cast<xcb_get_keyboard_mapping_reply_t*>(reply)) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keys);
            keymap.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(keys));
            keysymsPerKeycode = keys->keysyms_per_keycode;
        } else {
            keyboardMissing = true;
        }
        std::free(reply);
        std::free(error);
    }
    // The modifiers are found through the keys: their answer, asked for after the keys', is used
    // once the keys' has come.
    reply = nullptr;
    error = nullptr;
    if (!keyboardAsked && modifiersAsked && xcb_poll_for_reply(connection, modifierRequest, &reply, &error)) {
        modifiersAsked = false;
        if (reply)
            applyModifiers(static_cast<xcb_get_modifier_mapping_reply_t*>(reply));
        else
            keyboardMissing = true;
        std::free(reply);
        std::free(error);
    }
}

void Display::applyModifiers(const xcb_get_modifier_mapping_reply_t* reply)
{
    masks = ModifierMasks();
    const xcb_keycode_t* codes =
        xcb_get_modifier_mapping_keycodes(const_cast<xcb_get_modifier_mapping_reply_t*>(reply));
    const int perModifier = reply->keycodes_per_modifier;
    ModifierMasks found{0, 0, 0, 0};
    for (int mod = 3; mod < 8; ++mod) // Mod1 to Mod5
        for (int i = 0; i < perModifier; ++i) {
            const uint8_t code = codes[mod * perModifier + i];
            if (code < minKeycode || code > maxKeycode || keysymsPerKeycode == 0)
                continue;
            const uint16_t mask = uint16_t(1u << mod);
            for (int j = 0; j < keysymsPerKeycode; ++j) {
                const size_t at = size_t(code - minKeycode) * size_t(keysymsPerKeycode) + size_t(j);
                if (at >= keymap.size())
                    break;
                const uint32_t sym = keymap[at];
                if (sym == 0xffe9 || sym == 0xffea || sym == 0xffe7) // Alt_L, Alt_R, Meta_L
                    found.alt |= mask;
                else if (sym == 0xffeb || sym == 0xffec) // Super_L, Super_R
                    found.super |= mask;
                else if (sym == 0xff7f) // Num_Lock
                    found.numLock |= mask;
                else if (sym == 0xff7e) // Mode_switch
                    found.modeSwitch |= mask;
            }
        }
    if (found.alt)
        masks.alt = found.alt;
    if (found.super)
        masks.super = found.super;
    if (found.numLock)
        masks.numLock = found.numLock;
    masks.modeSwitch = found.modeSwitch;
}

uint32_t Display::keysymFor(uint8_t keycode, uint16_t state)
{
    if (connection && !broken) {
        if (keyboardAsked || modifiersAsked) {
            collectKeyboard();
            afterRoundTrip();
        } else if (keyboardMissing) {
            askKeyboard();
        }
    }
    if (keycode < minKeycode || keycode > maxKeycode || keysymsPerKeycode == 0)
        return 0;
    const size_t at = size_t(keycode - minKeycode) * size_t(keysymsPerKeycode);
    if (at + size_t(keysymsPerKeycode) > keymap.size())
        return 0;
    return X11::keysymFor(keymap.data() + at, keysymsPerKeycode, state, masks);
}

bool Display::isKeyHeld(uint32_t keysym)
{
    if (connection && !broken && keyboardAsked)
        collectKeyboard();
    if (!connection || broken || keysymsPerKeycode == 0)
        return false;
    auto* reply = static_cast<xcb_query_keymap_reply_t*>(
        waitForReply(xcb_query_keymap(connection).sequence, kAnswerLimitMs));
    if (!reply)
        return false;
    bool held = false;
    for (int code = minKeycode; code <= maxKeycode && !held; ++code) {
        const size_t at = size_t(code - minKeycode) * size_t(keysymsPerKeycode);
        if (at < keymap.size() && keymap[at] == keysym)
            held = (reply->keys[code / 8] & (1u << (code % 8))) != 0;
    }
    std::free(reply);
    return held;
}

bool Display::registerWith(IRunLoop* loop, std::string& why)
{
    const int fd = xcb_get_file_descriptor(connection);
    if (!loop->registerEventHandler(fd, this)) {
        why = "the run loop refused the X connection's descriptor";
        return false;
    }
    if (!loop->registerTimer(kTimerIntervalMs, this)) {
        why = "the run loop refused the toolkit's timer";
        loop->unregisterEventHandler(this);
        return false;
    }
    registeredLoop = loop;
    return true;
}

void Display::unregister()
{
    if (!registeredLoop)
        return;
    registeredLoop->unregisterEventHandler(this);
    registeredLoop->unregisterTimer(this);
    registeredLoop = nullptr;
}

bool Display::acquire(IRunLoop* loop, std::string* why)
{
    if (!loop)
        return false;
    std::string reason;
    const auto refuse = [&] {
        if (why)
            *why = reason;
        else
            std::fprintf(stderr, "ZUB toolkit: %s\n", reason.c_str());
        return false;
    };
    const bool first = connection == nullptr;
    if (first && !connect(reason))
        return refuse();
    if (broken) {
        reason = "the connection to the X display is broken";
        return refuse();
    }
    if (!registeredLoop && !registerWith(loop, reason)) {
        if (first)
            disconnect();
        return refuse();
    }
    auto it = std::find_if(loops.begin(), loops.end(), [&](const LoopUse& u) { return u.loop == loop; });
    if (it == loops.end())
        loops.push_back({loop, 1});
    else
        ++it->windows;
    return true;
}

void Display::release(IRunLoop* loop)
{
    auto it = std::find_if(loops.begin(), loops.end(), [&](const LoopUse& u) { return u.loop == loop; });
    if (it == loops.end())
        return;
    if (--it->windows > 0)
        return;
    loops.erase(it);
    if (loop == registeredLoop) {
        // Unregister first: the next loop may be the same host loop under another adapter,
        // which would refuse the descriptor while it is still registered.
        unregister();
        std::string why;
        if (!loops.empty() && !broken && !registerWith(loops.front().loop, why))
            std::fprintf(stderr, "ZUB toolkit: %s\n", why.c_str());
    }
    if (loops.empty()) {
        unregister();
        disconnect();
    }
}

void Display::addTarget(xcb_window_t window, IEventTarget* target)
{
    targets.push_back({window, target});
}

void Display::removeTarget(xcb_window_t window)
{
    targets.erase(
        std::remove_if(targets.begin(), targets.end(), [&](const Target& t) { return t.window == window; }),
        targets.end());
    waitingProperties.erase(std::remove_if(waitingProperties.begin(), waitingProperties.end(),
                                           [&](const PropertyWrite& w) { return w.window == window; }),
                            waitingProperties.end());
}

bool Display::isTarget(xcb_window_t window) const
{
    return std::any_of(targets.begin(), targets.end(), [&](const Target& t) { return t.window == window; });
}

void Display::watchAncestors(IEventTarget* target, const std::vector<xcb_window_t>& windows)
{
    const auto watched = [&](xcb_window_t w) {
        return std::any_of(watches.begin(), watches.end(), [&](const Watch& x) { return x.window == w; });
    };
    // A window watched before (by anyone) is selected already: only new ones are.
    std::vector<Watch> added;
    for (xcb_window_t window : windows) {
        if (isTarget(window) || window == XCB_NONE)
            continue; // its own events are selected already
        if (!watched(window))
            selectStructure(window, true);
        added.push_back({window, target});
    }
    std::vector<Watch> dropped;
    for (const Watch& w : watches)
        if (w.target == target)
            dropped.push_back(w);
    watches.erase(
        std::remove_if(watches.begin(), watches.end(), [&](const Watch& w) { return w.target == target; }),
        watches.end());
    watches.insert(watches.end(), added.begin(), added.end());
    for (const Watch& w : dropped)
        if (!watched(w.window))
            selectStructure(w.window, false);
}

void Display::selectStructure(xcb_window_t window, bool on)
{
    if (!connection || broken)
        return;
    // Our own selection on someone else's window (every client has its own): unchecked, like
    // every request on a window the host may destroy at any time.
    const uint32_t mask = on ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

void Display::ancestorEvent(xcb_window_t window, const xcb_generic_event_t* event)
{
    // A copy: a watcher may change what it watches.
    std::vector<IEventTarget*> watchers;
    for (const Watch& w : watches)
        if (w.window == window)
            watchers.push_back(w.target);
    for (IEventTarget* target : watchers)
        if (std::any_of(watches.begin(), watches.end(), [&](const Watch& w) { return w.target == target; }))
            target->ancestorChanged(event);
}

void Display::addServiced(IServiced* s)
{
    serviced.push_back(s);
}

void Display::removeServiced(IServiced* s)
{
    serviced.erase(std::remove(serviced.begin(), serviced.end(), s), serviced.end());
}

xcb_cursor_t Display::cursor(CCursorType type)
{
    if (type != kCursorNWSESize || !connection || broken)
        return XCB_CURSOR_NONE;
    if (sizeCursor == XCB_CURSOR_NONE) {
        // The font is needed only to make the cursor, which keeps its own reference.
        static const char kFontName[] = "cursor";
        const xcb_font_t font = xcb_generate_id(connection);
        xcb_open_font(connection, font, uint16_t(sizeof kFontName - 1), kFontName);
        sizeCursor = xcb_generate_id(connection);
        // Black on white, as the server's own pointers.
        xcb_create_glyph_cursor(connection, sizeCursor, font, font, kGlyphBottomRightCorner,
                                kGlyphBottomRightCorner + 1, 0, 0, 0, 0xffff, 0xffff, 0xffff);
        xcb_close_font(connection, font);
    }
    return sizeCursor;
}

void Display::putImage(xcb_drawable_t drawable, xcb_gcontext_t gc, CPlatformBitmap& image, const CRect& area)
{
    if (!connection || broken)
        return;
    CRect r = area;
    r.bound(CRect(0, 0, image.getPixelWidth(), image.getPixelHeight()));
    if (r.isEmpty())
        return;
    cairo_surface_t* surface = image.getSurface();
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(surface));
    const int x = int(r.left), y = int(r.top), w = int(r.getWidth()), h = int(r.getHeight());
    const size_t rowBytes = size_t(w) * 4;
    // Requests are bounded in size: send the area in bands of rows that fit.
    const size_t room = maxRequestBytes > 64 ? maxRequestBytes - 64 : 0;
    const int rowsPerRequest = std::max(1, int(room / rowBytes));
    for (int top = y; top < y + h; top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, y + h - top);
        imageBuffer.resize(rowBytes * size_t(rows));
        for (int row = 0; row < rows; ++row)
            std::memcpy(imageBuffer.data() + size_t(row) * rowBytes,
                        data + size_t(top + row) * stride + size_t(x) * 4, rowBytes);
        if (swapBytes)
            for (size_t i = 0; i < imageBuffer.size(); i += 4) {
                std::swap(imageBuffer[i], imageBuffer[i + 3]);
                std::swap(imageBuffer[i + 1], imageBuffer[i + 2]);
            }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, uint16_t(w), uint16_t(rows),
                      int16_t(x), int16_t(top), 0, screen->root_depth, uint32_t(imageBuffer.size()),
                      imageBuffer.data());
    }
}

void Display::wake()
{
    if (!connection || broken || !wakeWindow)
        return;
    if (wakePending) {
        // The wake sent earlier may already sit in xcb's queue, where the loop cannot see it.
        queueCheckNeeded = true;
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = wakeWindow;
    // Known by the answer's time or not, the address alone tells a wake.
    message.type = atoms[int(Atom::Wake)];
    // An empty event mask sends the message to the window's creator: this connection.
    xcb_send_event(connection, 0, wakeWindow, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    wakePending = true;
}

void Display::flush()
{
    if (connection && !broken)
        xcb_flush(connection);
}

void* Display::waitForReply(unsigned int sequence, int limitMs, bool* answered)
{
    if (answered)
        *answered = false;
    if (!connection || broken)
        return nullptr;
    xcb_flush(connection);
    const uint64_t end = monotonicMilliseconds() + uint64_t(std::max(limitMs, 0));
    void* reply = nullptr;
    bool done = false;
    for (;;) {
        // Reads what the socket has without blocking; events among it go to the queue.
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection, sequence, &reply, &error)) {
            std::free(error);
            done = true;
            break;
        }
        const uint64_t now = monotonicMilliseconds();
        if (now >= end)
            break;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (poll(&fd, 1, int(end - now)) < 0 && errno != EINTR)
            break;
    }
    if (!done)
        xcb_discard_reply(connection, sequence);
    if (answered)
        *answered = done && !xcb_connection_has_error(connection);
    afterRoundTrip();
    return reply;
}

uint64_t Display::expectAnswer(unsigned int sequence, Answer answer)
{
    expected.push_back({++lastHandle, sequence, std::move(answer)});
    return lastHandle;
}

void Display::forgetAnswer(uint64_t& handle)
{
    const auto it =
        std::find_if(expected.begin(), expected.end(), [&](const Expected& e) { return e.handle == handle; });
    if (it != expected.end()) {
        if (connection && !broken)
            xcb_discard_reply(connection, it->sequence);
        expected.erase(it);
    }
    handle = 0;
}

void Display::handOverAnswers(const uint32_t* upTo)
{
    // One at a time from the start: an answer may expect or forget others.
    for (;;) {
        if (expected.empty() || !connection)
            return;
        const Expected& first = expected.front();
        if (upTo && int32_t(*upTo - uint32_t(first.sequence)) < 0)
            return; // sent after the event's time
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Replies come in the order of their requests: when the first has not come, none has.
        if (!xcb_poll_for_reply(connection, first.sequence, &reply, &error))
            return;
        std::free(error);
        const Answer answer = std::move(expected.front().answer);
        expected.erase(expected.begin());
        answer(reply);
        std::free(reply);
    }
}

bool Display::awaitAnswer(uint64_t handle, int limitMs)
{
    const auto waiting = [&] {
        return std::any_of(expected.begin(), expected.end(),
                           [&](const Expected& e) { return e.handle == handle; });
    };
    if (!waiting())
        return true;
    if (!connection || broken)
        return false;
    xcb_flush(connection);
    const uint64_t end = monotonicMilliseconds() + uint64_t(std::max(limitMs, 0));
    for (;;) {
        unsigned int sequence = 0;
        for (const Expected& e : expected)
            if (e.handle == handle)
                sequence = e.sequence;
        const uint32_t upTo = uint32_t(sequence);
        handOverAnswers(&upTo); // reads what the socket has without blocking
        if (!waiting() || !connection)
            break;
        const uint64_t now = monotonicMilliseconds();
        if (now >= end || xcb_connection_has_error(connection))
            break;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (poll(&fd, 1, int(end - now)) < 0 && errno != EINTR)
            break;
    }
    afterRoundTrip();
    return !waiting();
}

void Display::dispatchQueued(bool readSocket)
{
    queueCheckNeeded = false;
    while (connection && !broken) {
        xcb_generic_event_t* event =
            readSocket ? xcb_poll_for_event(connection) : xcb_poll_for_queued_event(connection);
        if (!event)
            break;
        const uint8_t type = event->response_type & 0x7f;
        // What was answered before the server sent this event is handed over first; the answers
        // to the questions asked when the connection opened came before any event of our windows.
        if (type != XCB_KEYMAP_NOTIFY)
            handOverAnswers(&event->full_sequence);
        if (!connection) {
            std::free(event); // an answer closed the last window
            break;
        }
        if (keyboardAsked || modifiersAsked)
            collectKeyboard();
        xcb_window_t window = 0;
        bool userInput = false;
        switch (type) {
        case 0:
            // An error: most likely about a window the host destroyed under us. Nothing to do.
            break;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY: {
            auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            lastEventTime = e->time;
            window = e->event;
            userInput = type != XCB_MOTION_NOTIFY;
            break;
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_enter_notify_event_t*>(event);
            lastEventTime = e->time;
            window = e->event;
            break;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            window = reinterpret_cast<xcb_focus_in_event_t*>(event)->event;
            break;
        case XCB_EXPOSE:
            window = reinterpret_cast<xcb_expose_event_t*>(event)->window;
            break;
        case XCB_DESTROY_NOTIFY:
            window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
            break;
        case XCB_CLIENT_MESSAGE: {
            auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (e->window == wakeWindow)
                wakePending = false;
            else
                window = e->window;
            break;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
        case XCB_REPARENT_NOTIFY: {
            // The four put the window whose structure changed first (event).
            const xcb_window_t changed = reinterpret_cast<xcb_configure_notify_event_t*>(event)->event;
            if (isTarget(changed))
                window = changed;
            else
                ancestorEvent(changed, event);
            break;
        }
        case XCB_MAPPING_NOTIFY:
            askKeyboard();
            break;
        default:
            break;
        }
        if (window) {
            // Looked up for every event: a handler may have closed windows.
            for (const Target& t : targets)
                if (t.window == window) {
                    inUserInput = userInput;
                    t.target->handleEvent(event);
                    inUserInput = false;
                    break;
                }
        }
        std::free(event);
    }
}

void Display::serviceAll()
{
    // A copy: a service may close windows (and so remove others).
    const std::vector<IServiced*> copy = serviced;
    for (IServiced* s : copy)
        if (std::find(serviced.begin(), serviced.end(), s) != serviced.end())
            s->service();
}

void Display::checkBroken()
{
    if (!connection || broken || !xcb_connection_has_error(connection))
        return;
    // The server is gone: a readable dead descriptor would make the loop spin.
    broken = true;
    unregister();
    if (brokenHandler) {
        const std::function<void()> handler = brokenHandler; // it may let the hold go
        handler();
    } else {
        std::fprintf(stderr, "ZUB toolkit: the connection to the X display broke; its windows stop\n");
    }
}

void Display::collectAnswers()
{
    handOverAnswers(nullptr);
    if (!waitingProperties.empty())
        writeWaitingProperties();
    if (keyboardAsked || modifiersAsked)
        collectKeyboard();
}

void Display::onEvent()
{
    inCallback = true;
    lastTurn = monotonicMilliseconds();
    dispatchQueued(true);
    collectAnswers();
    checkBroken();
    serviceAll();
    dispatchQueued(false); // what replies read while servicing left in the queue
    flush();
    checkBroken();
    inCallback = false;
}

void Display::onTimer()
{
    inCallback = true;
    const uint64_t now = monotonicMilliseconds();
    lastTurn = now;
    if (nextTimerDue() <= now)
        processTimers(now);
    dispatchQueued(false);
    collectAnswers();
    serviceAll();
    dispatchQueued(false);
    flush();
    checkBroken();
    inCallback = false;
}

uint64_t Display::nextDueMs() const
{
    uint64_t due = nextTimerDue();
    if (queueCheckNeeded)
        due = monotonicMilliseconds();
    // Counted from the last turn: a time counted from "now" would move away with every look.
    // An answer may have been read from the socket by another wait, where no descriptor shows it;
    // a property waits for atoms.
    if (!expected.empty() || !waitingProperties.empty())
        due = std::min(due, lastTurn + kTickMs);
    for (const IServiced* s : serviced)
        if (s->wantsTicks())
            due = std::min(due, lastTurn + kTickMs);
    return due == kNoTimerDue ? kNoWork : due;
}

} // namespace VSTGUI::X11

namespace VSTGUI {

bool isKeyHeld(uint32_t keysym)
{
    return X11::Display::get().isKeyHeld(keysym);
}

bool DisplayConnectionHold::acquire(IRunLoop& runLoop, std::function<void()> broken, std::string& why)
{
    release();
    X11::Display& display = X11::Display::get();
    if (!display.acquire(&runLoop, &why))
        return false;
    loop = &runLoop;
    display.setBrokenHandler(std::move(broken));
    return true;
}

void DisplayConnectionHold::release()
{
    if (!loop)
        return;
    X11::Display& display = X11::Display::get();
    display.setBrokenHandler(nullptr);
    display.release(std::exchange(loop, nullptr));
}

} // namespace VSTGUI
