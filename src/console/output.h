// Console output as console input meets it: each read flushes the screen first and tells the
// output what was typed, so the model of the terminal follows the echo. Only src/console
// includes it.
#pragma once

#include <string>
#include <string_view>

// Output collected in the script's string, or written to the terminal when there is none;
// nothing of the screen before is kept.
void startOutput(std::string* captured);
// Writes out what is still collected; a terminal gets its text attributes reset and its
// cursor shown, so that the shell after the game inherits neither.
void finishOutput();
// Before a read: the screen goes out, with the terminal's cursor hidden at a read of one key,
// whatever the screen (on the board its x stands for it), and shown at a line read.
void flushForRead(bool keyRead);
// What a read from the terminal brought. At a line read the terminal echoed it as it was
// typed: it stays on the screen, under what follows.
void noteTyped(std::string_view typed);
// A key read. After one that is no character (Ctrl-L, a function key, Escape), the next
// screen is drawn whole: people press such keys for a clean screen.
void noteKey(int key);
