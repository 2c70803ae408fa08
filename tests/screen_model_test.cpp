// The model of the terminal's screen, and what is sent to make a terminal show a screen: the
// difference of two screens, and a screen written whole.
#include "console/screen_model.h"
#include "console/screen_render.h"
#include "screens.h"
#include "terminal_emulator.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A model's rows as text, without the blanks at their ends.
std::vector<std::string> rowsOf(const ScreenModel& model) {
    std::vector<std::string> rows;
    for (int row = 0; row < model.rows(); ++row) {
        std::string text;
        model.appendRowText(text, row, 0, model.columns());
        rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
}

struct LayoutCase {
    int lines;
    int columns;
    std::string text;
    std::vector<std::string> rows;
    ScreenCursor cursor;
    std::int64_t scrolled = 0;
};

TEST(screen_model_test, the_screen_model_lays_text_out_as_a_terminal_does) {
    const std::vector<LayoutCase> cases = {
        {3, 10, "abc\ndef", {"abc", "def", ""}, {1, 3, false}},
        // A row filled to the margin leaves a wrap pending: the newline after it takes one row.
        {3, 5, "abcde", {"abcde", "", ""}, {0, 4, true}},
        {3, 5, "abcdef", {"abcde", "f", ""}, {1, 1, false}},
        {3, 5, "abcde\nf", {"abcde", "f", ""}, {1, 1, false}},
        // A wide character that does not fit in the last column goes to the next row.
        {2, 3, "ab\u6771", {"ab", "\u6771"}, {1, 2, false}},
        {1, 4, "\u6771\u4eac", {"\u6771\u4eac"}, {0, 3, true}},
        {1, 4, "\u1000x", {"\u1000x"}, {0, 2, false}},  // a lead of three bytes, a low second
        // Characters of four bytes: wide ones beyond U+FFFF, and the last of all.
        {1,
         8,
         "\U00020000\U0001F600\U0010FFFDx",
         {"\U00020000\U0001F600\U0010FFFDx"},
         {0, 6, false}},
        // Tabs go to the next stop of eight, the last column at most.
        {1, 20, "a\tb", {"a       b"}, {0, 9, false}},
        {1, 12, "abcdefghij\tk", {"abcdefghij k"}, {0, 11, true}},
        // A line feed on the last row scrolls.
        {2, 5, "1\n2\n3\n", {"3", ""}, {1, 0, false}, 2},
        {3, 4, "abcd\nefgh\nijkl\nmn\nop", {"ijkl", "mn", "op"}, {2, 2, false}, 2},
        {3, 4, "abcdefghijklmnopq", {"ijkl", "mnop", "q"}, {2, 1, false}, 2},
        // After a wide character, the mark goes with the whole of it, a wrap pending or not.
        {1, 5, "\u6771\u0301x", {"\u6771\u0301x"}, {0, 3, false}},
        {1, 4, "ab\u6771\u0301", {"ab\u6771\u0301"}, {0, 3, true}},
        // A mark goes with the character before it; a byte that begins no character is one
        // replacement character.
        {1, 5, "e\u0301x", {"e\u0301x"}, {0, 2, false}},
        {1,
         5,
         "a\xff"
         "b",
         {"a\ufffd"
          "b"},
         {0, 3, false}},
        // The board's glyphs take one column each.
        {1, 8, "\u2502 \u25a0 \u25a1 \u2502", {"\u2502 \u25a0 \u25a1 \u2502"}, {0, 7, false}},
        // Bytes that are no UTF-8: one replacement character for each byte that begins no
        // whole character, the next byte read afresh. A Latin-1 letter before ASCII (E9 would
        // begin three bytes):
        {1, 14, "caf\xe9 au lait", {"caf\ufffd au lait"}, {0, 12, false}},
        // overlong forms of "/" in two and in three bytes:
        {1,
         10,
         "a\xc0\xaf"
         "b\xe0\x80\xaf"
         "c",
         {"a\ufffd\ufffd"
          "b\ufffd\ufffd\ufffd"
          "c"},
         {0, 8, false}},
        // a surrogate, its three bytes taking three columns, so the row wraps after them:
        {2, 4, "x\xed\xa0\x80y", {"x\ufffd\ufffd\ufffd", "y"}, {1, 1, false}},
        // characters of three and four bytes cut short by the next character:
        {1,
         10,
         "\xe2\x94"
         "A\xf0\x9f\x98"
         "x",
         {"\ufffd\ufffd"
          "A\ufffd\ufffd\ufffd"
          "x"},
         {0, 7, false}},
        // and cut short by the end of the text, the rest of the character never coming:
        {1, 6, "ab\xe2\x94", {"ab\ufffd\ufffd"}, {0, 4, false}},
        {1, 8, "ab\xf0\x9f\x98", {"ab\ufffd\ufffd\ufffd"}, {0, 5, false}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.columns));
        ScreenModel model;
        // Laid out a second time in the same model, after a reset: nothing of the first stays.
        for (const char* round : {"first", "again"}) {
            SCOPED_TRACE(round);
            model.reset(c.lines, c.columns);
            model.write(c.text);
            EXPECT_EQ(rowsOf(model), c.rows);
            EXPECT_EQ(model.cursor().row, c.cursor.row);
            EXPECT_EQ(model.cursor().column, c.cursor.column);
            EXPECT_EQ(model.cursor().wrapPending, c.cursor.wrapPending);
            EXPECT_EQ(model.scrolledLines(), c.scrolled);
        }
    }
}

// What a terminal of this size shows after the bytes, newlines as the terminal gets them.
std::vector<std::string> shownBy(const std::string& bytes, int lines, int columns) {
    TerminalEmulator terminal(lines, columns);
    terminal.feed(bytes, true);
    return terminal.lines();
}

ScreenModel modelOf(const std::string& text, int lines, int columns) {
    ScreenModel model;
    model.reset(lines, columns);
    model.write(text);
    return model;
}

// Random screens of the kinds the game draws: words, wide characters, board glyphs, tabs,
// lines longer than the window.
std::string randomScreen(std::mt19937& random, int lines) {
    const std::vector<std::string> pieces = {
        "a",      "bc",      " ",  "Score:",  "\u6771",   "\u4eac",
        "\u25a0", "\u2502 ", "\t", "e\u0301", "xyzxyzxyz"};
    std::string text;
    const int rows = std::uniform_int_distribution<int>(0, lines - 1)(random);
    for (int row = 0; row < rows; ++row) {
        const int length = std::uniform_int_distribution<int>(0, 8)(random);
        for (int k = 0; k < length; ++k) {
            text +=
                pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        }
        text += '\n';
    }
    return text;
}

// Whatever the two screens, the terminal shows the second after its difference, and the
// cursor is where the second's text left it.
TEST(screen_model_test, the_difference_of_two_screens_leaves_the_second_on_the_terminal) {
    std::mt19937 random(18);
    for (int round = 0; round < 3000; ++round) {
        const int lines = std::uniform_int_distribution<int>(2, 8)(random);
        const int columns = std::uniform_int_distribution<int>(1, 14)(random);
        const std::string first = randomScreen(random, lines);
        std::string second = randomScreen(random, lines);
        if (round % 3 == 0) {
            second += "Invalid Move";  // ends on a row of its own, without a newline
        }
        SCOPED_TRACE(testing::PrintToString(first) + " then " + testing::PrintToString(second) +
                     " at " + std::to_string(lines) + " x " + std::to_string(columns));
        ScreenModel shown = modelOf(first, lines, columns);
        const ScreenModel next = modelOf(second, lines, columns);
        if (next.scrolledLines() > 0 || shown.scrolledLines() > 0) {
            continue;  // taller than the window: written whole, not by difference
        }
        // The rows from here on the model no longer knows.
        int firstUnknown = lines;
        if (round % 4 == 1) {
            firstUnknown = std::uniform_int_distribution<int>(0, lines)(random);
            shown.forgetFrom(firstUnknown);
        }
        std::string bytes;
        Overwriter whole;
        whole.start(lines, columns);
        whole.append(clearSequence + first, bytes);
        whole.finish(bytes);
        TerminalEmulator terminal(lines, columns);
        terminal.feed(bytes, true);
        // What the rows show from there is not known, nor where the cursor is.
        for (int row = firstUnknown; row < lines; ++row) {
            terminal.feed("\x1b[" + std::to_string(row + 1) + "H?", true);
        }
        std::string difference;
        appendDifference(shown, next, difference);
        terminal.feed(difference, true);
        ASSERT_EQ(terminal.lines(), shownBy(second, lines, columns))
            << testing::PrintToString(difference) << " rows known up to " << firstUnknown;
        ASSERT_EQ(terminal.cursorLine(), next.cursor().row);
        ASSERT_EQ(terminal.cursorColumn(), next.cursor().column);
        // The same screen again sends nothing.
        if (shown.allKnown() && shown.cursorKnown() && first == second) {
            EXPECT_EQ(difference, "");
        }
    }
}

// A screen written whole at a known width: the same cells as the text itself gives on a blank
// terminal, each of its rows erased as it begins.
TEST(screen_model_test, a_screen_written_whole_shows_its_text_wrapped_and_nothing_else) {
    std::mt19937 random(21);
    for (int round = 0; round < 1000; ++round) {
        const int lines = std::uniform_int_distribution<int>(2, 8)(random);
        const int columns = std::uniform_int_distribution<int>(1, 14)(random);
        const std::string old = randomScreen(random, lines) + "old old old old";
        const std::string text = randomScreen(random, lines);
        TerminalEmulator terminal(lines, columns);
        terminal.feed(old, true);
        std::string bytes;
        Overwriter whole;
        whole.start(lines, columns);
        // In pieces, a character cut in two among them (a clear is never cut: it goes into
        // the output whole).
        const std::string all = clearSequence + text;
        const std::size_t cut =
            std::uniform_int_distribution<std::size_t>(clearSequence.size(), all.size())(random);
        whole.append(all.substr(0, cut), bytes);
        whole.append(all.substr(cut), bytes);
        whole.finish(bytes);
        terminal.feed(bytes, true);
        if (modelOf(text, lines, columns).scrolledLines() == 0) {
            ASSERT_EQ(terminal.lines(), shownBy(text, lines, columns))
                << testing::PrintToString(text) << " at " << columns;
        }
    }
}

// Marks stay with their characters as text of many marked lines scrolls through the window,
// and a character keeps at most 64 bytes of them, however many follow it.
TEST(screen_model_test, marks_stay_with_their_characters_as_text_scrolls_through) {
    const std::vector<std::string> marks = {"\u0301", "\u0302", "\u0303", "\u0308"};
    const auto lineOf = [&marks](std::size_t line) {
        return "a" + marks[line % 4] + "b" + marks[(line + 1) % 4] + marks[(line + 2) % 4];
    };
    ScreenModel model;
    model.reset(3, 3);
    model.write(lineOf(0) + "\n");
    for (std::size_t line = 1; line < 40; ++line) {
        model.write(lineOf(line) + "\n");
        ASSERT_EQ(rowsOf(model), (std::vector<std::string>{lineOf(line - 1), lineOf(line), ""}))
            << line;
    }
    std::string text = "c";
    std::string kept = "c";
    for (std::size_t k = 0; k < 100; ++k) {
        text += marks[k % 4];
        kept += k < 32 ? marks[k % 4] : "";
    }
    model.write(text);
    EXPECT_EQ(rowsOf(model), (std::vector<std::string>{lineOf(38), lineOf(39), kept}));
}

// The same window, cells (marks included), written extents, cursor and scroll.
void expectSameModel(const ScreenModel& model, const ScreenModel& fresh) {
    ASSERT_EQ(model.rows(), fresh.rows());
    ASSERT_EQ(model.columns(), fresh.columns());
    EXPECT_EQ(rowsOf(model), rowsOf(fresh));
    for (int row = 0; row < fresh.rows(); ++row) {
        EXPECT_EQ(model.rowEnd(row), fresh.rowEnd(row)) << "row " << row;
        EXPECT_TRUE(row < model.rowsInUse() || fresh.rowEnd(row) == 0) << "row " << row;
        for (int column = 0; column < fresh.columns(); ++column) {
            const ScreenCell& cell = model.cell(row, column);
            const ScreenCell& freshCell = fresh.cell(row, column);
            ASSERT_TRUE(model.sameCell(cell, fresh, freshCell) && cell.width == freshCell.width)
                << "row " << row << ", column " << column;
        }
    }
    EXPECT_EQ(model.cursor().row, fresh.cursor().row);
    EXPECT_EQ(model.cursor().column, fresh.cursor().column);
    EXPECT_EQ(model.cursor().wrapPending, fresh.cursor().wrapPending);
    EXPECT_EQ(model.scrolledLines(), fresh.scrolledLines());
}

struct RelayoutCase {
    int lines;
    int columns;
    std::vector<std::string> earlier;  // laid out first, in this order
    std::string echo;                  // then written after the last of them, as a line's echo
    std::string text;
    int earlierColumns = 0;  // 0: the same window
};

// A layout over earlier ones keeps the cells of the lines that are the same and start on the
// same row: what it gives is what a blank window gives, however the lines moved, grew, wrapped
// or went, and whatever was written after the layout before.
TEST(screen_model_test, a_layout_over_the_last_gives_what_a_blank_window_gives) {
    const std::vector<RelayoutCase> cases = {
        {4, 6, {"ab\ncd\nef\n"}, "", "ab\ncd\nef\n"},
        {4, 6, {"ab\ncd\nef\n"}, "", "ab\nXd\nef\n"},
        {4, 6, {"ab\ncd\nef\n", "ab\nXd\nef\n"}, "", "ab\ncX\nef\n"},
        // A line grown onto the next row, or shrunk off it: the lines after it move.
        {4, 4, {"ab\ncd\nef"}, "", "ab\ncdefgh\nef"},
        {4, 4, {"ab\ncdefgh\nij"}, "", "ab\ncd\nij"},
        {5, 5, {"a\nb\nc"}, "", "a\nz\nb\nc"},
        {5, 5, {"a\nz\nb\nc"}, "", "a\nb\nc"},
        // Fewer lines, or none.
        {4, 5, {"a\nb\nc\nd"}, "", "a\nb"},
        {3, 5, {"abc\ndef"}, "", ""},
        // A wide character that goes to the next row; a line of tabs or nothing.
        {3, 3, {"ab\u6771\nx"}, "", "ab\u6771\ny"},
        {3, 3, {"a\nb\nc"}, "", "ab\u6771\nc"},
        {4, 10, {"x\ny\nz"}, "", "\t\n\nz"},
        {4, 10, {"\t\n\nz"}, "", "x\ny\nz"},
        // Marks.
        {2, 5, {"e\u0301x\nab"}, "", "e\u0301x\nac"},
        {2, 5, {"ex\nab"}, "", "e\u0301x\nab"},
        // Echo written after the layout, on the prompt's row and below it.
        {3, 10, {"Name: "}, "Ann", "Name: "},
        {3, 10, {"a\nName: "}, "Ann\nBob", "a\nName: \n"},
        {2, 4, {"a\nName: "}, "Ann\nBob", "a\nName: "},
        // Taller than the window, then not.
        {2, 5, {"a\nb\nc\nd"}, "", "a\nb"},
        {2, 5, {"a\nb"}, "", "a\nb\nc\nd"},
        {3, 5, {"a\nb\nc"}, "", "a\nb\n\n"},
        // A character cut off before a line's end is decoded as in the whole text.
        {2, 6, {"ab\ncd"}, "", "ab\xe0\xa0\ncd"},
        {2, 6, {"ab\xe0\xa0\ncd"}, "", "ab\xe0\xa0\ncd"},
        {2, 6, {"ab\ncd"}, "", "ab\ncd\xe0\xa0"},
        // More text than the window's cells hold, though none of it scrolls.
        {2, 3, {std::string(30, '\t') + "a\nb"}, "", std::string(30, '\t') + "c\nb"},
        {2, 3, {"x\nb"}, "", std::string(30, '\t') + "c\nb"},
        // Another window before.
        {3, 6, {"abcdef\ngh"}, "", "abcdef\ngh", 4},
    };
    for (const RelayoutCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.earlier) + " then " + testing::PrintToString(c.text) +
                     " at " + std::to_string(c.lines) + " x " + std::to_string(c.columns));
        ScreenModel model;
        for (const std::string& earlier : c.earlier) {
            model.layOut(c.lines, c.earlierColumns > 0 ? c.earlierColumns : c.columns, earlier);
        }
        model.write(c.echo);
        model.layOut(c.lines, c.columns, c.text);
        expectSameModel(model, modelOf(c.text, c.lines, c.columns));
    }
}

// Screens as a game's keys change them, a line or two at a time, laid out in turn into the two
// models the console keeps, with echo now and then and the window resized: each is laid out as
// in a blank window, and the difference leaves the terminal showing it.
TEST(screen_model_test, screens_laid_out_in_turn_reach_the_terminal_whole) {
    const std::vector<std::string> pieces = {"a",       "bc", " ", "Score:",    "\u6771", "\u25a0",
                                             "\u2502 ", "\t", "x", "xyzxyzxyz", "e\u0301"};
    std::mt19937 random(25);
    const auto randomLine = [&] {
        std::string line;
        const int length = std::uniform_int_distribution<int>(0, 5)(random);
        for (int k = 0; k < length; ++k) {
            // A mark now and then only: a screen with marks is laid out whole.
            const std::size_t last = random() % 8 == 0 ? pieces.size() - 1 : pieces.size() - 2;
            line += pieces[std::uniform_int_distribution<std::size_t>(0, last)(random)];
        }
        return line;
    };
    int lines = 6;
    int columns = 10;
    ScreenModel shown;
    shown.reset(lines, columns);
    ScreenModel next;
    TerminalEmulator terminal(lines, columns);
    std::vector<std::string> screenLines = {"a", "b", "c"};
    for (int round = 0; round < 4000; ++round) {
        const int change = std::uniform_int_distribution<int>(0, 9)(random);
        const auto at = [&](std::size_t extra) {
            return std::uniform_int_distribution<std::size_t>(0, screenLines.size() - 1 +
                                                                     extra)(random);
        };
        if (change < 5 && !screenLines.empty()) {
            screenLines[at(0)] = randomLine();
        } else if (change == 5 && screenLines.size() < 6) {
            screenLines.insert(screenLines.begin() + static_cast<std::ptrdiff_t>(at(1)),
                               randomLine());
        } else if (change == 6 && !screenLines.empty()) {
            screenLines.erase(screenLines.begin() + static_cast<std::ptrdiff_t>(at(0)));
        } else if (change == 7 && round % 50 == 0) {
            lines = std::uniform_int_distribution<int>(2, 7)(random);
            columns = std::uniform_int_distribution<int>(1, 12)(random);
            terminal = TerminalEmulator(lines, columns);
            shown.reset(lines, columns);
        }
        std::string text;
        for (const std::string& line : screenLines) {
            text += line + "\n";
        }
        if (round % 3 == 0) {
            text += "Invalid Move";
        }
        SCOPED_TRACE(testing::PrintToString(text) + " at " + std::to_string(lines) + " x " +
                     std::to_string(columns) + ", round " + std::to_string(round));
        next.layOut(lines, columns, text);
        expectSameModel(next, modelOf(text, lines, columns));
        if (next.scrolledLines() > 0) {
            // Taller than the window: written whole, and nothing known after.
            std::string bytes;
            Overwriter whole;
            whole.start(lines, columns);
            whole.append(clearSequence + text, bytes);
            whole.finish(bytes);
            terminal.feed(bytes, true);
            shown.forgetFrom(0);
            continue;
        }
        std::string difference;
        appendDifference(shown, next, difference);
        terminal.feed(difference, true);
        ASSERT_EQ(terminal.lines(), shownBy(text, lines, columns))
            << testing::PrintToString(difference);
        std::swap(shown, next);
        if (round % 7 == 0 && shown.cursorKnown()) {
            // A line read's echo, as the console follows it.
            const std::string echo = round % 2 == 0 ? "Ann" : "Bo\nb";
            const int row = shown.cursor().row;
            const std::int64_t scrolled = shown.scrolledLines();
            shown.write(echo);
            terminal.feed(echo, true);
            shown.forgetFrom(row - static_cast<int>(shown.scrolledLines() - scrolled));
        }
    }
}

struct OverwriteCase {
    int columns;  // 0: not known (in a window of 4 lines, where it is known)
    ScreenCursor from;
    std::string text;
    std::string bytes;
};

// A screen written whole goes on from the cursor it is started at, and breaks its rows where
// the terminal would wrap them: after a wrap pending, before a wide character that does not
// fit; a tab or a mark never breaks one.
TEST(screen_model_test, a_screen_written_whole_breaks_its_rows_where_the_terminal_wraps) {
    const std::vector<OverwriteCase> cases = {
        {5, {}, "abcdef", "abcde\n\x1b[Kf\x1b[J"},
        {5, {}, "abcde\nf", "abcde\n\x1b[Kf\x1b[J"},
        {5, {}, "abcde\t\u0301f", "abcde\t\u0301\n\x1b[Kf\x1b[J"},
        {3, {}, "ab\u6771", "ab\n\x1b[K\u6771\x1b[J"},
        {10, {}, "a\tbcd", "a\tbc\n\x1b[Kd\x1b[J"},
        {5, {3, 4, true}, "xy", "\n\x1b[Kxy\x1b[J"},
        {5, {3, 2, false}, "xyz", "xyz\x1b[J"},
        {5, {3, 2, false}, "xyzw", "xyz\n\x1b[Kw\x1b[J"},
        {0, {}, "abcdefgh\nij", "abcdefgh\n\x1b[Kij\x1b[J"},
        // A clear in the text homes the cursor: what follows it wraps from the first column.
        {5,
         {},
         "abcde" + clearSequence + "fghijk",
         "abcde\x1b[J" + screenStartAtTerminal + "fghij\n\x1b[Kk\x1b[J"},
        {1,
         {},
         "ab" + clearSequence + "cd",
         "a\n\x1b[Kb\x1b[J" + screenStartAtTerminal + "c\n\x1b[Kd\x1b[J"},
        {5, {}, "a" + clearSequence + "b", "a\x1b[J" + screenStartAtTerminal + "b\x1b[J"},
    };
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.columns) +
                     " from column " + std::to_string(c.from.column));
        Overwriter whole;
        whole.start(c.columns > 0 ? 4 : 0, c.columns, c.from);
        std::string bytes;
        whole.append(c.text, bytes);
        whole.finish(bytes);
        EXPECT_EQ(bytes, c.bytes);
    }
}

struct NeighbourCase {
    int columns;
    std::string shown;
    std::string next;
    std::string difference;
};

// Each run of changed cells is written with the character after it on its row (a glyph may
// reach a pixel into that cell, which only writing it again clears): both halves of a wide
// one, a blank too, nothing past the last column.
TEST(screen_model_test, a_difference_writes_the_character_after_each_changed_run) {
    const std::vector<NeighbourCase> cases = {
        {8, "a\u25a0b", "a\u25a1b", "\r\x1b[C\u25a1b"},
        {8, "a\u25a0 b", "a. b", "\r\x1b[C. \x1b[C"},
        {8, "a\u25a0\u6771x", "a\u25a1\u6771x", "\r\x1b[C\u25a1\u6771\x1b[C"},
        // The last column (from a wrap pending, where only a carriage return moves alike on
        // every terminal).
        {3, "ab\u25a0", "ab\u25a1", "\r\x1b[2C\u25a1"},
        // Blanks written over what went away take the blank after them, where that is
        // shorter than erasing the rest of the row.
        {8, "ab\u25a0", "ab", "\x1b[D  \b\b"},
        {3, "ab\u25a0", "ab", "\r\x1b[2C \r\x1b[2C"},
        {8, "ab\u25a0 \u25a0", "ab", "\x1b[3D\x1b[K"},
        // A run and its neighbour, then a blank that stays, then a cell that went away.
        {8, "ab\u25a0  c", "ab\u25a1", "\x1b[4D\u25a1    \b\b\b\b"},
    };
    for (const NeighbourCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.shown) + " then " + testing::PrintToString(c.next) +
                     " at " + std::to_string(c.columns));
        const ScreenModel shown = modelOf(c.shown, 1, c.columns);
        const ScreenModel next = modelOf(c.next, 1, c.columns);
        std::string difference;
        appendDifference(shown, next, difference);
        EXPECT_EQ(difference, c.difference);
        TerminalEmulator terminal(1, c.columns);
        terminal.feed(c.shown + difference);
        EXPECT_EQ(terminal.lines(), shownBy(c.next, 1, c.columns));
    }
}

struct UnknownRowsCase {
    const char* what;
    int lines;
    std::string shown;
    int knownRows;  // the rows of shown still known, the cursor not
    std::string next;
    std::string difference;
};

// Rows the model does not know are drawn whole, each erased as it begins; from the first of
// them below which the next screen is blank, one erase takes the rest of the window.
TEST(screen_model_test, a_difference_draws_unknown_rows_whole_and_erases_below_them_once) {
    const std::vector<UnknownRowsCase> cases = {
        {"nothing known, nothing to show", 4, "one\ntwo\n", 0, "", "\x1b[H\x1b[J"},
        {"nothing known", 4, "one\ntwo\n", 0, "one\n", "\x1b[H\x1b[Kone\n\x1b[J"},
        {"the rows below the known ones blank", 4, "one\ntwo\nsix\n", 1, "one\n", "\x1b[2H\x1b[J"},
        {"a row of text among them", 4, "one\ntwo\nsix\n", 1, "one\n\nsix\n",
         "\x1b[2H\x1b[K\n\x1b[Ksix\n\x1b[J"},
        {"text on the last row", 4, "one\ntwo\n", 1, "one\n\n\nend",
         "\x1b[2H\x1b[K\n\x1b[K\n\x1b[Kend"},
    };
    for (const UnknownRowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenModel shown = modelOf(c.shown, c.lines, 10);
        shown.forgetFrom(c.knownRows);
        const ScreenModel next = modelOf(c.next, c.lines, 10);
        std::string difference;
        appendDifference(shown, next, difference);
        EXPECT_EQ(difference, c.difference);
        // What the unknown rows show, and where the cursor is, makes no difference.
        TerminalEmulator terminal(c.lines, 10);
        terminal.feed(c.shown, true);
        for (int row = c.knownRows; row < c.lines; ++row) {
            terminal.feed("\x1b[" + std::to_string(row + 1) + "H??????????", true);
        }
        terminal.feed(difference, true);
        EXPECT_EQ(terminal.lines(), shownBy(c.next, c.lines, 10));
        EXPECT_EQ(terminal.cursorLine(), next.cursor().row);
        EXPECT_EQ(terminal.cursorColumn(), next.cursor().column);
    }
}

struct CursorCase {
    const char* what;
    std::string shown;
    std::string next;
};

// A difference leaves the terminal's cursor where the next screen's text leaves it, a wrap
// pending at the right margin too: the character typed after it goes to the next row.
TEST(screen_model_test, a_difference_leaves_the_cursor_where_the_text_leaves_it) {
    const std::vector<CursorCase> cases = {
        {"at the margin, after a letter written again", "xbcd", "abcd"},
        {"at the margin, after a wide character not written again", "xb\u6771", "ab\u6771"},
        {"at the margin, after a wide character written", "ab\u4eac", "ab\u6771"},
        {"at the margin, after the letter added", "abc", "abcd"},
        {"before the margin, a letter taken away", "abcd", "abc"},
        {"at the margin of the second row", "ab\nzy\u6771", "ab\nxy\u6771"},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenModel shown = modelOf(c.shown, 3, 4);
        const ScreenModel next = modelOf(c.next, 3, 4);
        std::string difference;
        appendDifference(shown, next, difference);
        TerminalEmulator terminal(3, 4);
        terminal.feed(c.shown + difference + "z", true);
        EXPECT_EQ(terminal.lines(), shownBy(c.next + "z", 3, 4))
            << testing::PrintToString(difference);
    }
}

// Layouts too long to keep for the next one (marks past what the window's cells hold) keep
// no line for a comparison either: a line of the same length in the next is compared with
// what the terminal shows, cell by cell.
TEST(screen_model_test, lines_of_layouts_too_long_to_keep_are_compared_cell_by_cell) {
    std::string marks;
    for (int mark = 0; mark < 20; ++mark) {
        marks += "\u0301";
    }
    ScreenModel shown;
    shown.layOut(2, 4, "\nab");
    shown.layOut(2, 4, "e" + marks);
    ScreenModel next;
    next.layOut(2, 4, "\nab");
    next.layOut(2, 4, "a" + marks);
    std::string difference;
    appendDifference(shown, next, difference);
    TerminalEmulator terminal(2, 4);
    terminal.feed("e" + marks + difference, true);
    EXPECT_EQ(terminal.lines(), shownBy("a" + marks, 2, 4)) << testing::PrintToString(difference);
}

}  // namespace
