// The computer player, Robat: a random legal square for 'W'.
#pragma once

// Marks the legal squares of the side to move, plays the k-th of them in row order, with
// k = (rand() mod count) + 1, turns the closed lines over and toggles turn. Prints nothing.
void robatMove();
