// The console at a real terminal: the built game in a pseudo-terminal, keys typed as a
// terminal sends them, and what reaches the screen counted and compared.
#include "pty_session.h"
#include "test_support.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Main menu, a 4 x 4 board, two players: the game then waits for the first key.
const std::string fourByFourGame = "1\n4\n2\nAnn\nBob\n";
// How a screen of the 4 x 4 board ends at the terminal: the bottom border, and the rest of
// the screen erased.
const std::string fourByFourEnd = "└─────────┘\r\n";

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
    // As a shell's job, Ctrl-Z stops the game: a stop signal is ignored in a group no shell
    // looks after.
    explicit FourByFourGame(bool asShellJob = false)
        : game_(reversiBinary(), dir_.path(), {}, asShellJob) {
        EXPECT_TRUE(game_.waitFor("4.Exit"));
        game_.send(fourByFourGame);
        EXPECT_TRUE(game_.waitForKeyRead());
        EXPECT_TRUE(game_.waitFor(fourByFourEnd));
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
        // waitUntil leaves the mark at the start of the view, where waitFor would move it past.
        EXPECT_TRUE(game_.waitUntil([](const std::string& pending) {
            return pending.size() >= fourByFourEnd.size() &&
                   pending.compare(pending.size() - fourByFourEnd.size(), fourByFourEnd.size(),
                                   fourByFourEnd) == 0;
        }));
        const std::string view = game_.takeOutput();
        EXPECT_NE(view.find("Ann turn :"), std::string::npos) << view;
        return view;
    }

private:
    TempWorkDir dir_;
    PtySession game_;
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

// A screen as the game sends it to the terminal, whose output processing turns each newline
// into CR LF.
std::string sentToTerminal(const std::string& lines) {
    std::string shown = "\x1b[H\x1b[2J";
    for (char c : lines) {
        if (c == '\n') {
            shown += '\r';
        }
        shown += c;
    }
    return shown;
}
// How each line of it ends there.
const std::string lineEnd = "\r\n";

TEST(terminal_test, a_resize_during_a_key_read_draws_the_screen_again) {
    FourByFourGame game;
    const std::string view = game.viewAfter("d");
    PtySession& session = game.session();
    session.resize(30, 100);
    ASSERT_TRUE(session.waitForKeyRead());
    EXPECT_EQ(nextOutput(session, view), view);
}

TEST(terminal_test, ctrl_z_and_fg_draw_the_screen_again) {
    FourByFourGame game(true);
    const std::string view = game.viewAfter("d");
    PtySession& session = game.session();
    session.sendSignal(SIGTSTP);
    ASSERT_TRUE(session.waitStopped());
    session.sendSignal(SIGCONT);
    ASSERT_TRUE(session.waitForKeyRead());
    EXPECT_EQ(nextOutput(session, view), view);
}

// How every screen of a 20 x 20 board ends at the terminal.
std::string twentyByTwentyEnd() {
    std::string border = "└";
    for (int k = 0; k < 41; ++k) {
        border += "─";
    }
    return border + "┘" + lineEnd;
}

// Types the keys one by one, each once the game waits for it; the screen each brings ends
// with end.
void typeKeys(PtySession& game, const std::string& keys, const std::string& end) {
    for (char key : keys) {
        game.send(std::string(1, key));
        ASSERT_TRUE(game.waitForKeyRead());
        ASSERT_TRUE(game.waitFor(end));
    }
}

TEST(terminal_test, a_board_too_big_for_the_terminal_is_told_and_drawn_once_it_fits) {
    TempWorkDir dir;
    const std::string twentyByTwenty = "1\n20\n2\nAnn Bob\n";
    PtySession big(reversiBinary(), dir.path());
    big.send(twentyByTwenty);
    ASSERT_TRUE(big.waitForKeyRead());
    ASSERT_TRUE(big.waitFor(twentyByTwentyEnd()));
    typeKeys(big, "dd", twentyByTwentyEnd());
    const std::string view = big.output().substr(big.output().rfind("\x1b[H"));
    // Turn line, scores, 22 board lines, the blank lines and the cursor's line; 44 columns.
    const std::string notice =
        sentToTerminal("Make the terminal at least 28 lines by 44 columns\n");

    PtySession game(reversiBinary(), dir.path());
    game.resize(24, 80);
    game.send(twentyByTwenty);
    ASSERT_TRUE(game.waitForKeyRead());
    // The bare board of the first screen fits in 24 lines; the playing view does not. Keys
    // are taken all the same.
    ASSERT_TRUE(game.waitFor(twentyByTwentyEnd()));
    game.takeOutput();
    for (int press = 0; press < 2; ++press) {
        game.send("d");
        ASSERT_TRUE(game.waitForKeyRead());
        EXPECT_EQ(nextOutput(game, notice), notice);
    }
    game.resize(27, 44);
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(nextOutput(game, notice), notice);
    game.resize(28, 44);
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(nextOutput(game, view), view);
}

// The lines of a screen as the terminal shows them: control sequences and CRs taken out.
std::vector<std::string> shownLines(const std::string& screen) {
    std::vector<std::string> lines(1);
    for (std::size_t k = 0; k < screen.size(); ++k) {
        if (screen[k] == '\x1b') {
            while (++k < screen.size() &&
                   !(screen[k] >= 0x40 && screen[k] <= 0x7e && screen[k] != '[')) {
            }
        } else if (screen[k] == '\n') {
            lines.emplace_back();
        } else if (screen[k] != '\r') {
            lines.back() += screen[k];
        }
    }
    return lines;
}

std::size_t columnsOf(const std::string& line) {
    std::size_t columns = 0;
    for (char byte : line) {
        columns += (static_cast<unsigned char>(byte) & 0xc0) != 0x80 ? 1 : 0;
    }
    return columns;
}

TEST(terminal_test, the_shipped_help_fits_a_terminal_of_80_by_24) {
    TempWorkDir dir;
    const std::filesystem::path shipped =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "Help.txt";
    const std::string help = readFile(shipped.string());
    ASSERT_FALSE(help.empty()) << shipped;
    writeFile("Help.txt", help);
    PtySession game(reversiBinary(), dir.path());
    game.resize(24, 80);
    ASSERT_TRUE(game.waitFor("4.Exit"));
    game.send("2\n");
    ASSERT_TRUE(game.waitForKeyRead());
    const std::size_t lastLine = help.rfind('\n', help.size() - 2) + 1;
    ASSERT_TRUE(game.waitFor(help.substr(lastLine, help.size() - 1 - lastLine) + lineEnd));
    const std::string output = game.output();
    const std::vector<std::string> lines = shownLines(output.substr(output.rfind("\x1b[H")));
    // The last line is the one the cursor rests on after the text, where the pause waits.
    EXPECT_LE(lines.size(), 23u);
    EXPECT_EQ(lines.back(), "");
    for (const std::string& line : lines) {
        EXPECT_LE(columnsOf(line), 80u) << line;
    }
    EXPECT_NE(help.find("Robat"), std::string::npos);
    EXPECT_NE(help.find("GameHistory.txt"), std::string::npos);
}

}  // namespace
