// Positions the benchmarks run on: fixed boards written as text, and boards reached by a
// random game played through the game's own routines.
#pragma once

#include <string>
#include <vector>

// The 8 x 8 start and a crowded 8 x 8 middle game, 'B' to move with 18 of its 20 empty
// squares legal.
extern const std::vector<std::string> start8;
extern const std::vector<std::string> crowded8;
// 'B' at (3, 3) closes eight lines, 19 discs in all.
extern const std::vector<std::string> eightLines8;

// Lays out a size x size game and plays up to plies random moves, 'B' first, with the
// computer player's choice for both sides, seeded with seed. Stops early when the game is
// over; passes count as no ply. Leaves the board allocated, the marks cleared and turn naming
// the side to move.
void playRandomPlies(int size, int plies, unsigned seed);
// Plays a whole random game as playRandomPlies does; returns the number of discs placed.
int playRandomGame(int size, unsigned seed);
