// A terminal as the game's output meets it: a window of cells that the bytes are fed into, so
// a test can see what a user sees whatever way the game chose to draw it. It acts on all the
// game sends (characters with their widths, autowrap, CR, LF, BS, tab, cursor moves, erasing,
// the cursor shown or hidden, the modes it is always in set again) and fails the test on any
// other control sequence. Its UTF-8 and widths are the tests' own (terminal_text.h): a byte
// that begins no whole character is one U+FFFD cell.
#pragma once

#include <string>
#include <vector>

class TerminalEmulator {
public:
    TerminalEmulator(int lines, int columns);

    // Bytes as the terminal gets them. With newlineAsCrLf, LF also returns the cursor, as the
    // terminal's output processing does for a program (for output captured before that).
    void feed(const std::string& bytes, bool newlineAsCrLf = false);
    // A new window size: the cells that still fit are kept, the cursor brought inside.
    void resize(int lines, int columns);

    // The rows of the window, without the blanks at their ends.
    std::vector<std::string> lines() const;
    // The rows joined with a newline after each, blank rows at the bottom left out.
    std::string text() const;
    int cursorLine() const { return line_; }
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    int scrolledIntoHistory() const { return scrolled_; }

private:
    struct Cell {
        std::string text = " ";
        int width = 1;  // 0: the right half of a wide character
    };

    void put(const std::string& character, int width);
    void lineFeed();
    void eraseCells(int line, int from, int to);
    void control(const std::string& parameters, char final);
    int parameter(const std::string& parameters, std::size_t index, int otherwise) const;

    std::vector<std::vector<Cell>> cells_;
    int lines_;
    int columns_;
    int line_ = 0;
    int column_ = 0;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    int scrolled_ = 0;
    std::string partial_;  // a sequence or character cut off at the end of a feed
};
