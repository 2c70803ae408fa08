// Flipping: turning over the discs that a newly placed disc closes off.
#pragma once

// Turns over every line of opponent discs that the mover's disc just placed at (i, j)
// closes against another of the mover's discs. turn still names the mover. Tests no
// legality and touches no mark.
void checkSurround(int i, int j);
