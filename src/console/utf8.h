// UTF-8, as the console reads and writes it whatever the locale: which bytes make one
// character, and the bytes of one.
#pragma once

#include <string>

// The length a byte announces for the character it begins: 1 for ASCII, 2 to 4 for a lead
// byte, 0 for a byte that begins no character (a continuation byte; C0 and C1, which begin
// only overlong forms; F5 to FF, which begin only forms past U+10FFFF).
constexpr int utf8Length(unsigned char first) {
    if (first < 0x80) {
        return 1;
    }
    if (first >= 0xc2 && first <= 0xdf) {
        return 2;
    }
    if (first >= 0xe0 && first <= 0xef) {
        return 3;
    }
    return first >= 0xf0 && first <= 0xf4 ? 4 : 0;
}

// Whether byte can stand at position index (1 for the byte after the lead, up to one less
// than its length) of the character that lead begins. Every such byte is a continuation
// byte, 80 to BF; the second's range is narrower after four leads, and that alone rules out
// the overlong forms of three and four bytes (E0, F0), the surrogates (ED) and what lies past
// U+10FFFF (F4). Each decoder keeps its own way with a byte that breaks a character.
constexpr bool continuesUtf8(unsigned char lead, int index, unsigned char byte) {
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (index == 1) {
        switch (lead) {
        case 0xe0:
            low = 0xa0;
            break;
        case 0xed:
            high = 0x9f;
            break;
        case 0xf0:
            low = 0x90;
            break;
        case 0xf4:
            high = 0x8f;
            break;
        default:
            break;
        }
    }
    return byte >= low && byte <= high;
}

// Appends the UTF-8 of a character (a code point up to U+10FFFF).
inline void appendUtf8(std::string& text, char32_t character) {
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xc0 | (character >> 6));
        text += static_cast<char>(0x80 | (character & 0x3f));
    } else if (character < 0x10000) {
        text += static_cast<char>(0xe0 | (character >> 12));
        text += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (character & 0x3f));
    } else {
        text += static_cast<char>(0xf0 | (character >> 18));
        text += static_cast<char>(0x80 | ((character >> 12) & 0x3f));
        text += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (character & 0x3f));
    }
}
