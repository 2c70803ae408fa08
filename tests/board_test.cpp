// Board and rules: the starting position, disc counts, the full-board test, the marking of
// legal squares, flipping, and the perft counts that prove the rules on whole game trees.
#include "board/directions.h"
#include "board/flipping.h"
#include "board/game_state.h"
#include "board/marking.h"
#include "perft.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

// The rules work on globals (gameboard, gamesize, turn, numberOfPossible, the scores, the cursor),
// so a test that left one changed could alter the outcome of the next. Resetting on both sides
// lets the tests run in any order. Several tests rely on it by leaving turn unset, which then
// means B to move.
class board_test : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }
};

// A board size and the rows map should lay out for it, top row first; size 0 has no rows at all.
struct StartCase {
    int size;
    std::vector<std::string> rows;
};

TEST_F(board_test, lays_out_the_four_starting_discs) {
    const std::vector<StartCase> cases = {
        {0, {}},
        {2, {"WB", "BW"}},
        {4, {"....", ".WB.", ".BW.", "...."}},
        {8,
         {"........", "........", "........", "...WB...", "...BW...", "........", "........",
          "........"}},
    };
    // The calls follow the order of the main loop: make before map, and cleanIt before the next
    // size is made.
    for (const StartCase& c : cases) {
        gamesize = c.size;
        make(gamesize);
        map(gamesize);
        EXPECT_EQ(boardRows(), c.rows) << "size " << c.size;
        // A new board must carry no marks. The expected rows are built from the size: four times
        // "...." for size 4, and an empty list for size 0.
        EXPECT_EQ(markRows(),
                  std::vector<std::string>(c.rows.size(),
                                           std::string(static_cast<std::size_t>(c.size), '.')));
        cleanIt();
    }
}

TEST_F(board_test, map_clears_marks_left_on_the_board) {
    // The three marks stand away from the middle four squares, so laying the discs does not cover
    // them; map has to clear them itself.
    setBoard({"+.+.", "....", "....", "...+"});
    map(4);
    EXPECT_EQ(boardRows(), (std::vector<std::string>{"....", ".WB.", ".BW.", "...."}));
}

TEST_F(board_test, countscore_counts_only_discs) {
    // Stale scores show that countscore starts from zero: if it added to what was there, B would
    // end with 103 instead of 4.
    Player1.score = 99;
    Player2.score = 99;
    setBoard({"BB+.", "W.W.", "BWWW", "..+B"});
    countscore();
    EXPECT_EQ(Player1.score, 4);
    EXPECT_EQ(Player2.score, 5);
}

// The menu accepts 0 as a size, so a game can reach these calls without a single square. With no
// empty square to find, finish is true, and the turn loop ends such a game instead of passing.
TEST_F(board_test, countscore_and_finish_on_an_empty_board_of_size_zero) {
    gamesize = 0;
    make(0);
    map(0);
    countscore();
    EXPECT_EQ(Player1.score, 0);
    EXPECT_EQ(Player2.score, 0);
    EXPECT_TRUE(finish());
}

TEST_F(board_test, finish_is_true_only_without_empty_squares) {
    setBoard({"WB", "BW"});
    EXPECT_TRUE(finish());
    // One empty square in the last corner is enough to keep the game open, so the scan must reach
    // the end of the board. The board after this one has a mark there, which must still count as
    // empty.
    setBoard({"BBBB", "WWWW", "BBBB", "WWW."});
    EXPECT_FALSE(finish());
    setBoard({"BBBB", "WWWW", "BBBB", "WWW+"});
    EXPECT_FALSE(finish());
}

TEST_F(board_test, cleanIt_releases_the_board_memory) {
    gamesize = 100;
    make(gamesize);
    map(gamesize);
    cleanIt();
    // Capacity is checked rather than size, because clearing a vector would bring its size to 0
    // and still hold the memory.
    EXPECT_EQ(gameboard.cells.capacity(), 0u);
}

// A cursor position before wrapping and the one wanted after it, on a 4x4 board.
struct CursorCase {
    int i, j;
    int wantI, wantJ;
};

TEST_F(board_test, cursor_wraps_round_the_edges) {
    gamesize = 4;
    // Steering moves the cursor one step without looking at the edges, so -1 and 4 are what a key
    // press can leave behind; 6 and 7 lie further out. On size 4, -1 becomes 3 and 6 becomes 2.
    // The remainder in C++ keeps the sign, so -1 % 4 alone would stay -1.
    const std::vector<CursorCase> cases = {
        {-1, 0, 3, 0}, {0, -1, 0, 3}, {4, 0, 0, 0},  {0, 4, 0, 0},
        {6, 6, 2, 2},  {2, 3, 2, 3},  {-1, 4, 3, 0}, {7, -1, 3, 3},
    };
    for (const CursorCase& c : cases) {
        cursor_i = c.i;
        cursor_j = c.j;
        bringCursorIntoBoard();
        EXPECT_EQ(cursor_i, c.wantI) << c.i << "," << c.j;
        EXPECT_EQ(cursor_j, c.wantJ) << c.i << "," << c.j;
    }
}

// Boards below: '.' empty, 'B', 'W'; in the expected boards '+' is an empty square marked
// legal for the side to move.
struct MarkCase {
    // Printed when an expectation fails, to tell which board of the table it was.
    const char* what;
    bool blackToMove;
    std::vector<std::string> before;
    // The same discs as in before, with the legal squares shown as '+'; the expected count is
    // taken from these too.
    std::vector<std::string> marked;
};

// Shared by the two marking tests, so that a board added here is checked both square by square and
// through markLegalSquares. The table is built on the first call and lives until the program ends,
// which keeps the returned reference valid.
const std::vector<MarkCase>& markCases() {
    static const std::vector<MarkCase> cases = {
        {"8x8 start, B to move",
         true,
         {"........", "........", "........", "...WB...", "...BW...", "........", "........",
          "........"},
         {"........", "........", "...+....", "..+WB...", "...BW+..", "....+...", "........",
          "........"}},
        {"8x8 start, W to move",
         false,
         {"........", "........", "........", "...WB...", "...BW...", "........", "........",
          "........"},
         {"........", "........", "....+...", "...WB+..", "..+BW...", "...+....", "........",
          "........"}},
        {"4x4 start, B to move",
         true,
         {"....", ".WB.", ".BW.", "...."},
         {".+..", "+WB.", ".BW+", "..+."}},
        {"4x4 start, W to move",
         false,
         {"....", ".WB.", ".BW.", "...."},
         {"..+.", ".WB+", "+BW.", ".+.."}},
        {"2x2 start: the board is full", true, {"WB", "BW"}, {"WB", "BW"}},
        {"0x0: no squares", true, {}, {}},
        // A board that ran on into the next row would find the B at (1, 0).
        {"a line running to the edge",
         true,
         {".WWW", "B...", "....", "...."},
         {".WWW", "B...", "....", "...."}},
        // Walked past the bottom edge, the line would read beyond the board (the sanitizer
        // build reports it).
        {"a line running down to the bottom edge",
         true,
         {"....", ".W..", ".W..", ".W.."},
         {"....", ".W..", ".W..", ".W.."}},
        {"a line ending at an empty square, and one closed by an own disc",
         true,
         {".WW.B", ".....", "BWW..", ".....", "....."},
         {".WW.B", ".....", "BWW+.", ".....", "....."}},
        {"an own disc directly next to the square",
         true,
         {".BWB", "....", "....", "...."},
         {".BWB", "....", "....", "...."}},
        {"a line of six along the diagonal",
         true,
         {"B.......", ".W......", "..W.....", "...W....", "....W...", ".....W..", "......W.",
          "........"},
         {"B.......", ".W......", "..W.....", "...W....", "....W...", ".....W..", "......W.",
          ".......+"}},
        {"a line of six, W to move",
         false,
         {".BBBBBBW", "........", "........", "........", "........", "........", "........",
          "........"},
         {"+BBBBBBW", "........", "........", "........", "........", "........", "........",
          "........"}},
        // Each direction on its own closing a line from the centre.
        {"east",
         true,
         {".....", ".....", "...WB", ".....", "....."},
         {".....", ".....", "..+WB", ".....", "....."}},
        {"west",
         true,
         {".....", ".....", "BW...", ".....", "....."},
         {".....", ".....", "BW+..", ".....", "....."}},
        {"north",
         true,
         {"..B..", "..W..", ".....", ".....", "....."},
         {"..B..", "..W..", "..+..", ".....", "....."}},
        {"south",
         true,
         {".....", ".....", ".....", "..W..", "..B.."},
         {".....", ".....", "..+..", "..W..", "..B.."}},
        {"north-west",
         true,
         {"B....", ".W...", ".....", ".....", "....."},
         {"B....", ".W...", "..+..", ".....", "....."}},
        {"north-east",
         true,
         {"....B", "...W.", ".....", ".....", "....."},
         {"....B", "...W.", "..+..", ".....", "....."}},
        {"south-west",
         true,
         {".....", ".....", ".....", ".W...", "B...."},
         {".....", ".....", "..+..", ".W...", "B...."}},
        {"south-east",
         true,
         {".....", ".....", ".....", "...W.", "....B"},
         {".....", ".....", "..+..", "...W.", "....B"}},
    };
    return cases;
}

// Takes the expected count from the expected board, so a case cannot state a number that disagrees
// with its own drawing.
int countMarks(const std::vector<std::string>& rows) {
    int marks = 0;
    for (const std::string& row : rows) {
        marks += static_cast<int>(std::count(row.begin(), row.end(), '+'));
    }
    return marks;
}

TEST_F(board_test, marks_exactly_the_squares_that_close_a_line) {
    for (const MarkCase& c : markCases()) {
        setBoard(c.before);
        turn = c.blackToMove;
        // No board can have -1 marks, so a count that was never written, or was added to the old
        // value, shows up even where the right answer is 0.
        numberOfPossible = -1;
        for (int i = 0; i < gamesize; ++i) {
            for (int j = 0; j < gamesize; ++j) {
                // Occupied squares are asked about as well and must stay unmarked. Marks set on
                // earlier squares must not disturb later ones: a marked square is still empty and
                // ends a line.
                checkPossible(i, j);
            }
        }
        countPossible();
        EXPECT_EQ(boardRows(), c.marked) << c.what;
        EXPECT_EQ(numberOfPossible, countMarks(c.marked)) << c.what;
    }
}

// The game marks through this one call, which also counts. Holding it to the same boards as
// checkPossible keeps the two from drifting apart.
TEST_F(board_test, markLegalSquares_marks_as_checkPossible_on_every_square) {
    for (const MarkCase& c : markCases()) {
        setBoard(c.before);
        turn = c.blackToMove;
        numberOfPossible = -1;
        markLegalSquares();
        EXPECT_EQ(boardRows(), c.marked) << c.what;
        EXPECT_EQ(numberOfPossible, countMarks(c.marked)) << c.what;
    }
}

TEST_F(board_test, stale_marks_survive_until_clearPossible) {
    setBoard({"....", ".WB.", ".BW.", "...."});
    // B moves first here, as turn is still true from the reset; this sets B's four marks, at (0,
    // 1), (1, 0), (2, 3) and (3, 2).
    markLegalSquares();
    turn = false;
    markLegalSquares();
    // Without clearing, W's marks come on top of B's.
    EXPECT_EQ(boardRows(), (std::vector<std::string>{".++.", "+WB+", "+BW+", ".++."}));
    // B's four and W's four share no square, and the count covers all the marks on the board, not
    // just those added last. This is why a caller has to clear before marking for the other side.
    EXPECT_EQ(numberOfPossible, 8);
    clearPossible();
    EXPECT_EQ(markRows(), (std::vector<std::string>{"....", "....", "....", "...."}));
    markLegalSquares();
    EXPECT_EQ(boardRows(), (std::vector<std::string>{"..+.", ".WB+", "+BW.", ".+.."}));
    EXPECT_EQ(numberOfPossible, 4);
}

TEST_F(board_test, checkPossible_never_clears_a_mark) {
    // (0, 0) is marked but closes no line; (1, 1) holds a disc that was played on its mark.
    setBoard({"+...", ".WB.", ".BW.", "...."});
    // A board drawing has one character for a square, either a disc or a mark, so a mark under a
    // disc is set by hand. Games reach this state too: playing a square leaves its mark in place
    // until clearPossible.
    gameboard[1][1].possible = true;
    // From (0, 0) the diagonal meets W at (1, 1) and (2, 2) and then the empty corner (3, 3), so
    // no B closes it; the old mark must stay nonetheless.
    checkPossible(0, 0);
    checkPossible(1, 1);
    numberOfPossible = 99;
    countPossible();
    EXPECT_EQ(markRows(), (std::vector<std::string>{"+...", ".+..", "....", "...."}));
    // Every marked cell counts, the one under a disc too.
    EXPECT_EQ(numberOfPossible, 2);
}

// One disc placed at (i, j), with the board before it and after the lines have turned.
struct FlipCase {
    const char* what;
    bool blackToMove;
    int i, j;
    std::vector<std::string> before;
    std::vector<std::string> after;  // with the placed disc
};

TEST_F(board_test, checkSurround_turns_every_closed_line_and_nothing_else) {
    // In the case with two long lines, W at (3, 3) turns (2, 2) and (1, 1) against the W in the
    // corner, and (3, 4) and (3, 5) against the W at (3, 6). To the south it meets B at (4, 3) and
    // then an empty square, so that disc stays.
    const std::vector<FlipCase> cases = {
        {"8x8 start, B at (2, 3)",
         true,
         2,
         3,
         {"........", "........", "........", "...WB...", "...BW...", "........", "........",
          "........"},
         {"........", "........", "...B....", "...BB...", "...BW...", "........", "........",
          "........"}},
        {"8x8 start, W at (2, 4)",
         false,
         2,
         4,
         {"........", "........", "........", "...WB...", "...BW...", "........", "........",
          "........"},
         {"........", "........", "....W...", "...WW...", "...BW...", "........", "........",
          "........"}},
        {"all eight directions at once",
         true,
         2,
         2,
         {"B.B.B", ".WWW.", "BW.WB", ".WWW.", "B.B.B"},
         {"B.B.B", ".BBB.", "BBBBB", ".BBB.", "B.B.B"}},
        {"two long lines turn, one stopping at an empty square does not",
         false,
         3,
         3,
         {"W......", ".B.....", "..B....", "....BBW", "...B...", ".......", "......."},
         {"W......", ".W.....", "..W....", "...WWWW", "...B...", ".......", "......."}},
        {"a line running to the edge turns nothing while another turns",
         true,
         0,
         0,
         {".WWW", "W...", "B...", "...."},
         {"BWWW", "B...", "B...", "...."}},
        // Walked past the bottom edge, the line would be read beyond the board (the
        // sanitizer build reports it).
        {"a line running down to the bottom edge turns nothing",
         true,
         0,
         1,
         {"....", ".W..", ".W..", ".W.."},
         {".B..", ".W..", ".W..", ".W.."}},
        {"an own disc directly next to the disc ends that direction",
         true,
         0,
         0,
         {".BWB", "W...", "B...", "...."},
         {"BBWB", "B...", "B...", "...."}},
        {"nothing closed: only the disc is placed",
         true,
         0,
         0,
         {"....", ".WB.", ".BW.", "...."},
         {"B...", ".WB.", ".BW.", "...."}},
        // A board that ran on into the next row would turn the W at (0, 3) against (1, 0).
        {"next-to-last column: no east line",
         true,
         0,
         2,
         {"...W", "B.W.", "..B.", "...."},
         {"..BW", "B.B.", "..B.", "...."}},
        {"last column: no east line",
         true,
         0,
         3,
         {".BW.", "WB..", "....", "...."},
         {".BBB", "WB..", "....", "...."}},
        // A board that wrapped round from the top would close the top row against row 3.
        {"row 1: no north, north-west or north-east line",
         true,
         1,
         1,
         {"WWW.", "....", ".W..", "BBBB"},
         {"WWW.", ".B..", ".B..", "BBBB"}},
        {"a corner closing the long diagonal",
         true,
         0,
         3,
         {"....", "..W.", ".W..", "B..."},
         {"...B", "..B.", ".B..", "B..."}},
    };
    for (const FlipCase& c : cases) {
        setBoard(c.before);
        turn = c.blackToMove;
        // The caller places the disc and checkSurround turns the lines from there, as in a real
        // move. It does not ask whether the move is legal: the case with nothing closed keeps its
        // disc.
        gameboard[c.i][c.j].piece = moverPiece(turn);
        checkSurround(c.i, c.j);
        EXPECT_EQ(boardRows(), c.after) << c.what;
        // Passing the move on is left to the caller, which toggles turn after the lines have
        // turned.
        EXPECT_EQ(turn, c.blackToMove) << c.what;
    }
}

TEST_F(board_test, checkSurround_touches_no_mark) {
    setBoard({".+..", "+WB.", ".BW+", "..+."});
    gameboard[0][1].piece = 'B';
    checkSurround(0, 1);
    // The played square (0, 1) keeps its mark as well; marks go when the turn loop calls
    // clearPossible after the move.
    EXPECT_EQ(markRows(), (std::vector<std::string>{".+..", "+...", "...+", "..+."}));
    // Shows that a line did turn, the W at (1, 1) between B at (0, 1) and (2, 1); without this, a
    // checkSurround that did nothing would pass.
    EXPECT_EQ(gameboard[1][1].piece, 'B');
}

// The published leaf counts of the 8x8 game tree, 'B' to move, for the depths that stay quick
// under the sanitizers; depths 9 and 10, the first with passes and with games over before the
// last ply, run as a separate slow test of the perft tool.
TEST_F(board_test, perft_counts_of_the_8x8_game) {
    // The index is the depth: at depth 0 the starting position itself is the one leaf, at depth 1
    // there are B's 4 moves, and at depth 2 each of them has 3 answers, 4 * 3 = 12.
    const std::vector<std::uint64_t> leaves = {1, 4, 12, 56, 244, 1396, 8200, 55092};
    for (std::size_t depth = 0; depth < leaves.size(); ++depth) {
        EXPECT_EQ(perft(8, static_cast<int>(depth)), leaves[depth]) << "depth " << depth;
    }
    // After its runs perft must leave no board behind and B to move, so that what follows in the
    // same process starts as usual.
    EXPECT_TRUE(gameboard.cells.empty());
    EXPECT_TRUE(turn);
}

// Size 0 has no squares and size 2 starts full, so the game is over before the first ply and
// counts as one leaf, however deep the search may go.
TEST_F(board_test, perft_on_boards_over_at_the_start) {
    for (int size : {0, 2}) {
        for (int depth : {0, 1, 5}) {
            EXPECT_EQ(perft(size, depth), 1u) << "size " << size << ", depth " << depth;
        }
    }
    // A board with moves to make, for contrast: a perft that returned 1 for all small boards would
    // fail here.
    EXPECT_EQ(perft(4, 1), 4u);
}

struct LeafCase {
    std::vector<std::string> position;  // 'B' to move
    // Plies to search, with a pass using up one of them.
    int depth;
    std::uint64_t leaves;
};

TEST_F(board_test, countLeaves_counts_a_pass_as_a_ply_and_a_finished_game_as_one_leaf) {
    // B cannot move, W has four moves; passes come again further down, and every game is over
    // by ply 10.
    const std::vector<std::string> passFirst = {"....", "BBB.", ".BB.", ".WWW"};
    // B cannot move, W has two moves, each answered by B's pass and W's last move, after which
    // no B disc is left.
    const std::vector<std::string> overSoon = {"WB..", "B...", "....", "...."};
    // At depth 1 passFirst has one leaf, B's pass; if a pass were free, W's 4 moves would already
    // show there. In overSoon the plies are pass, W's move, pass, W's move, so depths 5 and 12
    // both go past the end and still find the same 2 finished games.
    const std::vector<LeafCase> cases = {
        {passFirst, 0, 1},   {passFirst, 1, 1},    {passFirst, 2, 4},   {passFirst, 3, 9},
        {passFirst, 4, 29},  {passFirst, 5, 71},   {passFirst, 6, 155}, {passFirst, 7, 230},
        {passFirst, 8, 316}, {passFirst, 12, 350}, {overSoon, 1, 1},    {overSoon, 2, 2},
        {overSoon, 5, 2},    {overSoon, 12, 2},
    };
    for (const LeafCase& c : cases) {
        setBoard(c.position);
        turn = true;
        // The second row serves as the label, as it differs between the two positions.
        EXPECT_EQ(countLeaves(c.depth), c.leaves) << c.position[1] << ", depth " << c.depth;
        // Marks left over from the search would appear as '+' in boardRows and hide whether the
        // discs themselves were put back.
        clearPossible();
        EXPECT_EQ(boardRows(), c.position) << c.position[1] << ", depth " << c.depth;
        EXPECT_TRUE(turn) << c.position[1] << ", depth " << c.depth;
    }
}

// Moves are tried on the one global board, so each must be taken back in full. This position has
// discs of both colours lying side by side in the middle, and W moves first, unlike in the cases
// above.
TEST_F(board_test, countLeaves_gives_back_the_position_it_started_from) {
    const std::vector<std::string> position = {"........", "........", "..BWB...", "...WBW..",
                                               "..WBWB..", "...W....", "........", "........"};
    setBoard(position);
    turn = false;
    // The number itself is not the point here; a leaf shows that the search ran, so the comparison
    // below means something.
    EXPECT_GT(countLeaves(4), 0u);
    clearPossible();
    EXPECT_EQ(boardRows(), position);
    EXPECT_FALSE(turn);
}

}  // namespace
