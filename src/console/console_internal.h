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

// The input buffer (input.cpp), refilled from the script or the terminal as it runs dry;
// whatever the user is to answer is flushed to the screen before the program waits.
// The next byte without taking it, or -1 at the end of input.
int peekByte();
int takeByte();
// The next byte of a key under way without taking it; -1 when there is none: at the end of
// input, or at a terminal when none comes within the wait. A script never waits.
int peekByteOfKey();
// Restores the terminal and ends the program (or does what a script asked for instead).
[[noreturn]] void endOfInput();

inline bool isLineEnd(int byte) {
    return byte == '\n' || byte == '\r';
}

// Key decoding (key_decoding.cpp).
// The key whose first byte was just taken, its other bytes taken from the input buffer.
int decodeKey(int first);
// Adds what the character beginning with first gives a typed word: an escape sequence (an
// arrow pressed while typing) and any other control character give nothing.
void addToWord(std::string& word, int first);
