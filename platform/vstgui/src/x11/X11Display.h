#pragma once

// The X connection of one plug-in library, shared by all its windows (internal to the toolkit).
//
// Opened with the first window and closed after the last; a program's hold
// (DisplayConnection.h) counts as one more window of its loop, so the connection lives as long
// as the hold. Its descriptor and one timer are
// registered with a run loop once: the loop of the window that opened first; when the last
// window of that loop closes while windows of another loop stay open, the registration moves
// there. The timer runs the toolkit's timers (processTimers with the monotonic clock) and the
// windows' services; the descriptor's handler reads and dispatches the X events.
//
// Every request is unchecked except the few whose failure the caller must see (window
// creation): an error about a window the host has already destroyed arrives as an event and is
// dropped. No error ever ends the process. Every wait for the server's answer is bounded
// (waitForReply): while another client holds a grab of the whole server, the server answers no
// one else, and a host may call us then. A broken connection (server gone) is unregistered from
// the loop at once, so the loop does not spin on a dead descriptor; its windows go quiet and the
// broken-connection handler (a program's hold) hears it, or else standard error.
// Threads: GUI thread only, like the whole toolkit.

#include "X11Input.h"
#include "vstgui/CCursorType.h"
#include "vstgui/CGeometry.h"
#include "vstgui/RunLoop.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {

class CPlatformBitmap;

namespace X11 {

// A window of ours that takes events (frame windows, tooltips, pop-up menus).
class IEventTarget
{
public:
    virtual ~IEventTarget() = default;
    virtual void handleEvent(const xcb_generic_event_t* event) = 0;
    // A window it watches (watchAncestors) was unmapped, configured, moved by gravity or
    // reparented.
    virtual void ancestorChanged(const xcb_generic_event_t* event) { (void)event; }
};

// Called after every batch of events and every timer turn: draw what is damaged, finish what a
// pop-up or dialog decided. wantsTicks: it needs turns even without events (a dialog process to
// reap), so the loop must not sleep long.
class IServiced
{
public:
    virtual ~IServiced() = default;
    virtual void service() = 0;
    virtual bool wantsTicks() const { return false; }
};

enum class Atom : int
{
    WmProtocols,
    WmDeleteWindow,
    NetWmName,
    NetWmPid,
    Utf8String,
    NetWmWindowType,
    NetWmWindowTypeTooltip,
    NetWmWindowTypePopupMenu,
    Wake,
    Count
};

class Display final : public IRunLoop::IEventHandler, public IRunLoop::ITimerHandler
{
public:
    // Interval of the timer registered with a host's loop; the toolkit's own loops sleep until
    // the next due time instead (nextDueMs).
    static constexpr uint32_t kTimerIntervalMs = 10;
    // How long a wait for the server's answer may last (waitForReply): for an answer that only
    // confirms that what was sent before has been carried out, and for an answer that is needed
    // (a position, the focus, a grab). A local server answers in well under a millisecond.
    static constexpr int kConfirmLimitMs = 100;
    static constexpr int kAnswerLimitMs = 250;

    static Display& get();

    // A window of loop opens: connects on first use and registers with the loop when nothing is
    // registered. False when there is no display, it is of a kind this backend cannot draw on,
    // the connection is broken, or the loop refuses the registration: the reason goes to why, or
    // without why to standard error.
    bool acquire(IRunLoop* loop, std::string* why = nullptr);
    // A window of loop closed (its X windows destroyed): moves or removes the registration,
    // disconnects after the last window.
    void release(IRunLoop* loop);
    bool isConnected() const { return connection != nullptr; }
    // Called once, from the loop, when the connection breaks; none: a line on standard error.
    void setBrokenHandler(std::function<void()> handler) { brokenHandler = std::move(handler); }

    xcb_connection_t* getConnection() const { return connection; }
    xcb_screen_t* getScreen() const { return screen; }
    xcb_atom_t atom(Atom a) const { return atoms[int(a)]; }
    const ModifierMasks& getModifierMasks() const { return masks; }
    uint32_t keysymFor(uint8_t keycode, uint16_t state) const;
    // Whether a key whose unshifted keysym is keysym is held now (a round trip); false while
    // not connected or when the server does not answer in time.
    bool isKeyHeld(uint32_t keysym);
    // Time stamp of the last input event (for focus and grabs).
    xcb_timestamp_t getLastEventTime() const { return lastEventTime; }

    void addTarget(xcb_window_t window, IEventTarget* target);
    void removeTarget(xcb_window_t window);
    void addServiced(IServiced* s);
    void removeServiced(IServiced* s);
    // Tells target when one of windows (a window's ancestors, none of them ours) is unmapped,
    // configured, moved by gravity or reparented: X tells a window nothing when only an ancestor
    // hides it or moves it on the screen. Replaces what target watched before; each window's
    // structure events are selected while anyone watches it. unwatchAncestors: nothing any more.
    void watchAncestors(IEventTarget* target, const std::vector<xcb_window_t>& windows);
    void unwatchAncestors(IEventTarget* target) { watchAncestors(target, {}); }

    // The X cursor of a pointer shape, made from the server's cursor font on first use and freed
    // with the connection; XCB_CURSOR_NONE (the parent's pointer) for kCursorDefault, an unknown
    // type, or while not connected. Sends requests only, never waits: a server without the font
    // answers with an error event, which is dropped like the others.
    xcb_cursor_t cursor(CCursorType type);

    // Copies the area r (pixels) of image to the same place of drawable.
    void putImage(xcb_drawable_t drawable, xcb_gcontext_t gc, CPlatformBitmap& image, const CRect& r);
    // Makes the loop call back soon (a message to ourselves through the server), for work that
    // arose outside the loop's callbacks (an invalidation from a host call, for example).
    void wake();
    // After a request that waited for its reply: events read meanwhile wait in the queue with
    // nothing left on the socket; outside the loop's callbacks a wake makes sure they are seen.
    void afterRoundTrip()
    {
        if (!inCallback)
            wake();
    }
    // Puts the queued requests on the wire.
    void flush();
    // The reply (to be freed) of the request numbered sequence, waiting at most limitMs; null
    // after an error, on a broken connection or when the time ran out. A reply that comes too
    // late is thrown away when it arrives. answered (optional): whether the server answered in
    // time. Events read meanwhile wait in the queue (afterRoundTrip).
    void* waitForReply(unsigned int sequence, int limitMs, bool* answered = nullptr);
    // True inside the loop's callbacks, which service every window before they return.
    bool isInCallback() const { return inCallback; }

    // IRunLoop handlers.
    void onEvent() override;
    void onTimer() override;
    uint64_t nextDueMs() const override;

private:
    Display() = default;
    ~Display() override = default;

    bool connect(std::string& why);
    void disconnect();
    bool registerWith(IRunLoop* loop, std::string& why);
    void unregister();
    void readKeyboard();
    void dispatchQueued(bool readSocket);
    void serviceAll();
    void checkBroken();

    struct LoopUse
    {
        IRunLoop* loop;
        int windows;
    };
    struct Target
    {
        xcb_window_t window;
        IEventTarget* target;
    };
    // One window that one target watches.
    using Watch = Target;
    bool isTarget(xcb_window_t window) const;
    void selectStructure(xcb_window_t window, bool on);
    void ancestorEvent(xcb_window_t window, const xcb_generic_event_t* event);

    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t wakeWindow = 0;
    xcb_atom_t atoms[int(Atom::Count)] = {};
    xcb_cursor_t sizeCursor = XCB_CURSOR_NONE; // kCursorNWSESize, made on first use
    IRunLoop* registeredLoop = nullptr;
    std::vector<LoopUse> loops;
    std::vector<Target> targets;
    std::vector<Watch> watches;
    std::vector<IServiced*> serviced;
    std::function<void()> brokenHandler;
    std::vector<uint32_t> keymap;
    std::vector<uint8_t> imageBuffer;
    ModifierMasks masks;
    uint32_t maxRequestBytes = 0;
    int keysymsPerKeycode = 0;
    uint8_t minKeycode = 0;
    uint8_t maxKeycode = 0;
    xcb_timestamp_t lastEventTime = XCB_CURRENT_TIME;
    uint64_t lastTurn = 0; // monotonic time of the last onEvent or onTimer
    bool swapBytes = false;
    bool wakePending = false;
    // Events may wait in xcb's queue with nothing on the socket (a wake already sent may be among
    // them): the timer must look at the queue at once.
    bool queueCheckNeeded = false;
    bool broken = false;
    bool inCallback = false;
};

} // namespace X11
} // namespace VSTGUI
