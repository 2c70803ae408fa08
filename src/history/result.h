// Game result: the winner on the screen and a record appended to the history file.
#pragma once

#include <string>

// The history file, in the folder the game was started in.
constexpr const char* historyFileName = "GameHistory.txt";

// Counts the discs, shows the winner (or a draw) and both scores, and appends the game's
// eight-line record to the history file; says so when the record could not be written. The
// result is on screen before the game waits for another program that holds the file.
void result();
// The local date and time as "YYYY-MM-DD HH:MM:SS".
std::string getDateTime();
