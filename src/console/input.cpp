// Console input: one buffer shared by single-key and line reads, and the terminal's mode for
// each kind of read.
#include "console/input.h"

#include "console/console.h"
#include "console/key_decoding.h"
#include "console/output.h"
#include "console/terminal.h"
#include "console/utf8.h"

#include <chrono>
#include <climits>
#include <cstdlib>

namespace {

std::istream* scriptInput = nullptr;
void (*endOfInputAction)() = nullptr;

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
            return read.bytes;
        }
        redrawScreen();
    }
}

// The bytes of the last read from the script or the terminal, refilled as they run dry;
// whatever the user is to answer is flushed to the screen before the program waits.
class InputBuffer final : public ByteSource {
public:
    void reset() {
        bytes_.clear();
        pos_ = 0;
        lastTaken_ = -1;
        takenInThisRead_ = false;
    }

    int peekBy(Clock::time_point deadline) override {
        if (pos_ >= bytes_.size() && onTerminal() && deadline != Clock::time_point::max() &&
            !terminalByteBefore(deadline)) {
            return -1;
        }
        if (!refill()) {
            return -1;
        }
        return static_cast<unsigned char>(bytes_[pos_]);
    }

    void take() override {
        lastTaken_ = static_cast<unsigned char>(bytes_[pos_]);
        ++pos_;
        takenInThisRead_ = true;
        takenArrival_ = readArrival_;
    }

    int lastTaken() const override { return lastTaken_; }
    Clock::time_point lastArrival() const override { return takenArrival_; }

    // At a terminal a read brings what was typed or pasted at once, so the first byte of a
    // read came apart from the byte before it.
    bool sameRead() const override { return !onTerminal() || takenInThisRead_; }

private:
    bool refill() {
        if (pos_ < bytes_.size()) {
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
            noteTyped(std::string_view(chunk, got));
        }
        readArrival_ = Clock::now();
        bytes_.assign(chunk, got);
        pos_ = 0;
        takenInThisRead_ = false;
        return got > 0;
    }

    std::string bytes_;
    std::size_t pos_ = 0;
    int lastTaken_ = -1;
    bool takenInThisRead_ = false;
    // When the last read returned, and when the one that brought the byte taken last did.
    Clock::time_point readArrival_;
    Clock::time_point takenArrival_;
};

InputBuffer input;

// A line read stops before the end of its line; the rest belongs to that line, never to a
// key read that follows.
bool lineRemnant = false;

int peekByte() {
    return input.peek();
}

int takeByte() {
    const int byte = input.peek();
    if (byte >= 0) {
        input.take();
    }
    return byte;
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

constexpr int escape = 0x1b;

// A word holds printable characters only. A byte that begins no UTF-8 character is kept as
// typed (a letter of a terminal set to another encoding) unless it is a C1 control there;
// the bytes of a UTF-8 form that encodes no character (an overlong form, a surrogate) are
// dropped, so no other program reading the name back decodes them to a control or a slash.
bool isControl(int codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

// Adds what the next typed character gives a word: an escape sequence (an arrow pressed while
// typing) and any other control character give nothing, so none reaches the screen or the
// history file when the word is shown again.
void addToWord(std::string& word) {
    const int first = peekByte();
    if (first == escape) {
        decodeKey(input);
        return;
    }
    const int codePoint = decodeCharacter(input);
    if (codePoint >= 0 && !isControl(codePoint)) {
        appendUtf8(word, static_cast<char32_t>(codePoint));
    } else if (codePoint == notUtf8 && !isControl(first)) {
        word.push_back(static_cast<char>(first));
    }
}

void resetInput() {
    input.reset();
    lineRemnant = false;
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
    flushForRead(true);
    const int key = decodeKey(input);
    if (key < 0) {
        endOfInput();
    }
    noteKey(key);
    return key;
}

void waitForKey() {
    readKey();
}

bool readNumber(int& number) {
    useMode(TerminalMode::line);
    flushForRead(false);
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
    flushForRead(false);
    std::string word;
    // A word of nothing but control characters is no word: the read goes on to the next.
    while (word.empty()) {
        skipBlanks();
        for (int byte = peekByte(); byte >= 0 && !isBlank(byte); byte = peekByte()) {
            addToWord(word);
        }
    }
    lineRemnant = true;
    return word;
}

void WaitForOtherProgram::begin() {
    begun_ = true;
    // Key mode before the screen is shown, as for a key read: a key typed from then on is
    // never echoed under it.
    useMode(TerminalMode::key);
    flushOutput();
}

void WaitForOtherProgram::showFailure() {
    flushOutput();
    // Keys typed during a long wait would otherwise take the message off the screen at once.
    if (begun_ && onTerminal()) {
        resetInput();
        terminalDropTyped();
    }
}

void onEndOfInput(void (*action)()) {
    endOfInputAction = action;
}

void startInput(std::istream* script) {
    scriptInput = script;
    resetInput();
}
