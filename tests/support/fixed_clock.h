// A program started with its time of day fixed, so that what it takes from the clock (Robat's
// seed, the time of a record) is the test's to choose.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// Whether a clock can be fixed here: it takes a library preloaded into the program, which is
// built on Linux only.
bool clockCanBeFixed();
// The environment variables ("NAME=value", as PipedProgram takes them) that start a program
// with its time of day at the seconds given.
std::vector<std::string> clockFixedAt(std::time_t seconds);
