#pragma once

// A mark of a thread that no other thread ever gets, for telling which thread holds a role (a
// plug-in's GUI thread). A thread id would not do: the C library gives the id of a thread that
// ended to the next thread it starts, and a host's new audio thread would pass for its ended
// editor thread. A thread starts unmarked, takes its mark the first time it asks for one, and the
// mark ends with it, or with the library's unload. Marks are counted per library, and per load of it.

#include <cstdint>

// [any thread] The calling thread's mark, given to it now when it has none yet; never 0.
uint64_t markThisThread();
// [any thread, real-time ones too] The calling thread's mark, 0 for a thread that never took one.
// Reads the thread's own thread-specific value: no allocation, no lock.
uint64_t thisThreadsMark();
