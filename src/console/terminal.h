// Terminal: the platform's half of the console (POSIX termios here, the Windows console
// elsewhere). Only the rest of src/console calls it, and this is all the platform code knows
// of the console: it calls nothing above it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

// The clear screen as the console writes it into its output: home, then erase the display.
// Where the screen takes no control sequences, terminalWrite finds it there and clears the
// screen its own way.
constexpr std::string_view clearSequence = "\x1b[H\x1b[2J";

// What puts the terminal into the state the screen model assumes, sent before every screen
// written whole, whatever another program left: replace mode, origin mode off, the scroll
// region the whole window, autowrap on, normal attributes, and ASCII in G0, shifted in where
// the terminal takes that control. Never a full reset: terminals clear their scrollback and
// reset their tab stops and colours with it.
std::string_view terminalModeResetSequence();

// The modes the terminal is in: as the program found it, set for line reads (echo, line
// editing, Enter as a newline), or set for single keys (no echo, no line editing, Enter as
// CR). Both of the program's own keep a newline written starting its line at the left,
// whatever modes the terminal was started in.
enum class TerminalMode { asFound, line, key };

// Remembers the terminal's modes and arranges for them to come back on every way out.
void terminalOpen();
// True when standard input is an interactive terminal rather than a pipe or a file.
bool terminalIsInput();
// Puts the terminal in the mode a read needs; nothing to do when it is in it already. The
// terminal stays in it from one read to the next.
void terminalUse(TerminalMode mode);
// Puts the terminal back as terminalOpen found it, cursor shown; may be called any number of
// times.
void terminalRestore();
// Notes that what the console writes next hides the terminal's cursor (or shows it again),
// so that every way out, and a stop, can show it again.
void terminalNoteCursorHidden(bool hidden);

// What one read of standard input brought.
struct TerminalRead {
    // The bytes read; none, without a redraw due, at the end of input.
    std::size_t bytes = 0;
    // Nothing read: the terminal may show something else than the program last wrote (it was
    // resized during a key read, or the program went on after a stop). The screen is to be
    // drawn again before the next read.
    bool redrawDue = false;
};
// Reads up to size bytes of standard input, waiting for the first.
TerminalRead terminalRead(char* buffer, std::size_t size);
// True when a byte of standard input is there to read before the deadline (a monotonic
// clock's); signals meanwhile neither end nor restart the wait. Used to tell a lone Escape
// from the start of an escape sequence.
bool terminalByteBefore(std::chrono::steady_clock::time_point deadline);
// Drops whatever was typed at the terminal and not yet read; nothing to do where standard
// input is no terminal, or the program is in the background.
void terminalDropTyped();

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
// Makes the terminal show UTF-8 output; nothing to do where it does already.
void terminalUtf8();
