// What goes to a terminal to show a screen: the cells that changed since the screen before,
// or the whole screen where the terminal's content is not known.
#pragma once

#include "console/screen_model.h"

#include <string>
#include <string_view>

// Appends what takes a terminal that shows `shown` to showing `next`, both models of the
// same window: only the cells that differ (each row the model does not know drawn whole), and
// the cursor left where next has it. Nothing at all when they are the same.
void appendDifference(const ScreenModel& shown, const ScreenModel& next, std::string& out);

// Appends what draws the model whole over whatever the terminal shows: the terminal's modes
// set as the model assumes them, every row from the cursor home, and the cursor left where the
// model has it.
void appendWhole(const ScreenModel& model, std::string& out);

// Text written over whatever the terminal shows: a clear in it becomes the terminal's modes
// set as the model assumes them and the cursor home, each row is erased as it begins, and the
// rest of the window where the text ends; where the terminal would wrap a line, the line is
// broken into rows here, so that each of them is erased too. The text may come in pieces;
// with no width known nothing is broken. Where the window's size is known, its cells are kept
// as the text leaves them, however long the text: the window can be drawn again.
class Overwriter {
public:
    // Starts at the cursor given, in a window of so many lines and columns (0: not known),
    // its cells taken as blank.
    void start(int lines, int columns, const ScreenCursor& cursor = ScreenCursor());
    // The text as written to the terminal, after the cursor home when it begins a screen.
    void append(std::string_view text, std::string& out);
    // Where a screen ends: what is below it erased.
    void finish(std::string& out);
    // Draws the window again over whatever the terminal shows: as the text left it, where
    // the window is of the size the text was written in; in a window of another size, the
    // last lines given (from a line start) laid out to end at the bottom row, the rows above
    // them blank.
    void redraw(int lines, int columns, std::string_view lastLines, std::string& out);

private:
    bool windowKnown() const { return lines_ > 0 && columns_ > 0; }
    void appendRow(std::string_view text, std::string& out);
    void breakRow(std::string& out);
    void layAtBottom(int lines, int columns, std::string_view lastLines);

    int lines_ = 0;
    int columns_ = 0;
    ScreenModel window_;  // the text laid in as the terminal lays it, where the size is known
    std::string cutOff_;  // the first bytes of a character that goes on in the next piece
};
