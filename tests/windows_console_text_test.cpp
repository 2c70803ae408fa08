// Text for a console window (Windows), worked out by pure functions: held here, where every
// platform tests it.
#include "console/screen_model.h"
#include "console/windows_console_text.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(windows_console_text_test, a_write_to_a_console_leaves_out_only_an_unfinished_last_character) {
    struct Case {
        std::string text;
        std::size_t whole;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"ab\xc3", 2},      // é, its first byte of two
        {"ab\xc3\xa9", 4},  // é whole
        // The first bytes of the lowest and the highest leads of each length.
        {"ab\xc2", 2},
        {"ab\xdf", 2},
        {"\xe0\xa0", 0},
        {"\xef\xbf", 0},
        {"\xf0\x90\x80", 0},
        {"\xf4\x8f\xbf", 0},
        {"\xe2\x94", 0},           // ─, two bytes of three
        {"\xe2\x94\x80", 3},       // ─ whole
        {"x\xf0\x9f\x98", 1},      // an emoji, three bytes of four
        {"x\xf0\x9f\x98\x80", 5},  // the emoji whole
        {"\xc3\xa9\xa9", 3},       // é and a byte too many: nothing completes it
        {"a\x80\x80\x80\x80", 5},  // bytes that continue no character
        {"a\xff", 2},              // bytes that begin none
        {"a\xc0", 2},              // an overlong form's first byte
        {"a\xf5", 2},              // past U+10FFFF
        // A second byte that its lead cannot have there: broken already, as the screen
        // model counts it, however many bytes the lead announced.
        {"ab\xe0\x80", 4},  // an overlong form
        {"ab\xed\xa0", 4},  // a surrogate
        {"ab\xf4\x90", 4},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wholeCharactersLength(c.text), c.whole) << testing::PrintToString(c.text);
    }
}

// Cut anywhere, as the 1 MiB blocks of a long file are: each write with what the one before
// held back shows whole characters only, and all of them.
TEST(windows_console_text_test, text_cut_anywhere_reaches_the_console_in_whole_characters) {
    const std::string text = "a\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80z\n";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        for (std::size_t secondCut = cut; secondCut <= text.size(); ++secondCut) {
            std::string held;
            std::string shown;
            for (const std::string& piece :
                 {text.substr(0, cut), text.substr(cut, secondCut - cut), text.substr(secondCut)}) {
                const std::string joined = held + piece;
                const std::size_t whole = wholeCharactersLength(joined);
                const std::string written = joined.substr(0, whole);
                EXPECT_EQ(wholeCharactersLength(written), written.size());
                EXPECT_TRUE(written.empty() ||
                            (static_cast<unsigned char>(written[0]) & 0xc0) != 0x80)
                    << "a write begins inside a character, cut at " << cut << ", " << secondCut;
                shown += written;
                held = joined.substr(whole);
            }
            EXPECT_EQ(held, "");
            EXPECT_EQ(shown, text);
        }
    }
}

// What a write holds back is what the screen model, given the same text, leaves as cut off at
// its end: every ending of one to three bytes after a letter.
TEST(windows_console_text_test, a_console_holds_back_what_the_screen_model_reads_as_cut_off) {
    const auto cutOff = [](const std::string& text) {
        std::size_t at = 0;
        char32_t character = 0;
        while (at < text.size() && takeCharacter(text, at, character)) {
        }
        return text.size() - at;
    };
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // A third byte of each kind: one that continues nothing, the lowest and the
            // highest continuation bytes, a lead.
            for (const char third : {'A', '\x80', '\xbf', '\xc3'}) {
                const std::string text = {'a', static_cast<char>(first), static_cast<char>(second),
                                          third};
                for (std::size_t end = 1; end <= text.size(); ++end) {
                    const std::string cut = text.substr(0, end);
                    ASSERT_EQ(cut.size() - wholeCharactersLength(cut), cutOff(cut))
                        << testing::PrintToString(cut);
                }
            }
        }
    }
}

TEST(windows_console_text_test, every_newline_to_a_console_comes_with_a_carriage_return) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"\xe2\x94\x82\n\xe2\x94\x94", "\xe2\x94\x82\r\n\xe2\x94\x94"},
        {"a\rb", "a\rb"},  // a CR alone stays alone
    };
    for (const auto& [text, sent] : cases) {
        EXPECT_EQ(withCarriageReturns(text), sent) << testing::PrintToString(text);
    }
}

// The probe at the start: where the cursor went tells a console that acts on control
// sequences from one that shows them as text, and from a try that cannot tell.
TEST(windows_console_text_test, only_a_cursor_moved_one_column_by_the_probe_means_sequences_work) {
    struct Case {
        const char* what;
        ConsoleCursor before;
        ConsoleCursor after;
        int width;
        bool takes;
    };
    const Case cases[] = {
        {"moved one column", {0, 5}, {1, 5}, 80, true},
        {"moved one column, not from the left", {40, 0}, {41, 0}, 80, true},
        {"moved one column, the text just fits", {0, 5}, {1, 5}, 4, true},
        {"not moved: the sequence swallowed", {0, 5}, {0, 5}, 80, false},
        {"moved by the sequence as text", {0, 5}, {3, 5}, 80, false},
        {"moved by the sequence without its Escape", {0, 5}, {2, 5}, 80, false},
        {"moved one column left", {1, 5}, {0, 5}, 80, false},
        {"one column on, one row down", {0, 5}, {1, 6}, 80, false},
        {"one column on, one row up", {0, 5}, {1, 4}, 80, false},
        // The text wraps: a buffer of two columns shows the Escape and [ on one row and C at
        // the start of the next, which at the bottom scrolls up to the row the probe began.
        {"wrapped to the next row", {0, 5}, {1, 6}, 2, false},
        {"wrapped and scrolled back to its row", {0, 9}, {1, 9}, 2, false},
        {"the text only just does not fit", {0, 5}, {1, 5}, 3, false},
        {"at the last column", {79, 5}, {0, 6}, 80, false},
        {"at the last column, not moved", {79, 5}, {79, 5}, 80, false},
        {"near the last column", {77, 5}, {78, 5}, 80, false},
        {"no buffer", {0, 0}, {1, 0}, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(consoleTakesSequences(c.before, c.after, c.width), c.takes) << c.what;
    }
}

}  // namespace
