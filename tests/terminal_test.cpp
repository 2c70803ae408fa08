// The console at a real terminal: the built game in a pseudo-terminal, keys typed as a
// terminal sends them, and what reaches the screen counted and compared.
#include "deadline.h"
#include "process.h"
#include "pty_session.h"
#include "screens.h"
#include "test_support.h"
#include "text_helpers.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Main menu, a 4 x 4 board, two players: the game then waits for the first key.
const std::string fourByFourGame = "1\n4\n2\nAnn\nBob\n";
// How a screen whose last line ends with a newline ends at the terminal: the terminal's
// output processing turns the newline into CR LF; the next line is erased, and all below it.
const std::string screenEnd = "\r\n\x1b[K\x1b[J";

// How a screen of the 4 x 4 board ends at the terminal: the bottom border, and the rest of
// the screen erased.
const std::string fourByFourEnd = "└─────────┘" + screenEnd;

// Waits for the screen the game draws again by itself (after a resize, or a stop and fg):
// once it has written that screen and waits for the next key, all it printed is taken.
std::string redrawnScreen(PtySession& game, long writesBefore) {
    EXPECT_TRUE(game.waitUntil([&](const std::string&) {
        return finishedWrites(game.pid()) > writesBefore;
    })) << "nothing written again";
    EXPECT_TRUE(game.waitForKeyRead());
    return game.takeOutput();
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string procFile(const PtySession& game, const std::string& name) {
    std::ifstream file("/proc/" + std::to_string(game.pid()) + "/" + name);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// How often the program has gone to sleep of its own accord: unchanged while it sleeps on.
std::string voluntarySleeps(const PtySession& game) {
    const std::string status = procFile(game, "status");
    const std::size_t at = status.find("voluntary_ctxt_switches:");
    return at == std::string::npos ? "" : status.substr(at, status.find('\n', at) - at);
}

// The timeout, in milliseconds, of the select on standard input that the program sleeps in,
// or -1 when it sleeps in no such select. Read from the program's own memory, where the
// kernel leaves the timeout it was given until the call returns; the sleep is checked to be
// the same one before and after the read.
long selectTimeoutMs(const PtySession& game) {
    long number = -1;
    std::string args[5];
    if (!sleepingCall(game.pid(), number, args)) {
        return -1;
    }
    const bool isSelect = number == SYS_pselect6;
#ifdef SYS_select
    const bool isOldSelect = number == SYS_select;
#else
    const bool isOldSelect = false;
#endif
    if (!(isSelect || isOldSelect) || args[0] != "0x1" || args[4] == "0x0") {
        return -1;
    }
    const std::string sleeps = voluntarySleeps(game);
    const std::string memory = "/proc/" + std::to_string(game.pid()) + "/mem";
    const int fd = open(memory.c_str(), O_RDONLY);
    long long timeout[2] = {-1, -1};  // seconds, then microseconds (select) or nanoseconds
    const ssize_t got =
        pread(fd, timeout, sizeof timeout, static_cast<off_t>(std::stoull(args[4], nullptr, 16)));
    close(fd);
    long numberAfter = -1;
    std::string argsAfter[5];
    if (got != static_cast<ssize_t>(sizeof timeout) ||
        !sleepingCall(game.pid(), numberAfter, argsAfter) || numberAfter != number ||
        argsAfter[4] != args[4] || voluntarySleeps(game) != sleeps) {
        return -1;
    }
    return timeout[0] * 1000 + timeout[1] / (isOldSelect ? 1000 : 1000000);
}

// Waits until the program sleeps in a select with a timeout on standard input: waiting for
// the next byte of a key. Its timeout, or -1 when it does not come to that.
long nextByteWaitMs(PtySession& game) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        const long timeout = selectTimeoutMs(game);
        if (timeout >= 0) {
            return timeout;
        }
        game.waitUntil([](const std::string&) { return false; }, 1);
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
        EXPECT_TRUE(endsWith(game_.takeOutput(), fourByFourEnd));
    }

    PtySession& session() { return game_; }

    // Presses a key and returns all it brings, once the game waits for the next key.
    std::string press(const std::string& key) {
        game_.send(key);
        EXPECT_TRUE(game_.waitForKeyRead()) << "after " << testing::PrintToString(key);
        return game_.takeOutput();
    }

    // The playing view after one key, as the game draws it; the reference for redraws.
    std::string viewAfter(const std::string& key) {
        const std::string view = press(key);
        EXPECT_TRUE(endsWith(view, fourByFourEnd)) << testing::PrintToString(view);
        EXPECT_NE(view.find("Ann turn :"), std::string::npos) << view;
        return view;
    }

private:
    TempWorkDir dir_;
    PtySession game_;
};

// The bytes of an arrow come one at a time, each after the game has begun to wait for it,
// as over a slow link. The game is stopped while a byte is typed, so however late the test
// is, the byte arrives within the wait.
TEST(terminal_test, an_arrow_whose_bytes_come_apart_is_one_arrow) {
    FourByFourGame game;
    PtySession& session = game.session();
    const std::string up = game.viewAfter("w");
    game.viewAfter("s");  // back where it started
    for (const std::string byte : {"\x1b", "[", "A"}) {
        if (byte != "\x1b") {
            session.sendSignal(SIGSTOP);
            ASSERT_TRUE(session.waitStopped());
            session.send(byte);
            session.sendSignal(SIGCONT);
        } else {
            session.send(byte);
        }
        if (byte != "A") {
            // Bytes that a slow link delivers 200 ms apart are still one key.
            EXPECT_GE(nextByteWaitMs(session), 200) << "after " << testing::PrintToString(byte);
        }
    }
    ASSERT_TRUE(session.waitForKeyRead());
    EXPECT_TRUE(session.waitUntil([&](const std::string& shown) { return endsWith(shown, up); }))
        << "not one Up: " << testing::PrintToString(session.takeOutput());
}

TEST(terminal_test, a_lone_escape_is_one_key_without_waiting_for_the_next) {
    FourByFourGame game;
    const std::string view = game.viewAfter("x");
    // Told after the wait for the rest of a sequence, not when some later key comes.
    EXPECT_EQ(game.press("\x1b"), view);
}

// Mouse reports and terminals' answers (left on, or asked for, by a program run before) are
// one key each, and rxvt's arrows with Shift, Ctrl or Alt steer as the arrows do.
TEST(terminal_test, answers_and_mouse_reports_are_one_key_and_rxvt_arrows_steer) {
    FourByFourGame game;
    const std::string still = game.viewAfter("x");
    for (const std::string other :
         {"\x1b]11;rgb:dddd/dddd/dddd\x1b\\", "\x1b[M ad", "\x1bP1$r0m\x1b\\"}) {
        EXPECT_EQ(game.press(other), still) << testing::PrintToString(other);
    }
    const std::string up = game.viewAfter("w");
    for (const std::string arrow : {"\x1b[a", "\x1bOa", "\x1b\x1b[A"}) {
        game.viewAfter("s");
        EXPECT_EQ(game.press(arrow), up) << testing::PrintToString(arrow);
    }
}

// A signal neither ends nor restarts the wait for the rest of a key. A lone Escape ends the
// "Invalid Move" pause while the window is resized again each time the game has gone back to
// waiting for the byte after it: it is told once the wait after its arrival has run out,
// however many resizes come meanwhile. Were each resize to start the wait again, the game
// would wait for ever.
TEST(terminal_test, resizes_while_a_lone_escape_waits_neither_end_nor_restart_the_wait) {
    FourByFourGame game;
    PtySession& session = game.session();
    ASSERT_NE(game.press("\r").find("Invalid Move"), std::string::npos);
    session.send("\x1b");
    ASSERT_GE(nextByteWaitMs(session), 0);
    const Deadline never(10000);
    int resizes = 0;
    while (selectTimeoutMs(session) >= 0 || !waitsForInput(session.pid())) {
        ASSERT_FALSE(never.passed()) << "the Escape was not told after " << resizes << " resizes";
        const std::string sleeps = voluntarySleeps(session);
        session.sendSignal(SIGWINCH);
        ++resizes;
        // Woken by the signal, it sleeps again: in the same wait, or in the next key read.
        session.waitUntil(
            [&](const std::string&) {
                return voluntarySleeps(session) != sleeps &&
                       (selectTimeoutMs(session) >= 0 || waitsForInput(session.pid()));
            },
            never.left());
    }
    EXPECT_GT(resizes, 0);
    ASSERT_TRUE(session.waitForKeyRead());
    session.takeOutput();
    EXPECT_NE(game.press("\r").find("Invalid Move"), std::string::npos)
        << "the Escape did not end the pause";
}

// The clear and the view after it reach the terminal together, so the screen never flickers.
TEST(terminal_test, each_key_press_reaches_the_terminal_in_one_write) {
    FourByFourGame game;
    PtySession& session = game.session();
    for (const std::string key : {"x", "d", "a", "\x1b[B", "\x1b[A", "\r"}) {
        const long before = finishedWrites(session.pid());
        session.send(key);
        ASSERT_TRUE(session.waitForKeyRead());
        EXPECT_EQ(finishedWrites(session.pid()) - before, 1)
            << "writes for " << testing::PrintToString(key);
    }
}

// Clearing the whole display would push the old screen into many terminals' scrollback, one
// screen per key. The screen itself is the one the game prints through a pipe.
TEST(terminal_test, a_redraw_overwrites_the_screen_from_the_top_left) {
    TempWorkDir dir;
    const PipedRun piped = runPiped(reversiBinary(), dir.path(), fourByFourGame + "d");
    const std::string pipedView = lastFrame(piped.output);
    ASSERT_NE(pipedView.find("│ . x . . │ \n"), std::string::npos) << pipedView;

    FourByFourGame game;
    const std::string expected = sentToTerminal(clearSequence + pipedView);
    EXPECT_EQ(game.press("d"), expected);
    EXPECT_EQ(game.session().output().find(clearSequence), std::string::npos);
}

// What a terminal shows after it is sent some bytes: as much of one as the game's output
// needs (characters, CR, LF, the cursor home, erasing a line or the screen), so a test can see
// what is left on the screen. A line feed on the last line scrolls a line into the history.
class TerminalScreen {
public:
    TerminalScreen(int lines, int columns)
        : cells_(static_cast<std::size_t>(lines),
                 std::vector<std::string>(static_cast<std::size_t>(columns), " ")) {}

    void show(const std::string& bytes) {
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            if (bytes[k] == '\x1b' && k + 1 < bytes.size() && bytes[k + 1] == '[') {
                std::size_t end = k + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) {
                    ++end;
                }
                control(bytes.substr(k + 2, end - k - 2), end < bytes.size() ? bytes[end] : 0);
                k = end;
            } else if (bytes[k] == '\r') {
                column_ = 0;
            } else if (bytes[k] == '\n') {
                lineFeed();
            } else if ((static_cast<unsigned char>(bytes[k]) & 0xc0) == 0x80 && column_ > 0) {
                cell(line_, column_ - 1) += bytes[k];  // the rest of a UTF-8 character
            } else {
                put(bytes[k]);
            }
        }
    }

    // The lines shown, without the blanks at their ends.
    std::vector<std::string> lines() const {
        std::vector<std::string> shown;
        for (const auto& row : cells_) {
            std::string line;
            for (const std::string& character : row) {
                line += character;
            }
            shown.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        }
        return shown;
    }

    int scrolledIntoHistory() const { return scrolled_; }

private:
    std::string& cell(std::size_t line, std::size_t column) { return cells_[line][column]; }

    void put(char character) {
        if (column_ == cells_[0].size()) {
            column_ = 0;
            lineFeed();
        }
        cell(line_, column_++) = std::string(1, character);
    }

    void lineFeed() {
        if (line_ + 1 < cells_.size()) {
            ++line_;
            return;
        }
        cells_.erase(cells_.begin());
        cells_.emplace_back(cells_[0].size(), " ");
        ++scrolled_;
    }

    void eraseLine(std::size_t line, std::size_t from) {
        for (std::size_t column = from; column < cells_[line].size(); ++column) {
            cell(line, column) = " ";
        }
    }

    void control(const std::string& parameters, char final) {
        if (final == 'H' && parameters.empty()) {
            line_ = 0;
            column_ = 0;
        } else if (final == 'K' && parameters.empty()) {
            eraseLine(line_, column_);
        } else if (final == 'J') {
            const bool all = parameters == "2";
            eraseLine(line_, all ? 0 : column_);
            for (std::size_t line = all ? 0 : line_ + 1; line < cells_.size(); ++line) {
                eraseLine(line, 0);
            }
        } else if (final != 'm') {
            ADD_FAILURE() << "a control sequence the game does not send: " << parameters << final;
        }
    }

    std::vector<std::vector<std::string>> cells_;
    std::size_t line_ = 0;
    std::size_t column_ = 0;
    int scrolled_ = 0;
};

// The main menu drawn over the help text: nothing of the longer, wider screen is left, and
// nothing went into the terminal's history.
TEST(terminal_test, a_smaller_screen_leaves_nothing_of_the_one_before) {
    TempWorkDir dir;
    std::string help;
    for (int line = 0; line < 12; ++line) {
        help += std::string(70, static_cast<char>('a' + line)) + "\n";
    }
    writeFile("Help.txt", help);
    PtySession game(reversiBinary(), dir.path());
    game.resize(24, 80);
    ASSERT_TRUE(game.waitFor("4.Exit" + screenEnd));
    game.send("2\n");
    ASSERT_TRUE(game.waitForKeyRead());
    game.send("k");
    ASSERT_TRUE(game.waitFor("4.Exit" + screenEnd));
    TerminalScreen screen(24, 80);
    screen.show(game.output());
    std::vector<std::string> expected = {"1.Newgame", "2.Help", "3.Game History", "4.Exit"};
    expected.resize(24);
    EXPECT_EQ(screen.lines(), expected);
    EXPECT_EQ(screen.scrolledIntoHistory(), 0);
}

TEST(terminal_test, a_resize_during_a_key_read_draws_the_screen_again) {
    FourByFourGame game;
    const std::string view = game.viewAfter("d");
    PtySession& session = game.session();
    const long writes = finishedWrites(session.pid());
    session.resize(30, 100);
    EXPECT_EQ(redrawnScreen(session, writes), view);
}

TEST(terminal_test, ctrl_z_and_fg_draw_the_screen_again) {
    FourByFourGame game(true);
    const std::string view = game.viewAfter("d");
    PtySession& session = game.session();
    const long writes = finishedWrites(session.pid());
    session.sendSignal(SIGTSTP);
    ASSERT_TRUE(session.waitStopped());
    session.sendSignal(SIGCONT);
    EXPECT_EQ(redrawnScreen(session, writes), view);
}

// How every screen of a 20 x 20 board ends at the terminal.
std::string twentyByTwentyEnd() {
    std::string border = "└";
    for (int k = 0; k < 41; ++k) {
        border += "─";
    }
    return border + "┘" + screenEnd;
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
    const std::string view = big.output().substr(big.output().rfind(screenStartAtTerminal));
    // Turn line, scores, 22 board lines, the blank lines and the cursor's line; 44 columns.
    const std::string notice =
        sentToTerminal(clearSequence + "Make the terminal at least 28 lines by 44 columns\n");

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
        EXPECT_EQ(game.takeOutput(), notice);
    }
    long writes = finishedWrites(game.pid());
    game.resize(27, 44);
    EXPECT_EQ(redrawnScreen(game, writes), notice);
    writes = finishedWrites(game.pid());
    game.resize(28, 44);
    EXPECT_EQ(redrawnScreen(game, writes), view);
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
    ASSERT_TRUE(game.waitFor(help.substr(lastLine, help.size() - 1 - lastLine) + screenEnd));
    // Shown whole; the pause waits on the line after it.
    const std::string shown = lastFrame(fromTerminal(game.output()));
    EXPECT_EQ(shown, help);
    const std::vector<std::string> lines = splitLines(shown);
    EXPECT_LE(lines.size(), 22u);
    for (const std::string& line : lines) {
        EXPECT_LE(columnsOf(line), 80u) << line;
    }
    EXPECT_NE(help.find("Robat"), std::string::npos);
    EXPECT_NE(help.find("GameHistory.txt"), std::string::npos);
}

// Pasted keys arrive while the game is still redrawing for the ones before: every one is
// taken, one redraw each, and none is echoed between the screens.
TEST(terminal_test, a_paste_of_many_keys_loses_none_and_echoes_none) {
    constexpr int keys = 20000;
    FourByFourGame game;
    PtySession& session = game.session();
    const std::string view = game.viewAfter("x");
    std::atomic<bool> pasted{false};
    std::thread paste([&] {
        session.send(std::string(keys, 'x'));
        pasted = true;
    });
    // The screens are read meanwhile, or the game would wait to write them; taken as they
    // come, so that each look at what is new is short.
    std::string shown;
    const auto takeSome = [&] {
        session.waitUntil([](const std::string& pending) { return !pending.empty(); }, 50);
        shown += session.takeOutput();
    };
    while (!pasted) {
        takeSome();
    }
    paste.join();
    ASSERT_TRUE(session.waitForKeyRead(60000));
    shown += session.takeOutput();
    EXPECT_EQ(countOccurrences(shown, view), static_cast<std::size_t>(keys));
    EXPECT_EQ(shown.size(), view.size() * keys) << "more than the screens";
}

// A terminal that another program left raw, as `stty raw -echo` does. The shell writes the
// modes it leaves to a file, then becomes the game.
class RawTerminalGame {
public:
    explicit RawTerminalGame(bool asShellJob = false)
        : game_("/bin/sh", dir_.path(),
                {"-c", "stty raw -echo && stty -g >raw.modes && exec '" + reversiBinary() + "'"},
                asShellJob) {
        EXPECT_TRUE(game_.waitFor("4.Exit" + screenEnd));
    }

    PtySession& session() { return game_; }

    // The terminal's modes are those that stty left.
    void expectRawModes() {
        std::istringstream fields(readFile(dir_.path() + "/raw.modes"));
        std::vector<unsigned long> values;
        std::string field;
        while (std::getline(fields, field, ':')) {
            values.push_back(std::stoul(field, nullptr, 16));
        }
        ASSERT_GE(values.size(), 4u + NCCS);
        const termios now = game_.modes();
        EXPECT_EQ(now.c_iflag, values[0]);
        EXPECT_EQ(now.c_oflag, values[1]);
        EXPECT_EQ(now.c_cflag, values[2]);
        EXPECT_EQ(now.c_lflag, values[3]);
        for (std::size_t i = 0; i < NCCS; ++i) {
            EXPECT_EQ(now.c_cc[i], values[4 + i]) << "c_cc[" << i << "]";
        }
    }

private:
    TempWorkDir dir_;
    PtySession game_;
};

TEST(terminal_test, a_terminal_left_raw_still_echoes_lines_and_draws_the_board_straight) {
    RawTerminalGame raw;
    PtySession& game = raw.session();
    game.takeOutput();
    // Enter at a raw terminal sends CR, as at any other in key mode.
    game.send("1\r");
    ASSERT_TRUE(game.waitForLineRead());
    EXPECT_EQ(game.takeOutput(), "1\r\n" + sentToTerminal(clearSequence + sizePrompt)) << "no echo";
    game.send("4\r2\rAnn\rBob\r");
    ASSERT_TRUE(game.waitForKeyRead());
    const std::string shown = game.takeOutput();
    EXPECT_TRUE(endsWith(
        shown, sentToTerminal(clearSequence + bareBoard({"....", ".WB.", ".BW.", "...."}))))
        << "a staircase: " << testing::PrintToString(shown);
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.wait().code, 128 + SIGTERM);
    raw.expectRawModes();
}

// Ctrl-Z at a line read gives the shell the raw terminal it left; after fg the line read
// echoes again.
TEST(terminal_test, ctrl_z_at_a_line_read_gives_back_the_modes_found_and_fg_echoes_again) {
    RawTerminalGame raw(true);
    PtySession& game = raw.session();
    game.sendSignal(SIGTSTP);
    ASSERT_TRUE(game.waitStopped());
    raw.expectRawModes();
    game.sendSignal(SIGCONT);
    // Continued, the game sets its line mode again before it goes back to the read.
    ASSERT_TRUE(
        game.waitUntil([&](const std::string&) { return (game.modes().c_lflag & ICANON) != 0; }));
    game.takeOutput();
    game.send("4\r");
    EXPECT_TRUE(game.waitFor("4\r\n"));
    EXPECT_EQ(game.wait().code, 0);
    raw.expectRawModes();
}

// Keys typed ahead at a pause, with Enter as the CR a terminal in key mode sends: the lines
// they make fill the menus, and the game then waits for a key in key mode.
TEST(terminal_test, lines_typed_ahead_at_a_pause_end_at_their_cr) {
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    ASSERT_TRUE(game.waitFor("4.Exit\r\n"));
    game.send("2\n");
    ASSERT_TRUE(game.waitForKeyRead());
    game.send("x1\r4\r2\rAnn\rBob\r");
    ASSERT_TRUE(game.waitForKeyRead()) << "no key read: " << testing::PrintToString(game.output());
    ASSERT_TRUE(game.waitFor("└─────────┘\r\n"));
    game.send("d");
    EXPECT_TRUE(game.waitFor("Ann turn :"));
}

// At a terminal a LF is the second half of a CR LF only when it comes in the same read as
// the CR (a paste); typed on its own afterwards (Ctrl-J) it is a key. Enter on the empty
// corner of the 4 x 4 start is not a move, so it waits at "Invalid Move" for a key.
TEST(terminal_test, a_lf_typed_after_a_cr_is_a_key_of_its_own) {
    const auto pausesAtInvalidMove = [](const std::string& shown) {
        return shown.find("Invalid Move") != std::string::npos;
    };
    FourByFourGame game;
    ASSERT_TRUE(pausesAtInvalidMove(game.press("\r")));
    game.press("\n");
    // Back at the move, Enter is refused again; still in the pause, it would end it.
    EXPECT_TRUE(pausesAtInvalidMove(game.press("\r"))) << "the LF did not end the pause";

    game.press("w");
    ASSERT_TRUE(pausesAtInvalidMove(game.press("\r\n")));
    EXPECT_FALSE(pausesAtInvalidMove(game.press("\r"))) << "a pasted CR LF made two keys";
}

TEST(terminal_test, leaving_resets_the_text_attributes) {
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "Exit");
        TempWorkDir dir;
        PtySession game(reversiBinary(), dir.path());
        ASSERT_TRUE(game.waitFor("4.Exit"));
        if (bySignal) {
            game.sendSignal(SIGTERM);
        } else {
            game.send("4\n");
        }
        game.wait();
        const std::string& output = game.output();
        ASSERT_GE(output.size(), 4u);
        EXPECT_EQ(output.substr(output.size() - 4), "\x1b[0m");
    }
}

}  // namespace
