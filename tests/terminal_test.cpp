// The console at a real terminal: the built game in a pseudo-terminal, keys typed as a
// terminal sends them, and what reaches the screen counted and compared.
#include "deadline.h"
#include "history_record.h"
#include "process.h"
#include "pty_session.h"
#include "screens.h"
#include "terminal_emulator.h"
#include "test_support.h"
#include "text_helpers.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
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
        // A millisecond between looks, taking what the game prints meanwhile: the select is
        // seen in /proc, not on the screen.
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
        EXPECT_TRUE(game_.waitForLineRead());
        game_.send(fourByFourGame);
        EXPECT_TRUE(game_.waitForKeyRead());
        EXPECT_EQ(shown(), shownFresh(bareBoard({"....", ".WB.", ".BW.", "...."})));
        game_.takeOutput();
    }

    PtySession& session() { return game_; }

    // What the terminal shows now.
    std::string shown() const { return shownAfter(game_.output()); }

    // Presses a key and returns all it brings, once the game waits for the next key.
    std::string press(const std::string& key) {
        game_.send(key);
        EXPECT_TRUE(game_.waitForKeyRead()) << "after " << testing::PrintToString(key);
        return game_.takeOutput();
    }

    // The playing view the terminal shows after one key.
    std::string viewAfter(const std::string& key) {
        press(key);
        const std::string view = shown();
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
    EXPECT_EQ(game.shown(), up) << "not one Up";
}

TEST(terminal_test, a_lone_escape_is_one_key_without_waiting_for_the_next) {
    FourByFourGame game;
    const std::string view = game.viewAfter("x");
    // Told after the wait for the rest of a sequence, not when some later key comes.
    game.press("\x1b");
    EXPECT_EQ(game.shown(), view);
}

// Mouse reports and terminals' answers (left on, or asked for, by a program run before) are
// one key each, and rxvt's arrows with Shift, Ctrl or Alt steer as the arrows do.
TEST(terminal_test, answers_and_mouse_reports_are_one_key_and_rxvt_arrows_steer) {
    FourByFourGame game;
    const std::string still = game.viewAfter("x");
    for (const std::string other :
         {"\x1b]11;rgb:dddd/dddd/dddd\x1b\\", "\x1b[M ad", "\x1bP1$r0m\x1b\\"}) {
        game.press(other);
        EXPECT_EQ(game.shown(), still) << testing::PrintToString(other);
    }
    const std::string up = game.viewAfter("w");
    for (const std::string arrow : {"\x1b[a", "\x1bOa", "\x1b\x1b[A"}) {
        game.viewAfter("s");
        game.press(arrow);
        EXPECT_EQ(game.shown(), up) << testing::PrintToString(arrow);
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
// screen per key. The screen itself is the one the game prints through a pipe; drawn whole
// (Ctrl-L), it is overwritten from the top left, with the cursor hidden again.
TEST(terminal_test, a_redraw_overwrites_the_screen_from_the_top_left) {
    TempWorkDir dir;
    const PipedRun piped = runPiped(reversiBinary(), dir.path(), fourByFourGame + "d");
    const std::string pipedView = lastFrame(piped.output);
    ASSERT_NE(pipedView.find("│ . x . . │ \n"), std::string::npos) << pipedView;

    FourByFourGame game;
    game.press("d");
    EXPECT_EQ(game.shown(), shownFresh(pipedView));
    EXPECT_EQ(game.press("\x0c"), hideCursor + sentToTerminal(clearSequence + pipedView));
    EXPECT_EQ(game.session().output().find(clearSequence), std::string::npos);
}

// The main menu drawn over the help text: nothing of the longer, wider screen is left, and
// nothing went into the terminal's history.
// A screen too long to keep goes out as it comes, to its very end; the screen after it is
// drawn whole, as what the terminal shows is no longer known.
TEST(terminal_test, a_screen_too_long_to_keep_is_shown_to_its_end_and_the_next_one_whole) {
    TempWorkDir dir;
    writeFile("Help.txt", std::string(1 << 20, 'h') + "\nthe last line\n");
    PtySession game(reversiBinary(), dir.path());
    ASSERT_TRUE(game.waitForLineRead());
    game.resize(24, 80);
    game.send("2\n");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_NE(game.output().find("the last line\r\n"), std::string::npos);
    game.send("x");
    ASSERT_TRUE(game.waitForLineRead());
    EXPECT_EQ(shownAfter(game.output(), 24, 80), shownFresh(mainMenu, 24, 80));
}

// The echo of a line typed on the window's last row scrolls the window up: the next screen is
// drawn on what the terminal shows after that, not before. The help here begins as the menu
// does, so a row taken for unchanged would keep the menu's row below it. With two lines typed
// there, the first empty, which the number read passes over, each echo scrolls the window, and
// the second comes where the first left the terminal's cursor, which the game no longer knows.
TEST(terminal_test, lines_typed_on_the_last_row_scroll_and_the_next_screen_is_whole) {
    for (const std::string& before : {std::string(), std::string("\n")}) {
        SCOPED_TRACE(before.empty() ? "one line" : "an empty line first");
        TempWorkDir dir;
        const std::string help = "1.Newgame\n2.Help\n";
        writeFile("Help.txt", help);
        PtySession game(reversiBinary(), dir.path());
        ASSERT_TRUE(game.waitForLineRead());
        game.resize(5, 40);
        // Help and back, so that the menu is drawn in the window of five rows: its four lines,
        // and the prompt on the last row.
        game.send("2\n");
        ASSERT_TRUE(game.waitForKeyRead());
        game.send("x");
        ASSERT_TRUE(game.waitForLineRead());
        if (!before.empty()) {
            game.send(before);
            ASSERT_TRUE(game.waitForLineRead());
        }
        game.send("2\n");
        ASSERT_TRUE(game.waitForKeyRead());
        EXPECT_EQ(shownAfter(game.output(), 5, 40), shownFresh(help, 5, 40));
    }
}

TEST(terminal_test, a_smaller_screen_leaves_nothing_of_the_one_before) {
    TempWorkDir dir;
    std::string help;
    for (int line = 0; line < 12; ++line) {
        help += std::string(70, static_cast<char>('a' + line)) + "\n";
    }
    writeFile("Help.txt", help);
    PtySession game(reversiBinary(), dir.path());
    // Resized in the first read, so that the resize is seen to end it; the menu is drawn
    // again.
    ASSERT_TRUE(game.waitForLineRead());
    game.resize(24, 80);
    game.send("2\n");
    ASSERT_TRUE(game.waitForKeyRead());
    game.send("k");
    ASSERT_TRUE(game.waitForLineRead());
    TerminalEmulator screen(24, 80);
    screen.feed(game.output());
    std::vector<std::string> expected = splitLines(mainMenu);
    expected.resize(24);
    EXPECT_EQ(screen.lines(), expected);
    EXPECT_EQ(screen.scrolledIntoHistory(), 0);
}

// The terminal's content is not known after either: the screen is drawn whole, as Ctrl-L
// draws it.
TEST(terminal_test, a_resize_during_a_key_read_draws_the_screen_again) {
    FourByFourGame game;
    game.viewAfter("d");
    const std::string whole = game.press("\x0c");
    PtySession& session = game.session();
    const long writes = finishedWrites(session.pid());
    session.resize(30, 100);
    EXPECT_EQ(redrawnScreen(session, writes), whole);
}

// Stopped (Ctrl-Z), then continued at once in the foreground (fg), or first in the
// background (bg), where the game, which needs the terminal, stops again at its read.
void continueAfterCtrlZ(PtySession& game, bool inBackgroundFirst) {
    if (inBackgroundFirst) {
        ASSERT_TRUE(game.shellTakesTerminal());
        ASSERT_TRUE(game.continueInBackground());
        ASSERT_TRUE(game.waitStopped());
    }
    ASSERT_TRUE(game.continueInForeground());
}

// Drawn once, after fg: nothing is drawn over the shell while the game is in the background.
TEST(terminal_test, ctrl_z_and_fg_draw_the_screen_again) {
    for (const bool inBackgroundFirst : {false, true}) {
        SCOPED_TRACE(inBackgroundFirst ? "bg, then fg" : "fg");
        FourByFourGame game(true);
        game.viewAfter("d");
        const std::string whole = game.press("\x0c");
        PtySession& session = game.session();
        const long writes = finishedWrites(session.pid());
        session.sendSignal(SIGTSTP);
        ASSERT_TRUE(session.waitStopped());
        continueAfterCtrlZ(session, inBackgroundFirst);
        // The shell gets the terminal's cursor shown; the screen drawn after fg hides it
        // again.
        EXPECT_EQ(redrawnScreen(session, writes), showCursor + whole);
    }
}

// Types the keys one by one, each once the game waits for it.
void typeKeys(PtySession& game, const std::string& keys) {
    for (char key : keys) {
        game.send(std::string(1, key));
        ASSERT_TRUE(game.waitForKeyRead());
    }
}

TEST(terminal_test, a_board_too_big_for_the_terminal_is_told_and_drawn_once_it_fits) {
    TempWorkDir dir;
    const std::string twentyByTwenty = "1\n20\n2\nAnn Bob\n";
    PtySession big(reversiBinary(), dir.path());
    big.send(twentyByTwenty);
    ASSERT_TRUE(big.waitForKeyRead());
    typeKeys(big, "dd");
    const std::string view = shownAfter(big.output());
    // Turn line, scores, 22 board lines, the blank lines and the cursor's line; 44 columns.
    const std::string notice =
        sentToTerminal(clearSequence + "Make the terminal at least 28 lines by 44 columns\n");

    PtySession game(reversiBinary(), dir.path());
    game.resize(24, 80);
    game.send(twentyByTwenty);
    ASSERT_TRUE(game.waitForKeyRead());
    // The bare board of the first screen fits in 24 lines; the playing view does not. Keys
    // are taken all the same, the terminal's cursor hidden at each as at every key wait.
    EXPECT_EQ(shownAfter(game.output()).find("Make the terminal"), std::string::npos);
    game.takeOutput();
    for (int press = 0; press < 2; ++press) {
        game.send("d");
        ASSERT_TRUE(game.waitForKeyRead());
        EXPECT_EQ(game.takeOutput(), hideCursor + notice);
    }
    long writes = finishedWrites(game.pid());
    game.resize(27, 44);
    // Broken between words to fit.
    EXPECT_EQ(redrawnScreen(game, writes),
              hideCursor + sentToTerminal(clearSequence +
                                          "Make the terminal at least 28 lines by 44\ncolumns\n"));
    writes = finishedWrites(game.pid());
    game.resize(28, 44);
    const std::string redrawn = redrawnScreen(game, writes);
    EXPECT_EQ(redrawn.substr(0, hideCursor.size()), hideCursor);
    EXPECT_EQ(shownAfter(game.output()), view);
}

// The playing view is a column wider than the bare board the game ends on: in a window as
// wide as that board, each screen is measured for itself, so the final one is drawn where the
// playing views before it were told by the notice.
TEST(terminal_test, the_final_board_is_drawn_in_a_window_too_narrow_for_the_playing_view) {
    // Twelve moves from the top-left corner, without a pass, that end a 4 x 4 game.
    const std::string wholeGame = "d\ra\rs\rwdd\rd\rssaaa\rs\rwwddd\rs\rsaa\rd\rd\r";
    TempWorkDir dir;
    const PipedRun piped = runPiped(reversiBinary(), dir.path(), fourByFourGame + wholeGame);
    const std::string finalScreen = lastFrame(piped.output);
    ASSERT_NE(finalScreen.find("Game Finished"), std::string::npos) << finalScreen;
    PtySession game(reversiBinary(), dir.path());
    game.resize(24, 11);
    game.send(fourByFourGame);
    ASSERT_TRUE(game.waitForKeyRead());
    typeKeys(game, wholeGame.substr(0, wholeGame.size() - 1));
    EXPECT_NE(shownAfter(game.output(), 24, 11).find("Make"), std::string::npos);
    typeKeys(game, "\r");
    EXPECT_EQ(shownAfter(game.output(), 24, 11), shownFresh(finalScreen, 24, 11));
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
    // Resized in the first read, so that the resize is seen to end it.
    ASSERT_TRUE(game.waitForLineRead());
    game.resize(24, 80);
    game.send("2\n");
    ASSERT_TRUE(game.waitForKeyRead());
    // Shown whole; the pause waits on the line after it.
    TerminalEmulator terminal(24, 80);
    terminal.feed(game.output());
    EXPECT_EQ(terminal.text(), shownFresh(help, 24, 80));
    EXPECT_EQ(terminal.scrolledIntoHistory(), 0);
    EXPECT_EQ(terminal.cursorLine(), static_cast<int>(splitLines(help).size()));
    const std::vector<std::string> lines = splitLines(help);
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
    game.viewAfter("d");
    game.viewAfter("a");
    // Right and back: each key moves the x, and sends the same change each time.
    std::string view = game.press("d");
    view += game.press("a");
    std::string pairs;
    for (int k = 0; k < keys / 2; ++k) {
        pairs += "da";
    }
    std::atomic<bool> pasted{false};
    std::thread paste([&] {
        session.send(pairs);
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
    EXPECT_EQ(countOccurrences(shown, view), static_cast<std::size_t>(keys / 2));
    EXPECT_EQ(shown.size(), view.size() * keys / 2) << "more than the screens";
}

// A terminal that another program left raw, as `stty raw -echo` does. The shell writes the
// modes it leaves to a file, then becomes the game.
class RawTerminalGame {
public:
    explicit RawTerminalGame(bool asShellJob = false)
        : game_("/bin/sh", dir_.path(),
                {"-c", "stty raw -echo && stty -g >raw.modes && exec '" + reversiBinary() + "'"},
                asShellJob) {
        // The game's own line mode is on once it reads.
        EXPECT_TRUE(game_.waitForLineRead());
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
    EXPECT_EQ(game.takeOutput().substr(0, 3), "1\r\n") << "no echo";
    EXPECT_EQ(shownAfter(game.output()), shownFresh(sizePrompt));
    game.send("4\r2\rAnn\rBob\r");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(shownAfter(game.output()), shownFresh(bareBoard({"....", ".WB.", ".BW.", "...."})))
        << "a staircase";
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.wait().code, 128 + SIGTERM);
    raw.expectRawModes();
}

// A terminal that another program left with modes of its own: Enter (CR, as a terminal sends
// it) still ends lines and plays moves, the first key read waits for a key, and a name keeps
// its characters. (The game is not waited for at the end: with the modes given back, the
// support's marker for the end of the output would come back in upper case.)
TEST(terminal_test, a_terminal_left_with_odd_input_modes_still_plays) {
    for (const std::string modes : {"igncr", "-icrnl", "inlcr", "min 0", "-icanon min 0 time 0",
                                    "istrip", "iuclc", "olcuc"}) {
        SCOPED_TRACE("stty " + modes);
        TempWorkDir dir;
        PtySession game("/bin/sh", dir.path(),
                        {"-c", "stty " + modes + " && exec '" + reversiBinary() + "'"});
        ASSERT_TRUE(game.waitForLineRead());
        game.send("1\r4\r2\rZo\xc3\xab\rBob\r");
        ASSERT_TRUE(game.waitForKeyRead()) << "no key read";
        EXPECT_EQ(shownAfter(game.output()),
                  shownFresh(bareBoard({"....", ".WB.", ".BW.", "...."})));
        game.send("d");
        ASSERT_TRUE(game.waitForKeyRead());
        EXPECT_NE(shownAfter(game.output()).find("Zo\xc3\xab turn :"), std::string::npos);
        game.send("\r");
        ASSERT_TRUE(game.waitForKeyRead());
        EXPECT_NE(shownAfter(game.output()).find("Bob turn :"), std::string::npos)
            << "no move played";
    }
}

// Ctrl-Z at a line read gives the shell the raw terminal it left; after fg the line read
// echoes again.
TEST(terminal_test, ctrl_z_at_a_line_read_gives_back_the_modes_found_and_fg_echoes_again) {
    for (const bool inBackgroundFirst : {false, true}) {
        SCOPED_TRACE(inBackgroundFirst ? "bg, then fg" : "fg");
        RawTerminalGame raw(true);
        PtySession& game = raw.session();
        game.sendSignal(SIGTSTP);
        ASSERT_TRUE(game.waitStopped());
        raw.expectRawModes();
        continueAfterCtrlZ(game, inBackgroundFirst);
        // Continued, the game sets its line mode again before it goes back to the read.
        ASSERT_TRUE(game.waitForLineRead()) << "not in line mode after fg";
        game.takeOutput();
        game.send("4\r");
        EXPECT_EQ(game.wait().code, 0);
        EXPECT_EQ(game.takeOutput().rfind("4\r\n", 0), 0u) << "no echo";
        raw.expectRawModes();
    }
}

// Keys typed ahead at a pause, with Enter as the CR a terminal in key mode sends: the lines
// they make fill the menus, and the game then waits for a key in key mode.
TEST(terminal_test, lines_typed_ahead_at_a_pause_end_at_their_cr) {
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    ASSERT_TRUE(game.waitForLineRead());
    game.send("2\n");
    ASSERT_TRUE(game.waitForKeyRead());
    game.send("x1\r4\r2\rAnn\rBob\r");
    ASSERT_TRUE(game.waitForKeyRead()) << "no key read: " << testing::PrintToString(game.output());
    EXPECT_EQ(shownAfter(game.output()), shownFresh(bareBoard({"....", ".WB.", ".BW.", "...."})));
    game.send("d");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(shownAfter(game.output()), shownFresh(playingView("Ann", {"Ann", 2}, {"Bob", 2},
                                                                {".x..", "+WB.", ".BW+", "..+."})));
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

// Starts a game at a terminal, as a shell's job, and types lines up to the first name's
// prompt of a two-player 4 x 4 game.
void typeUpToTheFirstName(PtySession& game) {
    for (const std::string line : {"1\n", "4\n", "2\n"}) {
        ASSERT_TRUE(game.waitForLineRead());
        game.send(line);
    }
    ASSERT_TRUE(game.waitForLineRead());
}

// Stops the game at a line read (Ctrl-Z), continues it in the foreground (fg), and waits
// until it has drawn its screen again and reads the line on.
void stopAndContinueAtALineRead(PtySession& game) {
    const long writes = finishedWrites(game.pid());
    game.sendSignal(SIGTSTP);
    ASSERT_TRUE(game.waitStopped());
    ASSERT_TRUE(game.continueInForeground());
    EXPECT_TRUE(game.waitUntil([&](const std::string&) {
        return finishedWrites(game.pid()) > writes;
    })) << "nothing written again";
    ASSERT_TRUE(game.waitForLineRead());
}

// The screens after a game are no board's view, whatever the window: Help and the history
// report in a window too small for the board the game ended on are shown as they are.
TEST(terminal_test, help_and_the_history_after_a_game_are_shown_in_a_window_too_small_for_it) {
    TempWorkDir dir;
    const std::string help = "Help text\n";
    writeFile("Help.txt", help);
    PtySession game(reversiBinary(), dir.path());
    game.resize(8, 40);
    // A 2 x 2 game ends at once; its final screen needs nine rows, and the notice stands in
    // for it.
    game.send("1\n2\n2\nAnn\nBob\n");
    ASSERT_TRUE(game.waitForKeyRead());
    ASSERT_NE(shownAfter(game.output(), 8, 40).find("Make the terminal"), std::string::npos);
    game.send("k");
    ASSERT_TRUE(game.waitForLineRead());
    game.send("2\n");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(shownAfter(game.output(), 8, 40), shownFresh(help, 8, 40));
    game.send("k");
    ASSERT_TRUE(game.waitForLineRead());
    game.send("3\n1\n");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(shownAfter(game.output(), 8, 40), shownFresh(readFile("GameHistory.txt"), 8, 40));
}

// Ctrl-D part-way through a line hands the game what was typed so far: here the name, and
// the blank after it, so the board is drawn while the rest of the line is still to come. Its
// Enter then begins the first key read, which hides the terminal's cursor all the same.
TEST(terminal_test, a_name_handed_over_part_way_by_ctrl_d_still_has_the_board_hide_the_cursor) {
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    typeUpToTheFirstName(game);
    game.send("Ann\n");
    ASSERT_TRUE(game.waitForLineRead());
    game.send("Bob \x04");
    ASSERT_TRUE(game.waitForLineRead());
    game.send("\n");
    ASSERT_TRUE(game.waitForKeyRead());
    TerminalEmulator terminal(120, 250);
    terminal.feed(game.output());
    EXPECT_EQ(boardOnScreen(terminal.text()), Rows({"....", ".WB.", ".BW.", "...."}));
    EXPECT_FALSE(terminal.cursorVisible());
}

// A control key typed in a line is echoed by the terminal as ^ and a letter, an arrow's
// Escape as ^[: the rows from the prompt down, drawn again at the next prompt and after
// Ctrl-Z and fg, show it as the terminal echoed it.
TEST(terminal_test, control_keys_typed_in_a_line_are_drawn_again_as_the_terminal_echoed_them) {
    struct EchoCase {
        std::string typed;
        std::string echoed;
    };
    const EchoCase cases[] = {{"Ann\x1b[D", "Ann^[[D"},
                              {"a\x01"
                               "b",
                               "a^Ab"}};
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.echoed);
        TempWorkDir dir;
        PtySession game(reversiBinary(), dir.path(), {}, true);
        typeUpToTheFirstName(game);
        game.send(c.typed + "\n");
        ASSERT_TRUE(game.waitForLineRead());
        const std::string screen =
            shownFresh(modeMenu + "2\n" + firstNamePrompt + c.echoed + "\n" + secondNamePrompt);
        EXPECT_EQ(shownAfter(game.output()), screen) << "at the next prompt";
        stopAndContinueAtALineRead(game);
        EXPECT_EQ(shownAfter(game.output()), screen) << "after Ctrl-Z and fg";
    }
}

// Bytes that are no UTF-8, typed in a line longer than the window is wide, as the terminal
// echoed them: one replacement character for each byte that begins no whole character. The
// game draws the rows from the prompt down again at the next prompt, which comes after all
// the rows they wrap to, and the board after the names leaves nothing of them.
TEST(terminal_test, bytes_typed_that_are_no_utf8_are_drawn_again_in_their_cells) {
    constexpr int lines = 24;
    constexpr int columns = 20;
    struct Bytes {
        const char* what;
        std::vector<std::string> typed;  // lines, each typed when the game reads it
    };
    const auto times = [](const std::string& bytes, int count) {
        std::string repeated;
        for (int k = 0; k < count; ++k) {
            repeated += bytes;
        }
        return repeated;
    };
    const Bytes cases[] = {
        {"a three-byte lead before a byte past its range", {times("\xe1\xc0\xa3", 8) + "\n"}},
        // Four bytes past U+10FFFF make no name: the name comes on the next line.
        {"a lead past U+10FFFF", {times("\xf5\xb0\xb0\xb0", 6) + "\n", "Ann\n"}},
        {"a lone continuation byte", {times("x\x80y", 8) + "\n"}},
    };
    for (const Bytes& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        PtySession game(reversiBinary(), dir.path());
        game.resize(lines, columns);
        typeUpToTheFirstName(game);
        std::string echoed;
        for (const std::string& line : c.typed) {
            game.send(line);
            ASSERT_TRUE(game.waitForLineRead());
            echoed += line;
        }
        EXPECT_EQ(shownAfter(game.output(), lines, columns),
                  shownFresh(modeMenu + "2\n" + firstNamePrompt + echoed + secondNamePrompt, lines,
                             columns));
        game.send("Bob\n");
        ASSERT_TRUE(game.waitForKeyRead());
        EXPECT_EQ(shownAfter(game.output(), lines, columns),
                  shownFresh(bareBoard({"....", ".WB.", ".BW.", "...."}), lines, columns));
    }
}

// A new pseudo-terminal, like many a container's, leaves IUTF8 off: Backspace would take one
// byte of a UTF-8 character. A 2 x 2 game ends at once and records the names.
TEST(terminal_test, backspace_in_a_name_takes_a_whole_character) {
    struct NameCase {
        std::string typed;
        std::string recorded;
    };
    // Backspace is DEL (octal 177), as the terminal's erase character is by default.
    const NameCase cases[] = {
        {"Zo\xc3\xab\177e", "Zoe"},        // ë
        {"\xf0\x9f\x98\x80\177Zo", "Zo"},  // an emoji, four bytes
        {"Jos\xe9", "Jos\xe9"},            // a Latin-1 é, a byte of its own, stays as typed
        {"Jos\xe9\177e", "Jose"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        TempWorkDir dir;
        PtySession game(reversiBinary(), dir.path());
        ASSERT_EQ(game.startModes().c_iflag & static_cast<tcflag_t>(IUTF8), 0u);
        ASSERT_TRUE(game.waitForLineRead());
        game.send("1\n2\n2\n" + c.typed + "\nBob\n");
        ASSERT_TRUE(game.waitForKeyRead());
        game.send("x4\n");
        EXPECT_EQ(game.wait().code, 0);
        const std::vector<HistoryRecord> records = parseHistory(readFile("GameHistory.txt"));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].first, c.recorded);
    }
}

TEST(terminal_test, leaving_resets_the_text_attributes) {
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "Exit");
        TempWorkDir dir;
        PtySession game(reversiBinary(), dir.path());
        ASSERT_TRUE(game.waitForLineRead());
        if (bySignal) {
            game.sendSignal(SIGTERM);
        } else {
            game.send("4\n");
        }
        game.wait();
        const std::string& output = game.output();
        EXPECT_TRUE(endsWith(output, leavingTerminal)) << testing::PrintToString(output);
    }
}

}  // namespace

namespace {

// A terminal that reports its size as 0 x 0 (some serial lines, some emulators at start-up),
// or with no columns at all: the game plays on, each screen sent whole as it comes.
TEST(terminal_test, a_terminal_of_no_size_plays_with_every_screen_whole) {
    struct Size {
        int lines;
        int columns;
    };
    for (const Size size : {Size{0, 0}, Size{24, 0}}) {
        SCOPED_TRACE(std::to_string(size.lines) + " x " + std::to_string(size.columns));
        TempWorkDir dir;
        const PipedRun piped = runPiped(reversiBinary(), dir.path(), fourByFourGame + "d");
        PtySession game(reversiBinary(), dir.path());
        game.resize(size.lines, size.columns);
        ASSERT_TRUE(game.waitForLineRead());
        game.send(fourByFourGame);
        ASSERT_TRUE(game.waitForKeyRead());
        game.takeOutput();
        game.send("d");
        ASSERT_TRUE(game.waitForKeyRead());
        EXPECT_EQ(game.takeOutput(), sentToTerminal(clearSequence + lastFrame(piped.output)));
    }
}

// Two screens in one write, at a terminal of no size: a 2 x 2 game ends as soon as the names
// are in, its board and its final screen going out together, each whole from its first byte,
// with the cursor hidden as the final board waits for a key.
TEST(terminal_test, two_screens_at_once_at_a_terminal_of_no_size_both_arrive_whole) {
    const Rows full = {"WB", "BW"};
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    game.resize(0, 0);
    for (const std::string line : {"1\n", "2\n", "2\n", "Ann\n"}) {
        ASSERT_TRUE(game.waitForLineRead());
        game.send(line);
    }
    ASSERT_TRUE(game.waitForLineRead());
    game.takeOutput();
    game.send("Bob\n");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(game.takeOutput(),
              onTerminal("Bob\n") + hideCursor +
                  sentToTerminal(clearSequence + bareBoard(full) +
                                 finishedScreen(full, " DRAW !", {"Ann", 2}, {"Bob", 2})));
}

// A window of one column has a size: the board does not fit it, and the notice comes in its
// place, a letter a row, as many rows as there is room for above the cursor's.
TEST(terminal_test, a_terminal_one_column_wide_gets_the_size_notice) {
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    game.resize(24, 1);
    ASSERT_TRUE(game.waitForLineRead());
    game.send(fourByFourGame);
    ASSERT_TRUE(game.waitForKeyRead());
    // The bare board: six rows of 11 columns, and the cursor's row after them.
    std::string notice;
    for (const char letter : std::string("Make the terminal at least 7 lines by 11 columns")) {
        if (letter != ' ' && notice.size() < 2 * 23) {
            notice += std::string(1, letter) + "\n";
        }
    }
    EXPECT_EQ(shownAfter(game.output(), 24, 1), shownFresh(notice, 24, 1));
}

}  // namespace

namespace {

// The board hides the terminal's cursor while it waits for a key; whichever way the game ends
// there, the shell after it gets the cursor shown.
TEST(terminal_test, the_cursor_hidden_at_a_key_read_is_shown_on_every_way_out) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        FourByFourGame game;
        PtySession& session = game.session();
        const std::string& output = session.output();
        ASSERT_NE(output.rfind(hideCursor), std::string::npos);
        session.sendSignal(signal);
        EXPECT_EQ(session.wait().code, 128 + signal);
        EXPECT_GT(output.rfind(showCursor) + 1, output.rfind(hideCursor) + 1)
            << testing::PrintToString(output.substr(output.rfind(hideCursor)));
    }
}

// Whether the terminal's cursor is hidden after these bytes: the last of the sequences that
// hide and show it hides it.
bool cursorHiddenAfter(const std::string& output) {
    const std::size_t hidden = output.rfind(hideCursor);
    const std::size_t shown = output.rfind(showCursor);
    return hidden != std::string::npos && (shown == std::string::npos || shown < hidden);
}

struct KeyWaitCase {
    const char* what;
    int lines;  // the window's size; 0 x 0 is a size the terminal does not tell
    int columns;
    std::string help;  // Help.txt, none where empty
    std::string keys;  // from the main menu to the key wait
    bool menuAfter;    // a key there brings the main menu back
};

// Every wait for one key hides the terminal's cursor, whatever is on the screen, however it is
// drawn, and again after Ctrl-Z and fg, which showed it for the shell; the line read of the
// main menu after it shows it.
TEST(terminal_test, the_cursor_is_hidden_at_every_key_wait_and_shown_at_the_next_line_read) {
    const std::vector<KeyWaitCase> cases = {
        {"Help", 24, 80, "How to play\n", "2\n", true},
        {"Help not opened", 24, 80, "", "2\n", true},
        {"Help too long to keep", 24, 80, std::string(1 << 20, 'h') + "\nthe end\n", "2\n", true},
        {"Help at a terminal of no size", 0, 0, "How to play\n", "2\n", true},
        {"the history report", 24, 80, "", "3\n1\n", true},
        {"Successfully deleted", 24, 80, "", "3\n2\n", true},
        {"the size notice", 24, 80, "", "1\n20\n2\nAnn Bob\nd", false},
        {"a board at a terminal of no size", 0, 0, "", fourByFourGame, false},
    };
    for (const KeyWaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        if (!c.help.empty()) {
            writeFile("Help.txt", c.help);
        }
        PtySession game(reversiBinary(), dir.path(), {}, true);
        game.resize(c.lines, c.columns);
        ASSERT_TRUE(game.waitForLineRead());
        EXPECT_FALSE(cursorHiddenAfter(game.output()));
        game.send(c.keys);
        ASSERT_TRUE(game.waitForKeyRead());
        EXPECT_TRUE(cursorHiddenAfter(game.output()));
        game.takeOutput();
        const long writes = finishedWrites(game.pid());
        game.sendSignal(SIGTSTP);
        ASSERT_TRUE(game.waitStopped());
        ASSERT_TRUE(game.continueInForeground());
        // Shown for the shell at the stop, hidden again after fg.
        const std::string stopAndRedraw = redrawnScreen(game, writes);
        EXPECT_NE(stopAndRedraw.find(showCursor), std::string::npos);
        EXPECT_TRUE(cursorHiddenAfter(stopAndRedraw));
        if (c.menuAfter) {
            game.send("x");
            ASSERT_TRUE(game.waitForLineRead());
            EXPECT_FALSE(cursorHiddenAfter(game.output()));
        }
    }
}

}  // namespace
