// The screen as a terminal shows it: a window of cells, each holding a character and the
// columns it takes, with text laid into them as a terminal lays it. The same code serves every
// platform, so the widths come from a table of the program's own, never from the locale.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The character whose UTF-8 begins at text[at], and at past it. A byte that begins no whole
// character is one U+FFFD, as a terminal shows it; a character cut off at the end of text is
// left: at stays and false comes back.
bool takeCharacter(std::string_view text, std::size_t& at, char32_t& character);

struct ScreenCell {
    char32_t character = U' ';
    // The marks combined with the character: 0 for none, else one more than their index in
    // the model's list.
    std::uint32_t marks = 0;
    // 0 for the right half of a wide character, which the cell before holds.
    std::uint8_t width = 1;
};

// Where the terminal's cursor is. At the right margin after a character that filled the last
// column, the cursor stays on that column with a wrap pending: the next character goes to the
// start of the next row, but a newline or a move does not wrap first.
struct ScreenCursor {
    int row = 0;
    int column = 0;
    bool wrapPending = false;
};

class ScreenModel {
public:
    // A blank window of this size, the cursor home, every row known.
    void reset(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Lays text in as the terminal shows it: each character at the cursor, wrapping at the
    // right margin (a wide character that does not fit in the last column goes to the next
    // row and leaves that column as it was), a tab to the next stop of eight, a newline as CR
    // LF (the terminal's output processing adds the CR), a line feed on the last row scrolling
    // the window up.
    void write(std::string_view text);
    // Lays one character in as write does: a newline, a tab, a mark or a character that takes
    // columns. Whoever decodes the text can lay it in a character at a time.
    void lay(char32_t character);
    // True when this character goes to the start of the next row before it is laid in: after
    // a wrap pending, or where it is too wide for the rest of the row.
    bool wrapsBefore(char32_t character) const;
    // The cursor put where a cursor move would put it: on a column of the row, no wrap
    // pending, or on the last column with one.
    void placeCursor(const ScreenCursor& cursor);
    // The same as a reset to this size and a write of text, at the cost of the lines that
    // changed: a line of text that the last layout laid out too, the same and starting on
    // the same row, keeps its cells. A cursor key changes a line or two of a board's view.
    void layOut(int rows, int columns, std::string_view text);
    // True when the row holds the same cells in both models because both laid it out, with
    // layOut, from the same line of text starting on the same row.
    bool sameLaidRow(int row, const ScreenModel& other) const;
    // The lines that went up out of the window since the reset: text taller than the window.
    std::int64_t scrolledLines() const { return scrolled_; }
    const ScreenCursor& cursor() const { return cursor_; }

    const ScreenCell& cell(int row, int column) const {
        return cells_[slot(row) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(column)];
    }
    std::string_view marks(const ScreenCell& cell) const {
        return cell.marks == 0 ? std::string_view() : std::string_view(marks_[cell.marks - 1]);
    }
    // Same character, width and marks.
    bool sameCell(const ScreenCell& mine, const ScreenModel& other,
                  const ScreenCell& theirs) const {
        return mine.character == theirs.character && mine.width == theirs.width &&
               (mine.marks == 0 && theirs.marks == 0 ? true : marks(mine) == other.marks(theirs));
    }
    // No row from this one down holds a written cell.
    int rowsInUse() const { return rowsInUse_; }
    // No cell of the row at or past this column was written since the reset.
    int rowEnd(int row) const { return rowEnds_[slot(row)]; }
    // The UTF-8 of a row's cells from one column up to another.
    void appendRowText(std::string& out, int row, int from, int to) const;

    // What the model says of a row may differ from the terminal's (text the terminal echoed
    // that the program can only guess at, a screen sent in a way the model does not follow):
    // such a row is drawn whole the next time. The cursor is then not known either.
    void forgetFrom(int row);
    bool rowKnown(int row) const { return row < forgottenFrom_; }
    bool allKnown() const { return forgottenFrom_ >= rows_; }
    bool noneKnown() const { return forgottenFrom_ == 0; }
    bool cursorKnown() const { return cursorKnown_; }

private:
    // Where a row of the window is kept: the rows go round in the vector, top_ the top one.
    std::size_t slot(int row) const {
        const int kept = row + top_;
        return static_cast<std::size_t>(kept < rows_ ? kept : kept - rows_);
    }
    ScreenCell& at(int row, int column) {
        return cells_[slot(row) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(column)];
    }
    bool wraps(int width) const {
        return width > 0 &&
               (cursor_.wrapPending || cursor_.column + std::min(width, columns_) > columns_);
    }
    void put(char32_t character, int width);
    void combine(char32_t mark);
    void tab();
    void newLine();
    void lineFeed();
    void markWritten(int row, int end);
    void dropUnusedMarks();
    void takeRow(int row);
    void cleanRows(int end);
    std::size_t keptLineEnd(std::size_t index, std::string_view text, std::size_t at) const;
    void layCharacters(std::string_view text, std::size_t from, std::size_t to);

    int rows_ = 0;
    int columns_ = 0;
    std::vector<ScreenCell> cells_;
    std::vector<int> rowEnds_;
    int top_ = 0;
    int forgottenFrom_ = 0;
    bool cursorKnown_ = true;
    std::vector<std::string> marks_;
    ScreenCursor cursor_;
    std::int64_t scrolled_ = 0;

    // What layOut laid out, while it fits the window: each line of the text, the row it
    // starts on and the cursor after its characters; for each row, the index of the line
    // that laid it (-1 for none, or for a row written since by anything else).
    struct LaidLine {
        std::size_t begin = 0;
        std::size_t length = 0;
        int row = 0;
        ScreenCursor after;
    };
    std::string laidText_;
    std::vector<LaidLine> laidLines_;
    std::vector<int> rowLines_;
    // The line being laid out, for the rows it writes; -1 outside layOut.
    int layingLine_ = -1;
    // During layOut, the rows from here on may still hold the last layout's cells: each is
    // blanked before it is first written.
    int cleanFrom_ = 0;
    int rowsInUse_ = 0;
    // The layout before, while layOut compares the text with it; kept for its room.
    std::string earlierText_;
    std::vector<LaidLine> earlierLines_;
};
