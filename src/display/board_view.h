// Board views: the bare board and the playing view, framed with box-drawing characters.
#pragma once

// Draws the bare board: discs and empty squares only. Reads gameboard and gamesize.
void justPrint();
// Draws the playing view: turn line (left out when numberOfPossible is 0), both scores, the
// board with cursor and legal-move marks. Refreshes the scores and brings the cursor into
// the board.
void printMap();
