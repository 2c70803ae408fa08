// Console output: collected and written a screen at a time. At a terminal the console keeps a
// model of what the terminal shows, sends only what changed, and puts a notice in place of a
// board view that does not fit.
#include "console/output.h"

#include "console/character_width.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "console/screen_render.h"
#include "console/terminal.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string pendingOutput;
std::string* capturedOutput = nullptr;

constexpr std::string_view resetAttributesSequence = "\x1b[0m";
constexpr std::string_view hideCursorSequence = "\x1b[?25l";
constexpr std::string_view showCursorSequence = "\x1b[?25h";

// A screen longer than this is not kept for a redraw: a long history report scrolls by anyway.
constexpr std::size_t keptScreenLimit = std::size_t{1} << 20;

// What the program has put on the screen since the last clear.
struct Screen {
    std::string text;
    bool kept = true;  // text holds all of it
    bool holdsView = false;
    // The columns the view's frame needs: it is of no use wrapped.
    std::size_t frameColumns = 0;
};

Screen screen;
// What the terminal shows, as far as the program knows, and the screen being made ready.
ScreenModel shown;
ScreenModel next;
// Screens the model cannot follow are written over the old one whole.
Overwriter overwriter;
bool noticeShown = false;  // the terminal shows the size notice instead of the screen
// The terminal's cursor is hidden while a view waits for a key: the board's x is the cursor.
bool readingKeys = false;
bool cursorHidden = false;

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

// False where the size is not known, or is 0 x 0: a screen is then written as it comes.
bool screenSize(int& lines, int& columns) {
    if (capturedOutput == nullptr) {
        return terminalSize(lines, columns);
    }
    lines = scriptedLines;
    columns = scriptedColumns;
    return scriptedScreen && lines > 0 && columns > 0;
}

void followScreen(std::string_view text) {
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

std::size_t columnsOf(std::string_view line) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < line.size();) {
        char32_t character = 0;
        if (!takeCharacter(line, at, character)) {
            return columns + 1;
        }
        columns += static_cast<std::size_t>(characterWidth(character));
    }
    return columns;
}

// A view ends in its frame, from the top border on; the lines above it (whose turn it is, the
// scores) hold names, which may wrap. A view without a frame may not wrap at all.
std::size_t frameColumnsOf(std::string_view view) {
    constexpr std::string_view topBorder = "\n\u250c";
    const std::size_t top = view.rfind(topBorder);
    std::size_t widest = 0;
    for (std::string_view rest = view.substr(top == std::string_view::npos ? 0 : top + 1);
         !rest.empty();) {
        const std::size_t end = rest.find('\n');
        widest = std::max(widest, columnsOf(rest.substr(0, end)));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return widest;
}

void resetOutput() {
    screen = Screen();
    scriptedScreen = false;
    shown.reset(1, 1);
    shown.forgetFrom(0);
    noticeShown = false;
    cursorHidden = false;
}

void startScreen() {
    screen.text.clear();
    screen.kept = true;
    screen.holdsView = false;
    screen.frameColumns = 0;
}

void writeOut(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (capturedOutput != nullptr) {
        capturedOutput->append(bytes);
    } else {
        terminalWrite(bytes.data(), bytes.size());
    }
}

// Output on its way to the terminal; it keeps its room from one screen to the next.
std::string outgoing;

// The rows the screen takes laid out at this many columns, the row the cursor rests on
// included.
std::int64_t rowsAt(std::size_t columns) {
    ScreenModel counted;
    counted.reset(1, static_cast<int>(std::min<std::size_t>(columns, 1u << 20)));
    counted.write(screen.text);
    return counted.scrolledLines() + 1;
}

// A view shown cut off or wrapped is of no use: it needs every row of its screen and the row
// the cursor rests on after them, and its frame unbroken.
bool viewFits(int lines, int columns) {
    if (screen.frameColumns > static_cast<std::size_t>(columns)) {
        return false;
    }
    next.reset(lines, columns);
    next.write(screen.text);
    return next.scrolledLines() == 0;
}

// The notice that stands in for a view: the size it needs, broken between words to fit the
// window (a word wider than the window broken where it must), as many rows as there is room
// for above the cursor's.
std::string noticeFor(int lines, int columns) {
    const std::size_t needColumns = screen.frameColumns;
    const std::int64_t needLines = rowsAt(std::max(needColumns, static_cast<std::size_t>(columns)));
    const std::string words[] = {"Make",   "the",   "terminal",
                                 "at",     "least", std::to_string(needLines),
                                 "lines",  "by",    std::to_string(needColumns),
                                 "columns"};
    const auto width = static_cast<std::size_t>(columns);
    std::vector<std::string> rows(1);
    for (std::string word : words) {
        if (!rows.back().empty() && rows.back().size() + 1 + word.size() > width) {
            rows.emplace_back();
        }
        if (!rows.back().empty()) {
            rows.back() += ' ';
        }
        while (rows.back().size() + word.size() > width) {
            const std::size_t room = width - rows.back().size();
            rows.back() += word.substr(0, room);
            word.erase(0, room);
            rows.emplace_back();
        }
        rows.back() += word;
    }
    const auto room = static_cast<std::size_t>(std::max(lines - 1, 1));
    std::string text;
    for (std::size_t row = 0; row < rows.size() && row < room; ++row) {
        text += rows[row];
        if (lines > 1) {
            text += '\n';
        }
    }
    return text;
}

// A whole screen hides the cursor again even where it was hidden: a stop showed it.
void setCursorHidden(bool hidden, bool wholeScreen, std::string& out) {
    if (hidden != cursorHidden || (hidden && wholeScreen)) {
        out += hidden ? hideCursorSequence : showCursorSequence;
        cursorHidden = hidden;
        if (capturedOutput == nullptr) {
            terminalNoteCursorHidden(hidden);
        }
    }
}

bool viewWaitsForKey() {
    return readingKeys && screen.holdsView;
}

// The terminal's content is not known: the screen written whole over it.
void repaint(int columns, std::string_view text, std::string& out) {
    setCursorHidden(viewWaitsForKey(), true, out);
    overwriter.start(columns);
    overwriter.append(clearSequence, out);
    overwriter.append(text, out);
    overwriter.finish(out);
}

void showNotice(int lines, int columns, std::string& out) {
    setCursorHidden(false, false, out);
    overwriter.start(columns);
    overwriter.append(clearSequence, out);
    overwriter.append(noticeFor(lines, columns), out);
    overwriter.finish(out);
    shown.forgetFrom(0);
    noticeShown = true;
}

// A screen too long to keep: written over the old one as it comes, each piece going on where
// the one before ended.
void overwritePending(int columns, std::string& out) {
    if (pendingOutput.find(clearSequence) != std::string::npos) {
        overwriter.start(columns);
    }
    overwriter.append(pendingOutput, out);
    overwriter.finish(out);
    shown.forgetFrom(0);
    noticeShown = false;
}

void showPendingOnScreen(std::string& out) {
    int lines = 0;
    int columns = 0;
    if (!screenSize(lines, columns)) {
        setCursorHidden(viewWaitsForKey(), false, out);
        overwriter.start(0);
        overwriter.append(pendingOutput, out);
        overwriter.finish(out);
        shown.forgetFrom(0);
        noticeShown = false;
        return;
    }
    if (screen.holdsView && !viewFits(lines, columns)) {
        showNotice(lines, columns, out);
        return;
    }
    if (!screen.kept) {
        setCursorHidden(viewWaitsForKey(), false, out);
        overwritePending(columns, out);
        return;
    }
    if (!screen.holdsView) {
        next.reset(lines, columns);
        next.write(screen.text);
    }
    if (next.scrolledLines() > 0) {
        // Taller than the window: it scrolls, and the terminal's content is not known after.
        repaint(columns, screen.text, out);
        shown.forgetFrom(0);
        noticeShown = false;
        return;
    }
    if (noticeShown || shown.rows() != lines || shown.columns() != columns || shown.noneKnown()) {
        repaint(columns, screen.text, out);
    } else {
        setCursorHidden(viewWaitsForKey(), false, out);
        appendDifference(shown, next, out);
    }
    std::swap(shown, next);
    overwriter.start(columns, shown.cursor());
    noticeShown = false;
}

// Screens for a terminal that takes no control sequences: as they come, the clear done its
// own way by the platform.
void showPendingAsItComes(std::string& out) {
    int lines = 0;
    int columns = 0;
    if (screen.holdsView && screenSize(lines, columns) && !viewFits(lines, columns)) {
        out = clearSequence;
        out += noticeFor(lines, columns);
        noticeShown = true;
    } else if (noticeShown && screen.kept) {
        out = clearSequence;
        out += screen.text;
        noticeShown = false;
    } else {
        out = pendingOutput;
        noticeShown = false;
    }
}

// What the terminal shows of a line as it is typed: a control character as ^ and a letter.
std::string echoOf(std::string_view typed) {
    std::string echo;
    for (const char byte : typed) {
        const auto code = static_cast<unsigned char>(byte);
        if ((code < 0x20 && byte != '\n' && byte != '\t') || code == 0x7f) {
            echo += '^';
            echo += static_cast<char>(code ^ 0x40);
        } else {
            echo += byte;
        }
    }
    return echo;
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
    screen.frameColumns = std::max(screen.frameColumns, frameColumnsOf(view));
    print(view);
}

void flushOutput() {
    if (pendingOutput.empty()) {
        return;
    }
    if (!atScreen()) {
        writeOut(pendingOutput);
    } else {
        outgoing.clear();
        if (overwrites()) {
            showPendingOnScreen(outgoing);
        } else {
            showPendingAsItComes(outgoing);
        }
        writeOut(outgoing);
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

void flushForRead(bool keyRead) {
    readingKeys = keyRead;
    flushOutput();
    if (atScreen() && overwrites() && cursorHidden != viewWaitsForKey() && !noticeShown) {
        outgoing.clear();
        setCursorHidden(viewWaitsForKey(), false, outgoing);
        writeOut(outgoing);
    }
}

void noteTyped(std::string_view typed) {
    if (readingKeys || !atScreen() || !overwrites() || typed.empty()) {
        return;
    }
    const std::string echo = echoOf(typed);
    followScreen(echo);
    if (!shown.cursorKnown()) {
        shown.forgetFrom(0);
        return;
    }
    // What the terminal echoed cannot be known for certain (a key typed before the line read
    // began was never echoed), so the rows from the prompt down are drawn whole next time.
    const int row = shown.cursor().row;
    const std::int64_t scrolled = shown.scrolledLines();
    shown.write(echo);
    shown.forgetFrom(row - static_cast<int>(shown.scrolledLines() - scrolled));
}

void noteKey(int key) {
    const bool control = (key < 0x20 && key != keyEnter) || key == 0x7f;
    if (control || key == keyOther) {
        shown.forgetFrom(0);
    }
}

void redrawScreen() {
    flushOutput();
    if (!atScreen()) {
        return;
    }
    shown.forgetFrom(0);
    if (screen.kept) {
        pendingOutput = clearSequence;  // the screen again, from its start
        pendingOutput += screen.text;
        flushOutput();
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
        outgoing.clear();
        setCursorHidden(false, false, outgoing);
        outgoing += resetAttributesSequence;
        writeOut(outgoing);
    }
}
