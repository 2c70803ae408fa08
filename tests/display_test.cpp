// Board views: the bare board and the playing view, compared byte for byte.
#include "board/game_state.h"
#include "display/board_view.h"
#include "game_test.h"
#include "screens.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks the text drawn for a board by comparing it with literal expected screens. Each test sets
// the board and the shared game globals, then draws through a helper that captures the console
// output. The globals must be set before drawing, because the playing view reads them and also
// writes back: it stores recounted scores and a wrapped cursor. Some tests therefore look at the
// globals again after the drawing.
class display_test : public GameTest {
protected:
    // These names reach the expected text: Ann holds the 'B' discs, drawn as □, and Robat the 'W'
    // discs, drawn as ■.
    display_test() : GameTest("Ann", robat) {}
};

// The console has to exist before printMap runs, so that its output holds what was drawn; the
// empty script supplies no keys.
std::string drawPlayingView() {
    ScriptedConsole console("");
    printMap();
    return console.output();
}

std::string drawBareBoard() {
    ScriptedConsole console("");
    justPrint();
    return console.output();
}

// Neither the cursor nor the side to move is set here, so the expected text relies on a starting
// state with the cursor at 0,0 and Ann to move.
TEST_F(display_test, playing_view_of_a_4x4_opening_byte_for_byte) {
    setBoard({".+..", "+WB.", ".BW+", "..+."});
    numberOfPossible = 4;
    Player1.score = 99;  // stale: the view counts the discs itself
    Player2.score = 99;
    EXPECT_EQ(drawPlayingView(), "Ann turn :\n"
                                 "\n"
                                 "Ann Score:2\n"
                                 "Robat Score:2\n"
                                 "\n"
                                 "┌─────────┐\n"
                                 "│ x + . . │ \n"
                                 "│ + ■ □ . │ \n"
                                 "│ . □ ■ + │ \n"
                                 "│ . . + . │ \n"
                                 "└─────────┘\n");
    // Drawing replaces the stale 99 in the globals too, not just on the screen.
    EXPECT_EQ(Player1.score, 2);
    EXPECT_EQ(Player2.score, 2);
}

// A board of n squares a side needs 2n + 1 dashes in its border: 1 for the empty board, 5 for 2, 9
// for 4 and 17 for 8.
struct BareCase {
    std::vector<std::string> rows;
    std::string view;
};

TEST_F(display_test, bare_board_shows_discs_and_empty_squares_only) {
    const std::vector<BareCase> cases = {
        {{},
         "┌─┐\n"
         "└─┘\n"},
        {{"WB", "BW"},
         "┌─────┐\n"
         "│ ■ □ │\n"
         "│ □ ■ │\n"
         "└─────┘\n"},
        {{"........", "........", "........", "...WB...", "...BW...", "........", "........",
          "........"},
         "┌─────────────────┐\n"
         "│ . . . . . . . . │\n"
         "│ . . . . . . . . │\n"
         "│ . . . . . . . . │\n"
         "│ . . . ■ □ . . . │\n"
         "│ . . . □ ■ . . . │\n"
         "│ . . . . . . . . │\n"
         "│ . . . . . . . . │\n"
         "│ . . . . . . . . │\n"
         "└─────────────────┘\n"},
        // Marks and the cursor belong to the playing view only.
        {{"+B..", ".WB+", ".BW.", "+..W"},
         "┌─────────┐\n"
         "│ . □ . . │\n"
         "│ . ■ □ . │\n"
         "│ . □ ■ . │\n"
         "│ . . . ■ │\n"
         "└─────────┘\n"},
    };
    for (const BareCase& c : cases) {
        setBoard(c.rows);
        // In the last case this puts the cursor on the 'B' of row 0, which must still be drawn as
        // a disc. The nonzero move count must not bring a turn line either.
        cursor_i = 0;
        cursor_j = 1;
        numberOfPossible = 2;
        EXPECT_EQ(drawBareBoard(), c.view) << "size " << c.rows.size();
    }
}

// The cursor's square and the whole board expected on screen, with 'x' in that square.
struct SquareCase {
    int i, j;
    std::vector<std::string> rows;
};

TEST_F(display_test, cursor_hides_what_lies_under_it_and_marks_replace_dots) {
    // A marked empty square, a 'W', a 'B' and an unmarked empty square.
    const std::vector<SquareCase> cases = {
        {0, 0, {"xW", "B."}},
        {0, 1, {"+x", "B."}},
        {1, 0, {"+W", "x."}},
        {1, 1, {"+W", "Bx"}},
    };
    for (const SquareCase& c : cases) {
        setBoard({"+W", "B."});
        numberOfPossible = 1;
        cursor_i = c.i;
        cursor_j = c.j;
        EXPECT_EQ(boardOnScreen(drawPlayingView()), c.rows) << "cursor " << c.i << "," << c.j;
    }
}

// The cursor covers the 'W' at 1,1, yet Robat still scores 2, since the count comes from the board
// and not from what is drawn. With no moves the view opens with the scores.
TEST_F(display_test, every_row_of_the_playing_view_ends_in_a_bar_and_a_blank) {
    setBoard({"WB", "BW"});
    numberOfPossible = 0;
    cursor_i = 1;
    cursor_j = 1;
    EXPECT_EQ(drawPlayingView(), "Ann Score:2\n"
                                 "Robat Score:2\n"
                                 "\n"
                                 "┌─────┐\n"
                                 "│ ■ □ │ \n"
                                 "│ □ x │ \n"
                                 "└─────┘\n");
}

// The header is everything before the board's top-left corner; a true turn means Ann.
struct HeaderCase {
    bool turn;
    int count;
    std::string header;
};

TEST_F(display_test, turn_line_names_the_side_to_move_and_is_left_out_without_moves) {
    const std::vector<HeaderCase> cases = {
        {true, 4, "Ann turn :\n\nAnn Score:5\nRobat Score:2\n\n"},
        {false, 1, "Robat turn :\n\nAnn Score:5\nRobat Score:2\n\n"},
        {true, 0, "Ann Score:5\nRobat Score:2\n\n"},
        {false, 0, "Ann Score:5\nRobat Score:2\n\n"},
    };
    for (const HeaderCase& c : cases) {
        // Five 'B' and two 'W' give the scores 5 and 2. No square is marked, so the turn line can
        // depend on the count alone.
        setBoard({"BBB.", ".WB.", ".BW.", "...."});
        turn = c.turn;
        numberOfPossible = c.count;
        const std::string view = drawPlayingView();
        EXPECT_EQ(view.substr(0, view.find("┌")), c.header)
            << "turn " << c.turn << ", count " << c.count;
    }
}

struct WrapCase {
    int i, j;
    int wantI, wantJ;
};

// Coordinates wrap modulo the board size, here 4: 6 becomes 2, 9 becomes 1 and -5 becomes 3. The
// negative cases matter because % in C++ keeps the sign, so -5 % 4 is -1.
TEST_F(display_test, cursor_off_the_board_is_drawn_and_stored_wrapped) {
    const std::vector<WrapCase> cases = {
        {-1, 0, 3, 0},  // one step above row 0
        {0, 4, 0, 0},   // one step right of the last column
        {-1, 4, 3, 0}, {4, -1, 0, 3}, {0, 0, 0, 0},
        {3, 3, 3, 3},  {6, 2, 2, 2},  // left over from a larger board
        {-5, 9, 3, 1},
    };
    for (const WrapCase& c : cases) {
        setBoard({"....", ".WB.", ".BW.", "...."});
        cursor_i = c.i;
        cursor_j = c.j;
        // The wrapping happens while drawing, so the cursor can be checked only after this call.
        const std::vector<std::string> squares = boardOnScreen(drawPlayingView());
        EXPECT_EQ(cursor_i, c.wantI) << "from " << c.i << "," << c.j;
        EXPECT_EQ(cursor_j, c.wantJ) << "from " << c.i << "," << c.j;
        int marks = 0;
        for (std::size_t i = 0; i < squares.size(); ++i) {
            for (std::size_t j = 0; j < squares[i].size(); ++j) {
                if (squares[i][j] == 'x') {
                    ++marks;
                    EXPECT_EQ(static_cast<int>(i), c.wantI) << "from " << c.i << "," << c.j;
                    EXPECT_EQ(static_cast<int>(j), c.wantJ) << "from " << c.i << "," << c.j;
                }
            }
        }
        // Without this count a view that drew no cursor would pass, as the position checks above
        // run only where an 'x' is found.
        EXPECT_EQ(marks, 1) << "from " << c.i << "," << c.j;
    }
}

}  // namespace
