// Console input rules on a scripted stream: one buffer for keys and lines.
#include "console/console.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(console_test, numbers_and_words_skip_blanks_and_newlines) {
    ScriptedConsole console("  12\n\n  -4 alice\tbob\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 12);
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, -4);
    EXPECT_EQ(readWord(), "alice");
    EXPECT_EQ(readWord(), "bob");
}

TEST(console_test, a_key_read_drops_the_rest_of_the_line_before_it) {
    ScriptedConsole console("1 extra\nw\n2\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(readKey(), 'w');
    // The key read took one key only: the newline after it is the next key.
    EXPECT_EQ(readKey(), keyEnter);
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 2);
}

TEST(console_test, a_key_pressed_for_a_pause_is_not_menu_input) {
    ScriptedConsole console("x3\n");
    waitForKey();
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 3);
}

TEST(console_test, text_that_is_no_number_is_dropped_with_its_line) {
    ScriptedConsole console("abc def\n99999999999\n-\n7\n");
    int number = -1;
    EXPECT_FALSE(readNumber(number));
    EXPECT_FALSE(readNumber(number));
    EXPECT_FALSE(readNumber(number));
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 7);
}

TEST(console_test, text_after_a_number_is_left_for_the_next_read) {
    ScriptedConsole console("4abc\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 4);
    EXPECT_EQ(readWord(), "abc");
}

TEST(console_test, int_range_limits) {
    ScriptedConsole console("2147483647 -2147483648 2147483648 -2147483649\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 2147483647);
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, -2147483647 - 1);
    EXPECT_FALSE(readNumber(number));  // drops the rest of the line with it
}

struct KeyCase {
    const char* input;
    std::vector<int> keys;
};

TEST(console_test, keys_are_decoded_one_at_a_time) {
    const std::vector<KeyCase> cases = {
        {"\r", {keyEnter}},
        {"\n", {keyEnter}},
        {"wS", {'w', 'S'}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {keyUp, keyDown, keyRight, keyLeft}},
        {"\x1bOA\x1bOB\x1bOC\x1bOD", {keyUp, keyDown, keyRight, keyLeft}},
        {"\x1b[1;5Aw", {keyOther, 'w'}},
        {"\x1b[15~d", {keyOther, 'd'}},
        {"\x1bOPw", {keyOther, 'w'}},
        {"\x1bw", {keyOther, 'w'}},
        {"\x1b\x1b[A", {keyOther, keyUp}},
    };
    for (const KeyCase& c : cases) {
        ScriptedConsole console(c.input);
        std::vector<int> keys;
        console.runUntilEnd([&] {
            for (;;) {
                keys.push_back(readKey());
            }
        });
        EXPECT_EQ(keys, c.keys) << testing::PrintToString(std::string(c.input));
    }
}

struct EndCase {
    const char* input;
    std::function<void()> read;
};

TEST(console_test, end_of_input_ends_every_kind_of_read) {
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

TEST(console_test, a_key_read_after_a_line_at_the_end_of_input_ends) {
    ScriptedConsole console("5");
    int number = 0;
    EXPECT_TRUE(console.runUntilEnd([&] {
        readNumber(number);
        readKey();
    }));
    EXPECT_EQ(number, 5);
}

TEST(console_test, end_of_input_exits_with_status_zero_by_default) {
    EXPECT_EXIT(
        {
            std::istringstream empty;
            std::string out;
            useStreams(empty, out);
            readKey();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(console_test, output_is_held_until_a_read) {
    ScriptedConsole console("k");
    clearScreen();
    print("hello");
    EXPECT_EQ(console.output(), "\x1b[H\x1b[2Jhello");
    print(" again");
    waitForKey();
    EXPECT_EQ(console.output(), "\x1b[H\x1b[2Jhello again");
}

}  // namespace
