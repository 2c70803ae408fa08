// Console: the only way the game talks to the terminal: buffered output, single keys and
// typed lines, all through one input buffer so a script can drive the whole program.
#pragma once

#include <istream>
#include <string>
#include <string_view>

// Keys as readKey reports them. Letters and other bytes come as themselves.
constexpr int keyEnter = 13;
constexpr int keyUp = 256;
constexpr int keyDown = 257;
constexpr int keyRight = 258;
constexpr int keyLeft = 259;
constexpr int keyOther = 260;  // an escape sequence that is not an arrow, or a lone Escape

// Output. Text is collected and reaches the terminal in one write when the program is about
// to read, or at exit, so a cleared screen and the picture after it never flicker.
void print(std::string_view text);
void flushOutput();
void clearScreen();
void setUtf8();

// Input. Every read flushes the output first. At the end of input the program ends.
int readKey();
void waitForKey();
// Reads an integer after any blanks; the rest of its line is dropped by the next key read.
// False for an entry that is no number, whose whole line is then dropped at once.
bool readNumber(int& number);
// Reads one blank-delimited word; what follows it on the line is left for the next word read
// and dropped by the next key read.
std::string readWord();

// Start-up: remembers the terminal's modes and restores them on every way out.
void openConsole();

// Scripted use (tests, tools, the fuzzer): read from a stream, collect output in a string.
void useStreams(std::istream& input, std::string& output);
void useTerminal();
// What happens at the end of input; by default the terminal is restored and the program
// exits with status 0.
void onEndOfInput(void (*action)());
