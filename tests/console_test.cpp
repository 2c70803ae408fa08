// Console rules on a scripted stream: one buffer for keys and lines; file text that cannot act
// on the terminal; screens as a terminal of a given size gets them.
#include "board/flipping.h"
#include "board/game_state.h"
#include "board/marking.h"
#include "console/character_width.h"
#include "console/console.h"
#include "console/key_decoding.h"
#include "console/screen_model.h"
#include "console/screen_render.h"
#include "console/windows_console_text.h"
#include "display/board_view.h"
#include "flow/program.h"
#include "flow/screens.h"
#include "screens.h"
#include "terminal_emulator.h"
#include "test_support.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cwchar>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(console_test, numbers_and_words_skip_blanks_and_newlines) {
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
TEST(console_test, every_line_end_ends_a_line) {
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
TEST(console_test, a_script_plays_alike_with_lf_cr_and_cr_lf) {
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

TEST(console_test, a_name_keeps_its_characters_and_drops_escape_sequences_and_controls) {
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

TEST(console_test, text_that_is_no_number_is_dropped_with_its_line) {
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

TEST(console_test, text_after_a_number_is_left_for_the_next_read) {
    ScriptedConsole console("4abc\n");
    int number = 0;
    ASSERT_TRUE(readNumber(number));
    EXPECT_EQ(number, 4);
    EXPECT_EQ(readWord(), "abc");
}

TEST(console_test, int_range_limits) {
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
        {"\x1b[1;5Aw", {keyUp, 'w'}},
        {"\x1b[15~d", {keyOther, 'd'}},
        {"\x1b[20~d", {keyOther, 'd'}},
        {"\x1bOPw", {keyOther, 'w'}},
        {"\x1bwd", {keyOther, 'd'}},
        {"\x1b\x1b[A", {keyUp}},
        // A UTF-8 character is one key, as its code point; a byte that begins none is one
        // other key, and what does not continue a character begins the next key.
        {"\xc3\xa9\xe2\x82\xac\xd0\xb6w", {0xe9, 0x20ac, 0x436, 'w'}},
        {"\xf0\x9f\x98\x80", {0x1f600}},
        {"\x80\xffw", {keyOther, keyOther, 'w'}},
        {"\xe2\x82w", {keyOther, 'w'}},
        {"\xc3\x1b[A", {keyOther, keyUp}},
        // No character has two encodings: an overlong form is one other key, as is a
        // surrogate.
        {"\xe0\x80\x80\xc0\xafw\xed\xa0\x80", {keyOther, keyOther, 'w', keyOther}},
        // Arrows with a modifier steer; Alt and a key, function keys of every kind, and
        // sequences with intermediates are one other key each.
        {"\x1b[1;2B\x1b[1;3C\x1b[1;6D\x1bO5A", {keyDown, keyRight, keyLeft, keyUp}},
        {"\x1b"
         "dw",
         {keyOther, 'w'}},
        {"\x1b\xc3\xa9w", {keyOther, 'w'}},
        {"\x1b[[Aw\x1b[[Ed", {keyOther, 'w', keyOther, 'd'}},
        {"\x1b[2 Aw", {keyOther, 'w'}},
        {"\x1b[@w\x1bO@w", {keyOther, 'w', keyOther, 'w'}},
        {"\x1b[ 0w\x1b[\x7fw", {keyOther, '0', 'w', keyOther, 0x7f, 'w'}},
        {"\x1b[?1;2$yw", {keyOther, 'w'}},
        {"\x1bO2Pw", {keyOther, 'w'}},
        // rxvt's arrows: with Shift, with Ctrl, and with Alt (an Escape before the arrow).
        {"\x1b[a\x1b[b\x1b[c\x1b[d", {keyUp, keyDown, keyRight, keyLeft}},
        {"\x1bOa\x1bOb\x1bOc\x1bOd", {keyUp, keyDown, keyRight, keyLeft}},
        {"\x1b\x1b[B\x1b\x1bOD\x1b\x1b[1;5C", {keyDown, keyLeft, keyRight}},
        {"\x1b\x1bOPw\x1b\x1b\x1bw", {keyOther, 'w', keyOther, keyOther}},
        {"\x1b[2aw\x1b[ew", {keyOther, 'w', keyOther, 'w'}},
        // A mouse report, whatever its three bytes; terminals' answers and other control
        // strings up to their end (BEL ends an OSC string only; 0x9c inside a character).
        {"\x1b[M adw\x1b[M\xff\x1b\rw", {keyOther, 'w', keyOther, 'w'}},
        {"\x1b]11;rgb:dddd/dddd/dddd\x1b\\w\x1b]11;rgb:dddd/dddd/dddd\x07w",
         {keyOther, 'w', keyOther, 'w'}},
        {"\x1bP1$r0;1m\x1b\\w\x1b_Gi=1;OK\x1b\\w\x1b^dd\x1b\\w",
         {keyOther, 'w', keyOther, 'w', keyOther, 'w'}},
        {"\x1bP>|WezTerm 20230712\x1b\\w", {keyOther, 'w'}},  // an answer with a blank
        {"\x1b]0;\xd1\x9c\x1b\\w\x1bPdd\x07w", {keyOther, 'w', keyOther, 0x07, 'w'}},
        // A string ends at a control byte, which is a key of its own; an Escape in it that
        // is no ST begins the rest of the key.
        {"\x1b]dd\rw\x1b_dd\x1b[Aw", {keyOther, keyEnter, 'w', keyUp, 'w'}},
        {"\x1b]dd\x1b\x1b[Aw", {keyOther, keyUp, 'w'}},
        // Cut short by a byte that cannot be in it: one key up to there.
        {"\x1b[1;\rw", {keyOther, keyEnter, 'w'}},
        {"\x1b\rw", {keyOther, keyEnter, 'w'}},
        // CR LF is one Enter; two CRs or two LFs are two.
        {"\r\nw\r\n", {keyEnter, 'w', keyEnter}},
        {"\r\r\n\n\n\r", {keyEnter, keyEnter, keyEnter, keyEnter, keyEnter}},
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

// Bytes as a terminal's reads bring them: each read at its time, in milliseconds from the
// first.
struct TimedRead {
    std::string bytes;
    int arrivalMs;
};

class TableBytes final : public ByteSource {
public:
    explicit TableBytes(const std::vector<TimedRead>& reads) {
        for (std::size_t read = 0; read < reads.size(); ++read) {
            for (const char byte : reads[read].bytes) {
                const auto arrival =
                    Clock::time_point{} + std::chrono::milliseconds(reads[read].arrivalMs);
                bytes_.push_back({static_cast<unsigned char>(byte), read, arrival});
            }
        }
    }

    int peekBy(Clock::time_point deadline) override {
        if (next_ >= bytes_.size() || bytes_[next_].arrival > deadline) {
            return -1;
        }
        return bytes_[next_].value;
    }
    void take() override { ++next_; }
    int lastTaken() const override { return next_ == 0 ? -1 : bytes_[next_ - 1].value; }
    Clock::time_point lastArrival() const override {
        return next_ == 0 ? Clock::time_point{} : bytes_[next_ - 1].arrival;
    }
    bool sameRead() const override {
        return next_ > 0 && next_ < bytes_.size() && bytes_[next_].read == bytes_[next_ - 1].read;
    }

private:
    struct Byte {
        int value;
        std::size_t read;
        Clock::time_point arrival;
    };
    std::vector<Byte> bytes_;
    std::size_t next_ = 0;
};

struct TimedKeyCase {
    std::vector<TimedRead> reads;
    std::vector<int> keys;
};

std::vector<int> decodeAll(ByteSource& bytes) {
    std::vector<int> keys;
    for (int key = decodeKey(bytes); key >= 0; key = decodeKey(bytes)) {
        keys.push_back(key);
    }
    return keys;
}

// At a terminal the reads tell keys apart: the bytes of a key may come in several reads, each
// within a quarter of a second of the byte before it, and a LF is the second half of a CR LF
// only in the CR's read.
TEST(console_test, the_decoder_takes_a_key_from_reads_as_they_arrive) {
    const std::vector<TimedKeyCase> cases = {
        {{{"\r\n", 0}}, {keyEnter}},
        {{{"\r", 0}, {"\n", 1}}, {keyEnter, keyEnter}},
        {{{"\r", 0}, {"\nw", 1}}, {keyEnter, keyEnter, 'w'}},
        {{{"\r", 0}, {"\r\n", 1}}, {keyEnter, keyEnter}},
        // Each byte's wait counts from the arrival of the one before it, not from the first.
        {{{"\x1b", 0}, {"[", 200}, {"A", 400}}, {keyUp}},
        {{{"\x1b", 0}, {"[", 250}, {"A", 500}}, {keyUp}},
        {{{"\x1b", 0}, {"[A", 251}}, {keyOther, '[', 'A'}},
        {{{"\x1b[", 0}, {"A", 251}}, {keyOther, 'A'}},
        {{{"\x1b[1;5", 0}, {"A", 100}}, {keyUp}},
        {{{"\xc3", 0}, {"\xa9", 250}}, {0xe9}},
        {{{"\xe2\x82", 0}, {"\xac", 300}}, {keyOther, keyOther}},
        {{{"\x1b", 0}, {"\x1b", 100}}, {keyOther, keyOther}},
        // rxvt's Alt and an arrow come in one read; Escape and then an arrow do not.
        {{{"\x1b\x1b[A", 0}}, {keyUp}},
        {{{"\x1b", 0}, {"\x1b[A", 10}}, {keyOther, keyUp}},
        // A mouse report and a string whose bytes come apart, each within the wait after the
        // byte before; past it, what comes after is keys again.
        {{{"\x1b[M", 0}, {" a", 100}, {"d", 200}}, {keyOther}},
        {{{"\x1b[M ", 0}, {"ad", 300}}, {keyOther, 'a', 'd'}},
        // Any byte, a NUL too: xterm's for a place past column 223.
        {{{std::string("\x1b[M \0!w", 7), 0}}, {keyOther, 'w'}},
        {{{"\x1b]11;rgb:dd", 0}, {"dd/dddd", 200}, {"\x1b\\", 400}}, {keyOther}},
        {{{"\x1b]11;rgb:dd", 0}, {"dd", 300}}, {keyOther, 'd', 'd'}},
    };
    for (const TimedKeyCase& c : cases) {
        TableBytes bytes(c.reads);
        std::vector<std::string> reads;
        for (const TimedRead& read : c.reads) {
            reads.push_back(read.bytes + " at " + std::to_string(read.arrivalMs));
        }
        EXPECT_EQ(decodeAll(bytes), c.keys) << testing::PrintToString(reads);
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

// A clear and the screen after it reach the terminal together when the game waits, so the
// screen never flickers.
TEST(console_test, output_is_held_until_a_read) {
    ScriptedConsole console("kk");
    clearScreen();
    print("hello");
    EXPECT_EQ(console.written(), "");
    waitForKey();
    EXPECT_EQ(console.written(), clearSequence + "hello");
    print(" again");
    EXPECT_EQ(console.written(), clearSequence + "hello");
    waitForKey();
    EXPECT_EQ(console.written(), clearSequence + "hello again");
}

struct FileTextCase {
    std::vector<std::string> pieces;  // as read from the file
    std::string shown;
};

TEST(console_test, file_text_is_shown_without_control_characters) {
    const std::vector<FileTextCase> cases = {
        {{"plain\ttext, Zo\u00eb, \u20ac, \u0416\n"}, "plain\ttext, Zo\u00eb, \u20ac, \u0416\n"},
        {{"\x1b[6n\x1b]0;title\x07\n"}, "?[6n?]0;title?\n"},
        {{std::string("nul\0bel\x07"
                      "del\x7f"
                      "bs\x08",
                      15)},
         "nul?bel?del?bs?"},
        {{"crlf\r\n", "cr\r", "\n"}, "crlf\ncr\n"},
        {{"a\rb\r\r\n"}, "a?b?\n"},
        {{"last line\r"}, "last line"},
        {{"c1 \xc2\x9b"
          "2J \xc2\x85 \xc2\xa0\n"},
         "c1 ?2J ? \xc2\xa0\n"},
        {{"split \xc2",
          "\x9b"
          "m \xc2",
          "\xa9\n"},
         "split ?m \xc2\xa9\n"},
        // What an 8-bit terminal would take for C1 controls: a "?" for each byte of no
        // character, and for each C1 character.
        {{"lone \x9b"
          "6n \x85 \xc2\x9b\n"},
         "lone ?6n ? ?\n"},
        {{"overlong \xc0\x9b \xc1\xbf \xe0\x80\x9b \xe0\x9f\xbf \xf0\x8f\xbf\xbf\n"},
         "overlong ?? ?? ??? ??? ????\n"},
        {{"surrogates \xed\xa0\x80 \xed\xbf\xbf, past U+10FFFF \xf4\x90\x80\x80 \xf5\x80 \xff\n"},
         "surrogates ??? ???, past U+10FFFF ???? ?? ?\n"},
        // The edges of the valid forms: U+0800, U+D7FF, U+E000, U+10000, U+10FFFF, and U+00A0
        // after the C1 block.
        {{"\xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf \xc2\xa0\n"},
         "\xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf \xc2\xa0\n"},
        {{"U+07FF \xdf\xbf, U+FFFD \xef\xbf\xbd, U+FFFF \xef\xbf\xbf\n"},
         "U+07FF \xdf\xbf, U+FFFD \xef\xbf\xbd, U+FFFF \xef\xbf\xbf\n"},
        // A character cut short by the next byte: a "?" for each byte held, then that byte.
        {{"cut \xe2\x82"
          "A \xf0\x9f\x98\r\n"},
         "cut ??A ???\n"},
        {{"split \xf0", "\x9f", "\x98", "\x80 \xe2\x82", "\xac \xe2", "\x82", "x\n"},
         "split \xf0\x9f\x98\x80 \xe2\x82\xac ??x\n"},
        {{"ends in a lead \xc2"}, "ends in a lead ?"},
        {{"ends cut short \xf0\x9f", "\x98"}, "ends cut short ???"},
    };
    for (const FileTextCase& c : cases) {
        ScriptedConsole console("");
        FileTextPrinter printer;
        for (const std::string& piece : c.pieces) {
            printer.print(piece);
        }
        printer.endOfFile();
        EXPECT_EQ(console.output(), c.shown) << testing::PrintToString(c.pieces);
    }
}

// True when text is valid UTF-8 holding no control character but tab and LF: nothing in it an
// 8-bit terminal or a UTF-8 one would act on.
bool actsOnNoTerminal(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (at + static_cast<std::size_t>(length) > text.size()) {
            return false;
        }
        unsigned long code = length == 1 ? lead : lead & (0x7fu >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3fu);
        }
        const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool control =
            code < 0x20 ? code != '\t' && code != '\n' : code >= 0x7f && code < 0xa0;
        if ((lead >= 0x80 && lead < 0xc0) || code < smallest[length] || code > 0x10ffff ||
            (code >= 0xd800 && code < 0xe000) || control) {
            return false;
        }
        at += static_cast<std::size_t>(length);
    }
    return true;
}

TEST(console_test, no_file_bytes_reach_the_screen_that_a_terminal_would_act_on) {
    // Every byte value alone and after every lead, then random bytes weighted towards those
    // that begin or continue a character, cut into pieces at random.
    std::string bytes;
    for (int lead = 0; lead < 256; ++lead) {
        for (int next = 0; next < 256; ++next) {
            bytes += static_cast<char>(lead);
            bytes += static_cast<char>(next);
            bytes += ' ';
        }
    }
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> highByte(0x80, 0xf7);
    for (int n = 0; n < 200000; ++n) {
        bytes += static_cast<char>(n % 3 == 0 ? anyByte(random) : highByte(random));
    }
    ScriptedConsole console("");
    FileTextPrinter printer;
    std::uniform_int_distribution<std::size_t> pieceLength(0, 9);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = std::min(pieceLength(random), bytes.size() - at);
        printer.print(std::string_view(bytes).substr(at, length));
        at += length;
    }
    printer.endOfFile();
    EXPECT_TRUE(actsOnNoTerminal(console.output()));
    // The check itself tells such bytes.
    for (const char* acting :
         {"\x9b", "\xc2\x9b", "\xc0\x9b", "\xed\xa0\x80", "\x1b", "\x7f", "\xe2\x82"}) {
        EXPECT_FALSE(actsOnNoTerminal(acting)) << testing::PrintToString(acting);
    }
}

TEST(console_test, the_help_screen_shows_no_escape_sequence_from_its_file) {
    TempWorkDir folder;
    writeFile("Help.txt", "\x1b[2J\x1b[31mred\r\n\xc2\x9b"
                          "6n\n");
    ScriptedConsole console("k");
    helpScreen();
    EXPECT_EQ(console.output(), "?[2J?[31mred\n?6n\n");
}

// A screen as the console sends it to a terminal (which adds a CR before each newline): home,
// each line erased as it begins, the rest of the screen erased at the end.
std::string overwriting(const std::string& lines) {
    std::string shown = screenStartAtTerminal;
    for (char c : lines) {
        shown += c;
        if (c == '\n') {
            shown += "\x1b[K";
        }
    }
    return shown + "\x1b[J";
}

TEST(console_test, at_a_terminal_a_screen_overwrites_the_last_one) {
    ScriptedConsole console("kk");
    useScreenOfSize(24, 80);
    clearScreen();
    print("one\n\ntwo\n");
    waitForKey();
    EXPECT_EQ(console.output(), overwriting("one\n\ntwo\n"));
    // Text after a pause goes on where the screen stopped: only it is sent.
    print("more");
    waitForKey();
    EXPECT_EQ(console.output(), overwriting("one\n\ntwo\n") + "more");
}

// Of the screens made before a read only the last is drawn; the next one sends what changed,
// and leaves nothing of the one before.
TEST(console_test, each_screen_at_a_terminal_leaves_nothing_of_the_one_before) {
    ScriptedConsole console("kk");
    useScreenOfSize(24, 80);
    clearScreen();
    print("first\n");
    clearScreen();
    print("second");
    waitForKey();
    EXPECT_EQ(console.output(), overwriting("second"));
    clearScreen();
    print("third\n");
    waitForKey();
    EXPECT_EQ(console.output(), overwriting("second") + "\rthird \n");
}

TEST(console_test, a_view_too_big_for_the_terminal_is_replaced_by_the_size_it_needs) {
    ScriptedConsole console("kkk");
    const std::string view =
        "Ann turn :\n\n" + std::string(30, '-') + "\n" + std::string(30, '-') + "\n";
    useScreenOfSize(4, 30);
    clearScreen();
    printView(view);
    waitForKey();
    // Four lines and the one the cursor rests on after them; broken between words to fit.
    const std::string notice = overwriting("Make the terminal at least 5\nlines by 30 columns\n");
    EXPECT_EQ(console.output(), notice);
    // The pause goes on as usual, and the notice stays for all that follows on the screen.
    print("Invalid Move");
    waitForKey();
    EXPECT_EQ(console.output(), notice + notice);
    // Resized to fit: the whole screen comes back, the terminal's cursor hidden while the
    // view waits for a key.
    useScreenOfSize(5, 30);
    redrawScreen();
    EXPECT_EQ(console.output(), notice + notice + hideCursor + overwriting(view + "Invalid Move"));
}

TEST(console_test, text_that_is_no_view_is_shown_however_small_the_terminal) {
    ScriptedConsole console("k");
    useScreenOfSize(2, 10);
    clearScreen();
    print(mainMenu);
    waitForKey();
    // A line wider than the terminal is broken where the terminal wraps it, so that each of
    // its rows is erased.
    EXPECT_EQ(console.output(), overwriting("1.Newgame\n2.Help\n3.Game His\ntory\n4.Exit\n"));
}

TEST(console_test, a_view_is_shown_as_it_is_through_a_pipe) {
    ScriptedConsole console("k");
    clearScreen();
    printView(std::string(300, '-') + "\n");
    waitForKey();
    EXPECT_EQ(console.output(), clearSequence + std::string(300, '-') + "\n");
}

// ---------------------------------------------------------------------------------------------
// Text for a console window (Windows), held here where every platform tests it

TEST(console_test, a_write_to_a_console_leaves_out_only_an_unfinished_last_character) {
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wholeCharactersLength(c.text), c.whole) << testing::PrintToString(c.text);
    }
}

// Cut anywhere, as the 1 MiB blocks of a long file are: each write with what the one before
// held back shows whole characters only, and all of them.
TEST(console_test, text_cut_anywhere_reaches_the_console_in_whole_characters) {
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

TEST(console_test, every_newline_to_a_console_comes_with_a_carriage_return) {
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

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// The model of the terminal's screen, and what is sent to make a terminal show a screen.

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

TEST(console_test, the_screen_model_lays_text_out_as_a_terminal_does) {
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

TEST(console_test, characters_take_the_columns_a_terminal_gives_them) {
    const std::vector<std::pair<char32_t, int>> cases = {
        {U'a', 1},   {0xe9, 1},     {0x416, 1},  {0x2500, 1},  {0x25a0, 1},  {0x25a1, 1},
        {0x0301, 0}, {0x200b, 0},   {0xfe0f, 0}, {0xe01ef, 0}, {0x1100, 2},  {0x4e00, 2},
        {0x9fff, 2}, {0xac00, 2},   {0xff21, 2}, {0x3000, 2},  {0x1f600, 2}, {0x20000, 2},
        {0x0378, 1}, {0x10ffff, 1}, {0xfffd, 1}, {0x3099, 0},  {0xd7a3, 2},  {0xd7a4, 1},
    };
    for (const auto& [character, width] : cases) {
        EXPECT_EQ(characterWidth(character), width) << std::hex << character;
    }
}

// The table is Unicode 14's as the GNU C library 2.35 and 2.36 give it under C.UTF-8: checked
// against that library, every code point, where the test runs with it. Where the library
// gives no width (a code point not assigned, a C1 control) the game counts one column.
TEST(console_test, every_character_takes_the_columns_of_the_c_library_of_its_unicode) {
#if !defined(__GLIBC__) || __GLIBC__ != 2 || __GLIBC_MINOR__ < 35 || __GLIBC_MINOR__ > 36
    GTEST_SKIP() << "not the C library whose widths the table holds";
#else
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no C.UTF-8 locale here";
    }
    std::vector<std::string> differing;
    for (char32_t character = 0x20; character <= 0x10ffff; ++character) {
        if (character >= 0xd800 && character <= 0xdfff) {
            continue;
        }
        const int library = wcwidth(static_cast<wchar_t>(character));
        const int width = characterWidth(character);
        if (width != (library < 0 ? 1 : library) && differing.size() < 20) {
            differing.push_back(std::to_string(character) + ": " + std::to_string(width) + " for " +
                                std::to_string(library));
        }
    }
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_TRUE(differing.empty()) << testing::PrintToString(differing);
#endif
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
TEST(console_test, the_difference_of_two_screens_leaves_the_second_on_the_terminal) {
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
        if (round % 4 == 1) {
            shown.forgetFrom(std::uniform_int_distribution<int>(0, lines)(random));
        }
        std::string bytes;
        Overwriter whole;
        whole.start(columns);
        whole.append(clearSequence + first, bytes);
        whole.finish(bytes);
        TerminalEmulator terminal(lines, columns);
        terminal.feed(bytes, true);
        int firstUnknown = 0;
        while (firstUnknown < lines && shown.rowKnown(firstUnknown)) {
            ++firstUnknown;
        }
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
TEST(console_test, a_screen_written_whole_shows_its_text_wrapped_and_nothing_else) {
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
        whole.start(columns);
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

// Output captured as a terminal of this size gets it, fed to an emulator of that size.
class TerminalOfSize {
public:
    // A size of 0 x 0 is one the terminal does not tell; its emulator is of 24 x 80.
    TerminalOfSize(int lines, int columns, const std::string& script = "")
        : console_(script), terminal_(lines > 0 ? lines : 24, columns > 0 ? columns : 80) {
        useScreenOfSize(lines, columns);
    }

    // What reached the terminal since the last look.
    std::string sent() {
        const std::string& all = console_.output();
        std::string bytes = all.substr(seen_);
        seen_ = all.size();
        terminal_.feed(bytes, true);
        return bytes;
    }
    TerminalEmulator& terminal() { return terminal_; }
    ScriptedConsole& console() { return console_; }

private:
    ScriptedConsole console_;
    TerminalEmulator terminal_;
    std::size_t seen_ = 0;
};

// The playing view as a key shows it: the screen cleared, the view printed, and the output
// written at the read that follows.
void showPlayingView() {
    clearScreen();
    printMap();
    flushOutput();
}

void startEightByEight() {
    resetProgramState();
    Player1.name = "Ann";
    Player2.name = "Bob";
    setBoard({"........", "........", "........", "...WB...", "...BW...", "........", "........",
              "........"});
    markLegalSquares();
}

// Only the x changes; the bytes are exact: the cursor to the old square, its dot, the blank
// between (shorter than a move), the x, and the cursor back below the board.
TEST(console_test, a_cursor_key_sends_only_the_two_squares_it_changes) {
    startEightByEight();
    TerminalOfSize screen(24, 80);
    cursor_i = 0;
    cursor_j = 0;
    showPlayingView();
    screen.sent();
    cursor_j = 1;
    showPlayingView();
    EXPECT_EQ(screen.sent(), "\x1b[7;3H. x\x1b[16H");
    cursor_i = 1;
    showPlayingView();
    EXPECT_EQ(screen.sent(), "\x1b[7;5H.\n\x1b[4Cx\x1b[16H");
    EXPECT_EQ(screen.terminal().text(),
              shownFresh(playingView("Ann", {"Ann", 2}, {"Bob", 2},
                                     {"........", ".x......", "...+....", "..+WB...", "...BW+..",
                                      "....+...", "........", "........"}),
                         24, 80));
    resetProgramState();
}

// Every cursor key of a walk round the board: at most 30 bytes on 8 x 8 and 120 on
// 100 x 100, where drawing the view whole takes 430 and 22,602.
TEST(console_test, cursor_keys_stay_within_their_byte_budget) {
    for (const int size : {8, 100}) {
        SCOPED_TRACE(size);
        resetProgramState();
        Player1.name = "Ann";
        Player2.name = "Robat";
        gamesize = size;
        make(size);
        map(size);
        markLegalSquares();
        TerminalOfSize screen(120, 250);
        showPlayingView();
        screen.sent();
        const std::size_t budget = size == 8 ? 30 : 120;
        std::size_t largest = 0;
        const std::string walk = std::string(size + 3, 'd') + std::string(size + 3, 's') +
                                 std::string(size + 3, 'a') + std::string(size + 3, 'w');
        for (const char key : walk) {
            cursor_i += key == 's' ? 1 : key == 'w' ? -1 : 0;
            cursor_j += key == 'd' ? 1 : key == 'a' ? -1 : 0;
            showPlayingView();
            largest = std::max(largest, screen.sent().size());
        }
        EXPECT_LE(largest, budget);
        EXPECT_GT(largest, 0u);
        resetProgramState();
    }
}

// The characters of a line of the board's screens, each one column wide.
std::u32string charactersOf(const std::string& line) {
    std::u32string characters;
    for (std::size_t at = 0; at < line.size();) {
        char32_t character = 0;
        takeCharacter(line, at, character);
        characters += character;
    }
    return characters;
}

// A random game on 8 x 8: each disc placed sends at most 8 bytes for each cell it changes,
// the moves of the cursor included, and the terminal shows what a blank one would.
TEST(console_test, a_disc_placed_sends_at_most_eight_bytes_a_changed_cell) {
    resetProgramState();
    Player1.name = "Ann";
    Player2.name = "Robat";
    gamesize = 8;
    make(8);
    map(8);
    std::mt19937 random(20);
    TerminalOfSize screen(24, 80);
    for (int ply = 0; ply < 60; ++ply) {
        clearPossible();
        markLegalSquares();
        if (numberOfPossible == 0) {
            turn = !turn;
            clearPossible();
            markLegalSquares();
            if (numberOfPossible == 0) {
                break;
            }
        }
        std::vector<std::pair<int, int>> legal;
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                if (gameboard[i][j].possible) {
                    legal.emplace_back(i, j);
                }
            }
        }
        const auto [i, j] = legal[random() % legal.size()];
        cursor_i = i;
        cursor_j = j;
        showPlayingView();
        screen.sent();
        const std::vector<std::string> before = screen.terminal().lines();
        gameboard[i][j].piece = turn ? 'B' : 'W';
        checkSurround(i, j);
        turn = !turn;
        showPlayingView();
        const std::string bytes = screen.sent();
        const std::vector<std::string> after = screen.terminal().lines();
        std::size_t changed = 0;
        for (std::size_t row = 0; row < after.size(); ++row) {
            std::u32string old = charactersOf(before[row]);
            std::u32string now = charactersOf(after[row]);
            old.resize(80, U' ');
            now.resize(80, U' ');
            for (std::size_t column = 0; column < 80; ++column) {
                changed += old[column] != now[column] ? 1 : 0;
            }
        }
        ASSERT_GT(changed, 0u);
        EXPECT_LE(bytes.size(), 8 * changed) << "ply " << ply << ": " << changed << " cells";
    }
    resetProgramState();
}

// The notice that stands in for a view, as the terminal shows it.
std::string noticeShown(int lines, int columns) {
    return "Make the terminal at least " + std::to_string(lines) + " lines by " +
           std::to_string(columns) + " columns";
}

struct FitCase {
    std::string name;  // the first player's
    int lines;
    int columns;
    int linesNeeded;  // 0: the view fits
};

// The room a view needs, counted as the terminal counts it: its rows as they wrap, the row
// the cursor rests on, the frame unbroken. A view that just fits is drawn.
TEST(console_test, a_view_is_drawn_where_it_fits_as_the_terminal_counts) {
    const std::string wide(30, 'A');
    std::string cjk;
    for (int k = 0; k < 10; ++k) {
        cjk += "\u6771";  // two columns each
    }
    const std::vector<FitCase> cases = {
        // 8 x 8: 15 lines and the cursor's; the frame is 20 columns.
        {"Ann", 16, 20, 0},
        {"Ann", 15, 20, 16},
        {"Ann", 16, 19, 16},
        // A name line wider than the window wraps; its rows count.
        {wide, 18, 20, 0},
        {wide, 17, 20, 18},
        {cjk, 18, 20, 0},
        {cjk, 17, 20, 18},
        {cjk, 16, 40, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.lines) + " x " + std::to_string(c.columns));
        startEightByEight();
        Player1.name = c.name;
        TerminalOfSize screen(c.lines, c.columns);
        showPlayingView();
        screen.sent();
        const std::string shown = screen.terminal().text();
        if (c.linesNeeded == 0) {
            EXPECT_NE(shown.find("\u2514"), std::string::npos) << shown;
            EXPECT_EQ(screen.terminal().scrolledIntoHistory(), 0);
        } else {
            std::string joined = shown;
            std::replace(joined.begin(), joined.end(), '\n', ' ');
            EXPECT_EQ(joined, noticeShown(c.linesNeeded, 20) + " ");
        }
        resetProgramState();
    }
}

// The notice itself fits: broken between words, its rows no wider than the window, nothing
// else on the screen; below 30 columns as much of it as fits, its words cut where they are
// wider than the window.
TEST(console_test, the_size_notice_fits_the_window_it_is_shown_in) {
    // In a window of one row too: as much as fits in it, and no newline to scroll it away.
    for (const int lines : {6, 1}) {
        for (int columns = 2; columns <= 50; ++columns) {
            SCOPED_TRACE(std::to_string(lines) + " x " + std::to_string(columns));
            resetProgramState();
            Player1.name = "Ann";
            Player2.name = "Bob";
            gamesize = 20;
            make(20);
            map(20);
            markLegalSquares();
            TerminalOfSize screen(lines, columns);
            showPlayingView();
            screen.sent();
            const std::vector<std::string> rows = screen.terminal().lines();
            std::string joined;
            for (const std::string& row : rows) {
                EXPECT_LE(charactersOf(row).size(), static_cast<std::size_t>(columns)) << row;
                if (!row.empty()) {
                    joined += (joined.empty() ? "" : " ") + row;
                }
            }
            EXPECT_EQ(screen.terminal().scrolledIntoHistory(), 0);
            if (columns >= 30 && lines > 1) {
                EXPECT_EQ(joined, noticeShown(28, 44));
                EXPECT_LE(screen.terminal().cursorLine(), 5);
            } else {
                // Words wider than the window are cut; the rows there is room for are shown.
                std::string letters;
                for (const char c : joined) {
                    letters += c == ' ' ? "" : std::string(1, c);
                }
                std::string all;
                for (const char c : noticeShown(28, 44)) {
                    all += c == ' ' ? "" : std::string(1, c);
                }
                EXPECT_EQ(all.rfind(letters, 0), 0u) << joined;
                EXPECT_FALSE(letters.empty());
            }
            resetProgramState();
        }
    }
}

// A line of Help wider than the terminal wraps; the boards after it are counted afresh.
TEST(console_test, a_wide_help_line_does_not_keep_later_boards_from_being_drawn) {
    TempWorkDir folder;
    writeFile("Help.txt", std::string(100, 'h') + "\n");
    startEightByEight();
    TerminalOfSize screen(16, 20, "k");
    clearScreen();
    helpScreen();
    screen.sent();
    EXPECT_EQ(screen.terminal().lines()[4], std::string(20, 'h'));
    showPlayingView();
    screen.sent();
    EXPECT_NE(screen.terminal().text().find("\u2514"), std::string::npos)
        << screen.terminal().text();
    resetProgramState();
}

// A terminal that tells no size (0 x 0): every screen is sent whole, as through a pipe but
// overwriting, and none gives way to the notice.
TEST(console_test, a_terminal_of_no_size_gets_every_screen_whole) {
    startEightByEight();
    TerminalOfSize screen(0, 0);
    showPlayingView();
    const std::string first = screen.sent();
    EXPECT_EQ(first.find("Make the terminal"), std::string::npos);
    cursor_j = 1;
    showPlayingView();
    EXPECT_EQ(screen.sent(),
              overwriting(playingView("Ann", {"Ann", 2}, {"Bob", 2},
                                      {".x......", "........", "...+....", "..+WB...", "...BW+..",
                                       "....+...", "........", "........"})));
    resetProgramState();
}

}  // namespace
