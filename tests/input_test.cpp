// Console input on a scripted stream: numbers, words and keys read from one buffer, every
// line end, the end of input.
#include "board/game_state.h"
#include "console/console.h"
#include "flow/program.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(input_test, numbers_and_words_skip_blanks_and_newlines) {
    ScriptedConsole console("  12\n\n  -4 alice\tbob\vcid\fdee\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 12);
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, -4);
    EXPECT_EQ(readWord(), "alice");
    EXPECT_EQ(readWord(), "bob");
    EXPECT_EQ(readWord(), "cid");
    EXPECT_EQ(readWord(), "dee");
}

TEST(input_test, a_key_read_drops_the_rest_of_the_line_before_it) {
    ScriptedConsole console("1 extra\nw\n2\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(readKey(), 'w');
    // The key read took one key only: the newline after it is the next key.
    EXPECT_EQ(readKey(), keyEnter);
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 2);
}

TEST(input_test, a_key_pressed_for_a_pause_is_not_menu_input) {
    // Whole: a character of several bytes, and an escape sequence of any kind.
    for (const std::string key :
         {"x", "\xc3\xa9", "\xe2\x82\xac", "\xd0\xb6", "\x1b[A",
          "\x1b"
          "d",
          "\x1b[[A", "\x1b[15;5~", "\x1bOP", "\x1b[M !!", "\x1b]11;rgb:0/0/0\x07", "\x1b\x1b[A"}) {
        ScriptedConsole console(key + "3\n");
        waitForKey();
        int number = 0;
        EXPECT_TRUE(readNumber(number)) << testing::PrintToString(key);
        EXPECT_EQ(number, 3) << testing::PrintToString(key);
    }
}

// Lines may end in CR (typed ahead in key mode, or a script from another system), LF or CR LF.
TEST(input_test, every_line_end_ends_a_line) {
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        ScriptedConsole console("1 extra" + end + "w" + end + "abc def" + end + "7" + end +
                                "Ann more" + end + "d" + end);
        int number = 0;
        ASSERT_TRUE(readNumber(number));
        EXPECT_EQ(readKey(), 'w');
        EXPECT_EQ(readKey(), keyEnter);
        EXPECT_FALSE(readNumber(number));
        ASSERT_TRUE(readNumber(number));
        EXPECT_EQ(number, 7);
        EXPECT_EQ(readWord(), "Ann");
        EXPECT_EQ(readKey(), 'd');
        EXPECT_EQ(readKey(), keyEnter);
        EXPECT_TRUE(console.runUntilEnd([] { readKey(); }));
    }
}

// The whole program on one game typed with each kind of line end: the same screens.
TEST(input_test, a_script_plays_alike_with_lf_cr_and_cr_lf) {
    const std::string game = "1\n4\n2\nAnn\nBob\nd\n\ns\n\nx\nw\n\n";
    std::string screens[3];
    const std::string ends[] = {"\n", "\r", "\r\n"};
    for (int kind = 0; kind < 3; ++kind) {
        std::string script;
        for (const char c : game) {
            script += c == '\n' ? ends[kind] : std::string(1, c);
        }
        TempWorkDir dir;
        resetProgramState();
        ScriptedConsole console(script);
        EXPECT_TRUE(console.runUntilEnd(mainLoop));
        screens[kind] = console.output();
    }
    EXPECT_NE(screens[0].find("Bob turn :"), std::string::npos);
    EXPECT_EQ(screens[1], screens[0]) << "CR";
    EXPECT_EQ(screens[2], screens[0]) << "CR LF";
    resetProgramState();
}

TEST(input_test, a_name_keeps_its_characters_and_drops_escape_sequences_and_controls) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ann\x1b[D\n", "Ann"},                // an arrow pressed while typing
        {"An\x1b[1;5Cn\x1bOA\x1bx\n", "Ann"},  // any sequence, and Alt and a key
        {"Zo\xc3\xab\n", "Zo\xc3\xab"},        // Zoë
        {"\xc5\x8cta\n", "\xc5\x8cta"},        // Ōta
        {"\xe6\x9d\xb1\xf0\x9f\x98\x80\n", "\xe6\x9d\xb1\xf0\x9f\x98\x80"},
        {"A\x01n\x7fn\x1b\xc2\x85\xc2\x9b\n", "Ann"},      // C0, DEL, lone Escape, C1
        {"\x1b[D\x1b[C\x02 Bob\n", "Bob"},                 // no word at all: the next one counts
        {"A\x1b]11;rgb:0/0/0\x1b\\n\x1b[M #!n\n", "Ann"},  // an answer, a mouse report
        {"A\x1b n\n", "An"},                               // Alt and the space bar
        {"Ann\xe9\x9b\n", "Ann\xe9"},                      // no UTF-8: kept, but for a C1 byte
        {"\xc3\xc0\n", "\xc3\xc0"},                        // Latin-1 "ÃÀ": no form at all
        {"A\xf8\x80\x80\x80n\xff\xbfn\n", "A\xf8n\xff\xbfn"},  // past F7 no byte begins a form
        // Every valid character whole at the edges of each length, and none of the bytes of a
        // form that encodes no character: overlong, a surrogate, beyond U+10FFFF.
        {"\xd1\x80\xcf\x80\xc2\xa0\xdf\xbf\n", "\xd1\x80\xcf\x80\xc2\xa0\xdf\xbf"},  // р π
        {"\xe0\xa0\x80\xef\xbf\xbd\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\n",
         "\xe0\xa0\x80\xef\xbf\xbd\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"\xed\x9f\xbf\xee\x80\x80\n", "\xed\x9f\xbf\xee\x80\x80"},  // next to the surrogates
        {"A\xc0\xaf\xc1\xbfn\xe0\x80\xafn\xe0\x9f\xbf\xf0\x8f\xbf\xbf\n", "Ann"},
        {"A\xed\xa0\x80n\xed\xbf\xbfn\xf4\x90\x80\x80\xf7\xbf\xbf\xbf\n", "Ann"},
    };
    for (const auto& [typed, name] : cases) {
        ScriptedConsole console(typed);
        EXPECT_EQ(readWord(), name) << testing::PrintToString(typed);
    }
}

TEST(input_test, text_that_is_no_number_is_dropped_with_its_line) {
    // A NUL is text as any other byte, not the end of the input.
    ScriptedConsole console(std::string("abc def\n99999999999\n-\n\0 5\n", 26) +
                            "99999999999999999999999999\n7\n");
    int number = -1;
    EXPECT_FALSE(readNumber(number));
    EXPECT_FALSE(readNumber(number));
    EXPECT_FALSE(readNumber(number));
    EXPECT_FALSE(readNumber(number));
    EXPECT_FALSE(readNumber(number));
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 7);
}

TEST(input_test, text_after_a_number_is_left_for_the_next_read) {
    ScriptedConsole console("4abc\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 4);
    EXPECT_EQ(readWord(), "abc");
}

TEST(input_test, int_range_limits) {
    ScriptedConsole console(
        "2147483647 -2147483648 2147483648 -2147483649\n-2147483649 1\n-99999999999 2\n3\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 2147483647);
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, -2147483647 - 1);
    EXPECT_FALSE(readNumber(number));  // drops the rest of the line with it
    // Below the smallest, however far, as well.
    EXPECT_FALSE(readNumber(number));
    EXPECT_FALSE(readNumber(number));
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 3);
}

struct EndCase {
    const char* input;
    std::function<void()> read;
};

TEST(input_test, end_of_input_ends_every_kind_of_read) {
    int number = 0;
    const std::vector<EndCase> cases = {
        {"", [] { readKey(); }},
        {"", [] { waitForKey(); }},
        {"   \n ", [&] { readNumber(number); }},
        {"   \n ", [] { readWord(); }},
        {"\x1b[",
         [] {
             readKey();  // an unfinished sequence is one key; the next read meets the end
             readKey();
         }},
    };
    for (const EndCase& c : cases) {
        ScriptedConsole console(c.input);
        EXPECT_TRUE(console.runUntilEnd(c.read)) << testing::PrintToString(std::string(c.input));
    }
}

TEST(input_test, a_key_read_after_a_line_at_the_end_of_input_ends) {
    ScriptedConsole console("5");
    int number = 0;
    EXPECT_TRUE(console.runUntilEnd([&] {
        readNumber(number);
        readKey();
    }));
    EXPECT_EQ(number, 5);
}

TEST(input_test, end_of_input_exits_with_status_zero_by_default) {
    EXPECT_EXIT(
        {
            std::istringstream empty;
            std::string out;
            useStreams(empty, out);
            readKey();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
