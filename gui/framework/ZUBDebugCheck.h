#pragma once

// A refused call made visible. ZUB_REFUSE_IF(condition[, answer]) returns at once (with the
// answer) when condition holds; in a debug build (NDEBUG not defined) it also says on standard
// error what was refused and where. For calls that break a contract (a null where the interface
// says never null), not for states that happen in normal use.

#include <cstdio>

#ifdef NDEBUG
#define ZUB_REPORT_REFUSAL(what) ((void)0)
#else
#define ZUB_REPORT_REFUSAL(what)                                                                             \
    std::fprintf(stderr, "ZUB: refused call: %s (%s:%d)\n", what, __FILE__, __LINE__)
#endif

#define ZUB_REFUSE_IF(condition, ...)                                                                        \
    do {                                                                                                     \
        if (condition) {                                                                                     \
            ZUB_REPORT_REFUSAL(#condition);                                                                  \
            return __VA_ARGS__;                                                                              \
        }                                                                                                    \
    } while (false)
