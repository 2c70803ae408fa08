// Console: buffered output, and one input buffer shared by single-key and line reads.
#include "console/console.h"

#include "console/terminal.h"

#include <climits>
#include <cstdlib>

namespace {

std::string pendingOutput;
std::string* capturedOutput = nullptr;
std::istream* scriptInput = nullptr;

std::string inputBuffer;
std::size_t inputPos = 0;
// A line read stops before the end of its line; the rest belongs to that line, never to a
// key read that follows.
bool lineRemnant = false;
bool inKeyMode = false;
void (*endOfInputAction)() = nullptr;

// How long the rest of an escape sequence may take to arrive after its Escape byte.
constexpr int escapeSequenceWaitMs = 50;

bool onTerminal() {
    return scriptInput == nullptr && terminalIsInput();
}

void leaveKeyMode() {
    if (inKeyMode) {
        terminalKeyMode(false);
        inKeyMode = false;
    }
}

[[noreturn]] void endOfInput() {
    flushOutput();
    leaveKeyMode();
    if (endOfInputAction != nullptr) {
        endOfInputAction();
    }
    terminalRestore();
    std::exit(0);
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
        got = terminalRead(chunk, sizeof chunk);
    }
    inputBuffer.assign(chunk, got);
    inputPos = 0;
    return got > 0;
}

// The next byte of input without taking it, or -1 at the end of input.
int peekByte() {
    if (!refill()) {
        return -1;
    }
    return static_cast<unsigned char>(inputBuffer[inputPos]);
}

int takeByte() {
    int byte = peekByte();
    if (byte >= 0) {
        ++inputPos;
    }
    return byte;
}

bool isBlank(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

// Takes input up to and including the next newline; false if the input ended first.
bool dropRestOfLine() {
    for (int byte = takeByte(); byte >= 0; byte = takeByte()) {
        if (byte == '\n') {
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

bool moreOfSequenceComing() {
    if (inputPos < inputBuffer.size()) {
        return true;
    }
    return !onTerminal() || terminalByteWithin(escapeSequenceWaitMs);
}

bool isArrowLetter(int byte) {
    return byte >= 'A' && byte <= 'D';
}

int arrowKey(int letter) {
    switch (letter) {
    case 'A':
        return keyUp;
    case 'B':
        return keyDown;
    case 'C':
        return keyRight;
    default:
        return keyLeft;
    }
}

// Reads a control sequence after "ESC [" to its final byte, so that no part of it is ever
// taken as a key of its own.
int decodeControlSequence() {
    constexpr int longestSequence = 32;
    int first = takeByte();
    if (isArrowLetter(first)) {
        return arrowKey(first);
    }
    int byte = first;
    for (int length = 1; length < longestSequence; ++length) {
        if (byte < 0 || (byte >= 0x40 && byte <= 0x7e)) {
            break;
        }
        byte = takeByte();
    }
    return keyOther;
}

int decodeEscape() {
    if (!moreOfSequenceComing()) {
        return keyOther;
    }
    int next = peekByte();
    if (next == '[') {
        takeByte();
        return decodeControlSequence();
    }
    if (next == 'O') {
        takeByte();
        int letter = takeByte();
        return isArrowLetter(letter) ? arrowKey(letter) : keyOther;
    }
    return keyOther;
}

int decodeKey() {
    int byte = takeByte();
    if (byte < 0) {
        endOfInput();
    }
    if (byte == '\r' || byte == '\n') {
        return keyEnter;
    }
    if (byte == 0x1b) {
        return decodeEscape();
    }
    return byte;
}

void resetInput() {
    inputBuffer.clear();
    inputPos = 0;
    lineRemnant = false;
}

}  // namespace

// Past this much, collected output goes out at once: a file shown on screen takes no more
// memory than this, whatever its size, while a board view (one call) still goes in one write.
constexpr std::size_t outputBound = std::size_t{1} << 20;

void print(std::string_view text) {
    pendingOutput.append(text);
    if (pendingOutput.size() > outputBound) {
        flushOutput();
    }
}

void flushOutput() {
    if (pendingOutput.empty()) {
        return;
    }
    if (capturedOutput != nullptr) {
        capturedOutput->append(pendingOutput);
    } else {
        terminalWrite(pendingOutput.data(), pendingOutput.size());
    }
    pendingOutput.clear();
}

// Home, then erase the display: the next output starts at the top-left corner.
void clearScreen() {
    print("\x1b[H\x1b[2J");
}

void setUtf8() {
    terminalUtf8();
}

int readKey() {
    if (lineRemnant) {
        lineRemnant = false;
        if (!dropRestOfLine()) {
            endOfInput();
        }
    }
    if (onTerminal()) {
        terminalKeyMode(true);
        inKeyMode = true;
    }
    // Key mode goes on before the screen is shown, so a key pressed as soon as the screen
    // appears is never echoed or held back as part of a line.
    flushOutput();
    int key = decodeKey();
    leaveKeyMode();
    return key;
}

void waitForKey() {
    readKey();
}

bool readNumber(int& number) {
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
    flushOutput();
    skipBlanks();
    std::string word;
    for (int byte = peekByte(); byte >= 0 && !isBlank(byte); byte = peekByte()) {
        word.push_back(static_cast<char>(takeByte()));
    }
    lineRemnant = true;
    return word;
}

namespace {
void closeConsole() {
    flushOutput();
    terminalRestore();
}
}  // namespace

void openConsole() {
    terminalOpen();
    std::atexit(closeConsole);
}

void useStreams(std::istream& input, std::string& output) {
    scriptInput = &input;
    capturedOutput = &output;
    pendingOutput.clear();
    resetInput();
}

void useTerminal() {
    scriptInput = nullptr;
    capturedOutput = nullptr;
    pendingOutput.clear();
    resetInput();
}

void onEndOfInput(void (*action)()) {
    endOfInputAction = action;
}
