// The turn loop: one game from the starting position to the result.
#include "turns/turn_loop.h"

#include "board/game_state.h"
#include "board/marking.h"
#include "console/console.h"
#include "display/board_view.h"
#include "history/result.h"
#include "turns/human_move.h"
#include "turns/robat.h"

namespace {

void playOneMove() {
    if (singlemood && !turn) {
        robatMove();
    } else {
        move();
    }
}

void showPass() {
    clearScreen();
    print("PASS!\n");
    printMap();
    waitForKey();
}

// Passes the move to the other side; false when that side cannot move either.
bool passTurn() {
    showPass();
    turn = !turn;
    numberOfPossible = 0;
    clearPossible();
    markLegalSquares();
    return numberOfPossible > 0;
}

// Plays the side to move, or passes; false once the game is over.
bool playOrPass() {
    markLegalSquares();
    if (numberOfPossible == 0) {
        if (finish() || !passTurn()) {
            return false;
        }
    }
    playOneMove();
    numberOfPossible = 0;
    clearPossible();
    return true;
}

void showEnd() {
    clearScreen();
    justPrint();
    print("Game Finished\n");
    result();
    waitForKey();
}

}  // namespace

void letsPlay() {
    justPrint();
    while (playOrPass()) {
    }
    showEnd();
    singlemood = false;
}
