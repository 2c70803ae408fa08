// Board state: the starting position, disc counts and the full-board test.
#include "board/game_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

class board_test : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }
};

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
    for (const StartCase& c : cases) {
        gamesize = c.size;
        make(gamesize);
        map(gamesize);
        EXPECT_EQ(boardRows(), c.rows) << "size " << c.size;
        EXPECT_EQ(markRows(), std::vector<std::string>(c.rows.size(), std::string(c.size, '.')));
        cleanIt();
    }
}

TEST_F(board_test, map_clears_marks_left_on_the_board) {
    setBoard({"+.+.", "....", "....", "...+"});
    map(4);
    EXPECT_EQ(boardRows(), (std::vector<std::string>{"....", ".WB.", ".BW.", "...."}));
}

TEST_F(board_test, countscore_counts_only_discs) {
    Player1.score = 99;
    Player2.score = 99;
    setBoard({"BB+.", "W.W.", "BWWW", "..+B"});
    countscore();
    EXPECT_EQ(Player1.score, 4);
    EXPECT_EQ(Player2.score, 5);
}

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
    EXPECT_EQ(gameboard.cells.capacity(), 0u);
}

struct CursorCase {
    int i, j;
    int wantI, wantJ;
};

TEST_F(board_test, cursor_wraps_round_the_edges) {
    gamesize = 4;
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

}  // namespace
