// A program started with its time of day fixed, by the library of tests/fixtures preloaded.
#include "fixed_clock.h"

#include <cstdlib>

bool clockCanBeFixed() {
#ifdef REVERSI_FIXED_CLOCK
    return true;
#else
    return false;
#endif
}

std::vector<std::string> clockFixedAt(std::time_t seconds) {
#ifdef REVERSI_FIXED_CLOCK
    // AddressSanitizer insists on its runtime being loaded first; the clock's library before
    // it does no harm, as it allocates nothing.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const std::string asan = asanOptions != nullptr && *asanOptions != '\0'
                                 ? std::string(asanOptions) + ":verify_asan_link_order=0"
                                 : "verify_asan_link_order=0";
    return {"LD_PRELOAD=" + std::string(REVERSI_FIXED_CLOCK),
            "REVERSI_TEST_CLOCK=" + std::to_string(seconds), "ASAN_OPTIONS=" + asan};
#else
    static_cast<void>(seconds);
    return {};
#endif
}
