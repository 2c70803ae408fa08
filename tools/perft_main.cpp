// perft SIZE DEPTH: prints the number of leaf positions DEPTH plies from the start of a
// SIZE x SIZE game, 'B' to move.
#include "board/game_state.h"
#include "perft.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int usageStatus = 2;

int usage() {
    std::fprintf(stderr,
                 "usage: perft SIZE DEPTH\n"
                 "  SIZE   even board edge, 0 to %d\n"
                 "  DEPTH  plies to look ahead, 0 or more\n",
                 maxGameSize);
    return usageStatus;
}

// A whole argument in decimal that fits an int; nothing before or after it.
bool parseInt(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // strtol would skip leading blanks; a blank is not part of a number here.
    if (std::isspace(static_cast<unsigned char>(text[0])) || end == text || *end != '\0' ||
        errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 0;
    int depth = 0;
    if (argc != 3 || !parseInt(argv[1], size) || !parseInt(argv[2], depth)) {
        return usage();
    }
    if (size < 0 || size > maxGameSize || size % 2 != 0 || depth < 0) {
        return usage();
    }
    std::printf("%llu\n", static_cast<unsigned long long>(perft(size, depth)));
    return 0;
}
