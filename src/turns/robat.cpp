// The computer player, Robat: a random legal square for 'W'.
#include "turns/robat.h"

#include "board/flipping.h"
#include "board/game_state.h"
#include "board/marking.h"

#include <cstdlib>

void robatMove() {
    clearPossible();
    markLegalSquares();
    if (numberOfPossible == 0) {
        turn = !turn;
        return;
    }
    // With 4 marks and rand() giving 7, k is 7 % 4 + 1 = 4, the last mark in row order; the return
    // above keeps the divisor from being zero.
    int k = std::rand() % numberOfPossible + 1;
    for (int i = 0; i < gamesize && k > 0; ++i) {
        for (int j = 0; j < gamesize && k > 0; ++j) {
            if (gameboard[i][j].possible && --k == 0) {
                gameboard[i][j].piece = 'W';
                checkSurround(i, j);
                turn = !turn;
            }
        }
    }
}
