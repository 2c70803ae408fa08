// The program's main loop: menu, game, menu again, until Exit.
#include "flow/program.h"

#include "board/game_state.h"
#include "console/console.h"
#include "flow/menu.h"
#include "turns/turn_loop.h"

void mainLoop() {
    for (;;) {
        menu();
        if (!nonexit) {
            return;
        }
        make(gamesize);
        map(gamesize);
        clearScreen();
        letsPlay();
        turn = true;  // Player1 opens every game
        cleanIt();
    }
}
