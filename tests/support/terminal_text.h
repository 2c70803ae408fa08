// Text as the tests' terminals read it: UTF-8 decoded, and the columns each character takes.
// Written for the tests alone, sharing no code with the game's own decoding or width table,
// so that a fault there shows on the screens the tests read instead of being made twice.
#pragma once

#include <cstddef>
#include <string>

// What the bytes at the start of a text make, as a terminal takes them: a character, a byte
// that begins no whole character (shown as one U+FFFD, the byte alone taken), or the first
// bytes of a character whose rest has not come yet.
struct TerminalCharacter {
    enum Kind { whole, broken, unfinished };
    Kind kind = broken;
    char32_t code = 0;
    std::size_t length = 1;  // the bytes taken: those of the character, or the one broken byte
};

TerminalCharacter readTerminalCharacter(const std::string& bytes, std::size_t at);

// The UTF-8 of a code point.
std::string utf8Of(char32_t code);

// The columns a terminal gives a character: 0 for a mark that combines with the one before,
// 2 for a wide one, else 1. The C library's widths under C.UTF-8, where it has them; on
// Windows, the ranges of the characters the tests use.
int terminalWidth(char32_t code);

inline constexpr char32_t replacementCode = 0xfffd;
