// Terminal: the platform's half of the console (POSIX termios here, the Windows console
// elsewhere). Only the rest of src/console calls it.
#pragma once

#include <cstddef>
#include <string_view>

// The clear screen as the console writes it into its output: home, then erase the display.
// Where the screen takes no control sequences, terminalWrite finds it there and clears the
// screen its own way.
constexpr std::string_view clearSequence = "\x1b[H\x1b[2J";

// Remembers the terminal's modes and arranges for them to come back on every way out.
void terminalOpen();
// True when standard input is an interactive terminal rather than a pipe or a file.
bool terminalIsInput();
// Switches the terminal to single-key mode (no echo, no line editing, Enter as CR) or to line
// mode (echo, line editing, Enter as a newline). Either keeps a newline written starting its
// line at the left, whatever modes the terminal was started in.
void terminalKeyMode(bool on);
// Reads up to size bytes of standard input; 0 at the end of input.
std::size_t terminalRead(char* buffer, std::size_t size);
// True when a byte of standard input arrives within the given time; used to tell a lone
// Escape from the start of an escape sequence.
bool terminalByteWithin(int milliseconds);
// True when standard output is a screen the user watches, not a pipe or a file.
bool terminalIsOutput();
// True when standard output is a screen that acts on the control sequences for moving the
// cursor and erasing; a new screen can then overwrite the old one.
bool terminalOverwrites();
// The size of the window standard output shows; false when it is not a screen, or the size
// is not known.
bool terminalSize(int& lines, int& columns);
// Writes all of data to standard output, retrying short writes.
void terminalWrite(const char* data, std::size_t size);
// Puts the terminal back as terminalOpen found it.
void terminalRestore();
// Makes the terminal show UTF-8 output; nothing to do where it does already.
void terminalUtf8();
