// Legal-move marking: which empty squares the side to move may play.
#pragma once

// Marks square (i, j) possible when the side given by turn may play it; never clears a mark.
void checkPossible(int i, int j);
// Clears every mark on the board.
void clearPossible();
// Sets numberOfPossible to the number of marked squares.
void countPossible();
// Does what checkPossible does on every square in row order, then countPossible. Marks left
// from before stay: clear them first.
void markLegalSquares();
