// A terminal emulator for tests: as much of one as the game's output needs.
#include "terminal_emulator.h"

#include "terminal_text.h"

#include <algorithm>
#include <gtest/gtest.h>

// Both sizes must be at least 1: put() and lineFeed() index a row without checking that there is
// one, and the clamps in control() need an upper bound of 0 or more.
TerminalEmulator::TerminalEmulator(int lines, int columns)
    : cells_(static_cast<std::size_t>(lines), std::vector<Cell>(static_cast<std::size_t>(columns))),
      lines_(lines), columns_(columns) {}

// The tail kept by the last call goes in front of the new bytes, so a sequence or character split
// between two feeds is parsed as if it came whole. Each early return stores the unread rest in
// partial_ again.
void TerminalEmulator::feed(const std::string& input, bool newlineAsCrLf) {
    const std::string bytes = partial_ + input;
    partial_.clear();
    std::size_t k = 0;
    while (k < bytes.size()) {
        const char byte = bytes[k];
        if (byte == '\x1b') {
            if (k + 1 >= bytes.size() || (bytes[k + 1] == '(' && k + 2 >= bytes.size())) {
                partial_ = bytes.substr(k);
                return;
            }
            if (bytes[k + 1] == '(' && bytes[k + 2] == 'B') {
                k += 3;  // ASCII into G0, the only set this terminal has
                continue;
            }
            if (bytes[k + 1] != '[') {
                ADD_FAILURE() << "an escape sequence the game does not send: "
                              << testing::PrintToString(bytes.substr(k, 4));
                k += 2;
                continue;
            }
            // A control sequence runs to its first byte from 0x40 to 0x7e: ESC [ 12;5H gives the
            // parameters "12;5" and the final byte H.
            std::size_t end = k + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) {
                ++end;
            }
            if (end >= bytes.size()) {
                partial_ = bytes.substr(k);
                return;
            }
            control(bytes.substr(k + 2, end - k - 2), bytes[end]);
            k = end + 1;
            continue;
        }
        if (byte == '\r') {
            column_ = 0;
            wrapPending_ = false;
        } else if (byte == '\n') {
            if (newlineAsCrLf) {
                column_ = 0;
            }
            wrapPending_ = false;
            lineFeed();
        } else if (byte == '\b') {
            // With a wrap pending, column_ already stands on the last cell written, one short of
            // where the cursor logically is, so the backspace only drops the wrap.
            column_ = std::max(column_ - (wrapPending_ ? 0 : 1), 0);
            wrapPending_ = false;
        } else if (byte == '\t') {
            if (!wrapPending_) {
                // Stops are 8 columns apart: from column 3 to 8, from 8 to 16. A tab never wraps;
                // it halts at the last column.
                column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
            }
        } else if (byte == '\x0f') {
            // Shift in: G0, which holds ASCII, is in use, as it always is here.
        } else if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) {
            ADD_FAILURE() << "a control character the game does not send: "
                          << static_cast<int>(byte);
        } else {
            // A broken form takes up one byte only, so reading resumes at the very next one: E2 41
            // becomes a U+FFFD cell and then an A.
            const TerminalCharacter character = readTerminalCharacter(bytes, k);
            if (character.kind == TerminalCharacter::unfinished) {
                partial_ = bytes.substr(k);
                return;
            }
            put(character.kind == TerminalCharacter::whole ? bytes.substr(k, character.length)
                                                           : utf8Of(replacementCode),
                terminalWidth(character.code));
            k += character.length;
            continue;
        }
        ++k;
    }
}

// A character of width 0 joins the cell written before it: the one under the cursor if a wrap is
// pending, else the one to its left, stepping from the right half of a wide character to the half
// that holds its text. At column 0 with no wrap pending it is dropped.
void TerminalEmulator::put(const std::string& character, int width) {
    if (width == 0) {
        const int at = wrapPending_ ? column_ : column_ - 1;
        if (at >= 0) {
            auto base = static_cast<std::size_t>(at);
            auto& row = cells_[static_cast<std::size_t>(line_)];
            if (row[base].width == 0 && base > 0) {
                --base;
            }
            row[base].text += character;
        }
        return;
    }
    width = std::min(width, columns_);  // a window one column wide shows half of a wide one
    // A wide character is not split at the edge: in 80 columns with the cursor at column 79, 79 +
    // 2 exceeds 80, so it goes whole to the next row.
    if (wrapPending_ || column_ + width > columns_) {
        column_ = 0;
        wrapPending_ = false;
        lineFeed();
    }
    auto& row = cells_[static_cast<std::size_t>(line_)];
    // Half of a wide character overwritten takes the other half with it.
    for (int k = column_; k < column_ + width; ++k) {
        // This has to run before the new cell is stored, while the widths still describe the old
        // characters. A wide one at columns 3 and 4, overwritten at 4, leaves a blank at 3.
        if (row[static_cast<std::size_t>(k)].width == 0 && k > 0) {
            row[static_cast<std::size_t>(k - 1)] = Cell();
        }
        if (row[static_cast<std::size_t>(k)].width == 2 && k + 1 < columns_) {
            row[static_cast<std::size_t>(k + 1)] = Cell();
        }
    }
    row[static_cast<std::size_t>(column_)] = Cell{character, width};
    if (width == 2) {
        // The right half has no text, so lines() joins the character in once.
        row[static_cast<std::size_t>(column_ + 1)] = Cell{"", 0};
    }
    column_ += width;
    // The wrap waits for the next character. A row filled exactly and followed by CR LF thus moves
    // down one row, not two.
    if (column_ >= columns_) {
        column_ = columns_ - 1;
        wrapPending_ = true;
    }
}

// The column is left alone. On the bottom row the cursor stays put while the top row is discarded
// and counted in scrolled_.
void TerminalEmulator::lineFeed() {
    if (line_ + 1 < lines_) {
        ++line_;
        return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(static_cast<std::size_t>(columns_));
    ++scrolled_;
}

// A blank cell is left alone: the game erases the rest of a 120 x 250 window after every
// screen, and tests feed a whole session's output again at each step.
void TerminalEmulator::eraseCells(int line, int from, int to) {
    for (int column = from; column < to; ++column) {
        Cell& cell = cells_[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)];
        if (cell.width != 1 || cell.text.size() != 1 || cell.text[0] != ' ') {
            cell = Cell();
        }
    }
}

// Fields count from 0, and a missing or empty one gives otherwise: in ";5", index 0 gives
// otherwise and index 1 gives 5.
int TerminalEmulator::parameter(const std::string& parameters, std::size_t index,
                                int otherwise) const {
    std::size_t start = 0;
    for (std::size_t k = 0; k < index; ++k) {
        start = parameters.find(';', start);
        if (start == std::string::npos) {
            return otherwise;
        }
        ++start;
    }
    const std::string field = parameters.substr(start, parameters.find(';', start) - start);
    return field.empty() ? otherwise : std::stoi(field);
}

void TerminalEmulator::control(const std::string& parameters, char final) {
    const auto clampColumn = [this](int column) { return std::clamp(column, 0, columns_ - 1); };
    const auto clampLine = [this](int line) { return std::clamp(line, 0, lines_ - 1); };
    // The modes this terminal is always in may be set again (origin mode off, autowrap on,
    // replace mode); the others are not emulated.
    const std::string mode = parameters + final;
    if (mode == "?25l" || mode == "?25h") {
        cursorVisible_ = final == 'h';
        return;
    }
    if (mode == "?6l" || mode == "?7h" || mode == "4l") {
        return;
    }
    // Parameters with a '?' must not get past here: parameter() would pass them to std::stoi,
    // which throws when the text does not begin with a number.
    if (!parameters.empty() && (parameters[0] == '?' || final == 'h' || final == 'l')) {
        ADD_FAILURE() << "a mode the game does not set: " << mode;
        return;
    }
    // An absent or zero count still moves by one, while the erasing cases need the plain value,
    // where 0 has its own meaning.
    const int first = parameter(parameters, 0, 0);
    const int count = std::max(first, 1);
    switch (final) {
    case 'H':
    case 'f':
        // Positions are sent counting from 1 and kept from 0; a 0 sent becomes -1 and is clamped
        // back to 0.
        line_ = clampLine(parameter(parameters, 0, 1) - 1);
        column_ = clampColumn(parameter(parameters, 1, 1) - 1);
        break;
    case 'A':
        line_ = clampLine(line_ - count);
        break;
    case 'B':
        line_ = clampLine(line_ + count);
        break;
    case 'C':
        column_ = clampColumn(column_ + count);
        break;
    case 'D':
        column_ = clampColumn(column_ - count);
        break;
    case 'G':
        column_ = clampColumn(count - 1);
        break;
    case 'K':
        if (first == 2) {
            eraseCells(line_, 0, columns_);
        } else {
            // With 1 the cell under the cursor is erased too, hence column_ + 1 as the exclusive
            // end.
            eraseCells(line_, first == 1 ? 0 : column_, first == 1 ? column_ + 1 : columns_);
        }
        return;  // erasing leaves a wrap pending as it was
    case 'J':
        if (first == 2) {
            for (int line = 0; line < lines_; ++line) {
                eraseCells(line, 0, columns_);
            }
        } else {
            eraseCells(line_, column_, columns_);
            for (int line = line_ + 1; line < lines_; ++line) {
                eraseCells(line, 0, columns_);
            }
        }
        return;
    case 'm':
        return;
    case 'r':
        // The scroll region set to the whole window, the only one emulated; the cursor goes
        // home with it.
        if (!parameters.empty()) {
            ADD_FAILURE() << "a scroll region the game does not set: " << parameters;
        }
        line_ = 0;
        column_ = 0;
        break;
    default:
        ADD_FAILURE() << "a control sequence the game does not send: " << parameters << final;
        return;
    }
    // Reached by the cases that place the cursor: after a move, the next character lands at the
    // new position instead of wrapping first.
    wrapPending_ = false;
}

void TerminalEmulator::resize(int lines, int columns) {
    cells_.resize(static_cast<std::size_t>(lines));
    for (auto& row : cells_) {
        row.resize(static_cast<std::size_t>(columns));
        // A width of 2 in the last column means that the narrowing cut off the right half, so the
        // left half goes too. Rows are cut, not reflowed.
        if (!row.empty() && row.back().width == 2) {
            row.back() = Cell();
        }
    }
    lines_ = lines;
    columns_ = columns;
    line_ = std::min(line_, lines - 1);
    column_ = std::min(column_, columns - 1);
    wrapPending_ = false;
}

std::vector<std::string> TerminalEmulator::lines() const {
    std::vector<std::string> shown;
    for (const auto& row : cells_) {
        std::string line;
        for (const Cell& cell : row) {
            line += cell.text;
        }
        // For a row all blank the search gives npos, and npos + 1 is 0, so the row comes out
        // empty.
        shown.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return shown;
}

std::string TerminalEmulator::text() const {
    std::vector<std::string> shown = lines();
    // Only blank rows at the bottom go; those between others stay as bare newlines: "a", "", "b",
    // "" gives "a\n\nb\n".
    while (!shown.empty() && shown.back().empty()) {
        shown.pop_back();
    }
    std::string joined;
    for (const std::string& line : shown) {
        joined += line + "\n";
    }
    return joined;
}
