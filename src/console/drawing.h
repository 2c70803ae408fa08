// Drawing a screen: the way it goes out, chosen from what is known of the screen, the window
// and what the terminal shows, and the notice that stands in for a view that does not fit.
// Both are pure, so that every case can be tested without a terminal; the output gathers what
// they need and applies what they return (output.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class Drawing {
    // The output as it comes, each piece going on where the one before ended: through a pipe,
    // at a window of unknown size, or for a screen too long to keep. What the terminal shows
    // after it is not known.
    asItComes,
    // The notice of the size a view needs, in place of the whole screen.
    sizeNotice,
    // The screen written whole from the cursor home, over a screen that is not known (or not
    // followed at all, where the terminal takes no control sequences).
    whole,
    // The screen written whole, but taller than the window: it scrolls, and what the terminal
    // shows after it is not known.
    wholeScrolled,
    // Only the cells that differ from what the terminal shows.
    difference,
};

// What the choice depends on. The window's facts come first, then the screen's, then what is
// known of what the terminal shows; a fact that cannot matter in a case may hold anything.
struct DrawingFacts {
    // A screen that the user watches, not a pipe or a file.
    bool atScreen = false;
    // The screen acts on the control sequences that move the cursor and erase.
    bool overwrites = false;
    // The window's size is known, and is not 0 x 0: the screen can be laid out in it.
    bool sizeKnown = false;
    // The screen's text is all kept: it is no longer than the output keeps.
    bool kept = true;
    // The screen holds a board view, which is of no use cut off or wrapped.
    bool holdsView = false;
    // The view's frame is no wider than the window.
    bool frameFits = false;
    // The screen laid out in the window takes more rows than it has: it scrolls.
    bool tallerThanWindow = false;
    // The terminal shows the size notice in place of the last screen.
    bool noticeShown = false;
    // The model of what the terminal shows is of the window's size.
    bool shownIsOfWindow = false;
    // Some of what the terminal shows is known.
    bool anythingKnown = false;
};

Drawing chooseDrawing(const DrawingFacts& facts);

// The notice that stands in for a view needing so many lines and columns: broken between words
// to fit a window of this size (a word wider than the window broken where it must), as many
// rows as there is room for above the cursor's, each ended by a newline unless the window has
// only the one row. A window of no columns is taken as one of a column.
std::string sizeNotice(std::int64_t linesNeeded, std::size_t columnsNeeded, int lines, int columns);
