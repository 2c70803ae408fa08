// The columns a character takes at a terminal: the game's width table.
#include "console/character_width.h"

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// Debian's Unicode Character Database, the package unicode-data.
#ifndef REVERSI_UNICODE_DATA
#define REVERSI_UNICODE_DATA "/usr/share/unicode"
#endif

namespace {

TEST(character_width_test, characters_take_the_columns_a_terminal_gives_them) {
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
TEST(character_width_test, every_character_takes_the_columns_of_the_c_library_of_its_unicode) {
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

// What the Unicode data says of one code point: the version that assigned it (major * 100 +
// minor, 0 for none), its general category, and whether it is East Asian Wide or Fullwidth.
struct CodePoint {
    int age = 0;
    std::string category = "Cn";
    bool wide = false;
};

constexpr char32_t codePointCount = 0x110000;
// The table follows Unicode 14.0; what later versions assign it does not know.
constexpr int tableVersion = 1400;

// Splits a line of a data file at its semicolons, without its comment, each field trimmed.
std::vector<std::string> dataFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line.substr(0, line.find('#')));
    for (std::string field; std::getline(stream, field, ';');) {
        const auto first = field.find_first_not_of(" \t");
        const auto last = field.find_last_not_of(" \t\r");
        fields.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
    }
    return fields;
}

// The code points of a first field, "0041" or "3400..4DBF".
std::pair<char32_t, char32_t> codePointRange(const std::string& field) {
    const auto dots = field.find("..");
    const auto first = static_cast<char32_t>(std::stoul(field.substr(0, dots), nullptr, 16));
    if (dots == std::string::npos) {
        return {first, first};
    }
    return {first, static_cast<char32_t>(std::stoul(field.substr(dots + 2), nullptr, 16))};
}

// Calls take(first, last, fields) for every line of the data file that holds at least two
// fields; false when the file cannot be read.
template <typename Take> bool readDataFile(const std::string& name, Take take) {
    std::ifstream file(std::string(REVERSI_UNICODE_DATA) + "/" + name);
    if (!file) {
        return false;
    }
    for (std::string line; std::getline(file, line);) {
        const std::vector<std::string> fields = dataFields(line);
        if (fields.size() >= 2 && !fields[0].empty()) {
            const auto [first, last] = codePointRange(fields[0]);
            take(first, last, fields);
        }
    }
    return true;
}

// Reads DerivedAge.txt, UnicodeData.txt and EastAsianWidth.txt into one entry per code
// point; names in missing the files that cannot be read.
std::vector<CodePoint> readUnicodeData(std::string& missing) {
    std::vector<CodePoint> unicode(codePointCount);
    const bool age = readDataFile("DerivedAge.txt", [&](char32_t first, char32_t last,
                                                        const std::vector<std::string>& fields) {
        const auto dot = fields[1].find('.');
        const int version =
            std::stoi(fields[1].substr(0, dot)) * 100 + std::stoi(fields[1].substr(dot + 1));
        for (char32_t character = first; character <= last; ++character) {
            unicode[character].age = version;
        }
    });
    // A range of UnicodeData.txt is two lines, "<..., First>" and "<..., Last>".
    char32_t rangeFirst = 0;
    const bool categories =
        readDataFile("UnicodeData.txt", [&](char32_t character, char32_t,
                                            const std::vector<std::string>& fields) {
            const std::string& name = fields[1];
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "First>") == 0) {
                rangeFirst = character;
                return;
            }
            const bool rangeLast =
                name.size() > 6 && name.compare(name.size() - 6, 6, "Last>") == 0;
            for (char32_t each = rangeLast ? rangeFirst : character; each <= character; ++each) {
                unicode[each].category = fields.at(2);
            }
        });
    const bool widths =
        readDataFile("EastAsianWidth.txt",
                     [&](char32_t first, char32_t last, const std::vector<std::string>& fields) {
                         for (char32_t character = first; character <= last; ++character) {
                             unicode[character].wide = fields[1] == "W" || fields[1] == "F";
                         }
                     });
    for (const auto& [read, name] : {std::pair{age, "DerivedAge.txt"},
                                     {categories, "UnicodeData.txt"},
                                     {widths, "EastAsianWidth.txt"}}) {
        if (!read) {
            missing += std::string(missing.empty() ? "" : ", ") + REVERSI_UNICODE_DATA + "/" + name;
        }
    }
    return unicode;
}

// The columns the Unicode data gives a character: none for a mark that combines with the
// character before it or a format character, two for East Asian Wide and Fullwidth, one for
// every other.
int unicodeWidth(const CodePoint& character) {
    if (character.category == "Mn" || character.category == "Me" || character.category == "Cf") {
        return 0;
    }
    return character.wide ? 2 : 1;
}

// Where the table parts from that rule on purpose: as the GNU C library does, whose widths
// the terminals of its users count with.
struct Exception {
    char32_t first;
    char32_t last;
    int width;
    const char* reason;
};
constexpr char prependedMark[] = "a prepended concatenation mark, a format character shown as a "
                                 "sign that spans the digits after it: one column";
constexpr char hangulJamo[] = "a Hangul medial vowel or final consonant: it joins the initial "
                              "before it into one wide syllable, no column of its own";
const Exception exceptions[] = {
    {0x00AD, 0x00AD, 1, "the soft hyphen, a format character that terminals show as a hyphen"},
    {0x0600, 0x0605, 1, prependedMark},
    {0x06DD, 0x06DD, 1, prependedMark},
    {0x070F, 0x070F, 1, prependedMark},
    {0x0890, 0x0891, 1, prependedMark},
    {0x08E2, 0x08E2, 1, prependedMark},
    {0x1160, 0x11FF, 0, hangulJamo},
    {0x3248, 0x324F, 2,
     "circled numbers on black squares, East Asian Ambiguous: glibc counts "
     "them wide, with the wide range U+3220..U+A48C around them"},
    {0x4DC0, 0x4DFF, 2,
     "the Yijing hexagrams, Neutral: glibc counts them wide, with the wide "
     "range U+3220..U+A48C around them"},
    {0xD7B0, 0xD7C6, 0, hangulJamo},
    {0xD7CB, 0xD7FB, 0, hangulJamo},
    {0x110BD, 0x110BD, 1, prependedMark},
    {0x110CD, 0x110CD, 1, prependedMark},
};

// Whether the table answers for the character: assigned by its version of Unicode, and not
// a control or a surrogate, which are never text on a screen.
bool inTheTable(const CodePoint& data) {
    return data.age != 0 && data.age <= tableVersion && data.category != "Cc" &&
           data.category != "Cs";
}

std::string hex(char32_t character) {
    std::ostringstream text;
    text << "U+" << std::uppercase << std::hex << static_cast<std::uint32_t>(character);
    return text.str();
}

// The width the table must give a character it answers for.
int expectedWidth(char32_t character, const CodePoint& data) {
    for (const Exception& exception : exceptions) {
        if (character >= exception.first && character <= exception.last) {
            return exception.width;
        }
    }
    return unicodeWidth(data);
}

// Where the table gives another width than the expected one, as runs of code points alike in
// both: "U+AD..U+AD: 0 for 1" is a table of 0 where 1 is expected.
std::vector<std::string> widthsTheTableGetsWrong(const std::vector<CodePoint>& unicode) {
    std::vector<std::string> differing;
    char32_t runFirst = 0;
    std::pair<int, int> run{-1, -1};
    for (char32_t character = 0; character <= codePointCount; ++character) {
        std::pair<int, int> widths{-1, -1};
        if (character < codePointCount && inTheTable(unicode[character])) {
            widths = {characterWidth(character), expectedWidth(character, unicode[character])};
        }
        if (widths == run) {
            continue;
        }
        if (run.first != run.second) {
            differing.push_back(hex(runFirst) + ".." + hex(character - 1) + ": " +
                                std::to_string(run.first) + " for " + std::to_string(run.second));
        }
        runFirst = character;
        run = widths;
    }
    return differing;
}

// The table is checked as well against the Unicode data of the machine's own release, on
// every release: that data is newer than the table, so only what Unicode 14.0 assigned counts.
TEST(character_width_test,
     every_character_of_unicode_14_takes_the_columns_of_debians_unicode_data) {
    std::string missing;
    const std::vector<CodePoint> unicode = readUnicodeData(missing);
    if (!missing.empty()) {
        GTEST_SKIP() << "no Unicode data (" << missing << "): install Debian's unicode-data";
    }
    const std::vector<std::string> differing = widthsTheTableGetsWrong(unicode);
    EXPECT_TRUE(differing.empty()) << differing.size() << " ranges, the table's width for the "
                                   << "expected one:\n"
                                   << testing::PrintToString(differing);
    // An exception holds only code points that the rule gives another width: the list says
    // no more than the table needs.
    for (const Exception& exception : exceptions) {
        for (char32_t character = exception.first; character <= exception.last; ++character) {
            EXPECT_FALSE(inTheTable(unicode[character]) &&
                         unicodeWidth(unicode[character]) == exception.width)
                << hex(character) << " is listed without need as " << exception.reason;
        }
    }
}

}  // namespace
