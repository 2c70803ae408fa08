// Console input: one buffer shared by single-key and line reads, and the terminal's mode for
// each kind of read.
#include "console/console.h"
#include "console/console_internal.h"
#include "console/terminal.h"

#include <chrono>
#include <climits>
#include <cstdlib>

namespace {

std::istream* scriptInput = nullptr;

std::string inputBuffer;
std::size_t inputPos = 0;
// A line read stops before the end of its line; the rest belongs to that line, never to a
// key read that follows.
bool lineRemnant = false;
// The last byte taken was a CR: a LF right after it ends the same line (CR LF), so it is
// never a key or a line end of its own. At a terminal that holds only within one read: a
// pasted or scripted CR LF arrives together, while a LF that comes in a read of its own was
// typed on its own (Ctrl-J, seconds after Enter) and is a key. A pipe or a file may split
// its bytes between reads anywhere, so there the LF after a CR is always the same Enter.
bool afterCarriageReturn = false;
void (*endOfInputAction)() = nullptr;

// How long the next byte of a key may take to arrive after the one before it. An arrow is
// three bytes, which a slow link (ssh over a busy line) can deliver up to a fifth of a second
// apart; past the wait, what came so far is a key of its own, so a lone Escape is told this
// long after it is pressed. A quarter more than those 200 ms leaves a margin for links that
// are slower still; Escape means nothing in this game (a redraw, or the end of a pause), so a
// quarter of a second before it shows is all it costs, where an arrow taken for Escape and
// two letters would move the cursor the wrong way.
constexpr std::chrono::milliseconds keyByteWait{250};
// When the last read from the terminal returned: the bytes it brought arrived then.
std::chrono::steady_clock::time_point lastArrival;

bool onTerminal() {
    return scriptInput == nullptr && terminalIsInput();
}

// The terminal stays in a mode from one read to the next: switching at every key would let
// keys typed during a redraw be echoed, or lost once a line's worth piles up unread.
void useMode(TerminalMode wanted) {
    if (onTerminal()) {
        terminalUse(wanted);
    }
}

// Reads from the terminal, drawing the screen again whenever it may show something else.
std::size_t readTerminal(char* buffer, std::size_t size) {
    for (;;) {
        const TerminalRead read = terminalRead(buffer, size);
        if (!read.redrawDue) {
            lastArrival = std::chrono::steady_clock::now();
            return read.bytes;
        }
        redrawScreen();
    }
}

bool refill() {
    if (inputPos < inputBuffer.size()) {
        return true;
    }
    // Whatever the user is to answer must be on screen before the program waits.
    flushOutput();
    char chunk[4096];
    std::size_t got = 0;
    if (scriptInput != nullptr) {
        scriptInput->read(chunk, sizeof chunk);
        got = static_cast<std::size_t>(scriptInput->gcount());
    } else {
        got = readTerminal(chunk, sizeof chunk);
    }
    inputBuffer.assign(chunk, got);
    inputPos = 0;
    if (onTerminal()) {
        afterCarriageReturn = false;
    }
    return got > 0;
}

bool isBlank(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

// Takes input up to and including the end of the line (LF, CR or CR LF); false if the input
// ended first.
bool dropRestOfLine() {
    for (int byte = takeByte(); byte >= 0; byte = takeByte()) {
        if (isLineEnd(byte)) {
            return true;
        }
    }
    return false;
}

// Skips blanks and newlines before a number or a word, as formatted reads do.
void skipBlanks() {
    int byte = peekByte();
    while (isBlank(byte)) {
        takeByte();
        byte = peekByte();
    }
    if (byte < 0) {
        endOfInput();
    }
}

void resetInput() {
    inputBuffer.clear();
    inputPos = 0;
    lineRemnant = false;
    afterCarriageReturn = false;
}

}  // namespace

void endOfInput() {
    flushOutput();
    terminalRestore();
    if (endOfInputAction != nullptr) {
        endOfInputAction();
    }
    std::exit(0);
}

int peekByte() {
    if (!refill()) {
        return -1;
    }
    if (afterCarriageReturn) {
        afterCarriageReturn = false;
        if (inputBuffer[inputPos] == '\n') {
            ++inputPos;
            return peekByte();
        }
    }
    return static_cast<unsigned char>(inputBuffer[inputPos]);
}

int takeByte() {
    int byte = peekByte();
    if (byte >= 0) {
        ++inputPos;
        afterCarriageReturn = byte == '\r';
    }
    return byte;
}

int peekByteOfKey() {
    if (inputPos >= inputBuffer.size() && onTerminal() &&
        !terminalByteBefore(lastArrival + keyByteWait)) {
        return -1;
    }
    return peekByte();
}

int readKey() {
    if (lineRemnant) {
        lineRemnant = false;
        if (!dropRestOfLine()) {
            endOfInput();
        }
    }
    // Key mode goes on before the screen is shown, so a key pressed as soon as the screen
    // appears is never echoed or held back as part of a line.
    useMode(TerminalMode::key);
    flushOutput();
    const int first = takeByte();
    if (first < 0) {
        endOfInput();
    }
    return decodeKey(first);
}

void waitForKey() {
    readKey();
}

bool readNumber(int& number) {
    useMode(TerminalMode::line);
    flushOutput();
    skipBlanks();
    bool negative = false;
    int byte = peekByte();
    if (byte == '+' || byte == '-') {
        negative = byte == '-';
        takeByte();
    }
    long long magnitude = 0;
    bool anyDigit = false;
    bool tooLarge = false;
    for (byte = peekByte(); byte >= '0' && byte <= '9'; byte = peekByte()) {
        takeByte();
        anyDigit = true;
        magnitude = magnitude * 10 + (byte - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1) {
            tooLarge = true;
            magnitude = static_cast<long long>(INT_MAX) + 1;
        }
    }
    long long value = negative ? -magnitude : magnitude;
    if (!anyDigit || tooLarge || value > INT_MAX || value < INT_MIN) {
        // Not a number at all: the whole entry is refused, so nothing of it is read again.
        dropRestOfLine();
        lineRemnant = false;
        return false;
    }
    number = static_cast<int>(value);
    lineRemnant = true;
    return true;
}

std::string readWord() {
    useMode(TerminalMode::line);
    flushOutput();
    std::string word;
    // A word of nothing but control characters is no word: the read goes on to the next.
    while (word.empty()) {
        skipBlanks();
        for (int byte = peekByte(); byte >= 0 && !isBlank(byte); byte = peekByte()) {
            addToWord(word, takeByte());
        }
    }
    lineRemnant = true;
    return word;
}

void onEndOfInput(void (*action)()) {
    endOfInputAction = action;
}

void startInput(std::istream* script) {
    scriptInput = script;
    resetInput();
}
