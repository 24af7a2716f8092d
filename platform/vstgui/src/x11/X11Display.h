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
// one else, and a host may call us then. A bound must not turn a slow display (a remote one, a
// server busy elsewhere) into a lost feature: what can wait is never waited for. The atoms and the
// keyboard's mapping are asked for when the connection opens and taken when their answers come
// (a property that names an atom is set as soon as the atom is known, setProperty); other answers
// are handed to whoever asked when they come (expectAnswer), in their order among the events. A
// broken connection (server gone) is unregistered from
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

// What is left of the time until end (monotonic milliseconds), for waits that share one limit.
int millisecondsUntil(uint64_t end);

class Display final : public IRunLoop::IEventHandler, public IRunLoop::ITimerHandler
{
public:
    // Interval of the timer registered with a host's loop; the toolkit's own loops sleep until
    // the next due time instead (nextDueMs).
    static constexpr uint32_t kTimerIntervalMs = 10;
    // How long a wait for the server's answer may last (waitForReply): for an answer that only
    // confirms that what was sent before has been carried out (close), for an answer that is
    // needed now (a position, the focus, a grab), and for the answers needed now by the user's
    // own press, release or key in one of our windows (answerLimitMs, one limit for all of them):
    // a remote display may take a second or more for each, and the user is at our window then (a
    // press reaches us even while another client holds a grab of the server, which then answers
    // us nothing: such a host waits that long at most). A local server answers in well under a
    // millisecond.
    static constexpr int kConfirmLimitMs = 100;
    static constexpr int kAnswerLimitMs = 250;
    static constexpr int kAfterInputLimitMs = 3000;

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
    // An atom of the connection: XCB_ATOM_NONE until the server's answer to the question sent
    // when the connection opened has come (never waited for; an answer that was an error is
    // asked for again).
    xcb_atom_t atom(Atom a);
    // Sets a property of one of our windows whose name, and type or value, are atoms of the
    // connection: at once when they are known, else as soon as they are. A later call for the
    // same window and name replaces one still waiting; removeTarget drops a window's.
    // setAtomProperty: a list of one atom; setTextProperty: UTF-8 text.
    void setProperty(xcb_window_t window, Atom name, xcb_atom_t type, uint8_t format, const void* data,
                     uint32_t count);
    void setAtomProperty(xcb_window_t window, Atom name, Atom value);
    void setTextProperty(xcb_window_t window, Atom name, const char* utf8);
    // The keyboard's mapping as far as its answer has come (asked for when the connection opens
    // and after every change; the keys stay as they were until the new mapping comes).
    const ModifierMasks& getModifierMasks() const { return masks; }
    uint32_t keysymFor(uint8_t keycode, uint16_t state);
    // Whether a key whose unshifted keysym is keysym is held now (a round trip); false while
    // not connected or when the server does not answer in time.
    bool isKeyHeld(uint32_t keysym);
    // Time stamp of the last input event (for focus and grabs).
    xcb_timestamp_t getLastEventTime() const { return lastEventTime; }

    void addTarget(xcb_window_t window, IEventTarget* target);
    // The window is going: no more events, and its properties still waiting for atoms are dropped.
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
    // kAfterInputLimitMs while the user's press, release or key in one of our windows is being
    // handled (a pop-up it opens), kAnswerLimitMs otherwise.
    int answerLimitMs() const { return inUserInput ? kAfterInputLimitMs : kAnswerLimitMs; }

    // Hands the reply of the request numbered sequence (sent, not yet flushed maybe) to answer
    // when it comes, without waiting: from the loop's callbacks, before any event that the server
    // sent after it, so an answer is never older than what the events have told. The reply is
    // null after an error or on a broken connection, and freed when answer returns; answer may
    // close windows. The handle (never 0) lets an owner that goes first forget it
    // (forgetAnswer, which sets it to 0); an answer handed over is forgotten already.
    using Answer = std::function<void(void* reply)>;
    uint64_t expectAnswer(unsigned int sequence, Answer answer);
    void forgetAnswer(uint64_t& handle);
    // Waits at most limitMs for the expected answer handle and hands it over (with those expected
    // before it); false when it did not come in time: it is handed over when it comes.
    bool awaitAnswer(uint64_t handle, int limitMs);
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
    void askLargestRequest();
    void askAtom(int index);
    void collectAtoms();
    struct PropertyWrite;
    void writeOrKeep(PropertyWrite write);
    void writeWaitingProperties();
    void askKeyboard();
    void collectKeyboard();
    void applyModifiers(const xcb_get_modifier_mapping_reply_t* reply);
    // Hands over the expected answers that have come: those up to sequence (whose replies came
    // before an event the server sent after them), or all that have come.
    void handOverAnswers(const uint32_t* upTo);
    // Once a turn, after the events: answers, properties and the keyboard's mapping that came.
    void collectAnswers();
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
    unsigned int atomRequests[int(Atom::Count)] = {};
    bool atomAsked[int(Atom::Count)] = {}; // its answer has not come yet
    // A property that waits for atoms: its name, its type (an atom of ours, or typeAtom Count
    // and the predefined type), and its bytes or (valueAtom not Count) one atom of ours.
    struct PropertyWrite
    {
        xcb_window_t window;
        Atom name;
        Atom typeAtom;
        xcb_atom_t type;
        uint8_t format;
        std::vector<uint8_t> bytes;
        Atom valueAtom;
    };
    std::vector<PropertyWrite> waitingProperties;
    struct Expected
    {
        uint64_t handle;
        unsigned int sequence;
        Answer answer;
    };
    std::vector<Expected> expected; // in the order of their requests
    uint64_t lastHandle = 0;
    xcb_cursor_t sizeCursor = XCB_CURSOR_NONE; // kCursorNWSESize, made on first use
    IRunLoop* registeredLoop = nullptr;
    std::vector<LoopUse> loops;
    std::vector<Target> targets;
    std::vector<Watch> watches;
    std::vector<IServiced*> serviced;
    std::function<void()> brokenHandler;
    std::vector<uint32_t> keymap;
    unsigned int keyboardRequest = 0;
    unsigned int modifierRequest = 0;
    bool keyboardAsked = false;   // the keys' answer has not come yet
    bool modifiersAsked = false;  // the modifiers' answer has not come yet
    bool keyboardMissing = false; // an answer was an error: asked again when next needed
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
    bool inUserInput = false; // a press, release or key in one of our windows is being handled
};

} // namespace X11
} // namespace VSTGUI
