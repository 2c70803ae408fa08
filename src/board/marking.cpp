// Legal-move marking: which empty squares the side to move may play.
#include "board/marking.h"

#include "board/directions.h"
#include "board/game_state.h"

namespace {
// True when a line of one or more opponent discs runs from (i, j) in this direction and
// ends in one of the mover's discs.
bool closesLine(int i, int j, direction d, char own, char opp) {
    const int n = gamesize;
    int r = i + d.dr;
    int c = j + d.dc;
    if (!onBoard(r, c, n) || gameboard[r][c].piece != opp) {
        return false;
    }
    for (r += d.dr, c += d.dc; onBoard(r, c, n); r += d.dr, c += d.dc) {
        char piece = gameboard[r][c].piece;
        if (piece == own) {
            return true;
        }
        if (piece != opp) {
            return false;
        }
    }
    return false;
}
}  // namespace

void checkPossible(int i, int j) {
    cell& square = gameboard[i][j];
    if (square.piece != '0') {
        return;
    }
    const char own = moverPiece(turn);
    const char opp = opponentPiece(turn);
    for (direction d : directions) {
        if (closesLine(i, j, d, own, opp)) {
            square.possible = true;
            return;
        }
    }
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
    for (int i = 0; i < gamesize; ++i) {
        for (int j = 0; j < gamesize; ++j) {
            checkPossible(i, j);
        }
    }
    countPossible();
}
