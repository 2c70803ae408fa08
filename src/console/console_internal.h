// The console's parts as they meet: input, output, and the wiring that points them at the
// terminal or at a script's streams. Only src/console includes it.
#pragma once

#include <istream>
#include <string>

// Input from the script's stream, or from the terminal when there is none; nothing typed
// before is kept.
void startInput(std::istream* script);
// Output collected in the script's string, or written to the terminal when there is none;
// nothing of the screen before is kept.
void startOutput(std::string* captured);
// Writes out what is still collected; a terminal gets its text attributes reset, so that the
// shell after the game inherits none.
void finishOutput();

// Restores the terminal and ends the program (or does what a script asked for instead).
[[noreturn]] void endOfInput();
