// Tests of what permissions forbid. Root opens files whatever their permissions say, so such a
// test run as root would pass for the wrong reason; it skips there, and CI runs the tests as
// an ordinary user as well. Windows has no such permissions at all.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

// Why permissions do not bind this process; null when they do.
inline const char* whyPermissionsDoNotBind() {
#ifdef _WIN32
    return "Windows gives a file no permission bits that forbid its owner to read or write it";
#else
    return geteuid() == 0 ? "needs an ordinary user: root opens files whatever their "
                            "permissions say"
                          : nullptr;
#endif
}

// Skips the test, with the reason, where permissions do not bind it.
#define SKIP_UNLESS_ORDINARY_USER()                                                                \
    do {                                                                                           \
        if (const char* why = whyPermissionsDoNotBind()) {                                         \
            GTEST_SKIP() << why;                                                                   \
        }                                                                                          \
    } while (false)
