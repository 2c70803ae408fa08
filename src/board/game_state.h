// Game state: the board, the players and everything else the whole program shares.
#pragma once

#include <cassert>
#include <string>
#include <vector>

// One square: its disc ('0' empty, 'B', 'W') and whether the side to move may play it.
struct cell {
    char piece;
    bool possible;
};

class player {
public:
    std::string name;
    char color = 0;
    int score = 0;
};

// The board as one block of cells, addressed gameboard[row][column].
class board {
public:
    class row {
    public:
        row(cell* first, int size) : first_(first), size_(size) {}
        cell& operator[](int column) const {
            assert(column >= 0 && column < size_);
            return first_[column];
        }

    private:
        cell* first_;
        [[maybe_unused]] int size_;  // read by the bounds assertion only
    };

    row operator[](int i) {
        assert(i >= 0 && i < size);
        return row(cells.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(size),
                   size);
    }

    std::vector<cell> cells;
    int size = 0;
};

// The largest board edge a game may be played on.
constexpr int maxGameSize = 100;

extern board gameboard;
extern int gamesize;
extern player Player1;
extern player Player2;
extern bool turn;  // true: Player1 ('B') to move; false: Player2 ('W')
// The disc letters of the side to move and of its opponent, for a value of turn.
inline char moverPiece(bool blackToMove) {
    return blackToMove ? 'B' : 'W';
}
inline char opponentPiece(bool blackToMove) {
    return blackToMove ? 'W' : 'B';
}
extern bool singlemood;
extern int cursor_i;
extern int cursor_j;
extern int numberOfPossible;
extern bool nonexit;

// Board lifetime
// Allocates the board for size x size cells; their contents are set by map.
void make(int size);
// Lays out the four starting discs on an allocated board and clears every mark.
void map(int size);
// Releases the board; it may not be used again until the next make.
void cleanIt();

// Whole-board queries
// Sets both players' scores to their disc counts.
void countscore();
// True when no square is empty.
bool finish();
// Brings cursor_i and cursor_j back onto the board, wrapping round at the edges.
void bringCursorIntoBoard();
