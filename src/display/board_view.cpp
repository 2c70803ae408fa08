// Board views: the bare board and the playing view, framed with box-drawing characters.
#include "display/board_view.h"

#include "board/game_state.h"
#include "console/console.h"

#include <string>

namespace {

// Builds each view as one string, row by row over gameboard, and passes it to printView in a
// single call. Each square is two columns wide, a mark and a space, so the rows line up with the
// border. justPrint draws pieces only, while printMap lets the cursor and the possible-move mark
// take precedence over them.
const char* pieceText(char piece) {
    switch (piece) {
    case 'W':
        return "\u25a0 ";
    case 'B':
        return "\u25a1 ";
    default:
        return ". ";
    }
}

// A whole view is built in one string and handed to the console at once.
void appendBorder(std::string& view, const char* left, const char* right) {
    view += left;
    // One column for the space after the left bar plus two per square: a gamesize of 8 gives 17
    // dashes between the corners.
    for (int k = 0; k < 2 * gamesize + 1; ++k) {
        view += "\u2500";
    }
    view += right;
    view += '\n';
}

const char* playingSquareText(int i, int j) {
    if (i == cursor_i && j == cursor_j) {
        return "x ";
    }
    const cell& square = gameboard[i][j];
    return square.possible ? "+ " : pieceText(square.piece);
}

void appendScoreLine(std::string& view, const player& who) {
    view += who.name;
    view += " Score:";
    view += std::to_string(who.score);
    view += '\n';
}

}  // namespace

void justPrint() {
    std::string view;
    appendBorder(view, "\u250c", "\u2510");
    for (int i = 0; i < gamesize; ++i) {
        view += "\u2502 ";
        for (int j = 0; j < gamesize; ++j) {
            view += pieceText(gameboard[i][j].piece);
        }
        view += "\u2502\n";
    }
    appendBorder(view, "\u2514", "\u2518");
    printView(view);
}

void printMap() {
    std::string view;
    if (numberOfPossible != 0) {
        view += turn ? Player1.name : Player2.name;
        view += " turn :\n\n";
    }
    // Must run before the score lines, which copy the scores into the text.
    countscore();
    appendScoreLine(view, Player1);
    appendScoreLine(view, Player2);
    view += '\n';
    appendBorder(view, "\u250c", "\u2510");
    // Has to come before the loop: a cursor outside the board would match no square and go
    // undrawn.
    bringCursorIntoBoard();
    for (int i = 0; i < gamesize; ++i) {
        view += "\u2502 ";
        for (int j = 0; j < gamesize; ++j) {
            view += playingSquareText(i, j);
        }
        view += "\u2502 \n";
    }
    appendBorder(view, "\u2514", "\u2518");
    printView(view);
}
