// Console rules on a scripted stream: one buffer for keys and lines; file text that cannot act
// on the terminal; screens as a terminal of a given size gets them.
#include "console/console.h"
#include "console/key_decoding.h"
#include "flow/program.h"
#include "flow/screens.h"
#include "screens.h"
#include "test_support.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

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
        {"Ann\xe9\x9b\n", "Ann\xe9"},                      // no UTF-8: kept, but for a C1 byte
        // Every valid character whole at the edges of each length, and none of the bytes of a
        // form that encodes no character: overlong, a surrogate, beyond U+10FFFF.
        {"\xd1\x80\xcf\x80\xc2\xa0\xdf\xbf\n", "\xd1\x80\xcf\x80\xc2\xa0\xdf\xbf"},  // р π
        {"\xe0\xa0\x80\xef\xbf\xbd\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\n",
         "\xe0\xa0\x80\xef\xbf\xbd\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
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
    ScriptedConsole console(std::string("abc def\n99999999999\n-\n\0 5\n7\n", 28));
    int number = -1;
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
        {"\x1b[1;5Aw", {keyUp, 'w'}},
        {"\x1b[15~d", {keyOther, 'd'}},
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
        {"\x1b]0;\xd1\x9c\x1b\\w\x1bPdd\x07w", {keyOther, 'w', keyOther, 0x07, 'w'}},
        // A string ends at a control byte, which is a key of its own; an Escape in it that
        // is no ST begins the rest of the key.
        {"\x1b]dd\rw\x1b_dd\x1b[Aw", {keyOther, keyEnter, 'w', keyUp, 'w'}},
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
    // Text after a pause goes on where the screen stopped, and erases what is below it.
    print("more");
    waitForKey();
    EXPECT_EQ(console.output(), overwriting("one\n\ntwo\n") + "more\x1b[J");
}

// A screen ends by erasing what is below it, whether the next one comes in the same write or
// in one of its own: keys typed ahead are drawn in one write.
TEST(console_test, each_screen_at_a_terminal_ends_by_erasing_the_rest) {
    ScriptedConsole console("kk");
    useScreenOfSize(24, 80);
    clearScreen();
    print("first\n");
    clearScreen();
    print("second");
    waitForKey();
    clearScreen();
    print("third\n");
    waitForKey();
    EXPECT_EQ(console.output(),
              overwriting("first\n") + overwriting("second") + overwriting("third\n"));
}

TEST(console_test, a_view_too_big_for_the_terminal_is_replaced_by_the_size_it_needs) {
    ScriptedConsole console("kkk");
    const std::string view =
        "Ann turn :\n\n" + std::string(30, '-') + "\n" + std::string(30, '-') + "\n";
    useScreenOfSize(4, 30);
    clearScreen();
    printView(view);
    waitForKey();
    // Four lines and the one the cursor rests on after them.
    const std::string notice = overwriting("Make the terminal at least 5 lines by 30 columns\n");
    EXPECT_EQ(console.output(), notice);
    // The pause goes on as usual, and the notice stays for all that follows on the screen.
    print("Invalid Move");
    waitForKey();
    EXPECT_EQ(console.output(), notice + notice);
    // Resized to fit: the whole screen comes back.
    useScreenOfSize(5, 30);
    redrawScreen();
    EXPECT_EQ(console.output(), notice + notice + overwriting(view + "Invalid Move"));
}

TEST(console_test, text_that_is_no_view_is_shown_however_small_the_terminal) {
    ScriptedConsole console("k");
    useScreenOfSize(2, 10);
    clearScreen();
    print("1.Newgame\n2.Help\n3.Game History\n4.Exit\n");
    waitForKey();
    EXPECT_EQ(console.output(), overwriting("1.Newgame\n2.Help\n3.Game History\n4.Exit\n"));
}

TEST(console_test, a_view_is_shown_as_it_is_through_a_pipe) {
    ScriptedConsole console("k");
    clearScreen();
    printView(std::string(300, '-') + "\n");
    waitForKey();
    EXPECT_EQ(console.output(), clearSequence + std::string(300, '-') + "\n");
}

}  // namespace
