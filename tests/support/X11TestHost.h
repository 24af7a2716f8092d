#pragma once

// A window test's own connection to the X server (under xvfb-run): it plays the host that owns
// the parent windows and the user who moves the pointer, clicks and types (through XTest), and
// reads back what the server shows. Header only; a test that includes it links xcb and
// xcb-xtest.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zubtest {

// "open WINDOW WIDTH HEIGHT", the line our window programs print when their window opens.
struct Opened
{
    xcb_window_t window = 0;
    int width = 0, height = 0;
};

inline std::optional<Opened> parseOpen(const std::optional<std::string>& line)
{
    Opened o;
    unsigned long id = 0;
    if (!line || std::sscanf(line->c_str(), "open %lu %d %d", &id, &o.width, &o.height) != 3)
        return std::nullopt;
    o.window = xcb_window_t(id);
    return o;
}

struct X11TestHost
{
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;

    X11TestHost()
    {
        c = xcb_connect(nullptr, nullptr);
        if (const int error = xcb_connection_has_error(c)) {
            std::fprintf(stderr, "cannot connect to the X server: error %d\n", error);
            return;
        }
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    }
    ~X11TestHost() { xcb_disconnect(c); }
    X11TestHost(const X11TestHost&) = delete;
    X11TestHost& operator=(const X11TestHost&) = delete;
    bool ok() const { return screen != nullptr; }

    // A mapped parent window of the root, as a host makes one for an editor.
    xcb_window_t makeParent(int width, int height, int x = 0, int y = 0)
    {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {0x404040, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(x), int16_t(y), uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, w);
        sync();
        return w;
    }
    // A mapped child window of parent, as a host's toolkit nests its windows.
    xcb_window_t makeChild(xcb_window_t parent, int x, int y, int width, int height)
    {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {0x404040};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, int16_t(x), int16_t(y), uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        xcb_map_window(c, w);
        sync();
        return w;
    }
    // A mapped child window of parent filling it from its corner, as a host's window inside its
    // top-level window.
    xcb_window_t makeChild(xcb_window_t parent, int width, int height)
    {
        return makeChild(parent, 0, 0, width, height);
    }
    // What a client does to withdraw its top-level window (ICCCM 4.1.4): unmaps it and tells the
    // window manager with a synthetic UnmapNotify on the root.
    void withdraw(xcb_window_t w)
    {
        xcb_unmap_window(c, w);
        xcb_unmap_notify_event_t notice{};
        notice.response_type = XCB_UNMAP_NOTIFY;
        notice.event = screen->root;
        notice.window = w;
        notice.from_configure = 0;
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&notice));
        sync();
    }
    // How a host hides its top-level window in the middle of a drag, and brings it back: withdrawn
    // or unmapped (as a window manager minimises it), the button released while it is hidden or
    // once it is back.
    struct TopLevelHiding
    {
        const char* what;
        bool withdraw;
        bool releaseFirst;
    };
    static constexpr TopLevelHiding kTopLevelHidings[] = {
        {"the host withdraws its top-level window", true, true},
        {"the host's top-level window is unmapped, the button is released, the window comes back", false,
         true},
        {"the host's top-level window is unmapped and mapped again before the release", false, false},
    };
    void hide(xcb_window_t topLevel, const TopLevelHiding& how)
    {
        if (how.withdraw) {
            withdraw(topLevel);
        } else {
            xcb_unmap_window(c, topLevel);
            sync();
        }
    }
    void showAgain(xcb_window_t topLevel, const TopLevelHiding& how)
    {
        if (how.releaseFirst)
            button(1, false);
        xcb_map_window(c, topLevel);
        sync();
        if (!how.releaseFirst)
            button(1, false);
    }
    void destroy(xcb_window_t w)
    {
        xcb_destroy_window(c, w);
        sync();
    }
    // A round trip: every request sent before has been handled by the server.
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // The pixels 0xRRGGBB of a window area as the server shows it, row by row; empty when the area
    // cannot be read (no such window, or the area is not on the screen).
    std::vector<uint32_t> image(xcb_window_t w, int x, int y, int width, int height)
    {
        std::vector<uint32_t> out;
        auto* reply = xcb_get_image_reply(c,
                                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(x),
                                                        int16_t(y), uint16_t(width), uint16_t(height), ~0u),
                                          nullptr);
        if (!reply)
            return out;
        // 24-bit screens of Xvfb: 32 bits a pixel, blue in the first byte.
        const uint8_t* d = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        if (length >= width * height * 4) {
            out.resize(size_t(width) * size_t(height));
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = uint32_t(d[4 * i + 2]) << 16 | uint32_t(d[4 * i + 1]) << 8 | d[4 * i];
        }
        std::free(reply);
        return out;
    }
    bool rootPosition(xcb_window_t w, int x, int y, int& rx, int& ry)
    {
        auto* r = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, w, screen->root, int16_t(x), int16_t(y)), nullptr);
        if (!r)
            return false;
        rx = r->dst_x;
        ry = r->dst_y;
        std::free(r);
        return true;
    }
    std::vector<xcb_window_t> children(xcb_window_t w)
    {
        std::vector<xcb_window_t> out;
        if (auto* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr)) {
            const xcb_window_t* kids = xcb_query_tree_children(r);
            out.assign(kids, kids + xcb_query_tree_children_length(r));
            std::free(r);
        }
        return out;
    }
    // Whether w has no children, waiting up to timeoutMs for it: a window that another client
    // destroyed (or that went with its client's connection) leaves the tree once the server has
    // handled that client's requests, which need not be before this client's next request.
    bool childrenGone(xcb_window_t w, int timeoutMs = 3000)
    {
        for (int waited = 0;; waited += 10) {
            if (children(w).empty())
                return true;
            if (waited >= timeoutMs)
                return false;
            const timespec pause{0, 10 * 1000000L};
            nanosleep(&pause, nullptr);
        }
    }
    bool isMapped(xcb_window_t w)
    {
        auto* r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool mapped = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        return mapped;
    }
    // Mapped top-level windows that are not among `known` (tooltips, pop-up menus).
    std::vector<xcb_window_t> mappedPopups(const std::vector<xcb_window_t>& known)
    {
        std::vector<xcb_window_t> out;
        for (xcb_window_t w : children(screen->root))
            if (std::find(known.begin(), known.end(), w) == known.end() && isMapped(w))
                out.push_back(w);
        return out;
    }
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    // A property of a window as bytes; none when the window does not have it.
    std::optional<std::string> property(xcb_window_t w, const char* name)
    {
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        std::optional<std::string> value;
        if (r && r->type != XCB_ATOM_NONE)
            value = std::string(static_cast<const char*>(xcb_get_property_value(r)),
                                size_t(xcb_get_property_value_length(r)));
        std::free(r);
        return value;
    }
    // What a window manager sends when the user clicks a top-level window's close button.
    void askToClose(xcb_window_t w)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        sync();
    }

    // --- keys, as a host's window hears them ---
    // Makes w take key presses and releases on this connection (besides what it took before) and
    // gives it the input focus, as a host does with the focused window that holds an editor.
    void focusWithKeys(xcb_window_t w)
    {
        uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        if (auto* r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
            mask |= r->your_event_mask;
            std::free(r);
        }
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        sync();
    }
    // The key event bits (press, release) that any client selects on w: the server's union of
    // every client's mask (this connection's own mask would say nothing about another client's).
    uint32_t keyEventsSelected(xcb_window_t w)
    {
        auto* r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const uint32_t masks = r ? r->all_event_masks : 0;
        std::free(r);
        return masks & (XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
    }
    struct HeardKeys
    {
        int presses = 0, releases = 0;
    };
    // The key presses and releases that reached w on this connection since the last call; every
    // event read is used up. The server handles XTest input as it comes and sends the events it
    // causes before the reply to a later request, so after key() they are here without waiting.
    HeardKeys heardKeys(xcb_window_t w)
    {
        HeardKeys heard;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const uint8_t type = e->response_type & 0x7f;
            if ((type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) &&
                reinterpret_cast<xcb_key_press_event_t*>(e)->event == w)
                ++(type == XCB_KEY_PRESS ? heard.presses : heard.releases);
            std::free(e);
        }
        return heard;
    }
    // Types Space with the pointer at (x, y) of window; whether `hearer` heard it, one press and
    // one release. The pointer stays there.
    bool spaceAtReaches(xcb_window_t window, int x, int y, xcb_window_t hearer)
    {
        int rx = 0, ry = 0;
        if (!rootPosition(window, x, y, rx, ry))
            return false;
        heardKeys(hearer);
        moveTo(rx, ry);
        key(' ');
        const HeardKeys heard = heardKeys(hearer);
        return heard.presses == 1 && heard.releases == 1;
    }
    // A key pressed and released as a host forwards it to a plug-in's window `to` (a GTK
    // socket does so with every key its focused window gets): sent events with the event window
    // `eventWindow`, every position (0, 0) and sameScreen as given, which reach the client that
    // made `to` whatever it selected. False when the keyboard has no such key.
    bool forwardKey(xcb_window_t to, xcb_window_t eventWindow, uint32_t keysym, bool sameScreen = true)
    {
        const uint8_t code = keycodeOf(keysym);
        if (!code)
            return false;
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t e{};
            e.response_type = type;
            e.detail = code;
            e.time = XCB_CURRENT_TIME;
            e.root = screen->root;
            e.event = eventWindow;
            e.child = XCB_NONE;
            e.same_screen = sameScreen;
            xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        }
        sync();
        return true;
    }
    xcb_window_t inputFocus()
    {
        auto* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t focus = r ? r->focus : xcb_window_t(XCB_NONE);
        std::free(r);
        return focus;
    }

    // --- the user, through XTest (root coordinates) ---
    void moveTo(int x, int y)
    {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, int16_t(x), int16_t(y),
                            0);
        sync();
    }
    void button(uint8_t b, bool press)
    {
        xcb_test_fake_input(c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, b, XCB_CURRENT_TIME, XCB_NONE,
                            0, 0, 0);
        sync();
    }
    void click(uint8_t b = 1)
    {
        button(b, true);
        button(b, false);
    }
    uint8_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        auto* r = xcb_get_keyboard_mapping_reply(
            c,
            xcb_get_keyboard_mapping(c, setup->min_keycode,
                                     uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        uint8_t found = 0;
        if (r) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
            const int per = r->keysyms_per_keycode;
            for (int k = 0; k <= setup->max_keycode - setup->min_keycode && !found; ++k)
                if (syms[k * per] == keysym)
                    found = uint8_t(setup->min_keycode + k);
            std::free(r);
        }
        return found;
    }
    // Presses (down) or releases the key of keysym; false when the keyboard has none.
    bool holdKey(uint32_t keysym, bool down)
    {
        const uint8_t code = keycodeOf(keysym);
        if (!code)
            return false;
        xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
        return true;
    }
    void key(uint32_t keysym)
    {
        holdKey(keysym, true);
        holdKey(keysym, false);
    }
};

// The bytes of a 32-bit property value (an atom, a process number) as property() reads them.
inline std::string bytesOf(uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A grab of the whole server by the test's connection, as a host may hold one while it calls a
// plug-in: meanwhile the server answers no other client. It ends with release() or the end of
// the scope, and at the latest after giveUpMs, from a thread of its own, so that a plug-in that
// waits for the server makes the test fail late instead of hanging it.
class ServerGrab
{
public:
    ServerGrab(X11TestHost& host, int giveUpMs) : host(host)
    {
        xcb_grab_server(host.c);
        host.sync();
        watchdog = std::thread([this, giveUpMs] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!done.wait_for(lock, std::chrono::milliseconds(giveUpMs), [this] { return released; })) {
                // xcb may be used from two threads; the test's thread is blocked in the plug-in.
                xcb_ungrab_server(this->host.c);
                xcb_flush(this->host.c);
            }
        });
    }
    ~ServerGrab() { release(); }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

    void release()
    {
        if (!watchdog.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        done.notify_all();
        watchdog.join();
        xcb_ungrab_server(host.c);
        host.sync();
    }

private:
    X11TestHost& host;
    std::mutex mutex;
    std::condition_variable done;
    bool released = false;
    std::thread watchdog;
};

// Milliseconds that call took.
template <typename Call> long millisecondsOf(Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

} // namespace zubtest
