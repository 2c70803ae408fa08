// A real terminal emulator for tests: Debian's libvterm, fed the game's output, read back cell
// by cell. Its widths are its own, so tests keep to characters on which it and the game agree
// (ASCII, CJK ideographs, the board's glyphs), and to valid UTF-8: it counts bad bytes its own
// way (E2 94 41 is one U+FFFD there, two at the game's), so screens with bytes that are no
// UTF-8 are read by the tests' own terminal (terminal_emulator.h). Built only where libvterm
// is found.
#pragma once

#include <string>
#include <vector>

struct VTerm;

class VtermScreen {
public:
    VtermScreen(int lines, int columns);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Bytes as the terminal gets them; with newlineAsCrLf a LF also returns the cursor, as a
    // terminal's output processing does for a program (for output captured before that).
    void feed(const std::string& bytes, bool newlineAsCrLf = false);
    // The window made a new size, as a user drags it.
    void resize(int lines, int columns);

    // The rows of the window, without the blanks at their ends. Where cells have attributes
    // (bold, underline, reverse video, colours, ...) each run of them begins with the SGR
    // sequence that sets them, ESC [ ... m, and a run of plain cells after one with ESC [ m;
    // blanks with attributes are not left out. A character set shows in the characters
    // themselves (the line-drawing set as its lines).
    std::vector<std::string> lines() const;
    // One cell: its characters with the SGR of its attributes before them, as lines() gives
    // them, and its width (0 for the right half of a wide character).
    struct Cell {
        std::string shown;
        int width = 1;
    };
    Cell cell(int row, int column) const;
    // Whether the bytes fed since the last call wrote the cell, or erased it: either way the
    // terminal paints it again. Then it starts noting again.
    std::vector<std::vector<bool>> takeWritten();
    int cursorLine() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    int scrolledIntoHistory() const { return scrolled_; }

    // For libvterm's callbacks.
    void noteCursorVisible(bool visible) { cursorVisible_ = visible; }
    void noteScrolled() { ++scrolled_; }
    void noteWritten(int startRow, int endRow, int startColumn, int endColumn);

private:
    VTerm* vterm_;
    int lines_;
    int columns_;
    bool cursorVisible_ = true;
    int scrolled_ = 0;
    std::vector<std::vector<bool>> written_;
};

// Text as the game prints it through a pipe, shown on a blank terminal of this size.
std::vector<std::string> vtermShows(const std::string& text, int lines, int columns);
