// Console output: collected and written a screen at a time. At a terminal the console keeps a
// model of what the terminal shows, sends only what changed, and puts a notice in place of a
// board view that does not fit.
#include "console/output.h"

#include "console/character_width.h"
#include "console/console.h"
#include "console/drawing.h"
#include "console/screen_model.h"
#include "console/screen_render.h"
#include "console/terminal.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view resetAttributesSequence = "\x1b[0m";
constexpr std::string_view hideCursorSequence = "\x1b[?25l";
constexpr std::string_view showCursorSequence = "\x1b[?25h";

// A screen longer than this is not kept for a redraw: a long history report scrolls by anyway.
constexpr std::size_t keptScreenLimit = std::size_t{1} << 20;

// Past this much, collected output goes out at once: a file shown on screen takes no more
// memory than this, whatever its size, while a board view (one call) still goes in one write.
constexpr std::size_t outputBound = std::size_t{1} << 20;

// Where the output goes: the terminal, or a script's string.
class Destination {
public:
    virtual ~Destination() = default;
    // A screen the user watches, not a pipe or a file.
    virtual bool atScreen() const = 0;
    // A screen that acts on the control sequences for moving the cursor and erasing.
    virtual bool overwrites() const = 0;
    // The window's size; false where it is not known, or is 0 x 0.
    virtual bool size(int& lines, int& columns) const = 0;
    virtual void write(std::string_view bytes) = 0;
    // What the output sent hides the cursor, or shows it again.
    virtual void noteCursorHidden(bool hidden) = 0;
    // Scripted use only: the output collected as a screen of this size would get it, one
    // that takes control sequences or one that shows them as text.
    virtual void useSize(int lines, int columns, bool overwrites) = 0;
};

class TerminalDestination final : public Destination {
public:
    bool atScreen() const override { return terminalIsOutput(); }
    bool overwrites() const override { return terminalOverwrites(); }
    bool size(int& lines, int& columns) const override { return terminalSize(lines, columns); }
    void write(std::string_view bytes) override { terminalWrite(bytes.data(), bytes.size()); }
    void noteCursorHidden(bool hidden) override { terminalNoteCursorHidden(hidden); }
    // A terminal's size is its own.
    void useSize(int, int, bool) override {}
};

// A script's output: as through a pipe, or as a terminal of the size given gets it.
class ScriptDestination final : public Destination {
public:
    explicit ScriptDestination(std::string& captured) : captured_(captured) {}
    bool atScreen() const override { return sized_; }
    bool overwrites() const override { return sized_ && overwrites_; }
    bool size(int& lines, int& columns) const override {
        lines = lines_;
        columns = columns_;
        return sized_ && lines > 0 && columns > 0;
    }
    void write(std::string_view bytes) override { captured_.append(bytes); }
    void noteCursorHidden(bool) override {}
    void useSize(int lines, int columns, bool overwrites) override {
        sized_ = true;
        overwrites_ = overwrites;
        lines_ = lines;
        columns_ = columns;
    }

private:
    std::string& captured_;
    bool sized_ = false;
    bool overwrites_ = false;
    int lines_ = 0;
    int columns_ = 0;
};

std::unique_ptr<Destination> destinationFor(std::string* captured) {
    if (captured == nullptr) {
        return std::make_unique<TerminalDestination>();
    }
    return std::make_unique<ScriptDestination>(*captured);
}

// What the program has put on the screen since the last clear.
struct Screen {
    std::string text;
    bool kept = true;  // text holds all of it
    // Where it is not kept, its last part: at least the limit's worth of it, cut where more
    // went before, for a redraw in a window of another size.
    std::string tail;
    bool tailCut = false;
    bool holdsView = false;
    // The columns the view's frame needs: it is of no use wrapped.
    std::size_t frameColumns = 0;
};

// A model that knows nothing of what the terminal shows.
ScreenModel nothingKnown() {
    ScreenModel model;
    model.reset(1, 1);
    model.forgetFrom(0);
    return model;
}

// The output's state, all of it: starting afresh is one assignment.
struct Output {
    explicit Output(std::string* captured = nullptr) : destination(destinationFor(captured)) {}

    std::unique_ptr<Destination> destination;
    // What is collected for the next write.
    std::string pending;
    Screen screen;
    // What the terminal shows, as far as the program knows, and the screen being made ready.
    ScreenModel shown = nothingKnown();
    ScreenModel next;
    // Screens the model cannot follow are written over the old one whole.
    Overwriter overwriter;
    bool noticeShown = false;  // the terminal shows the size notice instead of the screen
    // The terminal's cursor is hidden at every key read: the board's x stands for it there, and
    // no other screen that waits for a key has a use for it.
    bool readingKeys = false;
    bool cursorHidden = false;
    // Output on its way to the terminal; it keeps its room from one screen to the next.
    std::string outgoing;
};

Output output;

// The window a screen goes out to, as it is at that moment.
struct Window {
    bool atScreen = false;
    bool overwrites = false;
    bool sizeKnown = false;
    int lines = 0;  // 0 where the size is not known
    int columns = 0;
};

Window currentWindow() {
    const Destination& destination = *output.destination;
    Window window;
    window.atScreen = destination.atScreen();
    if (!window.atScreen) {
        return window;
    }
    window.overwrites = destination.overwrites();
    window.sizeKnown = destination.size(window.lines, window.columns);
    if (!window.sizeKnown) {
        window.lines = 0;
        window.columns = 0;
    }
    return window;
}

void followScreen(std::string_view text) {
    Screen& screen = output.screen;
    if (screen.kept && screen.text.size() + text.size() > keptScreenLimit) {
        screen.kept = false;
        screen.tail = std::move(screen.text);
        screen.text = std::string();
    }
    if (screen.kept) {
        screen.text.append(text);
        return;
    }
    // Cut now and then, not at every piece: the tail takes at most twice the limit.
    screen.tail.append(text);
    if (screen.tail.size() > 2 * keptScreenLimit) {
        screen.tail.erase(0, screen.tail.size() - keptScreenLimit);
        screen.tailCut = true;
    }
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

void startScreen() {
    Screen& screen = output.screen;
    screen.text.clear();
    screen.kept = true;
    screen.holdsView = false;
    screen.frameColumns = 0;
    if (!screen.tail.empty()) {
        screen.tail = std::string();
    }
    screen.tailCut = false;
}

void writeOut(std::string_view bytes) {
    if (!bytes.empty()) {
        output.destination->write(bytes);
    }
}

// The rows the screen takes laid out at this many columns, the row the cursor rests on
// included.
std::int64_t rowsAt(std::size_t columns) {
    ScreenModel counted;
    counted.reset(1, static_cast<int>(std::min<std::size_t>(columns, 1u << 20)));
    counted.write(output.screen.text);
    return counted.scrolledLines() + 1;
}

std::string noticeFor(const Window& window) {
    const std::size_t needColumns = output.screen.frameColumns;
    const std::int64_t needLines =
        rowsAt(std::max(needColumns, static_cast<std::size_t>(window.columns)));
    return sizeNotice(needLines, needColumns, window.lines, window.columns);
}

// What the choice of a drawing needs to know. Where the window's size is known, the screen is
// laid out in it, in the model that the terminal is to show next.
DrawingFacts factsFor(const Window& window) {
    const Screen& screen = output.screen;
    DrawingFacts facts;
    facts.atScreen = window.atScreen;
    facts.overwrites = window.overwrites;
    facts.sizeKnown = window.sizeKnown;
    facts.kept = screen.kept;
    facts.holdsView = screen.holdsView;
    facts.noticeShown = output.noticeShown;
    if (window.atScreen && window.sizeKnown) {
        output.next.layOut(window.lines, window.columns, screen.text);
        facts.frameFits = screen.frameColumns <= static_cast<std::size_t>(window.columns);
        facts.tallerThanWindow = output.next.scrolledLines() > 0;
        const ScreenModel& shown = output.shown;
        facts.shownIsOfWindow = shown.rows() == window.lines && shown.columns() == window.columns;
        facts.anythingKnown = !shown.noneKnown();
    }
    return facts;
}

// A whole screen hides the cursor again even where it was hidden: another program may have
// shown it.
void setCursorHidden(bool hidden, bool wholeScreen, std::string& out) {
    if (hidden != output.cursorHidden || (hidden && wholeScreen)) {
        out += hidden ? hideCursorSequence : showCursorSequence;
        output.cursorHidden = hidden;
        output.destination->noteCursorHidden(hidden);
    }
}

// The cursor as the read about to begin wants it, where no screen sent that already.
void setCursorForRead() {
    if (output.destination->overwrites() && output.cursorHidden != output.readingKeys) {
        output.outgoing.clear();
        setCursorHidden(output.readingKeys, false, output.outgoing);
        writeOut(output.outgoing);
    }
}

// Text written over whatever the terminal shows, from the cursor home.
void overwriteWhole(const Window& window, std::string_view text, std::string& out) {
    output.overwriter.start(window.lines, window.columns);
    output.overwriter.append(clearSequence, out);
    output.overwriter.append(text, out);
    output.overwriter.finish(out);
}

// The drawing at a terminal that takes control sequences. A piece as it comes goes on where the
// one before ended, unless it begins a screen, or there is no width to follow it by.
void drawOverwriting(Drawing drawing, const Window& window, std::string& out) {
    const bool whole = drawing != Drawing::asItComes && drawing != Drawing::difference;
    setCursorHidden(output.readingKeys, whole, out);
    switch (drawing) {
    case Drawing::asItComes:
        if (!window.sizeKnown || output.pending.find(clearSequence) != std::string::npos) {
            output.overwriter.start(window.lines, window.columns);
        }
        output.overwriter.append(output.pending, out);
        output.overwriter.finish(out);
        break;
    case Drawing::sizeNotice:
        overwriteWhole(window, noticeFor(window), out);
        break;
    case Drawing::whole:
    case Drawing::wholeScrolled:
        overwriteWhole(window, output.screen.text, out);
        break;
    case Drawing::difference:
        appendDifference(output.shown, output.next, out);
        break;
    }
}

// The drawing through a pipe, or at a terminal that takes no control sequences (the clear in it
// done its own way by the platform).
std::string_view drawPlain(Drawing drawing, const Window& window, std::string& out) {
    switch (drawing) {
    case Drawing::sizeNotice:
        out = clearSequence;
        out += noticeFor(window);
        return out;
    case Drawing::whole:
        out = clearSequence;
        out += output.screen.text;
        return out;
    default:
        // As it comes: the other ways are chosen only where the screen takes control sequences.
        return output.pending;
    }
}

// What the terminal shows after the drawing: the screen laid out, where the model followed it;
// otherwise nothing known.
void noteDrawn(Drawing drawing, const Window& window) {
    output.noticeShown = drawing == Drawing::sizeNotice;
    if (!window.overwrites) {
        return;
    }
    if (drawing == Drawing::whole || drawing == Drawing::difference) {
        std::swap(output.shown, output.next);
        output.overwriter.start(window.lines, window.columns, output.shown.cursor());
    } else {
        output.shown.forgetFrom(0);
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

// A screen too long to keep, drawn again: the window's cells as its text left them, or in a
// window of another size its last lines, from a line start.
void redrawTooLongToKeep() {
    const Window window = currentWindow();
    if (!window.overwrites || !window.sizeKnown) {
        return;
    }
    std::string_view lastLines = output.screen.tail;
    if (output.screen.tailCut) {
        const std::size_t lineEnd = lastLines.find('\n');
        lastLines.remove_prefix(lineEnd == std::string_view::npos ? lastLines.size() : lineEnd + 1);
    }
    output.outgoing.clear();
    setCursorHidden(output.readingKeys, true, output.outgoing);
    output.overwriter.redraw(window.lines, window.columns, lastLines, output.outgoing);
    writeOut(output.outgoing);
}

}  // namespace

void print(std::string_view text) {
    output.pending.append(text);
    if (output.destination->atScreen()) {
        followScreen(text);
    }
    if (output.pending.size() > outputBound) {
        flushOutput();
    }
}

void printView(std::string_view view) {
    output.screen.holdsView = true;
    output.screen.frameColumns = std::max(output.screen.frameColumns, frameColumnsOf(view));
    print(view);
}

void flushOutput() {
    if (output.pending.empty()) {
        return;
    }
    const Window window = currentWindow();
    const Drawing drawing = chooseDrawing(factsFor(window));
    output.outgoing.clear();
    if (window.overwrites) {
        drawOverwriting(drawing, window, output.outgoing);
        writeOut(output.outgoing);
    } else {
        writeOut(drawPlain(drawing, window, output.outgoing));
    }
    noteDrawn(drawing, window);
    output.pending.clear();
}

void clearScreen() {
    output.pending.append(clearSequence);
    startScreen();
}

void setUtf8() {
    terminalUtf8();
}

void flushForRead(bool keyRead) {
    output.readingKeys = keyRead;
    flushOutput();
    setCursorForRead();
}

void noteTyped(std::string_view typed) {
    if (output.readingKeys || !output.destination->overwrites() || typed.empty()) {
        return;
    }
    const std::string echo = echoOf(typed);
    followScreen(echo);
    ScreenModel& shown = output.shown;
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
        output.shown.forgetFrom(0);
    }
}

void redrawScreen() {
    flushOutput();
    if (!output.destination->atScreen()) {
        return;
    }
    output.shown.forgetFrom(0);
    // A stop showed the cursor: it is hidden again, however the screen is drawn, or if it is
    // not drawn at all.
    output.cursorHidden = false;
    if (output.screen.kept) {
        output.pending = clearSequence;  // the screen again, from its start
        output.pending += output.screen.text;
        flushOutput();
    } else {
        redrawTooLongToKeep();
    }
    setCursorForRead();
}

void useScreenOfSize(int lines, int columns) {
    output.destination->useSize(lines, columns, true);
}

void useScreenWithoutSequencesOfSize(int lines, int columns) {
    output.destination->useSize(lines, columns, false);
}

void startOutput(std::string* captured) {
    output = Output(captured);
}

void finishOutput() {
    flushOutput();
    // Nothing the game writes sets them, but the shell after it must not inherit any.
    if (output.destination->overwrites()) {
        output.outgoing.clear();
        setCursorHidden(false, false, output.outgoing);
        output.outgoing += resetAttributesSequence;
        writeOut(output.outgoing);
    }
}
