#pragma once

// The library's lock over the product side of every VST 2.4 instance: the product controllers,
// the preset managers, the editors and the GUI toolkit under them (one X connection, one shared
// idle and one image cache per library, so one lock for all instances, not one each). A VST 2.4
// host may reach these from two threads at once: Ardour opens, idles and closes editors on a
// thread of its own while chunks, programs and parameters arrive on its GUI thread. Whoever
// holds the lock is, for that while, the product side's one thread.
//
// Who takes it (ZUBVST24EffectWrapper): the dispatcher for the calls that reach the product side
// (programs, chunks, program names, every editor call) and for every call on the effect's GUI
// thread but the real-time ones; setParameter on the GUI thread; the effect's creation and
// deletion. The audio thread never takes it: processReplacing, processDoubleReplacing,
// getParameter and the real-time dispatcher calls take no lock on any thread, setParameter off
// the GUI thread only stores atomics (a thread that merely got the id of an ended GUI thread is
// not the GUI thread), and VST 2.4 hosts make none of the calls above on their real-time threads.
//
// Recursive, because the product side calls back into the effect on the thread that holds it
// (a preset load sets parameters, an edit in the editor reaches setParameter).

class ZUBVST24ProductLock
{
public:
    // [any thread but the audio thread] Waits until the calling thread holds the lock.
    static void lock();
    // [the thread that holds it]
    static void unlock();
    // Whether the calling thread holds it now.
    static bool isHeldByThisThread();

    // Holds the lock for a scope.
    class Scope
    {
    public:
        Scope() { lock(); }
        ~Scope() { unlock(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};
