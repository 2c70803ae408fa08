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

    // The rows of the window, without the blanks at their ends.
    std::vector<std::string> lines() const;
    int cursorLine() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    int scrolledIntoHistory() const { return scrolled_; }

    // For libvterm's callbacks.
    void noteCursorVisible(bool visible) { cursorVisible_ = visible; }
    void noteScrolled() { ++scrolled_; }

private:
    VTerm* vterm_;
    int lines_;
    int columns_;
    bool cursorVisible_ = true;
    int scrolled_ = 0;
};

// Text as the game prints it through a pipe, shown on a blank terminal of this size.
std::vector<std::string> vtermShows(const std::string& text, int lines, int columns);
