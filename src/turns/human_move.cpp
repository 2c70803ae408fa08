// Human move input: a cursor steered with w/a/s/d or the arrows, Enter to play.
#include "turns/human_move.h"

#include "board/flipping.h"
#include "board/game_state.h"
#include "console/console.h"
#include "display/board_view.h"

namespace {

// Moves the cursor for a steering key; the redraw or Enter brings it back into the board.
void steer(int key) {
    switch (key) {
    case 'w':
    case 'W':
    case keyUp:
        --cursor_i;
        break;
    case 's':
    case 'S':
    case keyDown:
        ++cursor_i;
        break;
    case 'a':
    case 'A':
    case keyLeft:
        --cursor_j;
        break;
    case 'd':
    case 'D':
    case keyRight:
        ++cursor_j;
        break;
    default:
        break;
    }
}

void playAtCursor() {
    bringCursorIntoBoard();
    cell& square = gameboard[cursor_i][cursor_j];
    if (square.piece == '0' && square.possible) {
        square.piece = moverPiece(turn);
        checkSurround(cursor_i, cursor_j);
        turn = !turn;
    } else {
        print("Invalid Move");
        waitForKey();
    }
}

}  // namespace

void move() {
    for (;;) {
        const int key = readKey();
        steer(key);
        if (key == keyEnter) {
            playAtCursor();
        }
        clearScreen();
        printMap();
        if (key == keyEnter) {
            return;
        }
    }
}
