// Console: the only way the game talks to the terminal: buffered output, single keys and
// typed lines, all through one input buffer so a script can drive the whole program.
#pragma once

#include <istream>
#include <string>
#include <string_view>

// Keys as readKey reports them: a character as its Unicode code point (a letter as itself,
// one of several UTF-8 bytes as one key), Enter as 13 (CR, LF or CR LF), and the keys that
// send escape sequences as the values below, which lie beyond every code point.
constexpr int keyEnter = 13;
constexpr int keyUp = 0x110000;
constexpr int keyDown = keyUp + 1;
constexpr int keyRight = keyUp + 2;
constexpr int keyLeft = keyUp + 3;
// Any other escape sequence (a function key, Alt and a key, an arrow with an intermediate),
// a lone Escape, or a byte that begins no UTF-8 character.
constexpr int keyOther = keyUp + 4;

// Output. Text is collected and reaches the terminal in one write when the program is about
// to read, or at exit, so a cleared screen and the picture after it never flicker. At a
// terminal a new screen overwrites the old one from the top-left, so redraws do not fill the
// terminal's scrollback.
void print(std::string_view text);
// Prints a board view: it is of use only whole, so at a terminal too small for its screen a
// notice of the size needed stands in for that screen until the terminal is big enough.
void printView(std::string_view view);
void flushOutput();
void clearScreen();
void setUtf8();
// Draws the current screen again: after the terminal was resized, or the game went on after
// a stop, when the terminal may show something else.
void redrawScreen();

// Prints text from a file the user supplies, piece by piece as it is read, so that nothing in
// it acts on the terminal, a UTF-8 one or an 8-bit one. Every control character but tab and
// the line end (C0, DEL, and C1 as UTF-8) is shown as one "?", and so is every byte that is
// no part of a valid UTF-8 character (an overlong form, a surrogate, a stray continuation
// byte, a byte that begins nothing); a CR before a line's end is dropped. A CR or a UTF-8
// character split between two pieces is taken whole.
class FileTextPrinter {
public:
    void print(std::string_view piece);
    // The end of the file: a CR held back is dropped, as it ended the last line; a character
    // cut short by the end is a "?" for each of its bytes.
    void endOfFile();

private:
    void take(unsigned char code, std::string& shown);
    void showCharacter(std::string& shown);
    void dropHeld(std::string& shown);

    bool heldCr_ = false;
    // The bytes so far of a UTF-8 character that has heldLength_ in all.
    unsigned char held_[4] = {};
    int heldCount_ = 0;
    int heldLength_ = 0;
};

// Input. Every read flushes the output first. At the end of input the program ends.
int readKey();
void waitForKey();
// Reads an integer after any blanks; the rest of its line is dropped by the next key read.
// False for an entry that is no number, whose whole line is then dropped at once.
bool readNumber(int& number);
// Reads one blank-delimited word; what follows it on the line is left for the next word read
// and dropped by the next key read. Escape sequences and control characters typed in it are
// dropped; a word of nothing else counts as none, and the read goes on.
std::string readWord();

// A wait on another program (its lock on a file) as the player meets it. Begun, it shows the
// output so far, and keys typed meanwhile are not echoed but kept for the next read. When
// what was waited for fails, the message that says so stays until a key pressed after it.
class WaitForOtherProgram {
public:
    // As the wait begins.
    void begin();
    // Once the message of a failure is printed: it is shown, and, after a wait, every key typed
    // at the terminal before it appeared is dropped. Nothing is dropped from a pipe or a file.
    void showFailure();

private:
    bool begun_ = false;
};

// Start-up: remembers the terminal's modes and restores them on every way out.
void openConsole();

// Scripted use (tests, tools, the fuzzer): read from a stream, collect output in a string.
void useStreams(std::istream& input, std::string& output);
// Collects the output as it is written to a terminal of this size (scripted use only).
void useScreenOfSize(int lines, int columns);
// The same for a console of this size that shows control sequences as text (a Windows console
// before Windows 10): every screen goes out as it comes, the clear done its own way.
void useScreenWithoutSequencesOfSize(int lines, int columns);
void useTerminal();
// What happens at the end of input; by default the terminal is restored and the program
// exits with status 0.
void onEndOfInput(void (*action)());
