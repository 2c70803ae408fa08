// Legal-move marking: which empty squares the side to move may play.
#include "board/marking.h"

#include "board/directions.h"
#include "board/game_state.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {
// True when a line of one or more opponent discs runs from the square at (i, j) in the
// direction (dr, dc) and ends in one of the mover's discs. Marking runs before every move and
// at every node of a search: with the direction fixed at compile time, the length of the line
// to the edge and the step in memory fold into a few instructions, and the line is walked by
// pointer instead of testing every step against the edges.
template <int dr, int dc>
inline bool closesLine(const cell* square, int i, int j, int n, char own, char opp) {
    int steps = n;
    if (dr != 0) {
        steps = dr > 0 ? n - 1 - i : i;
    }
    if (dc != 0) {
        steps = std::min(steps, dc > 0 ? n - 1 - j : j);
    }
    const int stride = dr * n + dc;
    if (steps < 2 || square[stride].piece != opp) {
        return false;
    }
    for (int k = 2; k <= steps; ++k) {
        const char piece = square[k * stride].piece;
        if (piece == own) {
            return true;
        }
        if (piece != opp) {
            return false;
        }
    }
    return false;
}

// The directions in their order, stopping at the first that closes a line.
template <std::size_t... k>
inline bool closesAnyLine(const cell* square, int i, int j, int n, char own, char opp,
                          std::index_sequence<k...>) {
    return (closesLine<directions[k].dr, directions[k].dc>(square, i, j, n, own, opp) || ...);
}

// The whole test of checkPossible, shared with markLegalSquares so that the board-wide pass
// gets it inlined with the side and the board size worked out once.
inline void markIfLegal(cell& square, int i, int j, int n, char own, char opp) {
    if (square.piece != '0') {
        return;
    }
    if (closesAnyLine(&square, i, j, n, own, opp, std::make_index_sequence<8>())) {
        square.possible = true;
    }
}
}  // namespace

void checkPossible(int i, int j) {
    markIfLegal(gameboard[i][j], i, j, gamesize, moverPiece(turn), opponentPiece(turn));
}

void clearPossible() {
    for (cell& square : gameboard.cells) {
        square.possible = false;
    }
}

void countPossible() {
    numberOfPossible = 0;
    for (const cell& square : gameboard.cells) {
        if (square.possible) {
            ++numberOfPossible;
        }
    }
}

void markLegalSquares() {
    const int n = gamesize;
    const char own = moverPiece(turn);
    const char opp = opponentPiece(turn);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            markIfLegal(gameboard[i][j], i, j, n, own, opp);
        }
    }
    countPossible();
}
