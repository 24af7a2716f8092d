// The thread mark as a library of its own, which the tests load and unload as a host loads and
// unloads a plug-in that holds it.

#include "ZUBThreadMark.h"

extern "C" __attribute__((visibility("default"))) uint64_t zubtestMarkThisThread()
{
    return markThisThread();
}

extern "C" __attribute__((visibility("default"))) uint64_t zubtestThisThreadsMark()
{
    return thisThreadsMark();
}
