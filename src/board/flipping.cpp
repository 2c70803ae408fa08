// Flipping: turning over the discs that a newly placed disc closes off.
#include "board/flipping.h"

#include "board/directions.h"
#include "board/game_state.h"

namespace {
void turnLine(int i, int j, direction d, char own, char opp) {
    const int n = gamesize;
    // A line needs room for at least one opponent disc and the closing own disc.
    if (!onBoard(i + 2 * d.dr, j + 2 * d.dc, n)) {
        return;
    }
    for (int k = 1; onBoard(i + k * d.dr, j + k * d.dc, n); ++k) {
        char piece = gameboard[i + k * d.dr][j + k * d.dc].piece;
        if (piece == opp) {
            continue;
        }
        if (piece == own) {
            for (int back = k - 1; back >= 1; --back) {
                gameboard[i + back * d.dr][j + back * d.dc].piece = own;
            }
        }
        return;
    }
}
}  // namespace

void checkSurround(int i, int j) {
    const char own = moverPiece(turn);
    const char opp = opponentPiece(turn);
    for (direction d : directions) {
        turnLine(i, j, d, own, opp);
    }
}
