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
        rowLines_.assign(static_cast<std::size_t>(rows), -1);
    } else {
        // Only what was written: a key's screen on a big window stays cheap. Rows that went
        // round in a scroll may hold a line's index below the rows in use.
        const int written = scrolled_ > 0 ? rows_ : rowsInUse_;
        for (int row = 0; row < written; ++row) {
            std::fill_n(&at(row, 0), rowEnd(row), ScreenCell());
            rowEnds_[slot(row)] = 0;
            rowLines_[slot(row)] = -1;
        }
    }
    top_ = 0;
    forgottenFrom_ = rows_;
    cursorKnown_ = true;
    marks_.clear();
    cursor_ = ScreenCursor();
    scrolled_ = 0;
    rowsInUse_ = 0;
    laidText_.clear();
    laidLines_.clear();
    cleanFrom_ = rows_;
}

void ScreenModel::write(std::string_view text) {
    layCharacters(text, 0, text.size());
}

// The characters from one byte of text up to another, decoded as in the whole text: only a
// character cut off at the end of the text is one that the rest may still complete.
void ScreenModel::layCharacters(std::string_view text, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to;) {
        char32_t character = 0;
        if (!takeCharacter(text, at, character)) {
            // Cut off at the end of the text: no byte of it begins a whole character.
            character = replacementCharacter;
            ++at;
        }
        lay(character);
    }
}

void ScreenModel::layOut(int rows, int columns, std::string_view text) {
    earlierText_.swap(laidText_);
    earlierLines_.swap(laidLines_);
    if (std::max(rows, 1) == rows_ && std::max(columns, 1) == columns_ && scrolled_ == 0 &&
        marks_.empty()) {
        // Every row as it is, until it is kept or blanked.
        laidText_.clear();
        laidLines_.clear();
        forgottenFrom_ = rows_;
        cursorKnown_ = true;
        cursor_ = ScreenCursor();
        cleanFrom_ = 0;
    } else {
        earlierLines_.clear();
        reset(rows, columns);
    }
    for (std::size_t at = 0;;) {
        const std::size_t index = laidLines_.size();
        const int row = cursor_.row;
        std::size_t end = keptLineEnd(index, text, at);
        if (end != std::string_view::npos) {
            const LaidLine& earlier = earlierLines_[index];
            cleanRows(earlier.row);
            cleanFrom_ = earlier.after.row + 1;
            cursor_ = earlier.after;
        } else {
            end = std::min(text.find('\n', at), text.size());
            // The row is blanked before anything: a line that writes nothing leaves it blank,
            // even where its line feed scrolls it up.
            layingLine_ = static_cast<int>(index);
            takeRow(cursor_.row);
            layCharacters(text, at, end);
            layingLine_ = -1;
        }
        if (scrolled_ == 0) {
            LaidLine& laid = laidLines_.emplace_back();
            laid.begin = at;
            laid.length = end - at;
            laid.row = row;
            laid.after = cursor_;
        }
        if (end == text.size()) {
            break;
        }
        newLine();
        at = end + 1;
    }
    cleanRows(rows_);
    rowsInUse_ = std::min(rowsInUse_, cursor_.row + 1);
    // Kept for the next layout while the text is the window's: not taller than it, nor longer
    // than its cells hold (marks past a cell's limit, tabs at the margin), so that memory stays
    // bounded by the window.
    const auto windowBytes =
        static_cast<std::size_t>(rows_) * (4 * static_cast<std::size_t>(columns_) + 1);
    if (scrolled_ == 0 && text.size() <= windowBytes) {
        laidText_.assign(text);
    } else {
        laidLines_.clear();
        std::fill(rowLines_.begin(), rowLines_.end(), -1);
    }
}

// Where the line of text from at ends, when the last layout laid out the same line of this
// index, starting on the cursor's row, its rows not written since by anything else; npos when
// it did not.
std::size_t ScreenModel::keptLineEnd(std::size_t index, std::string_view text,
                                     std::size_t at) const {
    constexpr std::size_t none = std::string_view::npos;
    if (scrolled_ > 0 || index >= earlierLines_.size()) {
        return none;
    }
    const LaidLine& earlier = earlierLines_[index];
    const std::size_t end = at + earlier.length;
    if (earlier.row != cursor_.row || end > text.size() ||
        (end < text.size() && text[end] != '\n')) {
        return none;
    }
    for (int row = earlier.row; row <= earlier.after.row; ++row) {
        if (rowLines_[slot(row)] != static_cast<int>(index)) {
            return none;
        }
    }
    const std::string_view line = text.substr(at, earlier.length);
    return std::string_view(earlierText_).substr(earlier.begin, earlier.length) == line ? end
                                                                                        : none;
}

bool ScreenModel::sameLaidRow(int row, const ScreenModel& other) const {
    if (rows_ != other.rows_ || columns_ != other.columns_ || scrolled_ > 0 ||
        other.scrolled_ > 0) {
        return false;
    }
    const int mine = rowLines_[slot(row)];
    const int theirs = other.rowLines_[other.slot(row)];
    if (mine < 0 || theirs < 0) {
        return false;
    }
    const LaidLine& line = laidLines_[static_cast<std::size_t>(mine)];
    const LaidLine& otherLine = other.laidLines_[static_cast<std::size_t>(theirs)];
    return line.row == otherLine.row && line.length == otherLine.length &&
           std::string_view(laidText_).substr(line.begin, line.length) ==
               std::string_view(other.laidText_).substr(otherLine.begin, otherLine.length);
}

// Before a cell of the row is written: the row is blank if it still held the last layout's
// cells, and it is the line's being laid out (or no line's).
void ScreenModel::takeRow(int row) {
    if (row >= cleanFrom_) {
        cleanRows(row + 1);
    }
    rowLines_[slot(row)] = layingLine_;
    rowsInUse_ = std::max(rowsInUse_, row + 1);
}

// Blanks the rows from cleanFrom_ up to end, as reset does: only what was written.
void ScreenModel::cleanRows(int end) {
    for (int row = cleanFrom_; row < std::min(end, rowsInUse_); ++row) {
        std::fill_n(&at(row, 0), rowEnd(row), ScreenCell());
        rowEnds_[slot(row)] = 0;
        rowLines_[slot(row)] = -1;
    }
    cleanFrom_ = std::max(cleanFrom_, end);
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
    takeRow(row);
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
    takeRow(cursor_.row);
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
    // From column 3 to 8, from 8 to 16; in 80 columns, from 75 to 79. The cells passed over keep
    // their content and no wrap becomes pending.
    cursor_.column = std::min(columns_ - 1, (cursor_.column / tabStop + 1) * tabStop);
}

void ScreenModel::newLine() {
    cursor_.column = 0;
    cursor_.wrapPending = false;
    lineFeed();
}

// Moves down only: the callers set the column and clear the pending wrap themselves.
void ScreenModel::lineFeed() {
    if (cursor_.row + 1 < rows_) {
        ++cursor_.row;
        return;
    }
    // The top row, blanked, comes back as the bottom one: a long text scrolling through the
    // window costs a row a line, not the whole window.
    std::fill_n(&at(0, 0), rowEnd(0), ScreenCell());
    // Must come before top_ moves on, since slot(0) would then name the following row.
    rowEnds_[slot(0)] = 0;
    top_ = top_ + 1 < rows_ ? top_ + 1 : 0;
    ++scrolled_;
}

// The end only grows until the row is blanked. Blanking a row clears just the cells below it, so
// every written cell must be covered here.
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
    // The bound only moves up the window until a reset: forgetting from row 10 and then from 15
    // leaves it at 10.
    forgottenFrom_ = std::clamp(std::min(row, forgottenFrom_), 0, rows_);
    cursorKnown_ = false;
}
