// The columns a character takes at a terminal: the game's width table.
#include "console/character_width.h"

#include <clocale>
#include <cwchar>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

}  // namespace
