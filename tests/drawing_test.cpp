// Drawing a screen: the way each screen goes out, from what is known of the screen, the window
// and what the terminal shows; and the size notice's words in windows of every size.
#include "console/drawing.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Gives each way of drawing its own words, so that a failed row prints readable text. The table
// test compares these names, not the values: two ways that shared a name would pass for one
// another, so a new one needs a case of its own here.
std::string nameOf(Drawing drawing) {
    switch (drawing) {
    case Drawing::asItComes:
        return "as it comes";
    case Drawing::sizeNotice:
        return "the size notice";
    case Drawing::whole:
        return "whole";
    case Drawing::wholeScrolled:
        return "whole, scrolled";
    case Drawing::difference:
        return "the difference";
    }
    return "?";
}

// The ordinary case that each row changes: a board view that fits, at a terminal that takes
// control sequences and whose screen the model knows.
DrawingFacts boardThatFits() {
    // Unchanged, these facts lead to Drawing::difference, as the row with the empty lambda checks.
    // Every row starts from them, so a value altered here alters what all the rows test.
    DrawingFacts facts;
    facts.atScreen = true;
    facts.overwrites = true;
    facts.sizeKnown = true;
    facts.kept = true;
    facts.holdsView = true;
    facts.frameFits = true;
    facts.tallerThanWindow = false;
    facts.noticeShown = false;
    facts.shownIsOfWindow = true;
    facts.anythingKnown = true;
    return facts;
}

// One row of the table. The change is a plain function pointer, which takes a named function or a
// lambda without captures; a lambda that captures would not convert.
struct DrawingCase {
    const char* what;
    void (*change)(DrawingFacts&);
    Drawing expected;
};

// Clears only these three facts. The rest still tell of a fitting board and a known screen, so the
// row shows that those do not matter in a pipe.
void throughPipe(DrawingFacts& facts) {
    facts.atScreen = false;
    facts.overwrites = false;
    facts.sizeKnown = false;
}

TEST(drawing_test, each_screen_is_drawn_the_way_what_is_known_allows) {
    const std::vector<DrawingCase> cases = {
        // Through a pipe or into a file, everything as it comes.
        {"a pipe", throughPipe, Drawing::asItComes},
        {"a pipe, whatever else is said of it",
         [](DrawingFacts& f) {
             // Has to come first, as it clears sizeKnown, which the next line sets again. With
             // atScreen true, a known size and a frame that does not fit would call for the size
             // notice.
             throughPipe(f);
             f.sizeKnown = true;
             f.frameFits = false;
             f.noticeShown = true;
         },
         Drawing::asItComes},
        // At a terminal that takes control sequences.
        {"a key on a board that fits", [](DrawingFacts&) {}, Drawing::difference},
        {"text that is no view", [](DrawingFacts& f) { f.holdsView = false; }, Drawing::difference},
        {"a size not known, or 0 x 0", [](DrawingFacts& f) { f.sizeKnown = false; },
         Drawing::asItComes},
        {"a size not known, a view as wide as it likes",
         [](DrawingFacts& f) {
             f.sizeKnown = false;
             f.frameFits = false;
             f.tallerThanWindow = true;
         },
         Drawing::asItComes},
        {"a size not known after the notice",
         [](DrawingFacts& f) {
             // With the size known, the same shown notice leads to a whole drawing; the unknown
             // size decides first.
             f.sizeKnown = false;
             f.noticeShown = true;
         },
         Drawing::asItComes},
        {"a view wider than the window", [](DrawingFacts& f) { f.frameFits = false; },
         Drawing::sizeNotice},
        {"a view taller than the window", [](DrawingFacts& f) { f.tallerThanWindow = true; },
         Drawing::sizeNotice},
        {"a view wider than the window, too long to keep",
         [](DrawingFacts& f) {
             // The frame that does not fit counts before the length: a fitting view too long to
             // keep goes out as it comes, but here the notice takes the view's place.
             f.frameFits = false;
             f.kept = false;
         },
         Drawing::sizeNotice},
        {"a view that still does not fit after the notice",
         [](DrawingFacts& f) {
             f.noticeShown = true;
             f.frameFits = false;
         },
         Drawing::sizeNotice},
        {"a view that fits after the notice", [](DrawingFacts& f) { f.noticeShown = true; },
         Drawing::whole},
        {"a window resized: the model of another size",
         [](DrawingFacts& f) { f.shownIsOfWindow = false; }, Drawing::whole},
        {"nothing known: the first screen, a stop, Ctrl-L",
         [](DrawingFacts& f) { f.anythingKnown = false; }, Drawing::whole},
        {"text that is no view, nothing known",
         [](DrawingFacts& f) {
             f.holdsView = false;
             f.anythingKnown = false;
         },
         Drawing::whole},
        {"text taller than the window",
         [](DrawingFacts& f) {
             // Only holdsView parts this from the view taller than the window, which gets the size
             // notice; plain text may scroll.
             f.holdsView = false;
             f.tallerThanWindow = true;
         },
         Drawing::wholeScrolled},
        {"text taller than the window after the notice, nothing known",
         [](DrawingFacts& f) {
             // The notice and the unknown screen would each call for a whole drawing, but the
             // height still makes it a scrolled one.
             f.holdsView = false;
             f.tallerThanWindow = true;
             f.noticeShown = true;
             f.anythingKnown = false;
         },
         Drawing::wholeScrolled},
        {"text too long to keep",
         [](DrawingFacts& f) {
             f.holdsView = false;
             f.kept = false;
         },
         Drawing::asItComes},
        {"text too long to keep, taller than the window",
         [](DrawingFacts& f) {
             // Being too long to keep outweighs the height: text this tall that is kept is drawn
             // whole, scrolled.
             f.holdsView = false;
             f.kept = false;
             f.tallerThanWindow = true;
         },
         Drawing::asItComes},
        {"a view that fits, too long to keep", [](DrawingFacts& f) { f.kept = false; },
         Drawing::asItComes},
        // At a terminal that takes no control sequences: nothing is compared.
        {"no control sequences, a board that fits", [](DrawingFacts& f) { f.overwrites = false; },
         Drawing::asItComes},
        {"no control sequences, nothing known",
         [](DrawingFacts& f) {
             f.overwrites = false;
             f.anythingKnown = false;
             f.shownIsOfWindow = false;
         },
         Drawing::asItComes},
        {"no control sequences, a view wider than the window",
         [](DrawingFacts& f) {
             f.overwrites = false;
             f.frameFits = false;
         },
         Drawing::sizeNotice},
        {"no control sequences, a size not known, a view as wide as it likes",
         [](DrawingFacts& f) {
             f.overwrites = false;
             f.sizeKnown = false;
             f.frameFits = false;
         },
         Drawing::asItComes},
        {"no control sequences, after the notice",
         [](DrawingFacts& f) {
             // The one row without control sequences that expects a whole drawing; the next row
             // shows that it also takes a screen that is kept.
             f.overwrites = false;
             f.noticeShown = true;
         },
         Drawing::whole},
        {"no control sequences, after the notice, too long to keep",
         [](DrawingFacts& f) {
             f.overwrites = false;
             f.noticeShown = true;
             f.kept = false;
         },
         Drawing::asItComes},
        {"no control sequences, text taller than the window",
         [](DrawingFacts& f) {
             f.overwrites = false;
             f.holdsView = false;
             f.tallerThanWindow = true;
         },
         Drawing::asItComes},
    };
    for (const DrawingCase& c : cases) {
        // Built afresh for each row, so that no change carries over into the next.
        DrawingFacts facts = boardThatFits();
        c.change(facts);
        EXPECT_EQ(nameOf(chooseDrawing(facts)), nameOf(c.expected)) << c.what;
    }
}

// Splits at each newline, which ends a row and does not start another: "Ma\n" and "Ma" both give
// one row. An empty row in the middle is kept, and only empty text gives no rows.
std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> rows;
    std::string row;
    for (const char c : text) {
        if (c == '\n') {
            rows.push_back(row);
            row.clear();
        } else {
            row += c;
        }
    }
    if (!row.empty()) {
        rows.push_back(row);
    }
    return rows;
}

// Drops spaces and newlines, so that notices broken at different places can be compared:
// "Make\nthe" and "Make the" both become "Makethe".
std::string withoutBlanks(const std::string& text) {
    std::string letters;
    std::copy_if(text.begin(), text.end(), std::back_inserter(letters),
                 [](char c) { return c != ' ' && c != '\n'; });
    return letters;
}

struct NoticeCase {
    int lines;
    int columns;
    std::string expected;
};

// The words broken to fit: between words where they fit, inside a word where it does not, the
// rows cut to the room above the cursor's row; a window of no columns taken as one column.
TEST(drawing_test, the_size_notice_is_broken_to_fit_its_window) {
    // In 6 x 30, "Make the terminal at least 28" takes 29 columns and " lines" would make it 35,
    // so the row breaks there. In 6 x 4 there is room for five rows, and "terminal" is split into
    // "term" and "inal". With one line or fewer a single row remains, without a newline.
    const std::vector<NoticeCase> cases = {
        {24, 80, "Make the terminal at least 28 lines by 44 columns\n"},
        {6, 30, "Make the terminal at least 28\nlines by 44 columns\n"},
        {1, 30, "Make the terminal at least 28"},
        {3, 10, "Make the\nterminal\n"},
        {6, 4, "Make\nthe\nterm\ninal\nat\n"},
        {4, 1, "M\na\nk\n"},
        {4, 0, "M\na\nk\n"},
        {4, -3, "M\na\nk\n"},
        {0, 0, "M"},
        {-5, 2, "Ma"},
    };
    for (const NoticeCase& c : cases) {
        EXPECT_EQ(sizeNotice(28, 44, c.lines, c.columns), c.expected)
            << c.lines << " x " << c.columns;
    }
}

// In every window, however small: no row wider than the window, no more rows than there is
// room for above the cursor's, and the notice's first letters in order.
TEST(drawing_test, the_size_notice_fits_every_window_however_small) {
    // The reference for the prefix check below: at 80 columns the 49 characters fit in one row, so
    // nothing is cut.
    const std::string whole = withoutBlanks(sizeNotice(28, 44, 24, 80));
    // Starts below zero to cover sizes that make no sense, and the columns run past 49, where the
    // whole sentence fits in one row.
    for (int lines = -1; lines <= 12; ++lines) {
        for (int columns = -1; columns <= 60; ++columns) {
            SCOPED_TRACE(std::to_string(lines) + " x " + std::to_string(columns));
            const std::string notice = sizeNotice(28, 44, lines, columns);
            const std::vector<std::string> rows = rowsOf(notice);
            // Stops the test here, since back() on an empty string below would be undefined.
            ASSERT_FALSE(rows.empty());
            // Twelve lines allow eleven rows; 1, 0 and -1 allow one. The maximum is taken before
            // the cast, because a negative number would turn into a huge limit that any count
            // meets.
            EXPECT_LE(rows.size(), static_cast<std::size_t>(std::max(lines - 1, 1)));
            for (const std::string& row : rows) {
                EXPECT_LE(row.size(), static_cast<std::size_t>(std::max(columns, 1))) << row;
            }
            EXPECT_EQ(notice.back() == '\n', lines > 1) << notice;
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the notice is a prefix. A notice cut short passes; one with a letter lost or
            // out of order fails.
            EXPECT_EQ(whole.rfind(withoutBlanks(notice), 0), 0u) << notice;
        }
    }
}

}  // namespace
