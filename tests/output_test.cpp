// Console output on a scripted stream: held until a read, and screens as a terminal of a
// given size gets them (differences, the size notice, the byte budgets).
#include "board/flipping.h"
#include "board/game_state.h"
#include "board/marking.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "display/board_view.h"
#include "flow/screens.h"
#include "screens.h"
#include "terminal_emulator.h"
#include "test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A clear and the screen after it reach the terminal together when the game waits, so the
// screen never flickers.
TEST(output_test, output_is_held_until_a_read) {
    ScriptedConsole console("kk");
    clearScreen();
    print("hello");
    EXPECT_EQ(console.written(), "");
    waitForKey();
    EXPECT_EQ(console.written(), clearSequence + "hello");
    print(" again");
    EXPECT_EQ(console.written(), clearSequence + "hello");
    waitForKey();
    EXPECT_EQ(console.written(), clearSequence + "hello again");
}

// A screen as the console sends it to a terminal (which adds a CR before each newline): home,
// each line erased as it begins, the rest of the screen erased at the end.
std::string overwriting(const std::string& lines) {
    std::string shown = screenStartAtTerminal;
    for (char c : lines) {
        shown += c;
        if (c == '\n') {
            shown += "\x1b[K";
        }
    }
    return shown + "\x1b[J";
}

TEST(output_test, at_a_terminal_a_screen_overwrites_the_last_one) {
    ScriptedConsole console("kk");
    useScreenOfSize(24, 80);
    clearScreen();
    print("one\n\ntwo\n");
    waitForKey();
    // The terminal's cursor hidden while the screen waits for a key.
    EXPECT_EQ(console.output(), hideCursor + overwriting("one\n\ntwo\n"));
    // Text after a pause goes on where the screen stopped: only it is sent, with the blank
    // after it, and the cursor back.
    print("more");
    waitForKey();
    EXPECT_EQ(console.output(), hideCursor + overwriting("one\n\ntwo\n") + "more \b");
}

// Of the screens made before a read only the last is drawn; the next one sends what changed,
// and leaves nothing of the one before.
TEST(output_test, each_screen_at_a_terminal_leaves_nothing_of_the_one_before) {
    ScriptedConsole console("kk");
    useScreenOfSize(24, 80);
    clearScreen();
    print("first\n");
    clearScreen();
    print("second");
    waitForKey();
    EXPECT_EQ(console.output(), hideCursor + overwriting("second"));
    clearScreen();
    print("third\n");
    waitForKey();
    EXPECT_EQ(console.output(), hideCursor + overwriting("second") + "\rthird \n");
}

TEST(output_test, a_view_too_big_for_the_terminal_is_replaced_by_the_size_it_needs) {
    ScriptedConsole console("kkk");
    const std::string view =
        "Ann turn :\n\n" + std::string(30, '-') + "\n" + std::string(30, '-') + "\n";
    useScreenOfSize(4, 30);
    clearScreen();
    printView(view);
    waitForKey();
    // Four lines and the one the cursor rests on after them; broken between words to fit. A
    // whole screen each time, that hides the terminal's cursor again for the key wait.
    const std::string notice =
        hideCursor + overwriting("Make the terminal at least 5\nlines by 30 columns\n");
    EXPECT_EQ(console.output(), notice);
    // The pause goes on as usual, and the notice stays for all that follows on the screen.
    print("Invalid Move");
    waitForKey();
    EXPECT_EQ(console.output(), notice + notice);
    // Resized to fit: the whole screen comes back, the terminal's cursor hidden again.
    useScreenOfSize(5, 30);
    redrawScreen();
    EXPECT_EQ(console.output(), notice + notice + hideCursor + overwriting(view + "Invalid Move"));
}

// A console that shows control sequences as text gets each screen as it comes, its clear done
// its own way; where a view does not fit, the notice stands in for the screen all the same,
// and once the view fits again, the screen comes back whole from its start.
TEST(output_test, a_console_without_control_sequences_gets_the_notice_and_then_the_screen) {
    ScriptedConsole console("kkkk");
    const std::string view =
        "Ann turn :\n\n" + std::string(30, '-') + "\n" + std::string(30, '-') + "\n";
    useScreenWithoutSequencesOfSize(24, 80);
    clearScreen();
    print("one\n");
    waitForKey();
    print("two\n");
    waitForKey();
    EXPECT_EQ(console.output(), clearSequence + "one\ntwo\n");
    useScreenWithoutSequencesOfSize(4, 30);
    clearScreen();
    printView(view);
    waitForKey();
    const std::string notice =
        clearSequence + "Make the terminal at least 5\nlines by 30 columns\n";
    EXPECT_EQ(console.output(), clearSequence + "one\ntwo\n" + notice);
    print("Invalid Move");
    waitForKey();
    EXPECT_EQ(console.output(), clearSequence + "one\ntwo\n" + notice + notice);
    // The window made big enough before the next piece of the screen.
    useScreenWithoutSequencesOfSize(5, 30);
    print("!");
    EXPECT_EQ(console.output(), clearSequence + "one\ntwo\n" + notice + notice + clearSequence +
                                    view + "Invalid Move!");
    print("?");
    EXPECT_EQ(console.output(), clearSequence + "one\ntwo\n" + notice + notice + clearSequence +
                                    view + "Invalid Move!?");
}

TEST(output_test, text_that_is_no_view_is_shown_however_small_the_terminal) {
    ScriptedConsole console("k");
    useScreenOfSize(2, 10);
    clearScreen();
    print(mainMenu);
    waitForKey();
    // A line wider than the terminal is broken where the terminal wraps it, so that each of
    // its rows is erased.
    EXPECT_EQ(console.output(),
              hideCursor + overwriting("1.Newgame\n2.Help\n3.Game His\ntory\n4.Exit\n"));
}

TEST(output_test, a_view_is_shown_as_it_is_through_a_pipe) {
    ScriptedConsole console("k");
    clearScreen();
    printView(std::string(300, '-') + "\n");
    waitForKey();
    EXPECT_EQ(console.output(), clearSequence + std::string(300, '-') + "\n");
}

// Output captured as a terminal of this size gets it, fed to an emulator of that size.
class TerminalOfSize {
public:
    // A size of 0 x 0 is one the terminal does not tell; its emulator is of 24 x 80.
    TerminalOfSize(int lines, int columns, const std::string& script = "")
        : console_(script), terminal_(lines > 0 ? lines : 24, columns > 0 ? columns : 80) {
        useScreenOfSize(lines, columns);
    }

    // What reached the terminal since the last look.
    std::string sent() {
        const std::string& all = console_.output();
        std::string bytes = all.substr(seen_);
        seen_ = all.size();
        terminal_.feed(bytes, true);
        return bytes;
    }
    TerminalEmulator& terminal() { return terminal_; }
    ScriptedConsole& console() { return console_; }

private:
    ScriptedConsole console_;
    TerminalEmulator terminal_;
    std::size_t seen_ = 0;
};

// The playing view as a key shows it: the screen cleared, the view printed, and the output
// written at the read that follows.
void showPlayingView() {
    clearScreen();
    printMap();
    flushOutput();
}

void startEightByEight() {
    resetProgramState();
    Player1.name = "Ann";
    Player2.name = "Bob";
    setBoard({"........", "........", "........", "...WB...", "...BW...", "........", "........",
              "........"});
    markLegalSquares();
}

// Only the x changes; the bytes are exact: the cursor to the old square, its dot, the blank
// between (shorter than a move), the x, the blank after each square written (a glyph may reach
// into it), and the cursor back below the board.
TEST(output_test, a_cursor_key_sends_only_the_two_squares_it_changes) {
    startEightByEight();
    TerminalOfSize screen(24, 80);
    cursor_i = 0;
    cursor_j = 0;
    showPlayingView();
    screen.sent();
    cursor_j = 1;
    showPlayingView();
    EXPECT_EQ(screen.sent(), "\x1b[7;3H. x \x1b[16H");
    cursor_i = 1;
    showPlayingView();
    EXPECT_EQ(screen.sent(), "\x1b[7;5H. \n\x1b[4Cx \x1b[16H");
    EXPECT_EQ(screen.terminal().text(),
              shownFresh(playingView("Ann", {"Ann", 2}, {"Bob", 2},
                                     {"........", ".x......", "...+....", "..+WB...", "...BW+..",
                                      "....+...", "........", "........"}),
                         24, 80));
    resetProgramState();
}

// Every cursor key of a walk round the board: at most 30 bytes on 8 x 8 and 120 on
// 100 x 100, where drawing the view whole takes 430 and 22,602.
TEST(output_test, cursor_keys_stay_within_their_byte_budget) {
    for (const int size : {8, 100}) {
        SCOPED_TRACE(size);
        startNewGame(size, "Ann", "Robat");
        TerminalOfSize screen(120, 250);
        showPlayingView();
        screen.sent();
        const std::size_t budget = size == 8 ? 30 : 120;
        std::size_t largest = 0;
        const auto steps = static_cast<std::size_t>(size + 3);
        const std::string walk = std::string(steps, 'd') + std::string(steps, 's') +
                                 std::string(steps, 'a') + std::string(steps, 'w');
        for (const char key : walk) {
            cursor_i += key == 's' ? 1 : key == 'w' ? -1 : 0;
            cursor_j += key == 'd' ? 1 : key == 'a' ? -1 : 0;
            showPlayingView();
            largest = std::max(largest, screen.sent().size());
        }
        EXPECT_LE(largest, budget);
        EXPECT_GT(largest, 0u);
        resetProgramState();
    }
}

// The characters of a line of the board's screens, each one column wide.
std::u32string charactersOf(const std::string& line) {
    std::u32string characters;
    for (std::size_t at = 0; at < line.size();) {
        char32_t character = 0;
        takeCharacter(line, at, character);
        characters += character;
    }
    return characters;
}

// A random game on 8 x 8: each disc placed sends at most 8 bytes for each cell it changes,
// the moves of the cursor included, and the terminal shows what a blank one would.
TEST(output_test, a_placed_disc_stays_within_its_byte_budget_of_eight_a_changed_cell) {
    startNewGame(8, "Ann", "Robat");
    std::mt19937 random(20);
    TerminalOfSize screen(24, 80);
    for (int ply = 0; ply < 60; ++ply) {
        clearPossible();
        markLegalSquares();
        if (numberOfPossible == 0) {
            turn = !turn;
            clearPossible();
            markLegalSquares();
            if (numberOfPossible == 0) {
                break;
            }
        }
        std::vector<std::pair<int, int>> legal;
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                if (gameboard[i][j].possible) {
                    legal.emplace_back(i, j);
                }
            }
        }
        const auto [i, j] = legal[random() % legal.size()];
        cursor_i = i;
        cursor_j = j;
        showPlayingView();
        screen.sent();
        const std::vector<std::string> before = screen.terminal().lines();
        gameboard[i][j].piece = turn ? 'B' : 'W';
        checkSurround(i, j);
        turn = !turn;
        showPlayingView();
        const std::string bytes = screen.sent();
        const std::vector<std::string> after = screen.terminal().lines();
        std::size_t changed = 0;
        for (std::size_t row = 0; row < after.size(); ++row) {
            std::u32string old = charactersOf(before[row]);
            std::u32string now = charactersOf(after[row]);
            old.resize(80, U' ');
            now.resize(80, U' ');
            for (std::size_t column = 0; column < 80; ++column) {
                changed += old[column] != now[column] ? 1 : 0;
            }
        }
        ASSERT_GT(changed, 0u);
        EXPECT_LE(bytes.size(), 8 * changed) << "ply " << ply << ": " << changed << " cells";
    }
    resetProgramState();
}

// The notice that stands in for a view, as the terminal shows it.
std::string noticeShown(int lines, int columns) {
    return "Make the terminal at least " + std::to_string(lines) + " lines by " +
           std::to_string(columns) + " columns";
}

struct FitCase {
    std::string name;  // the first player's
    int lines;
    int columns;
    int linesNeeded;  // 0: the view fits
};

// The room a view needs, counted as the terminal counts it: its rows as they wrap, the row
// the cursor rests on, the frame unbroken. A view that just fits is drawn.
TEST(output_test, a_view_is_drawn_where_it_fits_as_the_terminal_counts) {
    const std::string wide(30, 'A');
    std::string cjk;
    for (int k = 0; k < 10; ++k) {
        cjk += "\u6771";  // two columns each
    }
    const std::vector<FitCase> cases = {
        // 8 x 8: 15 lines and the cursor's; the frame is 20 columns.
        {"Ann", 16, 20, 0},
        {"Ann", 15, 20, 16},
        {"Ann", 16, 19, 16},
        // A name line wider than the window wraps; its rows count.
        {wide, 18, 20, 0},
        {wide, 17, 20, 18},
        {cjk, 18, 20, 0},
        {cjk, 17, 20, 18},
        {cjk, 16, 40, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.lines) + " x " + std::to_string(c.columns));
        startEightByEight();
        Player1.name = c.name;
        TerminalOfSize screen(c.lines, c.columns);
        showPlayingView();
        screen.sent();
        const std::string shown = screen.terminal().text();
        if (c.linesNeeded == 0) {
            EXPECT_NE(shown.find("\u2514"), std::string::npos) << shown;
            EXPECT_EQ(screen.terminal().scrolledIntoHistory(), 0);
        } else {
            std::string joined = shown;
            std::replace(joined.begin(), joined.end(), '\n', ' ');
            EXPECT_EQ(joined, noticeShown(c.linesNeeded, 20) + " ");
        }
        resetProgramState();
    }
}

// The notice itself fits: broken between words, its rows no wider than the window, nothing
// else on the screen; below 30 columns as much of it as fits, its words cut where they are
// wider than the window.
TEST(output_test, the_size_notice_fits_the_window_it_is_shown_in) {
    // In a window of one row too: as much as fits in it, and no newline to scroll it away.
    for (const int lines : {6, 1}) {
        for (int columns = 2; columns <= 50; ++columns) {
            SCOPED_TRACE(std::to_string(lines) + " x " + std::to_string(columns));
            startNewGame(20, "Ann", "Bob");
            TerminalOfSize screen(lines, columns);
            showPlayingView();
            screen.sent();
            const std::vector<std::string> rows = screen.terminal().lines();
            std::string joined;
            for (const std::string& row : rows) {
                EXPECT_LE(charactersOf(row).size(), static_cast<std::size_t>(columns)) << row;
                if (!row.empty()) {
                    joined += (joined.empty() ? "" : " ") + row;
                }
            }
            EXPECT_EQ(screen.terminal().scrolledIntoHistory(), 0);
            if (columns >= 30 && lines > 1) {
                EXPECT_EQ(joined, noticeShown(28, 44));
                EXPECT_LE(screen.terminal().cursorLine(), 5);
            } else {
                // Words wider than the window are cut; the rows there is room for are shown.
                std::string letters;
                for (const char c : joined) {
                    letters += c == ' ' ? "" : std::string(1, c);
                }
                std::string all;
                for (const char c : noticeShown(28, 44)) {
                    all += c == ' ' ? "" : std::string(1, c);
                }
                EXPECT_EQ(all.rfind(letters, 0), 0u) << joined;
                EXPECT_FALSE(letters.empty());
            }
            resetProgramState();
        }
    }
}

// A line of Help wider than the terminal wraps; the boards after it are counted afresh.
TEST(output_test, a_wide_help_line_does_not_keep_later_boards_from_being_drawn) {
    TempWorkDir folder;
    writeFile("Help.txt", std::string(100, 'h') + "\n");
    startEightByEight();
    TerminalOfSize screen(16, 20, "k");
    clearScreen();
    helpScreen();
    screen.sent();
    EXPECT_EQ(screen.terminal().lines()[4], std::string(20, 'h'));
    showPlayingView();
    screen.sent();
    EXPECT_NE(screen.terminal().text().find("\u2514"), std::string::npos)
        << screen.terminal().text();
    resetProgramState();
}

// A screen too long to keep, after one so long that its kept last part was cut: drawn again
// in a window of another size, it shows its last lines as the terminal would, none of them
// taken for the cut line of the screen before.
TEST(output_test, a_long_screen_after_a_longer_one_shows_its_last_lines_again_whole) {
    TerminalOfSize screen(24, 80);
    clearScreen();
    for (int line = 0; line < 150000; ++line) {
        print("an earlier line\n");
    }
    const std::string text = std::string(std::size_t{3} << 19, 'a') + "\nthe end\n";
    clearScreen();
    print(text);
    screen.sent();
    useScreenOfSize(30, 100);
    screen.terminal().resize(30, 100);
    redrawScreen();
    screen.sent();
    TerminalEmulator fresh(30, 100);
    fresh.feed(text, true);
    EXPECT_EQ(screen.terminal().lines(), fresh.lines());
}

// A terminal that tells no size (0 x 0): every screen is sent whole, as through a pipe but
// overwriting, and none gives way to the notice.
TEST(output_test, a_terminal_of_no_size_gets_every_screen_whole) {
    startEightByEight();
    TerminalOfSize screen(0, 0);
    showPlayingView();
    const std::string first = screen.sent();
    EXPECT_EQ(first.find("Make the terminal"), std::string::npos);
    cursor_j = 1;
    showPlayingView();
    EXPECT_EQ(screen.sent(),
              overwriting(playingView("Ann", {"Ann", 2}, {"Bob", 2},
                                      {".x......", "........", "...+....", "..+WB...", "...BW+..",
                                       "....+...", "........", "........"})));
    resetProgramState();
}

// A window resized between two screens, before the game learns of it at its next read: the
// model of the old size tells nothing of the new window, so the next screen is written whole.
TEST(output_test, a_window_resized_between_two_screens_gets_the_next_one_whole) {
    ScriptedConsole console("");
    useScreenOfSize(24, 80);
    clearScreen();
    print("one\n");
    flushOutput();
    useScreenOfSize(30, 100);
    clearScreen();
    print("two\n");
    EXPECT_EQ(console.output(), overwriting("one\n") + overwriting("two\n"));
}

// Nothing is known of what a terminal shows before the first screen: it is written whole,
// the terminal's modes set, whatever the window's size, down to a window of one cell.
TEST(output_test, the_first_screen_is_written_whole_in_a_window_of_any_size) {
    const std::pair<int, int> sizes[] = {{24, 80}, {1, 80}, {24, 1}, {1, 1}};
    for (const auto& [lines, columns] : sizes) {
        SCOPED_TRACE(std::to_string(lines) + " x " + std::to_string(columns));
        ScriptedConsole console("");
        useScreenOfSize(lines, columns);
        clearScreen();
        print("x");
        flushOutput();
        EXPECT_EQ(console.output(), overwriting("x"));
    }
}

// A window whose size is no longer told (0 x 0) while a screen goes on: what follows goes as it
// comes, broken nowhere, whatever the width was before.
TEST(output_test, text_after_the_size_is_lost_goes_as_it_comes) {
    ScriptedConsole console("");
    useScreenOfSize(2, 10);
    clearScreen();
    print("one\n");
    flushOutput();
    useScreenOfSize(0, 0);
    print(std::string(15, 'x'));
    EXPECT_EQ(console.output(), overwriting("one\n") + std::string(15, 'x') + "\x1b[J");
}

struct KeyWaitScreen {
    const char* what;
    int lines;  // 0 x 0: a size the terminal does not tell
    int columns;
    std::string help;    // Help.txt, none where empty
    std::string script;  // what is typed before the key wait
    void (*show)();      // the screen, up to its key wait
};

void smallView() {
    printView("Ann turn :\n\n" + std::string(30, '-') + "\n");
    waitForKey();
}

// Every wait for one key hides the terminal's cursor, whatever the screen and however it is
// drawn; after a stop, which shows it for the shell, the screen drawn again hides it again (or
// the cursor alone where the screen is not kept); a line read shows it.
TEST(output_test, the_cursor_is_hidden_at_every_key_wait_whatever_the_screen) {
    std::string tall;
    for (int line = 0; line < 40; ++line) {
        tall += "line " + std::to_string(line) + "\n";
    }
    const std::vector<KeyWaitScreen> cases = {
        {"Help", 24, 80, "How to play\n", "", helpScreen},
        {"Help not opened", 24, 80, "", "", helpScreen},
        {"Help taller than the window", 24, 80, tall, "", helpScreen},
        {"Help too long to keep", 24, 80, std::string(1 << 20, 'h') + "\n", "", helpScreen},
        {"Help at a terminal of no size", 0, 0, "How to play\n", "", helpScreen},
        {"the history report", 24, 80, "", "1\n", historyScreen},
        {"Successfully deleted", 24, 80, "", "2\n", historyScreen},
        {"the size notice", 4, 20, "", "", smallView},
        {"a view that fits", 24, 80, "", "", smallView},
        {"a view at a terminal of no size", 0, 0, "", "", smallView},
    };
    for (const KeyWaitScreen& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir folder;
        if (!c.help.empty()) {
            writeFile("Help.txt", c.help);
        }
        TerminalOfSize screen(c.lines, c.columns, c.script);
        // The script ends at the key wait.
        EXPECT_TRUE(screen.console().runUntilEnd([&c] {
            clearScreen();
            c.show();
        }));
        screen.sent();
        EXPECT_FALSE(screen.terminal().cursorVisible());
        screen.terminal().feed(showCursor);
        redrawScreen();
        screen.sent();
        EXPECT_FALSE(screen.terminal().cursorVisible());
        screen.console().runUntilEnd([] {
            int number = 0;
            readNumber(number);
        });
        screen.sent();
        EXPECT_TRUE(screen.terminal().cursorVisible());
    }
}

}  // namespace
