// The console at a real terminal: the built game in a pseudo-terminal, keys typed as a
// terminal sends them, and what reaches the screen counted and compared.
#include "pty_session.h"
#include "test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// Main menu, a 4 x 4 board, two players: the game then waits for the first key.
const std::string fourByFourGame = "1\n4\n2\nAnn\nBob\n";

// Waits for as much output as expected holds, or for output that cannot begin it, and takes
// that much of it.
std::string nextOutput(PtySession& game, const std::string& expected) {
    game.waitUntil([&](const std::string& pending) {
        return pending.size() >= expected.size() ||
               expected.compare(0, pending.size(), pending) != 0;
    });
    return game.takeOutput(expected.size());
}

// How many write calls the program has made so far, from the kernel's count of them.
long writeCalls(const PtySession& game) {
    std::ifstream io("/proc/" + std::to_string(game.pid()) + "/io");
    std::string field;
    long count = 0;
    while (io >> field >> count) {
        if (field == "syscw:") {
            return count;
        }
    }
    return -1;
}

// A 4 x 4 two-player game at a terminal, at its first key read, with everything shown so far
// taken.
class FourByFourGame {
public:
    FourByFourGame() {
        EXPECT_TRUE(game_.waitFor("4.Exit"));
        game_.send(fourByFourGame);
        EXPECT_TRUE(game_.waitForKeyRead());
        EXPECT_TRUE(game_.waitFor("└─────────┘\r\n"));
        game_.takeOutput();
    }

    PtySession& session() { return game_; }

    // Presses a key and returns the screen it brings, once the game waits for the next key.
    std::string press(const std::string& key, const std::string& expected) {
        game_.send(key);
        EXPECT_TRUE(game_.waitForKeyRead()) << "after " << testing::PrintToString(key);
        return nextOutput(game_, expected);
    }

    // The playing view after one key, as the game draws it; the reference for redraws.
    std::string viewAfter(const std::string& key) {
        game_.send(key);
        EXPECT_TRUE(game_.waitForKeyRead());
        EXPECT_TRUE(game_.waitFor("└─────────┘\r\n"));
        return game_.takeOutput();
    }

private:
    TempWorkDir dir_;
    PtySession game_{reversiBinary(), dir_.path()};
};

TEST(terminal_test, a_lone_escape_is_one_key_without_waiting_for_the_next) {
    FourByFourGame game;
    const std::string view = game.viewAfter("x");
    // Told after the wait for the rest of a sequence, not when some later key comes.
    EXPECT_EQ(game.press("\x1b", view), view);
}

// The clear and the view after it reach the terminal together, so the screen never flickers.
TEST(terminal_test, each_key_press_reaches_the_terminal_in_one_write) {
    FourByFourGame game;
    PtySession& session = game.session();
    for (const std::string key : {"x", "d", "a", "\x1b[B", "\x1b[A", "\r"}) {
        const long before = writeCalls(session);
        session.send(key);
        ASSERT_TRUE(session.waitForKeyRead());
        EXPECT_EQ(writeCalls(session) - before, 1) << "writes for " << testing::PrintToString(key);
    }
}

}  // namespace
