// Perft: counts the positions a game can reach, played through the game's own rules, so a
// change that alters which moves are legal or what they turn over changes the count.
#pragma once

#include <cstdint>

// Counts the leaf positions depth plies ahead of the program-wide game state, turn to move.
// A pass is a ply when only the other side can move; a position where neither side can move
// is one leaf whatever depth remains. Leaves the discs and turn as they were; the marks are
// left changed. Precondition: board allocated; depth >= 0.
std::uint64_t countLeaves(int depth);

// Lays out a fresh size x size game with 'B' to move in the program-wide state and counts
// its leaves with countLeaves. Leaves the board released and turn true. Precondition: size
// even, 0..maxGameSize; depth >= 0.
std::uint64_t perft(int size, int depth);
