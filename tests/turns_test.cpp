// Turns and players: whole games on a scripted console, the human's keys and Robat's choice.
#include "board/game_state.h"
#include "board/marking.h"
#include "flow/program.h"
#include "game_test.h"
#include "history_record.h"
#include "screens.h"
#include "test_support.h"
#include "text_helpers.h"
#include "turns/human_move.h"
#include "turns/robat.h"
#include "turns/turn_loop.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The board as it stands, with the cursor where the playing view draws it.
std::vector<std::string> rowsWithCursor() {
    std::vector<std::string> rows = boardRows();
    rows[static_cast<std::size_t>(cursor_i)][static_cast<std::size_t>(cursor_j)] = 'x';
    return rows;
}

// Keys a player types to steer the cursor straight to squares and play them.
class Keys {
public:
    Keys& playAt(int i, int j) {
        for (; i_ < i; ++i_) {
            text_ += 's';
        }
        for (; i_ > i; --i_) {
            text_ += 'w';
        }
        for (; j_ < j; ++j_) {
            text_ += 'd';
        }
        for (; j_ > j; --j_) {
            text_ += 'a';
        }
        text_ += '\r';
        return *this;
    }
    // Any key, for a pause.
    Keys& pause() {
        text_ += ' ';
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    int i_ = 0;
    int j_ = 0;
    std::string text_;
};

// A short 4 x 4 game that ends with 'W' to move: 'B' passes once, then neither side can move.
Keys fourByFourGameEndingWithWhiteToMove() {
    Keys keys;
    keys.playAt(0, 1).playAt(0, 0).playAt(2, 3).playAt(0, 2).playAt(1, 0).playAt(2, 0);
    keys.pause().playAt(3, 2).pause().pause();
    return keys;
}

// A nine-move 8 x 8 game in which 'B' takes every 'W' disc; its last move is on row 6.
Keys eightByEightWipeOut() {
    Keys keys;
    keys.playAt(2, 3).playAt(2, 2).playAt(2, 1).playAt(2, 4).playAt(2, 5).playAt(3, 5);
    keys.playAt(4, 5).playAt(5, 3).playAt(6, 3).pause().pause();
    return keys;
}

const std::string bareFourByFourStart = "┌─────────┐\n"
                                        "│ . . . . │\n"
                                        "│ . ■ □ . │\n"
                                        "│ . □ ■ . │\n"
                                        "│ . . . . │\n"
                                        "└─────────┘\n";

class turns_test : public GameTest {
protected:
    turns_test() : GameTest("Ann", "Bob") {}

    static void startGame(int size) {
        gamesize = size;
        make(gamesize);
        map(gamesize);
    }
    // The frames drawn while the keys are played from the position set up; true when the
    // keys run out before the game ends.
    static std::vector<std::string> framesOfPlay(const std::string& keys, bool keysRunOut) {
        ScriptedConsole console(keys);
        EXPECT_EQ(console.runUntilEnd(letsPlay), keysRunOut);
        return splitFrames(console.output());
    }
    // A key ends the pause of the pass screen; neither side can move, so the final screen
    // follows.
    static void expectPassThenEnd(const std::string& passed, const std::string& finished) {
        const std::vector<std::string> screens = framesOfPlay("ke", false);
        ASSERT_EQ(screens.size(), 3u);
        EXPECT_EQ(clearSequence + screens[1], passed);
        EXPECT_EQ(clearSequence + screens[2], finished);
    }
    static void playAgainstRobat() {
        Player2.name = robat;
        singlemood = true;
    }
};

TEST_F(turns_test, first_picture_is_the_bare_board_only) {
    startGame(4);
    ScriptedConsole console("");
    EXPECT_TRUE(console.runUntilEnd(letsPlay));
    EXPECT_EQ(console.output(), bareFourByFourStart);
}

TEST_F(turns_test, redraw_after_a_valid_enter_shows_the_mover_marks_then_the_next_side) {
    startGame(4);
    const std::vector<std::string> screens = framesOfPlay("d\rs", true);
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[0], bareFourByFourStart);
    EXPECT_EQ(screens[1],
              playingView("Ann", {"Ann", 2}, {"Bob", 2}, {".x..", "+WB.", ".BW+", "..+."}));
    // The disc just played hides under the cursor; 'B' keeps its other marks on this picture.
    EXPECT_EQ(screens[2],
              playingView("Bob", {"Ann", 4}, {"Bob", 1}, {".x..", "+BB.", ".BW+", "..+."}));
    EXPECT_EQ(screens[3],
              playingView("Bob", {"Ann", 4}, {"Bob", 1}, {"+B+.", ".xB.", "+BW.", "...."}));
    EXPECT_FALSE(turn);
}

struct SteerCase {
    int i, j;
    const char* keys;
    int wantI, wantJ;
};

// Steers the cursor of one human move on a 4 x 4 opening; the script ends before any Enter.
void checkSteering(const std::vector<SteerCase>& cases) {
    for (const SteerCase& c : cases) {
        const std::string what = "keys '" + std::string(c.keys) + "' from " + std::to_string(c.i) +
                                 "," + std::to_string(c.j);
        gamesize = 4;
        make(gamesize);
        map(gamesize);
        markLegalSquares();
        turn = true;
        cursor_i = c.i;
        cursor_j = c.j;
        const std::vector<std::string> board = boardRows();
        ScriptedConsole console(c.keys);
        EXPECT_TRUE(console.runUntilEnd(move)) << what;
        EXPECT_EQ(cursor_i, c.wantI) << what;
        EXPECT_EQ(cursor_j, c.wantJ) << what;
        const std::vector<std::string> screens = splitFrames(console.output());
        ASSERT_GE(screens.size(), 2u) << what;
        EXPECT_EQ(boardOnScreen(screens.back()), rowsWithCursor()) << what;
        EXPECT_EQ(boardRows(), board) << what;
        EXPECT_TRUE(turn) << what;
    }
}

TEST_F(turns_test, letters_in_either_case_and_arrows_steer_the_cursor) {
    checkSteering({
        {1, 1, "w", 0, 1},
        {1, 1, "W", 0, 1},
        {1, 1, "\x1b[A", 0, 1},
        {1, 1, "\x1bOA", 0, 1},
        {1, 1, "s", 2, 1},
        {1, 1, "S", 2, 1},
        {1, 1, "\x1b[B", 2, 1},
        {1, 1, "a", 1, 0},
        {1, 1, "A", 1, 0},
        {1, 1, "\x1b[D", 1, 0},
        {1, 1, "d", 1, 2},
        {1, 1, "D", 1, 2},
        {1, 1, "\x1b[C", 1, 2},
        {1, 1, "sdsd", 3, 3},
        {1, 1, "wWaA", 3, 3},
        // Other keys only redraw.
        {1, 1, "q", 1, 1},
        {1, 1, "5", 1, 1},
        {1, 1, "\x1b[H", 1, 1},
        {1, 1, "\x1b", 1, 1},
        {1, 1, " ", 1, 1},
        {0, 1, "\x0e", 0, 1},  // a control character on a square open to play: no Enter
        // The last code points, U+10FFFC to U+10FFFF, right below the keys' own values.
        {1, 1, "\xf4\x8f\xbf\xbc\xf4\x8f\xbf\xbd\xf4\x8f\xbf\xbe\xf4\x8f\xbf\xbf", 1, 1},
    });
}

TEST_F(turns_test, cursor_wraps_round_to_the_opposite_edge) {
    checkSteering({
        {0, 0, "w", 3, 0},
        {0, 0, "a", 0, 3},
        {3, 3, "s", 0, 3},
        {3, 3, "d", 3, 0},
        {0, 2, "\x1b[A", 3, 2},
        {0, 0, "ww", 2, 0},  // each redraw brings the cursor back before the next key
        // Left over from a larger board: the first redraw brings it into this one.
        {6, 2, "d", 2, 3},
        {6, 7, "d", 2, 0},
    });
}

// Enter as the very first key of a game, with the cursor left at (6, 7) by a larger board:
// it plays where the first redraw would have shown the cursor, (2, 3) on this board.
TEST_F(turns_test, enter_as_the_first_key_plays_at_a_left_over_cursor_brought_in) {
    Player1.name = "Ann";
    Player2.name = "Bob";
    startGame(4);
    cursor_i = 6;
    cursor_j = 7;
    ScriptedConsole console("\r");
    EXPECT_TRUE(console.runUntilEnd(letsPlay));
    EXPECT_EQ(cursor_i, 2);
    EXPECT_EQ(cursor_j, 3);
    EXPECT_EQ(gameboard[2][3].piece, 'B');
    EXPECT_EQ(gameboard[2][2].piece, 'B');  // turned against (2, 1)
    EXPECT_FALSE(turn);
}

struct InvalidCase {
    int i, j;
    const char* keys;
};

TEST_F(turns_test, invalid_enter_pauses_then_asks_the_same_side_again) {
    // Enter on an empty unmarked square and on a disc; the "w" after it only ends the pause,
    // then the same player steers to (0, 1) and plays it.
    const std::vector<InvalidCase> cases = {
        {0, 0, "\rwd\r"}, {1, 1, "\rww\r"}, {0, 0, "\nwd\n"},  // Enter as a newline
    };
    for (const InvalidCase& c : cases) {
        const std::string what = "cursor " + std::to_string(c.i) + "," + std::to_string(c.j) +
                                 (c.keys[0] == '\n' ? ", Enter as newline" : "");
        resetProgramState();
        Player1.name = "Ann";
        Player2.name = "Bob";
        startGame(4);
        cursor_i = c.i;
        cursor_j = c.j;
        ScriptedConsole console(c.keys);
        EXPECT_TRUE(console.runUntilEnd(letsPlay)) << what;
        const std::vector<std::string> screens = splitFrames(console.output());
        ASSERT_GE(screens.size(), 2u) << what;
        EXPECT_EQ(screens[0], bareFourByFourStart + "Invalid Move") << what;
        EXPECT_EQ(screens[1].substr(0, screens[1].find("\u250c")),
                  "Ann turn :\n\nAnn Score:2\nBob Score:2\n\n")
            << what;
        std::vector<std::string> unchanged = {".+..", "+WB.", ".BW+", "..+."};
        unchanged[static_cast<std::size_t>(c.i)][static_cast<std::size_t>(c.j)] = 'x';
        EXPECT_EQ(boardOnScreen(screens[1]), unchanged) << what;
        // 'B' played (0, 1) on the second try; the marks are now those of 'W'.
        EXPECT_EQ(boardRows(), (std::vector<std::string>{"+B+.", ".BB.", "+BW.", "...."})) << what;
        EXPECT_FALSE(turn) << what;
        EXPECT_EQ(countOccurrences(console.output(), "Invalid Move"), 1u) << what;
    }
}

TEST_F(turns_test, pass_screen_has_no_turn_line_and_no_marks_then_the_other_side_moves) {
    // 'W' has two squares; after it takes (0, 2), 'B' has none and must pass.
    setBoard({"WB..", "....", "....", "WB.."});
    turn = false;
    const std::vector<std::string> screens = framesOfPlay("dd\rkw\r", true);
    ASSERT_EQ(screens.size(), 8u);
    EXPECT_EQ(screens[3],
              playingView("Ann", {"Ann", 1}, {"Bob", 4}, {"WWx.", "....", "....", "WB+."}));
    EXPECT_EQ(clearSequence + screens[4],
              passScreen({"Ann", 1}, {"Bob", 4}, {"WWx.", "....", "....", "WB.."}));
    // The "k" ended the pause; "w" then steered 'W' to (3, 2), which it played.
    EXPECT_EQ(boardOnScreen(screens[5]),
              (std::vector<std::string>{"WWW.", "....", "....", "WBx."}));
    EXPECT_EQ(screens[5].substr(0, screens[5].find('\n')), "Bob turn :");
    EXPECT_EQ(boardOnScreen(screens[6]),
              (std::vector<std::string>{"WWW.", "....", "....", "WWx."}));
    // 'B' has no disc left: the next picture is a pass again, waiting for its key.
    EXPECT_EQ(screens[7].substr(0, screens[7].find('\n')), "PASS!");
}

TEST_F(turns_test, pass_waits_for_a_key) {
    setBoard({"WW..", "....", "....", "...B"});
    const std::vector<std::string> screens = framesOfPlay("", true);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[1].substr(0, screens[1].find('\n')), "PASS!");
}

TEST_F(turns_test, neither_side_able_to_move_ends_the_game_after_one_pass) {
    setBoard({"WW..", "....", "....", "...B"});
    cursor_i = 1;
    cursor_j = 1;
    expectPassThenEnd(
        passScreen({"Ann", 1}, {"Bob", 2}, {"WW..", ".x..", "....", "...B"}),
        finishedScreen({"WW..", "....", "....", "...B"}, "Bob win !", {"Ann", 1}, {"Bob", 2}));
    EXPECT_EQ(countOccurrences(readHistoryFile("GameHistory.txt"), "Bob win !\n"), 1u);
}

TEST_F(turns_test, a_full_board_ends_the_game_without_a_pass) {
    // 'B' fills the last square (reached by wrapping up and left from the corner).
    setBoard({"BBBB", "BBBB", "WWWW", "BWW."});
    const std::vector<std::string> screens = framesOfPlay("wa\re", false);
    ASSERT_EQ(screens.size(), 5u);
    EXPECT_EQ(boardOnScreen(screens[3]),
              (std::vector<std::string>{"BBBB", "BBBB", "WWBB", "BBBx"}));
    EXPECT_EQ(clearSequence + screens[4], finishedScreen({"BBBB", "BBBB", "WWBB", "BBBB"},
                                                         "Ann win !", {"Ann", 14}, {"Bob", 2}));
    for (const std::string& screen : screens) {
        EXPECT_EQ(screen.find("PASS!"), std::string::npos) << screen;
    }
}

struct TinyCase {
    int size;
    std::string bare;
    int score;
};

TEST_F(turns_test, sizes_zero_and_two_end_at_once_in_a_draw) {
    const std::vector<TinyCase> cases = {
        {0, "┌─┐\n└─┘\n", 0},
        {2, "┌─────┐\n│ ■ □ │\n│ □ ■ │\n└─────┘\n", 2},
    };
    for (const TinyCase& c : cases) {
        startGame(c.size);
        ScriptedConsole console("e");
        EXPECT_FALSE(console.runUntilEnd(letsPlay)) << "size " << c.size;
        const std::string score = std::to_string(c.score);
        EXPECT_EQ(console.output(), c.bare + clearSequence + c.bare + "Game Finished\n" +
                                        " DRAW !\n" + "Ann scores :" + score + "\n" +
                                        "Bob scores :" + score + "\n")
            << "size " << c.size;
        cleanIt();
    }
}

TEST_F(turns_test, robat_move_is_drawn_only_at_the_next_key) {
    playAgainstRobat();
    startGame(4);
    std::srand(1);
    const std::vector<std::string> screens = framesOfPlay("d\rs", true);
    ASSERT_EQ(screens.size(), 4u);
    // The picture after Ann's Enter stays until her next key, though Robat has played.
    EXPECT_EQ(boardOnScreen(screens[2]),
              (std::vector<std::string>{".x..", "+BB.", ".BW+", "..+."}));
    EXPECT_EQ(screens[2].substr(0, screens[2].find('\n')), "Robat turn :");
    EXPECT_EQ(boardRows()[0][1], 'B');
    int whiteDiscs = 0;
    for (const std::string& row : boardRows()) {
        whiteDiscs += static_cast<int>(std::count(row.begin(), row.end(), 'W'));
    }
    EXPECT_GE(whiteDiscs, 3);
    EXPECT_EQ(screens[3].substr(0, screens[3].find('\n')), "Ann turn :");
    EXPECT_EQ(boardOnScreen(screens[3]), rowsWithCursor());
    EXPECT_TRUE(turn);
}

TEST_F(turns_test, pass_screen_and_final_board_show_robat_move) {
    playAgainstRobat();
    setBoard({"WB..", "....", "....", "...."});
    turn = false;
    cursor_i = 3;
    cursor_j = 3;
    expectPassThenEnd(
        passScreen({"Ann", 0}, {robat, 3}, {"WWW.", "....", "....", "...x"}),
        finishedScreen({"WWW.", "....", "....", "...."}, robat + " win !", {"Ann", 0}, {robat, 3}));
    EXPECT_FALSE(singlemood);
}

TEST_F(turns_test, final_board_shows_robat_move_that_fills_it) {
    playAgainstRobat();
    setBoard({"BBBB", "BBBB", "WWWW", "WBB."});
    turn = false;
    const std::vector<std::string> screens = framesOfPlay("e", false);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(clearSequence + screens[1],
              finishedScreen({"BBBB", "BBBB", "WWWW", "WWWW"}, " DRAW !", {"Ann", 8}, {robat, 8}));
    EXPECT_FALSE(singlemood);
}

TEST_F(turns_test, robat_without_a_square_passes_with_a_pause) {
    playAgainstRobat();
    setBoard({"BW..", "....", "....", "...."});
    const std::vector<std::string> screens = framesOfPlay("dd\rke", false);
    ASSERT_EQ(screens.size(), 6u);
    EXPECT_EQ(clearSequence + screens[4],
              passScreen({"Ann", 3}, {robat, 0}, {"BBx.", "....", "....", "...."}));
    EXPECT_EQ(screens[5].substr(screens[5].find("Game Finished")),
              "Game Finished\nAnn win !\nAnn scores :3\nRobat scores :0\n");
}

TEST_F(turns_test, robat_plays_its_only_square_whatever_the_draw) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        setBoard({"WB..", "....", "....", "...."});
        turn = false;
        std::srand(seed);
        ScriptedConsole console("");
        robatMove();
        EXPECT_EQ(boardRows(), (std::vector<std::string>{"WWW.", "....", "....", "...."}))
            << "seed " << seed;
        EXPECT_EQ(markRows(), (std::vector<std::string>{"..+.", "....", "....", "...."}))
            << "seed " << seed;
        EXPECT_EQ(numberOfPossible, 1) << "seed " << seed;
        EXPECT_TRUE(turn) << "seed " << seed;
        EXPECT_EQ(console.output(), "") << "seed " << seed;
    }
}

// The first seed whose first draw leaves the given remainder.
unsigned seedDrawing(int remainder, int modulus) {
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % modulus == remainder) {
            return seed;
        }
    }
}

struct DrawCase {
    int remainder;
    std::vector<std::string> after;
};

TEST_F(turns_test, robat_plays_the_marked_square_the_draw_picks_in_row_order) {
    // 'W' may play (0, 2), (1, 3), (2, 0) and (3, 1) on the 4 x 4 opening; the marks stay
    // on the board after the move.
    const std::vector<DrawCase> cases = {
        {0, {"..W.", ".WW+", "+BW.", ".+.."}},
        {1, {"..+.", ".WWW", "+BW.", ".+.."}},
        {2, {"..+.", ".WB+", "WWW.", ".+.."}},
        {3, {"..+.", ".WB+", "+WW.", ".W.."}},
    };
    for (const DrawCase& c : cases) {
        const unsigned seed = seedDrawing(c.remainder, 4);
        // A stale mark from before: the move renews the marks first.
        setBoard({"+...", ".WB.", ".BW.", "...."});
        turn = false;
        numberOfPossible = 7;
        std::srand(seed);
        ScriptedConsole console("");
        robatMove();
        EXPECT_EQ(boardRows(), c.after) << "r mod 4 = " << c.remainder;
        EXPECT_EQ(markRows(), (std::vector<std::string>{"..+.", "...+", "+...", ".+.."}))
            << "r mod 4 = " << c.remainder;
        EXPECT_TRUE(turn) << "r mod 4 = " << c.remainder;
        EXPECT_EQ(console.output(), "") << "r mod 4 = " << c.remainder;
    }
}

TEST_F(turns_test, robat_without_a_square_only_hands_the_turn_over) {
    setBoard({"B...", "....", "....", "...W"});
    turn = false;
    ScriptedConsole console("");
    robatMove();
    EXPECT_EQ(boardRows(), (std::vector<std::string>{"B...", "....", "....", "...W"}));
    EXPECT_TRUE(turn);
    EXPECT_EQ(console.output(), "");
}

TEST_F(turns_test, every_game_starts_with_player1_after_one_that_ended_with_player2) {
    const std::string firstGame = fourByFourGameEndingWithWhiteToMove().text();
    {
        // The premise: this game ends with 'W' to move.
        startGame(4);
        ScriptedConsole console(firstGame);
        ASSERT_FALSE(console.runUntilEnd(letsPlay));
        ASSERT_FALSE(turn);
        ASSERT_NE(console.output().find("Game Finished\nBob win !\n"), std::string::npos);
        resetProgramState();
    }
    ScriptedConsole console("1\n4\n2\nAnn Bob\n" + firstGame + "1\n4\n2\nAnn Bob\nd");
    EXPECT_TRUE(console.runUntilEnd(mainLoop));
    const std::vector<std::string> screens = splitFrames(console.output());
    const std::string& last = screens.back();
    EXPECT_EQ(last.substr(0, last.find('\n')), "Ann turn :");
    // The first game left the cursor at (3, 2); the marks are those of 'B'.
    EXPECT_EQ(boardOnScreen(last), (std::vector<std::string>{".+..", "+WB.", ".BW+", "..+x"}));
}

TEST_F(turns_test, cursor_is_kept_from_one_game_to_the_next) {
    // The 8 x 8 game ends with the cursor on row 6, column 3; "d" in the 4 x 4 game that
    // follows moves it to column 4, drawn at row 2, column 0.
    ScriptedConsole console("1\n8\n2\nAnn Bob\n" + eightByEightWipeOut().text() +
                            "1\n4\n2\nAnn Bob\nd");
    EXPECT_TRUE(console.runUntilEnd(mainLoop));
    EXPECT_EQ(countOccurrences(console.output(), "Game Finished\nAnn win !\n"), 1u);
    const std::vector<std::string> screens = splitFrames(console.output());
    EXPECT_EQ(boardOnScreen(screens.back()),
              (std::vector<std::string>{".+..", "+WB.", "xBW+", "..+."}));
    EXPECT_EQ(cursor_i, 2);
    EXPECT_EQ(cursor_j, 0);
}

TEST_F(turns_test, a_game_against_robat_leaves_the_next_game_to_two_people) {
    // A 2 x 2 game against Robat ends at once; in the two-player game after it nobody
    // answers for Bob.
    ScriptedConsole console("1\n2\n1\nAnn\ne1\n4\n2\nAnn Bob\nd\rs");
    EXPECT_TRUE(console.runUntilEnd(mainLoop));
    EXPECT_FALSE(singlemood);
    EXPECT_EQ(Player2.name, "Bob");
    const std::vector<std::string> screens = splitFrames(console.output());
    const std::string& last = screens.back();
    EXPECT_EQ(last.substr(0, last.find('\n')), "Bob turn :");
    EXPECT_EQ(boardRows(), (std::vector<std::string>{"+B+.", ".BB.", "+BW.", "...."}));
}

}  // namespace
