// Game state: the shared variables and the operations on the board as a whole.
#include "board/game_state.h"

board gameboard;
int gamesize = 0;
player Player1;
player Player2;
bool turn = true;
bool singlemood = false;
int cursor_i = 0;
int cursor_j = 0;
int numberOfPossible = 0;
bool nonexit = true;

void make(int size) {
    assert(size >= 0 && size <= maxGameSize);
    gameboard.size = size;
    gameboard.cells.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                           cell{'0', false});
}

void map(int size) {
    const int h = size / 2;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            cell& square = gameboard[i][j];
            square.possible = false;
            if ((i == h - 1 && j == h - 1) || (i == h && j == h)) {
                square.piece = 'W';
            } else if ((i == h - 1 && j == h) || (i == h && j == h - 1)) {
                square.piece = 'B';
            } else {
                square.piece = '0';
            }
        }
    }
}

void cleanIt() {
    // swap with an empty vector: clear() alone would keep the memory.
    std::vector<cell>().swap(gameboard.cells);
    gameboard.size = 0;
}

void countscore() {
    Player1.score = 0;
    Player2.score = 0;
    for (const cell& square : gameboard.cells) {
        if (square.piece == 'B') {
            ++Player1.score;
        } else if (square.piece == 'W') {
            ++Player2.score;
        }
    }
}

bool finish() {
    for (const cell& square : gameboard.cells) {
        if (square.piece == '0') {
            return false;
        }
    }
    return true;
}

namespace {
int wrapIntoBoard(int coordinate, int n) {
    // Same as adding n while negative, then taking the remainder: one step off an edge
    // comes back at the opposite edge.
    coordinate %= n;
    return coordinate < 0 ? coordinate + n : coordinate;
}
}  // namespace

void bringCursorIntoBoard() {
    if (gamesize <= 0) {
        return;
    }
    cursor_i = wrapIntoBoard(cursor_i, gamesize);
    cursor_j = wrapIntoBoard(cursor_j, gamesize);
}
