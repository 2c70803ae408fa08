// File text: what a file the user supplies holds, shown so that nothing in it acts on the
// terminal, a UTF-8 one or an 8-bit one.
#include "console/console.h"
#include "flow/screens.h"
#include "test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct FileTextCase {
    std::vector<std::string> pieces;  // as read from the file
    std::string shown;
};

TEST(file_text_test, file_text_is_shown_without_control_characters) {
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

TEST(file_text_test, no_file_bytes_reach_the_screen_that_a_terminal_would_act_on) {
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

TEST(file_text_test, the_help_screen_shows_no_escape_sequence_from_its_file) {
    TempWorkDir folder;
    writeFile("Help.txt", "\x1b[2J\x1b[31mred\r\n\xc2\x9b"
                          "6n\n");
    ScriptedConsole console("k");
    helpScreen();
    EXPECT_EQ(console.output(), "?[2J?[31mred\n?6n\n");
}

}  // namespace
