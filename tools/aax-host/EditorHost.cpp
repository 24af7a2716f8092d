/*
 * Shows one instance's editor in a top-level X window of the host's own and prints a line on out
 * for each request it makes, until the window is closed, destroyed or a signal arrives. The X
 * connection's descriptor, a signalfd for SIGINT and SIGTERM and a periodic GUI timer are all
 * registered on one VSTGUI poll loop, which runs on this thread. HostWindow owns the window and
 * reports its close button or destruction through onClose, which ends the loop. The view is handed
 * to the instance after the loop objects exist and taken back before they are unregistered. The
 * connection is closed only after the instance is gone.
 */
#include "EditorHost.h"

#include "StandardErrorCapture.h"

#include "vstgui/RunLoops.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/signalfd.h>
#include <unistd.h>

namespace aaxhost {

namespace {

// Period of the host's GUI timer (TimerWakeup).
constexpr uint32_t kGUITimerMs = 30;

// Makes a blocking round trip to the server; a failed request gives XCB_ATOM_NONE, and freeing a
// null reply does nothing.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The host's top-level window, on a connection of the host's own: the view's native window. It
// follows the sizes the plug-in asks for and reports its close button and its destruction.
class HostWindow final : public VSTGUI::IRunLoop::IEventHandler
{
public:
    HostWindow(xcb_connection_t* connection, int width, int height) : c(connection)
    {
        // Uses the first screen the server lists, with its root as the parent.
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        // The value order must follow the bit order of the mask below: background pixel first,
        // then the event mask. Structure-notify is what brings the DestroyNotify that onEvent
        // watches for.
        const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        protocols = internAtom(c, "WM_PROTOCOLS");
        deleteWindow = internAtom(c, "WM_DELETE_WINDOW");
        // Listing WM_DELETE_WINDOW in WM_PROTOCOLS makes a window manager send the close button as
        // a ClientMessage instead of killing the client.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        const char title[] = "ZUB Harpenfold (aax-host)";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(sizeof title - 1), title);
        xcb_map_window(c, window);
        // Waits until the server has handled the creation and mapping, so the window exists before
        // the view is put into it.
        sync();
    }
    ~HostWindow() override
    {
        // A window that has already been destroyed is not destroyed again, which would be an error
        // on this connection.
        if (!destroyed)
            xcb_destroy_window(c, window);
        xcb_flush(c);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    xcb_window_t id() const { return window; }

    void resize(int width, int height)
    {
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        // The window follows the size the plug-in asked for. The flush sends the request now,
        // since xcb only buffers it.
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(c);
    }
    // Whether the plug-in put a window of its own into this one.
    bool hasChild()
    {
        bool found = false;
        // One more round trip. If the query fails, this reports no child.
        if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)) {
            found = xcb_query_tree_children_length(tree) > 0;
            std::free(tree);
        }
        return found;
    }
    // Uses a cheap request with a reply as a barrier: once the reply arrives, the server has
    // handled every request sent earlier on this connection.
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    void onEvent() override
    {
        // Drains every queued event, because one wake-up of the descriptor can cover several. The
        // mask strips the bit that marks events sent by another client, such as the window
        // manager's close message.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == protocols && message->data.data32[0] == deleteWindow && onClose)
                    onClose("window");
            } else if (type == XCB_DESTROY_NOTIFY &&
                       reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window) {
                // Recorded so the destructor skips destroying a window that is already gone.
                destroyed = true;
                if (onClose)
                    onClose("gone");
            }
            std::free(event);
        }
    }

    // Gets "window" for the close button and "gone" for a destruction it did not ask for.
    std::function<void(const char*)> onClose;

private:
    xcb_connection_t* c;
    xcb_window_t window = 0;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
    bool destroyed = false;
};

// SIGINT and SIGTERM, taken from the loop through a signalfd (blocked for the process meanwhile).
class SignalWatch final : public VSTGUI::IRunLoop::IEventHandler
{
public:
    SignalWatch(VSTGUI::IRunLoop& loop, std::function<void()> quit) : loop(loop), quit(std::move(quit))
    {
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // If blocking fails, no descriptor is made, and the two signals keep their usual effect.
        if (sigprocmask(SIG_BLOCK, &signals, &previous) != 0)
            return;
        // The signals must be blocked first; otherwise they would be delivered normally and never
        // show up on the descriptor.
        fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
        watching = fd >= 0 && loop.registerEventHandler(fd, this);
    }
    ~SignalWatch() override
    {
        if (watching)
            loop.unregisterEventHandler(this);
        if (fd >= 0)
            close(fd);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
    }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    void onEvent() override
    {
        signalfd_siginfo info{};
        bool any = false;
        // The descriptor is nonblocking, so this reads every queued signal and stops. Several
        // signals together lead to a single quit.
        while (read(fd, &info, sizeof info) == ssize_t(sizeof info))
            any = true;
        if (any)
            quit();
    }

private:
    VSTGUI::IRunLoop& loop;
    std::function<void()> quit;
    sigset_t signals{};
    sigset_t previous{};
    int fd = -1;
    bool watching = false;
};

class ConnectionWatch final : public VSTGUI::IRunLoop::IEventHandler
{
public:
    explicit ConnectionWatch(HostWindow& window) : window(window) {}
    void onEvent() override { window.onEvent(); }

private:
    HostWindow& window;
};

class GUITimer final : public VSTGUI::IRunLoop::ITimerHandler
{
public:
    explicit GUITimer(Instance& instance) : instance(instance) {}
    void onTimer() override { instance.guiTimer(); }

private:
    Instance& instance;
};

// Set and Touch get their own names; Release and any other value fall through to "release".
const char* kindName(AutomationEvent::Kind kind)
{
    switch (kind) {
    case AutomationEvent::Touch:
        return "touch";
    case AutomationEvent::Set:
        return "set";
    case AutomationEvent::Release:
        break;
    }
    return "release";
}

} // namespace

int runEditorHost(const Bundle& bundle, const EditorHostOptions& options, std::FILE* out)
{
    const char* display = std::getenv("DISPLAY");
    // Checked before connecting so that a missing variable gets its own clear message.
    if (!display || !*display) {
        std::fprintf(stderr, "aax-host: error: no X display: DISPLAY is not set (--editor needs one)\n");
        return 1;
    }
    // libxcb writes a server's refusal straight to standard error: it goes into our one line.
    xcb_connection_t* connection = nullptr;
    // Any text libxcb writes during the connect is captured and, on failure, folded into the error
    // line.
    const std::string said = captureStandardError([&] { connection = xcb_connect(nullptr, nullptr); });
    if (xcb_connection_has_error(connection)) {
        // The failed connection is still released before returning.
        xcb_disconnect(connection);
        const std::string reason = asOneLine(said);
        std::fprintf(stderr, "aax-host: error: cannot connect to the X display \"%s\"%s%s\n", display,
                     reason.empty() ? "" : ": ", reason.c_str());
        return 1;
    }
    // After a successful connect, whatever was captured is passed on to standard error unchanged.
    std::fputs(said.c_str(), stderr);
    auto line = [out](const char* format, auto... values) {
        std::fprintf(out, format, values...);
        // Each line is flushed at once, so a reader of out sees each event as it happens.
        std::fflush(out);
    };

    // The loops go last: the instance's view and the plug-in's registrations go before them.
    VSTGUI::PollRunLoop loop;
    LentRunLoop lentLoop(loop);
    int status = 0;
    {
        InstanceOptions instanceOptions;
        instanceOptions.sampleRate = options.sampleRate;
        Instance instance(bundle, options.component, instanceOptions);
        if (!instance.ok() || !instance.gui()) {
            std::fprintf(stderr, "aax-host: error: cannot create an instance with a GUI object\n");
            xcb_disconnect(connection);
            return 1;
        }
        // The chunk goes in first, then the parameters, then the zoom, so later steps override
        // earlier ones.
        if (!options.loadChunk.empty()) {
            if (const AAX_Result result = instance.setChunk(AAX_FourCC("All "), options.chunk);
                result != AAX_SUCCESS)
                std::fprintf(stderr, "aax-host: the chunk of %s was refused: %d\n", options.loadChunk.c_str(),
                             result);
        }
        for (const auto& [id, value] : options.params)
            instance.userEdit(id.c_str(), value);
        if (options.zoomPercent > 0) {
            if (const AAX_Result result = restoreProductStateAtZoom(instance, options.zoomPercent);
                result != AAX_SUCCESS)
                std::fprintf(stderr, "aax-host: the zoom could not be restored: %d\n", result);
        }

        const AAX_Point asked = instance.viewSize();
        // Updated by onSize, so the open line below carries any size the plug-in asked for while
        // the view was being set.
        int width = int(asked.horz), height = int(asked.vert);
        HostWindow window(connection, width, height);
        ConnectionWatch watch(window);
        loop.registerEventHandler(xcb_get_file_descriptor(connection), &watch);
        const char* reason = nullptr;
        // The first reason wins. For example, a close button followed by the window's destruction
        // gives "window", not "gone".
        auto closeFor = [&](const char* why) {
            if (!reason)
                reason = why;
            loop.quit();
        };
        window.onClose = closeFor;
        // Declared after the window so that it is destroyed first, which unblocks the signals
        // before the window goes away.
        SignalWatch signals(loop, [&] { closeFor("signal"); });
        GUITimer timer(instance);
        loop.registerTimer(kGUITimerMs, &timer);

        ViewContainer view = ViewContainer::x11(window.id(), &lentLoop);
        view.onSize = [&](const AAX_Point& size) {
            width = int(size.horz);
            height = int(size.vert);
            window.resize(width, height);
            line("size %d %d\n", width, height);
        };
        view.onMouseDown = [&](const ViewContainer::MouseDown& press) {
            line("mouse-down \"%s\" %u\n", press.id.c_str(), press.modifiers);
        };
        instance.setAutomationObserver([&](const AutomationEvent& event) {
            if (event.kind == AutomationEvent::Set)
                line("set \"%s\" %.6f\n", event.id.c_str(), event.value);
            else
                line("%s \"%s\"\n", kindName(event.kind), event.id.c_str());
        });

        // Handing over the view is what makes the plug-in build its window inside the host's
        // window.
        instance.setView(&view);
        window.sync();
        // With no child window, the plug-in put nothing on screen: the loop never runs and the
        // result is 1.
        if (!window.hasChild()) {
            std::fprintf(stderr, "aax-host: error: the plug-in showed nothing in the window\n");
            status = 1;
        } else {
            line("open %u %d %d\n", unsigned(window.id()), width, height);
            if (!loop.run()) {
                std::fprintf(stderr, "aax-host: error: the event loop failed\n");
                status = 1;
            }
        }
        // The view and the observer are taken back before the timer and handler go, so no plug-in
        // callback reaches a host object that is being torn down.
        instance.setView(nullptr);
        instance.setAutomationObserver(nullptr);
        loop.unregisterTimer(&timer);
        loop.unregisterEventHandler(&watch);
        // A loop that ends without closeFor recording a reason still reports "signal".
        if (status == 0)
            line("close %s\n", reason ? reason : "signal");
    }
    // Disconnecting comes only after the block, once the instance and the window no longer use the
    // connection.
    xcb_disconnect(connection);
    return status;
}

} // namespace aaxhost
