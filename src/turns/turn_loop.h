// The turn loop: one game from the starting position to the result.
#pragma once

// Plays one game on a freshly laid-out board: marks, moves, passes, the end and the result.
// Leaves the final position on the board and singlemood false.
void letsPlay();
