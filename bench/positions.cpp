// Positions the benchmarks run on.
#include "positions.h"

#include "board/directions.h"
#include "board/flipping.h"
#include "board/game_state.h"
#include "board/marking.h"
#include "turns/robat.h"

#include <cstdlib>

const std::vector<std::string> start8 = {"........", "........", "........", "...WB...",
                                         "...BW...", "........", "........", "........"};
const std::vector<std::string> crowded8 = {".W.W..W.", ".WWWW.W.", "BBBB.BW.", "BWBWBWW.",
                                           ".B.BBBW.", "..BBWBWB", "WWWWWWWW", ".BBB..W."};
const std::vector<std::string> eightLines8 = {"B..B..B.", ".W.W.W..", "..WWW...", "BWW.WWWB",
                                              "..WWW...", ".W.W.W..", "B..W..W.", "...B...B"};

namespace {

// The computer player always places 'W'; for 'B' the same choice, the k-th marked square in
// row order with k from rand(), is made here with 'B's disc.
void playRandomSquareForB() {
    int k = std::rand() % numberOfPossible + 1;
    for (int i = 0; i < gamesize && k > 0; ++i) {
        for (int j = 0; j < gamesize && k > 0; ++j) {
            if (gameboard[i][j].possible && --k == 0) {
                gameboard[i][j].piece = moverPiece(turn);
                checkSurround(i, j);
                turn = !turn;
            }
        }
    }
}

// One move of the side to move, or its pass, as the turn loop does it; false once neither
// side can move.
bool playOrPass() {
    clearPossible();
    markLegalSquares();
    if (numberOfPossible == 0) {
        turn = !turn;
        clearPossible();
        markLegalSquares();
        if (numberOfPossible == 0) {
            return false;
        }
    }
    if (turn) {
        playRandomSquareForB();
    } else {
        robatMove();
    }
    return true;
}

}  // namespace

void playRandomPlies(int size, int plies, unsigned seed) {
    gamesize = size;
    make(gamesize);
    map(gamesize);
    turn = true;
    std::srand(seed);
    for (int ply = 0; ply < plies && playOrPass(); ++ply) {
    }
    clearPossible();
}

int playRandomGame(int size, unsigned seed) {
    playRandomPlies(size, size * size, seed);
    int discs = 0;
    for (const cell& square : gameboard.cells) {
        discs += square.piece != '0' ? 1 : 0;
    }
    return discs - 4;
}
