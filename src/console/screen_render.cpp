// Screen rendering: the difference between two models as cursor moves and text, and whole
// screens written over the old one.
#include "console/screen_render.h"

#include "console/terminal.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::string_view eraseLine = "\x1b[K";
constexpr std::string_view eraseBelow = "\x1b[J";

int digits(int number) {
    int count = 1;
    for (; number >= 10; number /= 10) {
        ++count;
    }
    return count;
}

// The bytes of ESC [ n final, with the number left out where it is 1 (or 0 for the cursor
// position), as every terminal takes it.
int sequenceCost(int number) {
    return number == 1 ? 3 : 3 + digits(number);
}

void appendSequence(std::string& out, int number, char final) {
    out += "\x1b[";
    if (number != 1) {
        out += std::to_string(number);
    }
    out += final;
}

bool isBlank(const ScreenCell& cell) {
    return cell.character == U' ' && cell.marks == 0;
}

// One past the row's last cell that is not blank.
int textEnd(const ScreenModel& model, int row) {
    int end = model.rowEnd(row);
    while (end > 0 && isBlank(model.cell(row, end - 1))) {
        --end;
    }
    return end;
}

int utf8Length(char32_t character) {
    return character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
}

// Ways to move the cursor along its row. No move to a column by number (CHA): wine's console
// puts the cursor at the first column for it.
enum class Along { stay, forward, back, backspaces, carriageReturn };

struct Step {
    Along how = Along::stay;
    int cost = 0;
};

// Moving along a row from one column to another, the cheapest way (a wrap pending is not
// allowed: from there only a carriage return is the same on every terminal). Backspaces only
// right after text: wine's console drops a backspace that follows a control sequence.
Step along(int from, int to, bool afterText) {
    if (from == to) {
        return {Along::stay, 0};
    }
    Step best{Along::carriageReturn, to == 0 ? 1 : 1 + sequenceCost(to)};
    const auto consider = [&best](Along how, int cost) {
        if (cost < best.cost) {
            best = {how, cost};
        }
    };
    if (to > from) {
        consider(Along::forward, sequenceCost(to - from));
    } else {
        if (afterText) {
            consider(Along::backspaces, from - to);
        }
        consider(Along::back, sequenceCost(from - to));
    }
    return best;
}

void appendAlong(std::string& out, const Step& step, int from, int to) {
    switch (step.how) {
    case Along::stay:
        break;
    case Along::forward:
        appendSequence(out, to - from, 'C');
        break;
    case Along::back:
        appendSequence(out, from - to, 'D');
        break;
    case Along::backspaces:
        out.append(static_cast<std::size_t>(from - to), '\b');
        break;
    case Along::carriageReturn:
        out += '\r';
        if (to > 0) {
            appendSequence(out, to, 'C');
        }
        break;
    }
}

// Draws the next model over the terminal, keeping track of where the terminal's cursor is.
class Painter {
public:
    Painter(const ScreenModel& shown, const ScreenModel& next, std::string& out)
        : shown_(shown), next_(next), out_(out), at_(shown.cursor()), known_(shown.cursorKnown()) {}

    void paint() {
        // Below the rows in use a row known is blank in both.
        const int inUse = std::max(next_.rowsInUse(), shown_.rowsInUse());
        const int end = shown_.allKnown() ? inUse : next_.rows();
        for (int row = 0; row < end; ++row) {
            if (shown_.rowKnown(row)) {
                if (row < inUse && !next_.sameLaidRow(row, shown_)) {
                    paintChanges(row);
                }
            } else if (blankFrom(row)) {
                moveTo(row, 0);
                out_ += eraseBelow;
                afterText_ = false;
                break;
            } else {
                moveTo(row, 0);
                out_ += eraseLine;
                afterText_ = false;
                write(row, 0, textEnd(next_, row));
            }
        }
        rest();
    }

private:
    bool same(int row, int column) const {
        return next_.sameCell(next_.cell(row, column), shown_, shown_.cell(row, column));
    }

    bool halfOfWide(int row, int column) const {
        return next_.cell(row, column).width == 0 || shown_.cell(row, column).width == 0;
    }

    bool blankFrom(int row) const {
        for (int later = row; later < next_.rows(); ++later) {
            if (textEnd(next_, later) > 0) {
                return false;
            }
        }
        return true;
    }

    void paintChanges(int row) {
        const int end = std::max(next_.rowEnd(row), shown_.rowEnd(row));
        const int nextEnd = textEnd(next_, row);
        int column = 0;
        while (column < end) {
            if (column >= nextEnd) {
                clearRest(row, column, end);
                return;
            }
            if (same(row, column)) {
                ++column;
                continue;
            }
            // A run of changed cells, widened to take in both halves of every wide character
            // in it, whether the terminal shows it now or is to show it.
            int start = column;
            while (start > 0 && halfOfWide(row, start)) {
                --start;
            }
            int stop = column + 1;
            while (stop < std::min(end, nextEnd) && (!same(row, stop) || halfOfWide(row, stop))) {
                ++stop;
            }
            while (stop < end && halfOfWide(row, stop)) {
                ++stop;
            }
            const int through = withNeighbour(row, stop);
            reach(row, start);
            write(row, start, through);
            column = through;
        }
    }

    // Where a run of cells ending before column ends once the character after it is taken in,
    // both halves of a wide one: some glyphs (the board's discs in common fonts) reach a
    // pixel into the next cell, which only writing that cell again clears. At the last column
    // there is none.
    int withNeighbour(int row, int column) const {
        if (column >= next_.columns()) {
            return column;
        }
        return std::min(next_.columns(), column + std::max(1, int{next_.cell(row, column).width}));
    }

    // From column on the next screen's row is blank: what the terminal still shows there is
    // erased, or written over with blanks where that is shorter.
    void clearRest(int row, int column, int end) {
        int stop = end;
        while (stop > column && same(row, stop - 1)) {
            --stop;
        }
        while (column < stop && same(row, column)) {
            ++column;
        }
        if (column >= stop) {
            return;
        }
        reach(row, column);
        const int through = withNeighbour(row, stop);
        if (through - column > static_cast<int>(eraseLine.size())) {
            out_ += eraseLine;
            afterText_ = false;
        } else {
            write(row, column, through);
        }
    }

    // Moves to a cell of the row, rewriting the unchanged cells on the way where that is
    // shorter than a move.
    void reach(int row, int column) {
        if (known_ && !at_.wrapPending && at_.row == row && at_.column < column) {
            int bytes = 0;
            for (int gap = at_.column; gap < column && bytes <= 8; ++gap) {
                const ScreenCell& cell = next_.cell(row, gap);
                bytes += cell.width == 0 ? 0
                                         : utf8Length(cell.character) +
                                               static_cast<int>(next_.marks(cell).size());
            }
            if (bytes <= moveCost(row, column)) {
                write(row, at_.column, column);
                return;
            }
        }
        moveTo(row, column);
    }

    int moveCost(int row, int column) const { return cheapestMove(row, column).cost; }

    void moveTo(int row, int column) {
        const std::string move = moveBytes(row, column);
        out_ += move;
        at_ = ScreenCursor{row, column, false};
        known_ = true;
        afterText_ = afterText_ && move.empty();
    }

    // Ways to move the cursor to a cell: none (it is there), the cursor position, newlines
    // (the terminal adds the CR) and a move along the row, up or down and a move along it, or
    // a carriage return and a move along the row.
    enum class Way { none, position, newlines, upOrDown, carriageReturn };
    struct Move {
        Way way = Way::none;
        int cost = 0;
        Step step;  // along the row, after the first part
    };

    // The shortest way there, the first of the cheapest.
    Move cheapestMove(int row, int column) const {
        if (known_ && !at_.wrapPending && at_.row == row && at_.column == column) {
            return Move();
        }
        const int position = row == 0 && column == 0
                                 ? 3
                                 : 3 + digits(row + 1) + (column > 0 ? 1 + digits(column + 1) : 0);
        Move best{Way::position, position, Step()};
        if (!known_) {
            return best;
        }
        const auto consider = [&best](Way way, int first, const Step& step) {
            if (first + step.cost < best.cost) {
                best = Move{way, first + step.cost, step};
            }
        };
        if (at_.row < row) {
            consider(Way::newlines, row - at_.row, along(0, column, false));
        }
        if (!at_.wrapPending) {
            const bool sameRow = at_.row == row;
            consider(Way::upOrDown, sameRow ? 0 : sequenceCost(std::abs(row - at_.row)),
                     along(at_.column, column, sameRow && afterText_));
        } else if (at_.row == row) {
            consider(Way::carriageReturn, 1, along(0, column, false));
        }
        return best;
    }

    std::string moveBytes(int row, int column) const {
        const Move move = cheapestMove(row, column);
        std::string bytes;
        int from = 0;
        switch (move.way) {
        case Way::none:
            return bytes;
        case Way::position:
            bytes = "\x1b[";
            if (row > 0 || column > 0) {
                bytes += std::to_string(row + 1);
            }
            if (column > 0) {
                bytes += ';';
                bytes += std::to_string(column + 1);
            }
            bytes += 'H';
            return bytes;
        case Way::newlines:
            bytes.append(static_cast<std::size_t>(row - at_.row), '\n');
            break;
        case Way::upOrDown:
            if (at_.row != row) {
                appendSequence(bytes, std::abs(row - at_.row), at_.row < row ? 'B' : 'A');
            }
            from = at_.column;
            break;
        case Way::carriageReturn:
            bytes += '\r';
            break;
        }
        appendAlong(bytes, move.step, from, column);
        return bytes;
    }

    // Writes the cells of a row from one column up to another, the cursor at the first.
    void write(int row, int from, int to) {
        if (to <= from) {
            return;
        }
        next_.appendRowText(out_, row, from, to);
        afterText_ = true;
        if (to >= next_.columns()) {
            at_ = ScreenCursor{row, next_.columns() - 1, true};
        } else {
            at_ = ScreenCursor{row, to, false};
        }
    }

    // The cursor where the text left it: at a wrap pending, only writing the last column
    // puts the terminal in that state.
    void rest() {
        const ScreenCursor& target = next_.cursor();
        if (!target.wrapPending) {
            moveTo(target.row, target.column);
            return;
        }
        if (known_ && at_.wrapPending && at_.row == target.row) {
            return;
        }
        int last = next_.columns() - 1;
        if (last > 0 && next_.cell(target.row, last).width == 0) {
            --last;
        }
        moveTo(target.row, last);
        write(target.row, last, next_.columns());
    }

    const ScreenModel& shown_;
    const ScreenModel& next_;
    std::string& out_;
    ScreenCursor at_;
    bool known_;
    bool afterText_ = false;  // the last bytes sent are text, not a control sequence
};

}  // namespace

void appendDifference(const ScreenModel& shown, const ScreenModel& next, std::string& out) {
    Painter(shown, next, out).paint();
}

void appendWhole(const ScreenModel& model, std::string& out) {
    out += terminalModeResetSequence();
    ScreenModel nothingKnown;
    nothingKnown.reset(1, 1);
    nothingKnown.forgetFrom(0);
    Painter(nothingKnown, model, out).paint();
}

void Overwriter::start(int lines, int columns, const ScreenCursor& cursor) {
    lines_ = std::max(lines, 0);
    columns_ = std::max(columns, 0);
    if (windowKnown()) {
        window_.reset(lines, columns);
        window_.placeCursor(cursor);
    }
    cutOff_.clear();
}

void Overwriter::append(std::string_view text, std::string& out) {
    std::string joined;
    if (!cutOff_.empty()) {
        joined = cutOff_;
        joined.append(text);
        text = joined;
        cutOff_.clear();
    }
    for (std::size_t at = text.find(clearSequence); at != std::string_view::npos;
         at = text.find(clearSequence)) {
        if (at > 0) {
            appendRow(text.substr(0, at), out);
            out += cutOff_;
            cutOff_.clear();
            out += eraseBelow;
        }
        out += terminalModeResetSequence();
        out += "\x1b[H";
        out += eraseLine;
        if (windowKnown()) {
            window_.reset(lines_, columns_);
        }
        text.remove_prefix(at + clearSequence.size());
    }
    appendRow(text, out);
}

void Overwriter::finish(std::string& out) {
    if (windowKnown()) {
        window_.write(cutOff_);  // cut off for good: the terminal shows a replacement for it
    }
    out += cutOff_;
    cutOff_.clear();
    out += eraseBelow;
}

void Overwriter::redraw(int lines, int columns, std::string_view lastLines, std::string& out) {
    if (lines != lines_ || columns != columns_ || !windowKnown()) {
        layAtBottom(lines, columns, lastLines);
    }
    appendWhole(window_, out);
}

void Overwriter::layAtBottom(int lines, int columns, std::string_view lastLines) {
    ScreenModel counted;
    counted.reset(1, columns);
    counted.write(lastLines);
    const std::int64_t rows = counted.scrolledLines() + 1;
    start(lines, columns);
    if (rows < lines) {
        window_.write(std::string(static_cast<std::size_t>(lines - rows), '\n'));
    }
    window_.write(lastLines);
}

void Overwriter::breakRow(std::string& out) {
    out += '\n';
    out += eraseLine;
    window_.lay(U'\n');
}

void Overwriter::appendRow(std::string_view text, std::string& out) {
    if (!windowKnown()) {
        for (std::size_t end = text.find('\n'); end != std::string_view::npos;
             end = text.find('\n')) {
            out.append(text.substr(0, end + 1));
            out += eraseLine;
            text.remove_prefix(end + 1);
        }
        out.append(text);
        return;
    }
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t begin = at;
        char32_t character = 0;
        if (!takeCharacter(text, at, character)) {
            cutOff_.assign(text.substr(begin));
            return;
        }
        // Where the terminal would wrap, the row is broken here, so that the next is erased.
        if (character == U'\n' || window_.wrapsBefore(character)) {
            breakRow(out);
            if (character == U'\n') {
                continue;
            }
        }
        out.append(text.substr(begin, at - begin));
        window_.lay(character);
    }
}
