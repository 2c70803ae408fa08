// Console: buffered output, and one input buffer shared by single-key and line reads.
#include "console/console.h"

#include "console/terminal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
// The last byte taken was a CR: a LF right after it ends the same line (CR LF), so it is
// never a key or a line end of its own.
bool afterCarriageReturn = false;
void (*endOfInputAction)() = nullptr;

// The terminal stays in a mode from one read to the next: switching at every key would let
// keys typed during a redraw be echoed, or lost once a line's worth piles up unread.
enum class Mode { asFound, line, key };
Mode terminalMode = Mode::asFound;

// How long the next byte of a key may take to arrive after the one before it. An arrow is
// three bytes, which a slow link (ssh over a busy line) can deliver up to a fifth of a second
// apart; past the wait, what came so far is a key of its own, so a lone Escape is told this
// long after it is pressed. A quarter more than those 200 ms leaves a margin for links that
// are slower still; Escape means nothing in this game (a redraw, or the end of a pause), so a
// quarter of a second before it shows is all it costs, where an arrow taken for Escape and
// two letters would move the cursor the wrong way.
constexpr int keyByteWaitMs = 250;

constexpr int escape = 0x1b;

bool onTerminal() {
    return scriptInput == nullptr && terminalIsInput();
}

void useMode(Mode wanted) {
    if (onTerminal() && terminalMode != wanted) {
        terminalKeyMode(wanted == Mode::key);
        terminalMode = wanted;
    }
}

void leaveTerminalModes() {
    if (terminalMode != Mode::asFound) {
        terminalRestore();
        terminalMode = Mode::asFound;
    }
}

[[noreturn]] void endOfInput() {
    flushOutput();
    leaveTerminalModes();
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

// The next byte of a key under way without taking it; -1 when there is none: at the end of
// input, or at a terminal when none comes within the wait. A script never waits.
int peekByteOfKey() {
    if (inputPos >= inputBuffer.size() && onTerminal() && !terminalByteWithin(keyByteWaitMs)) {
        return -1;
    }
    return peekByte();
}

bool isBlank(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

bool isLineEnd(int byte) {
    return byte == '\n' || byte == '\r';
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

// How a UTF-8 character goes on after its first byte: how many bytes follow, and the range of
// the second one (the first continuation is narrower after some first bytes, so that no
// character has two encodings and none is a surrogate).
struct Utf8Start {
    int following;
    int low;
    int high;
};

Utf8Start utf8Start(int first) {
    if (first >= 0xc2 && first <= 0xdf) {
        return {1, 0x80, 0xbf};
    }
    if (first >= 0xe0 && first <= 0xef) {
        return {2, first == 0xe0 ? 0xa0 : 0x80, first == 0xed ? 0x9f : 0xbf};
    }
    if (first >= 0xf0 && first <= 0xf4) {
        return {3, first == 0xf0 ? 0x90 : 0x80, first == 0xf4 ? 0x8f : 0xbf};
    }
    return {0, 0, 0};
}

// Takes the rest of the character whose first byte was taken: its code point, or -1 when that
// byte begins no character. Bytes that do not continue it are left for what follows.
int takeRestOfCharacter(int first) {
    if (first < 0x80) {
        return first;
    }
    const Utf8Start start = utf8Start(first);
    if (start.following == 0) {
        return -1;
    }
    int codePoint = first & (0x3f >> start.following);
    int low = start.low;
    int high = start.high;
    for (int taken = 0; taken < start.following; ++taken) {
        const int byte = peekByteOfKey();
        if (byte < low || byte > high) {
            return -1;
        }
        takeByte();
        codePoint = (codePoint << 6) | (byte & 0x3f);
        low = 0x80;
        high = 0xbf;
    }
    return codePoint;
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

bool isFinalByte(int byte) {
    return byte >= 0x40 && byte <= 0x7e;
}

// Takes bytes for as long as they lie in [low, high]; true when it took any.
bool takeBytesIn(int low, int high) {
    bool took = false;
    for (int byte = peekByteOfKey(); byte >= low && byte <= high; byte = peekByteOfKey()) {
        takeByte();
        took = true;
    }
    return took;
}

// The body of a control sequence after its introducer: parameter bytes, intermediate bytes
// and one final byte. An arrow is A to D with nothing but parameters before it (a modifier
// such as Shift or Ctrl), and steers as the plain arrow does. A sequence cut short, by a
// byte that cannot be in it or by the wait, is one key up to there.
int decodeSequenceBody() {
    takeBytesIn(0x30, 0x3f);
    const bool intermediates = takeBytesIn(0x20, 0x2f);
    const int final = peekByteOfKey();
    if (!isFinalByte(final)) {
        return keyOther;
    }
    takeByte();
    return !intermediates && isArrowLetter(final) ? arrowKey(final) : keyOther;
}

// After "ESC [": a control sequence, or the Linux console's function keys "ESC [ [" and a
// letter.
int decodeControlSequence() {
    if (peekByteOfKey() == '[') {
        takeByte();
        if (isFinalByte(peekByteOfKey())) {
            takeByte();
        }
        return keyOther;
    }
    return decodeSequenceBody();
}

// After the Escape byte. "ESC [" and "ESC O" (the keypad's and some terminals' arrows) begin
// sequences; Escape and one other character is that character typed with Alt. An Escape
// followed by a control character, another Escape included, or by nothing within the wait, is
// a key of its own, and the byte after it begins the next key.
int decodeEscape() {
    const int next = peekByteOfKey();
    if (next < 0x20) {
        return keyOther;
    }
    takeByte();
    if (next == '[') {
        return decodeControlSequence();
    }
    if (next == 'O') {
        return decodeSequenceBody();
    }
    takeRestOfCharacter(next);
    return keyOther;
}

int decodeKey() {
    int byte = takeByte();
    if (byte < 0) {
        endOfInput();
    }
    if (isLineEnd(byte)) {
        return keyEnter;
    }
    if (byte == escape) {
        return decodeEscape();
    }
    const int character = takeRestOfCharacter(byte);
    return character < 0 ? keyOther : character;
}

// A word holds printable characters only. Bytes that are no UTF-8 are kept as typed (the
// letters of a terminal set to another encoding) unless they are C1 controls there.
bool isControl(int codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

void appendUtf8(std::string& text, int codePoint) {
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
        return;
    }
    int following = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    static constexpr int firstMarks[] = {0, 0xc0, 0xe0, 0xf0};
    text.push_back(static_cast<char>(firstMarks[following] | (codePoint >> (6 * following))));
    while (following > 0) {
        --following;
        text.push_back(static_cast<char>(0x80 | ((codePoint >> (6 * following)) & 0x3f)));
    }
}

// Adds what one typed character gives a word: an escape sequence (an arrow pressed while
// typing) and any other control character give nothing, so none reaches the screen or the
// history file when the word is shown again.
void addToWord(std::string& word, int first) {
    if (first == escape) {
        decodeEscape();
        return;
    }
    const int codePoint = takeRestOfCharacter(first);
    if (codePoint >= 0 && !isControl(codePoint)) {
        appendUtf8(word, codePoint);
    } else if (codePoint < 0 && !isControl(first)) {
        word.push_back(static_cast<char>(first));
    }
}

void resetInput() {
    inputBuffer.clear();
    inputPos = 0;
    lineRemnant = false;
    afterCarriageReturn = false;
    terminalMode = Mode::asFound;
}

}  // namespace

namespace {

// At a terminal a new screen overwrites the old one: the cursor goes home, every line is
// erased as it begins, and what is left below the screen's last line is erased where it ends.
// Clearing the whole display instead makes many terminals keep the old screen in their
// scrollback, one screen per key.
constexpr std::string_view homeSequence = "\x1b[H";
constexpr std::string_view eraseLineSequence = "\x1b[K";
constexpr std::string_view eraseBelowSequence = "\x1b[J";
constexpr std::string_view resetAttributesSequence = "\x1b[0m";

// A screen longer than this is not kept for a redraw: a long history report scrolls by anyway.
constexpr std::size_t keptScreenLimit = std::size_t{1} << 20;
constexpr int tabWidth = 8;

// What the program has put on the terminal since the last clear, and the room it takes.
struct Screen {
    std::string text;
    bool kept = true;  // text holds all of it
    bool holdsView = false;
    bool noticeShown = false;  // the terminal shows the size notice instead
    // Counted whatever the length of the text: a file shown on screen may be gigabytes.
    std::int64_t lines = 1;
    std::int64_t columns = 0;
    std::int64_t lineColumns = 0;
};

Screen screen;

// Scripted use: the output collected as a terminal of this size would get it.
bool scriptedScreen = false;
int scriptedLines = 0;
int scriptedColumns = 0;

bool atScreen() {
    return capturedOutput != nullptr ? scriptedScreen : terminalIsOutput();
}

bool overwrites() {
    return capturedOutput != nullptr ? scriptedScreen : terminalOverwrites();
}

bool screenSize(int& lines, int& columns) {
    if (capturedOutput == nullptr) {
        return terminalSize(lines, columns);
    }
    lines = scriptedLines;
    columns = scriptedColumns;
    return scriptedScreen;
}

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// The column a line's piece leaves the cursor in: a column for each character, tabs to the
// next tab stop.
std::int64_t columnAfter(std::string_view piece, std::int64_t column) {
    if (piece.find('\t') == std::string_view::npos) {
        for (char byte : piece) {
            column += isContinuationByte(byte) ? 0 : 1;
        }
        return column;
    }
    for (char byte : piece) {
        if (byte == '\t') {
            column += tabWidth - column % tabWidth;
        } else if (!isContinuationByte(byte)) {
            ++column;
        }
    }
    return column;
}

// Counts the room text takes on the screen.
void measure(std::string_view text) {
    for (;;) {
        const std::size_t end = text.find('\n');
        screen.lineColumns = columnAfter(text.substr(0, end), screen.lineColumns);
        screen.columns = std::max(screen.columns, screen.lineColumns);
        if (end == std::string_view::npos) {
            return;
        }
        ++screen.lines;
        screen.lineColumns = 0;
        text.remove_prefix(end + 1);
    }
}

void followScreen(std::string_view text) {
    measure(text);
    if (!screen.kept) {
        return;
    }
    if (screen.text.size() + text.size() > keptScreenLimit) {
        screen.kept = false;
        screen.text = std::string();
        return;
    }
    screen.text.append(text);
}

void resetOutput() {
    screen = Screen();
    scriptedScreen = false;
}

// The notice stays on the terminal until a screen replaces it; the text keeps its room, as
// there is a screen per key.
void startScreen() {
    screen.text.clear();
    screen.kept = true;
    screen.holdsView = false;
    screen.lines = 1;
    screen.columns = 0;
    screen.lineColumns = 0;
}

// A view shown cut off is of no use: it needs every line of its screen and the line the
// cursor rests on after them.
bool screenFits() {
    int lines = 0;
    int columns = 0;
    if (!screen.holdsView || !screenSize(lines, columns)) {
        return true;
    }
    return screen.lines <= lines && screen.columns <= columns;
}

// Each line erased as it begins.
void appendLines(std::string& shown, std::string_view text) {
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        shown.append(text.substr(0, end + 1));
        shown += eraseLineSequence;
        text.remove_prefix(end + 1);
    }
    shown.append(text);
}

// Text as an overwriting terminal is sent it: a clear becomes the way home, each line is
// erased as it begins, and the rest of the screen where a screen ends: before the next clear,
// and where the text ends. The bytes of a screen are then the same whichever writes carry it.
void appendOverwriting(std::string& shown, std::string_view text) {
    for (std::size_t at = text.find(clearSequence); at != std::string_view::npos;
         at = text.find(clearSequence)) {
        if (at > 0) {
            appendLines(shown, text.substr(0, at));
            shown += eraseBelowSequence;
        }
        shown += homeSequence;
        shown += eraseLineSequence;
        text.remove_prefix(at + clearSequence.size());
    }
    appendLines(shown, text);
    shown += eraseBelowSequence;
}

void writeOut(std::string_view bytes) {
    if (capturedOutput != nullptr) {
        capturedOutput->append(bytes);
    } else {
        terminalWrite(bytes.data(), bytes.size());
    }
}

// Output on its way to an overwriting terminal; it keeps its room from one screen to the next.
std::string overwritingBytes;

void writeScreenText(std::string_view text) {
    if (!overwrites()) {
        writeOut(text);
        return;
    }
    overwritingBytes.clear();
    appendOverwriting(overwritingBytes, text);
    writeOut(overwritingBytes);
}

// A whole screen, from a clear on.
void showFrame(std::string_view text) {
    std::string frame(clearSequence);
    frame.append(text);
    writeScreenText(frame);
}

void showNotice() {
    showFrame("Make the terminal at least " + std::to_string(screen.lines) + " lines by " +
              std::to_string(screen.columns) + " columns\n");
    screen.noticeShown = true;
}

void showPending() {
    if (!screenFits()) {
        showNotice();
    } else if (screen.noticeShown && screen.kept) {
        showFrame(screen.text);
        screen.noticeShown = false;
    } else {
        writeScreenText(pendingOutput);
        screen.noticeShown = false;
    }
}

// Past this much, collected output goes out at once: a file shown on screen takes no more
// memory than this, whatever its size, while a board view (one call) still goes in one write.
constexpr std::size_t outputBound = std::size_t{1} << 20;

}  // namespace

void print(std::string_view text) {
    pendingOutput.append(text);
    if (atScreen()) {
        followScreen(text);
    }
    if (pendingOutput.size() > outputBound) {
        flushOutput();
    }
}

void printView(std::string_view view) {
    screen.holdsView = true;
    print(view);
}

void flushOutput() {
    if (pendingOutput.empty()) {
        return;
    }
    if (atScreen()) {
        showPending();
    } else {
        writeOut(pendingOutput);
    }
    pendingOutput.clear();
}

void clearScreen() {
    pendingOutput.append(clearSequence);
    startScreen();
}

void setUtf8() {
    terminalUtf8();
}

void redrawScreen() {
    flushOutput();
    if (!atScreen()) {
        return;
    }
    if (!screenFits()) {
        showNotice();
    } else if (screen.kept) {
        showFrame(screen.text);
        screen.noticeShown = false;
    }
}

void FileTextPrinter::print(std::string_view piece) {
    std::string shown;
    shown.reserve(piece.size() + 2);
    for (char byte : piece) {
        const auto code = static_cast<unsigned char>(byte);
        if (heldLead_) {
            heldLead_ = false;
            if (code >= 0x80 && code <= 0x9f) {
                shown += '?';
                continue;
            }
            shown += '\xc2';
        }
        if (heldCr_) {
            heldCr_ = false;
            if (code == '\n') {
                shown += '\n';
                continue;
            }
            shown += '?';
        }
        if (code == '\r') {
            heldCr_ = true;
        } else if (code == 0xc2) {
            heldLead_ = true;
        } else if (code == '\t' || code == '\n' || (code >= 0x20 && code != 0x7f)) {
            shown += byte;
        } else {
            shown += '?';
        }
    }
    ::print(shown);
}

void FileTextPrinter::finish() {
    if (heldLead_) {
        ::print("\xc2");
    }
    heldLead_ = false;
    heldCr_ = false;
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
    useMode(Mode::key);
    flushOutput();
    return decodeKey();
}

void waitForKey() {
    readKey();
}

bool readNumber(int& number) {
    useMode(Mode::line);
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
    useMode(Mode::line);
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

namespace {
void closeConsole() {
    flushOutput();
    // Nothing the game writes sets them, but the shell after it must not inherit any.
    if (overwrites()) {
        writeOut(resetAttributesSequence);
    }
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
    resetOutput();
    resetInput();
}

void useScreenOfSize(int lines, int columns) {
    scriptedScreen = true;
    scriptedLines = lines;
    scriptedColumns = columns;
}

void useTerminal() {
    scriptInput = nullptr;
    capturedOutput = nullptr;
    pendingOutput.clear();
    resetOutput();
    resetInput();
}

void onEndOfInput(void (*action)()) {
    endOfInputAction = action;
}
