// Main menu: new game, help, history, exit; the new-game dialog and the player setup.
#include "flow/menu.h"

#include "board/game_state.h"
#include "console/console.h"
#include "flow/screens.h"

namespace {

bool acceptableSize(int size) {
    return size >= 0 && size <= maxGameSize && size % 2 == 0;
}

// Asks for the board size until an even size in range is given; sets gamesize.
void readGameSize() {
    for (;;) {
        print("Pleas Enter Size Of Game\n");
        int size = 0;
        const bool gotNumber = readNumber(size);
        clearScreen();
        if (gotNumber && acceptableSize(size)) {
            gamesize = size;
            return;
        }
        print("Invalid ");
    }
}

// The new-game dialog; false when the mode chosen is not offered.
bool newGame() {
    readGameSize();
    clearScreen();
    print("1.Single play\n");
    print("2.Two players\n");
    int mode = 0;
    if (!readNumber(mode)) {
        return false;
    }
    if (mode == 1) {
        singlePlayer();
        return true;
    }
    if (mode == 2) {
        twoPlayer();
        return true;
    }
    return false;
}

}  // namespace

void menu() {
    for (;;) {
        clearScreen();
        print("1.Newgame\n");
        print("2.Help\n");
        print("3.Game History\n");
        print("4.Exit\n");
        int choice = 0;
        const bool gotNumber = readNumber(choice);
        clearScreen();
        if (!gotNumber) {
            continue;
        }
        switch (choice) {
        case 1:
            if (newGame()) {
                return;
            }
            break;
        case 2:
            helpScreen();
            break;
        case 3:
            historyScreen();
            break;
        case 4:
            nonexit = false;
            return;
        default:
            break;
        }
    }
}

void singlePlayer() {
    print("Please enter your name\n");
    Player1.name = readWord();
    Player2.name = "Robat";
    Player1.color = 'B';
    Player2.color = 'W';
    singlemood = true;
}

void twoPlayer() {
    print("Please enter name of player1\n");
    Player1.name = readWord();
    print("Please enter name of player2\n");
    Player2.name = readWord();
    Player1.color = 'B';
    Player2.color = 'W';
}
