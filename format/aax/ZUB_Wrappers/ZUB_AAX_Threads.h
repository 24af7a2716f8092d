#pragma once

// Who may work on the product side of the AAX plug-in, and which thread is the GUI thread.
//
// An instance's product side (its preset manager, product controller and the controller
// wrapper's tables and flags) is reached from the host's non-real-time threads (chunks, the
// host's updates of touched parameters) and from the GUI thread (the editor: its ticks read the
// preset manager, its controls change it). The product lock serialises the two. It is one per
// library, not one per instance, because the toolkit's input and timers arrive for every window
// of the library together. It is recursive: the product side calls the host, which may answer on
// the same thread at once. The audio thread and the direct-data timer never take it. A host
// thread holds it for one chunk or one touched update; the GUI thread waits for it only to handle
// input and the host's view calls, and its periodic ticks skip a turn while a host thread holds it.
//
// The editor's window and the toolkit belong to the GUI thread alone. That role is held by the
// thread that last made a GUI object, gave it a view, or drove the editor's loop or ticks, told by
// that thread's mark, which no other thread ever gets (ZUBThreadMark.h; thread ids are reused).
// Values for the editor from any other thread are handed over (ZUB_AAX_EditorHandOver).

#include <mutex>

class ZUB_AAX_ProductLock
{
public:
    // [non-real-time threads] The library's product lock.
    static std::recursive_mutex& mutex();
};

class ZUB_AAX_GUIThread
{
public:
    // [GUI thread] The calling thread takes the GUI-thread role.
    static void claim();
    // [any thread] Whether the calling thread holds the role.
    static bool isCurrent();
};
