// Screens as a real terminal shows them: the game's output fed to libvterm, a terminal
// emulator of its own, and its cells compared with those the same screen leaves on a blank
// terminal of the same size. Whatever the game sends (only what changed, or a screen whole),
// no cell of an old screen may be left.
#include "board/game_state.h"
#include "board/marking.h"
#include "console/console.h"
#include "display/board_view.h"
#include "flow/screens.h"
#include "process.h"
#include "pty_session.h"
#include "screens.h"
#include "test_support.h"
#include "vterm_screen.h"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Output captured as a terminal of this size gets it, fed to libvterm of that size.
class VtermOfSize {
public:
    VtermOfSize(int lines, int columns, const std::string& script = "")
        : console_(script), screen_(lines, columns), lines_(lines), columns_(columns) {
        useScreenOfSize(lines, columns);
    }

    // Takes what reached the terminal since the last look.
    void look() {
        const std::string& all = console_.output();
        screen_.feed(all.substr(seen_), true);
        seen_ = all.size();
    }
    // The window made a new size; the game is told, as by SIGWINCH, and draws again.
    void resize(int lines, int columns) {
        look();
        screen_.resize(lines, columns);
        lines_ = lines;
        columns_ = columns;
        useScreenOfSize(lines, columns);
        redrawScreen();
        look();
    }
    // Another program writes on the terminal meanwhile.
    void otherProgram(const std::string& bytes) { screen_.feed(bytes); }

    VtermScreen& screen() { return screen_; }
    // The text, as printed through a pipe, on a blank terminal of the window's size.
    std::vector<std::string> fresh(const std::string& text) const {
        return vtermShows(text, lines_, columns_);
    }

private:
    ScriptedConsole console_;
    VtermScreen screen_;
    int lines_;
    int columns_;
    std::size_t seen_ = 0;
};

const std::string helpText = "Reversi\n" + std::string(70, 'a') + "\n" +
                             "A line of many words that goes on past the width of any window it "
                             "is shown in, to be wrapped\n" +
                             "\u6771\u4eac\u306e\u5e02\u5834\tand a tab\n";

TEST(cells_test, help_wrapped_shows_nothing_else_as_the_window_narrows_and_widens) {
    TempWorkDir folder;
    writeFile("Help.txt", helpText);
    VtermOfSize terminal(24, 80, "k");
    clearScreen();
    helpScreen();
    terminal.look();
    EXPECT_EQ(terminal.screen().lines(), terminal.fresh(helpText));
    for (const int columns : {60, 33, 80, 120, 7}) {
        SCOPED_TRACE(columns);
        terminal.resize(24, columns);
        EXPECT_EQ(terminal.screen().lines(), terminal.fresh(helpText));
    }
    // The next screen leaves nothing of the help.
    clearScreen();
    print("1.Newgame\n2.Help\n3.Game History\n4.Exit\n");
    flushOutput();
    terminal.look();
    EXPECT_EQ(terminal.screen().lines(), terminal.fresh(mainMenu));
}

Rows startRows(int cursorRow, int cursorColumn) {
    Rows rows = {"........", "........", "...+....", "..+WB...",
                 "...BW+..", "....+...", "........", "........"};
    rows[static_cast<std::size_t>(cursorRow)][static_cast<std::size_t>(cursorColumn)] = 'x';
    return rows;
}

void startEightByEight(const std::string& firstName) {
    resetProgramState();
    Player1.name = firstName;
    Player2.name = "Bob";
    setBoard({"........", "........", "........", "...WB...", "...BW...", "........", "........",
              "........"});
    markLegalSquares();
}

void showPlayingView() {
    clearScreen();
    printMap();
    flushOutput();
}

// A name of 38 ideographs takes 76 columns: its lines wrap at 80, and a key after them sends
// what changed.
TEST(cells_test, wide_characters_in_names_wrap_as_the_terminal_wraps_them) {
    std::string name;
    for (int k = 0; k < 38; ++k) {
        name += k % 2 == 0 ? "\u6771" : "\u4eac";
    }
    startEightByEight(name);
    VtermOfSize terminal(24, 80);
    showPlayingView();
    terminal.look();
    EXPECT_EQ(terminal.screen().lines(),
              terminal.fresh(playingView(name, {name, 2}, {"Bob", 2}, startRows(0, 0))));
    cursor_j = 1;
    showPlayingView();
    terminal.look();
    EXPECT_EQ(terminal.screen().lines(),
              terminal.fresh(playingView(name, {name, 2}, {"Bob", 2}, startRows(0, 1))));
    resetProgramState();
}

// What the shell and another program wrote while the game was stopped is gone after fg.
TEST(cells_test, another_programs_text_while_stopped_is_gone_after_the_redraw) {
    startEightByEight("Ann");
    VtermOfSize terminal(24, 60);
    showPlayingView();
    terminal.otherProgram("^Z\r\n[1]+  Stopped                 reversi\r\n$ ls\r\nfoo  bar  "
                          "\u6771\u4eac\r\n$ fg\r\nreversi\r\n");
    redrawScreen();
    terminal.look();
    EXPECT_EQ(terminal.screen().lines(),
              terminal.fresh(playingView("Ann", {"Ann", 2}, {"Bob", 2}, startRows(0, 0))));
    resetProgramState();
}

// From 30 to 45 columns the notice fits: broken between words, nothing else on the screen.
TEST(cells_test, the_size_notice_fits_from_30_to_45_columns) {
    const std::string notice = "Make the terminal at least 28 lines by 44 columns";
    for (int columns = 30; columns <= 45; ++columns) {
        SCOPED_TRACE(columns);
        startNewGame(20, "Ann", "Bob");
        VtermOfSize terminal(24, columns);
        // A board first, so that the notice has old cells to leave nothing of.
        print(std::string(static_cast<std::size_t>(columns), '-') + "\n" +
              std::string(static_cast<std::size_t>(columns), '-') + "\n");
        flushOutput();
        showPlayingView();
        terminal.look();
        std::string joined;
        for (const std::string& row : terminal.screen().lines()) {
            if (!row.empty()) {
                EXPECT_NE(row.back(), ' ');
                joined += (joined.empty() ? "" : " ") + row;
            }
        }
        EXPECT_EQ(joined, notice);
        EXPECT_EQ(terminal.screen().scrolledIntoHistory(), 0);
        resetProgramState();
    }
}

// The board's x is the cursor while a view waits for a key; a line read shows the terminal's.
TEST(cells_test, the_terminals_cursor_is_hidden_while_a_view_waits_for_a_key) {
    startEightByEight("Ann");
    VtermOfSize terminal(24, 80, "k1\n");
    clearScreen();
    printMap();
    waitForKey();
    terminal.look();
    EXPECT_FALSE(terminal.screen().cursorVisible());
    clearScreen();
    print(mainMenu);
    int choice = 0;
    readNumber(choice);
    terminal.look();
    EXPECT_TRUE(terminal.screen().cursorVisible());
    EXPECT_EQ(terminal.screen().cursorLine(), 4);
    resetProgramState();
}

// A long two-player game with random keys (steering, Enter, other letters, Ctrl-L) in a window
// where every view fits: at every key wait the terminal shows what the same screen, printed
// through a pipe, shows on a blank terminal of that size.
TEST(cells_test, every_screen_of_a_long_game_is_as_a_blank_terminal_shows_it) {
    constexpr int lines = 24;
    constexpr int columns = 60;
    TempWorkDir dir;
    const std::string start = "1\n8\n2\nAnn\nBob\n";
    PtySession game(reversiBinary(), dir.path());
    game.resize(lines, columns);
    PipedProgram piped(reversiBinary(), dir.path());
    game.send(start);
    piped.give(start);
    ASSERT_TRUE(game.waitForKeyRead());
    ASSERT_TRUE(piped.waitForRead());
    VtermScreen screen(lines, columns);
    std::mt19937 random(18);
    const std::vector<std::string> keys = {"w",      "a",  "s",  "d", "\x1b[A", "\x1b[B", "\x1b[C",
                                           "\x1b[D", "\r", "\r", "W", "D",      "x",      "\x0c"};
    for (int press = 0; press < 500; ++press) {
        const std::string& key = keys[random() % keys.size()];
        game.send(key);
        piped.give(key);
        const bool waits = game.waitForKeyRead();
        ASSERT_TRUE(piped.waitForRead());
        screen.feed(game.takeOutput());
        const std::string pipedScreen = lastFrame(piped.output());
        ASSERT_EQ(screen.lines(), vtermShows(pipedScreen, lines, columns))
            << "after key " << press << " " << testing::PrintToString(key);
        if (!waits || pipedScreen.find("Game Finished") != std::string::npos) {
            break;
        }
    }
}

// What another program left the terminal in: a mode that changes what written text does.
struct LeftMode {
    std::string what;
    std::string bytes;
    bool nameAsWideAsTheWindow = false;
};

// Waits until the game has written again by itself (after fg) and waits for the next key:
// all it wrote is then taken.
bool redrawnAfter(PtySession& game, long writesBefore) {
    return game.waitUntil([&](const std::string&) {
        return finishedWrites(game.pid()) > writesBefore;
    }) && game.waitForKeyRead();
}

// Modes another program left on, before the game starts and again while it is stopped: a
// short game shows at every key wait what the same keys give through a pipe on a blank
// terminal of the same size, attributes and character set included.
TEST(cells_test, modes_another_program_left_on_change_no_screen_of_the_game) {
    constexpr int lines = 24;
    constexpr int columns = 40;
    const std::vector<LeftMode> modes = {
        {"insert mode", "\x1b[4h"},
        {"a scroll region", "\x1b[5;10r"},
        {"origin mode in a scroll region", "\x1b[5;10r\x1b[?6h"},
        {"reverse video", "\x1b[7m"},
        {"the line-drawing set in G1, shifted to", "\x1b)0\x0e"},
        {"autowrap off", "\x1b[?7l", true},
    };
    const std::vector<std::string> before = {"d", "s", "\r", "a", "\x1b[B", "w", "d", "\r"};
    const std::vector<std::string> after = {"s", "d", "\r", "a", "s", "\r", "w"};
    for (const LeftMode& mode : modes) {
        SCOPED_TRACE(mode.what);
        TempWorkDir dir;
        const std::string name = mode.nameAsWideAsTheWindow ? std::string(columns, 'a') : "ann";
        const std::string start = "1\n8\n2\n" + name + "\nbob\n";
        VtermScreen screen(lines, columns);
        screen.feed(mode.bytes);
        PtySession game(reversiBinary(), dir.path(), {}, true);
        game.resize(lines, columns);
        PipedProgram piped(reversiBinary(), dir.path());
        game.send(start);
        piped.give(start);
        ASSERT_TRUE(game.waitForKeyRead());
        ASSERT_TRUE(piped.waitForRead());
        const auto same = [&](const std::string& when) {
            screen.feed(game.takeOutput());
            ASSERT_EQ(screen.lines(), vtermShows(lastFrame(piped.output()), lines, columns))
                << when;
        };
        same("at the first key");
        const auto press = [&](const std::vector<std::string>& keys) {
            for (const std::string& key : keys) {
                game.send(key);
                piped.give(key);
                ASSERT_TRUE(game.waitForKeyRead());
                ASSERT_TRUE(piped.waitForRead());
                same("after " + testing::PrintToString(key));
            }
        };
        press(before);
        const long writes = finishedWrites(game.pid());
        game.sendSignal(SIGTSTP);
        ASSERT_TRUE(game.waitStopped());
        screen.feed(game.takeOutput() + mode.bytes);
        ASSERT_TRUE(game.continueInForeground());
        ASSERT_TRUE(redrawnAfter(game, writes));
        same("after fg");
        press(after);
    }
}

// Some glyphs (the discs in common fonts) reach a pixel into the cell after theirs, which only
// painting that cell again clears. So at every key of a game the cell after each cell that
// changed is written too, both halves of a wide character, the last column having none.
TEST(cells_test, the_cell_after_each_changed_cell_is_written_with_it) {
    constexpr int lines = 24;
    constexpr int columns = 60;
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    game.resize(lines, columns);
    game.send("1\n8\n2\n\u6771\u4eac\nBob\n");
    ASSERT_TRUE(game.waitForKeyRead());
    VtermScreen screen(lines, columns);
    screen.feed(game.takeOutput());
    std::mt19937 random(5);
    const std::vector<std::string> keys = {"w", "a", "s", "d", "\x1b[C", "\r", "\r"};
    for (int press = 0; press < 150; ++press) {
        std::vector<std::vector<VtermScreen::Cell>> before(lines);
        for (int row = 0; row < lines; ++row) {
            for (int column = 0; column < columns; ++column) {
                before[static_cast<std::size_t>(row)].push_back(screen.cell(row, column));
            }
        }
        screen.takeWritten();
        const std::string& key = keys[random() % keys.size()];
        game.send(key);
        const bool waits = game.waitForKeyRead();
        screen.feed(game.takeOutput());
        const std::vector<std::vector<bool>> written = screen.takeWritten();
        for (int row = 0; row < lines; ++row) {
            const auto& was = before[static_cast<std::size_t>(row)];
            const auto& painted = written[static_cast<std::size_t>(row)];
            for (int column = 0; column + 1 < columns; ++column) {
                const auto at = static_cast<std::size_t>(column);
                if (screen.cell(row, column).shown == was[at].shown) {
                    continue;
                }
                EXPECT_TRUE(painted[at + 1]) << "key " << press << ": row " << row << ", cell "
                                             << column + 1 << " after a changed cell";
                if (at + 2 < painted.size() && screen.cell(row, column + 1).width == 2) {
                    EXPECT_TRUE(painted[at + 2]) << "key " << press << ": row " << row
                                                 << ", the right half at " << column + 2;
                }
            }
        }
        if (!waits || screen.lines()[18].find("Game Finished") != std::string::npos) {
            break;
        }
    }
}

// Help at a terminal of this size, its text longer than the game keeps of a screen, shown to
// its end: the game waits in the pause after it, all it printed taken into the screen.
class LongHelpShown {
public:
    LongHelpShown(const std::string& help, int lines, int columns)
        : game_(reversiBinary(), writtenFirst(help), {}, true), screen_(lines, columns) {
        game_.resize(lines, columns);
        game_.send("2\n");
        EXPECT_TRUE(game_.waitForKeyRead(20000));
        screen_.feed(game_.takeOutput());
    }

    PtySession& game() { return game_; }
    VtermScreen& screen() { return screen_; }
    // Takes what the game drew again by itself (after fg, or a resize) once it waits for the
    // next key.
    bool redrawn(long writesBefore) {
        const bool waits = redrawnAfter(game_, writesBefore);
        screen_.feed(game_.takeOutput());
        return waits;
    }

private:
    const std::string& writtenFirst(const std::string& help) {
        writeFile("Help.txt", help);
        return dir_.path();
    }

    TempWorkDir dir_;
    PtySession game_;
    VtermScreen screen_;
};

// Lines of text with their numbers, a little more than 2 MiB of them: more than the game keeps
// of a screen's text, and its last part cut just before the end.
std::string numberedLines() {
    std::string text;
    for (int line = 1; text.size() <= (std::size_t{2} << 20) + 1000; ++line) {
        text += "line " + std::to_string(line) + " of a help longer than a screen is kept\n";
    }
    return text;
}

// A screen too long to keep: after Ctrl-Z, another program's clear and text, and fg, the
// window shows what it showed before the stop, the cursor where it was.
TEST(cells_test, a_screen_too_long_to_keep_is_drawn_again_as_it_was_after_fg) {
    LongHelpShown help(numberedLines(), 24, 80);
    const std::vector<std::string> before = help.screen().lines();
    const int cursorLine = help.screen().cursorLine();
    const int cursorColumn = help.screen().cursorColumn();
    ASSERT_EQ(before, vtermShows(numberedLines(), 24, 80));
    PtySession& game = help.game();
    const long writes = finishedWrites(game.pid());
    game.sendSignal(SIGTSTP);
    ASSERT_TRUE(game.waitStopped());
    help.screen().feed(game.takeOutput() + "\x1b[H\x1b[2J$ ls\r\nfoo  bar\r\n$ fg\r\nreversi\r\n");
    ASSERT_TRUE(game.continueInForeground());
    ASSERT_TRUE(help.redrawn(writes));
    EXPECT_EQ(help.screen().lines(), before);
    EXPECT_EQ(help.screen().cursorLine(), cursorLine);
    EXPECT_EQ(help.screen().cursorColumn(), cursorColumn);
}

// After a resize, the last part of the text, laid out in the new window from a line start: its
// last lines as a terminal of that size shows the whole text.
TEST(cells_test, a_screen_too_long_to_keep_shows_its_last_lines_after_a_resize) {
    LongHelpShown help(numberedLines(), 24, 80);
    for (const auto& [lines, columns] : {std::pair{20, 30}, std::pair{30, 100}}) {
        SCOPED_TRACE(std::to_string(lines) + " x " + std::to_string(columns));
        const long writes = finishedWrites(help.game().pid());
        help.game().resize(lines, columns);
        help.screen().resize(lines, columns);
        ASSERT_TRUE(help.redrawn(writes));
        EXPECT_EQ(help.screen().lines(), vtermShows(numberedLines(), lines, columns));
    }
}

// A last part that takes fewer rows than the window ends at its bottom row, the rows above it
// blank: here the line before it is longer than all that is kept.
TEST(cells_test, the_last_lines_of_a_screen_too_long_to_keep_end_at_the_bottom_row) {
    LongHelpShown help(std::string(std::size_t{5} << 19, 'a') + "\nthe end\n", 24, 80);
    const long writes = finishedWrites(help.game().pid());
    help.game().resize(20, 60);
    help.screen().resize(20, 60);
    ASSERT_TRUE(help.redrawn(writes));
    std::vector<std::string> expected(20);
    expected[18] = "the end";
    EXPECT_EQ(help.screen().lines(), expected);
    EXPECT_EQ(help.screen().cursorLine(), 19);
}

}  // namespace
