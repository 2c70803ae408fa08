// Console output: collected and written a screen at a time; at a terminal each screen
// overwrites the last, and a board view that does not fit gives way to a notice.
#include "console/console.h"
#include "console/console_internal.h"
#include "console/terminal.h"

#include <algorithm>
#include <cstdint>

namespace {

std::string pendingOutput;
std::string* capturedOutput = nullptr;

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
    // A piece without tabs (every board view) gets a loop of its own, which the compiler
    // vectorises: measured, the 100 x 100 key press at a terminal takes 118-123 us with it
    // and 144-146 us with the one loop below alone.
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

void useScreenOfSize(int lines, int columns) {
    scriptedScreen = true;
    scriptedLines = lines;
    scriptedColumns = columns;
}

void startOutput(std::string* captured) {
    capturedOutput = captured;
    pendingOutput.clear();
    resetOutput();
}

void finishOutput() {
    flushOutput();
    // Nothing the game writes sets them, but the shell after it must not inherit any.
    if (overwrites()) {
        writeOut(resetAttributesSequence);
    }
}
