// Tests of what permissions forbid. Root opens files whatever their permissions say, so such a
// test run as root would pass for the wrong reason; it skips there, and CI runs the tests as
// an ordinary user as well.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

inline bool runningAsRoot() {
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

// Skips the test, with the reason, when it runs as root.
#define SKIP_UNLESS_ORDINARY_USER()                                                                \
    do {                                                                                           \
        if (runningAsRoot()) {                                                                     \
            GTEST_SKIP() << "needs an ordinary user: root opens files whatever their "             \
                            "permissions say";                                                     \
        }                                                                                          \
    } while (false)
