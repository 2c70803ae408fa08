// Console input as the console's wiring (console.cpp) starts it and ends it. Only src/console
// includes it.
#pragma once

#include <istream>

// Input from the script's stream, or from the terminal when there is none; nothing typed
// before is kept.
void startInput(std::istream* script);

// Restores the terminal and ends the program (or does what a script asked for instead).
[[noreturn]] void endOfInput();
