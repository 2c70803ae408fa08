// The screen model: text laid into cells as a terminal lays it.
#include "console/screen_model.h"

#include "console/character_width.h"
#include "console/utf8.h"

#include <algorithm>

namespace {

constexpr int tabStop = 8;
constexpr char32_t replacementCharacter = 0xfffd;
// The marks kept on one cell, in bytes: terminals keep fewer, and a text of nothing but marks
// takes no more room than this however long it goes on.
constexpr std::size_t marksLimit = 64;

}  // namespace

bool takeCharacter(std::string_view text, std::size_t& at, char32_t& character) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        character = first;
        ++at;
        return true;
    }
    const int length = utf8Length(first);
    char32_t value = first & (0x7fu >> length);
    for (int k = 1; k < length; ++k) {
        if (at + static_cast<std::size_t>(k) >= text.size()) {
            return false;  // the rest may come with the next piece
        }
        const unsigned char next = byte(at + static_cast<std::size_t>(k));
        if (!continuesUtf8(first, k, next)) {
            break;
        }
        value = (value << 6) | (next & 0x3f);
        if (k + 1 == length) {
            character = value;
            at += static_cast<std::size_t>(length);
            return true;
        }
    }
    character = replacementCharacter;
    ++at;
    return true;
}

void ScreenModel::reset(int rows, int columns) {
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    if (rows != rows_ || columns != columns_) {
        rows_ = rows;
        columns_ = columns;
        cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns),
                      ScreenCell());
        rowEnds_.assign(static_cast<std::size_t>(rows), 0);
    } else {
        // Only what was written: a key's screen on a big window stays cheap.
        for (int row = 0; row < rows_; ++row) {
            std::fill_n(&at(row, 0), rowEnd(row), ScreenCell());
            rowEnds_[slot(row)] = 0;
        }
    }
    top_ = 0;
    forgottenFrom_ = rows_;
    cursorKnown_ = true;
    marks_.clear();
    cursor_ = ScreenCursor();
    scrolled_ = 0;
}

void ScreenModel::write(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t character = 0;
        if (!takeCharacter(text, at, character)) {
            character = replacementCharacter;  // cut off at the end: the terminal shows one
            at = text.size();
        }
        lay(character);
    }
}

void ScreenModel::lay(char32_t character) {
    if (character == U'\n') {
        newLine();
    } else if (character == U'\t') {
        tab();
    } else if (const int width = characterWidth(character); width == 0) {
        combine(character);
    } else {
        put(character, width);
    }
}

bool ScreenModel::wrapsBefore(char32_t character) const {
    return character != U'\n' && character != U'\t' && wraps(characterWidth(character));
}

void ScreenModel::placeCursor(const ScreenCursor& cursor) {
    cursor_.row = std::clamp(cursor.row, 0, rows_ - 1);
    cursor_.column = std::clamp(cursor.column, 0, columns_ - 1);
    cursor_.wrapPending = cursor.wrapPending && cursor_.column == columns_ - 1;
}

void ScreenModel::put(char32_t character, int width) {
    if (wraps(width)) {
        newLine();
    }
    width = std::min(width, columns_);
    const int row = cursor_.row;
    const int column = cursor_.column;
    // A character written over half of a wide one takes the whole of it away.
    ScreenCell& first = at(row, column);
    if (first.width == 0 && column > 0) {
        at(row, column - 1) = ScreenCell();
    }
    const int last = column + width - 1;
    int end = last + 1;
    if (end < columns_ && at(row, last).width == 2) {
        at(row, end) = ScreenCell();
        ++end;
    }
    first = ScreenCell{character, 0, static_cast<std::uint8_t>(width)};
    if (width == 2) {
        at(row, column + 1) = ScreenCell{0, 0, 0};
    }
    markWritten(row, end);
    if (last + 1 >= columns_) {
        cursor_.column = columns_ - 1;
        cursor_.wrapPending = true;
    } else {
        cursor_.column = last + 1;
    }
}

// A mark goes with the character before the cursor; at the start of a row there is none, and
// it is dropped.
void ScreenModel::combine(char32_t mark) {
    int column = cursor_.wrapPending ? cursor_.column : cursor_.column - 1;
    if (column < 0) {
        return;
    }
    if (at(cursor_.row, column).width == 0 && column > 0) {
        --column;
    }
    if (at(cursor_.row, column).marks == 0) {
        if (marks_.size() >= 2 * cells_.size()) {
            dropUnusedMarks();
        }
        marks_.emplace_back();
        at(cursor_.row, column).marks = static_cast<std::uint32_t>(marks_.size());
    }
    std::string& marks = marks_[at(cursor_.row, column).marks - 1];
    const std::size_t before = marks.size();
    appendUtf8(marks, mark);
    if (marks.size() > marksLimit) {
        marks.resize(before);
    }
    markWritten(cursor_.row, column + 1);
}

// The marks of cells written over or scrolled away are still in the list: text that goes on
// and on through the window keeps the list at most twice as long as the window has cells.
void ScreenModel::dropUnusedMarks() {
    std::vector<std::string> kept;
    for (ScreenCell& cell : cells_) {
        if (cell.marks != 0) {
            kept.push_back(std::move(marks_[cell.marks - 1]));
            cell.marks = static_cast<std::uint32_t>(kept.size());
        }
    }
    marks_ = std::move(kept);
}

void ScreenModel::tab() {
    if (cursor_.wrapPending) {
        return;
    }
    cursor_.column = std::min(columns_ - 1, (cursor_.column / tabStop + 1) * tabStop);
}

void ScreenModel::newLine() {
    cursor_.column = 0;
    cursor_.wrapPending = false;
    lineFeed();
}

void ScreenModel::lineFeed() {
    if (cursor_.row + 1 < rows_) {
        ++cursor_.row;
        return;
    }
    // The top row, blanked, comes back as the bottom one: a long text scrolling through the
    // window costs a row a line, not the whole window.
    std::fill_n(&at(0, 0), rowEnd(0), ScreenCell());
    rowEnds_[slot(0)] = 0;
    top_ = top_ + 1 < rows_ ? top_ + 1 : 0;
    ++scrolled_;
}

void ScreenModel::markWritten(int row, int end) {
    int& written = rowEnds_[slot(row)];
    written = std::max(written, end);
}

void ScreenModel::appendRowText(std::string& out, int row, int from, int to) const {
    for (int column = from; column < to; ++column) {
        const ScreenCell& shown = cell(row, column);
        if (shown.width == 0) {
            continue;
        }
        appendUtf8(out, shown.character);
        out.append(marks(shown));
    }
}

void ScreenModel::forgetFrom(int row) {
    forgottenFrom_ = std::clamp(std::min(row, forgottenFrom_), 0, rows_);
    cursorKnown_ = false;
}
