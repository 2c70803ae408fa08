// Text as a console window is to be given it.
#include "console/windows_console_text.h"

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// How many bytes the character that byte begins has; 1 for a byte that begins none.
std::size_t characterLength(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) {
        return 2;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        return 4;
    }
    return 1;
}

constexpr std::size_t longestCharacter = 4;

}  // namespace

std::size_t wholeCharactersLength(std::string_view text) {
    const std::size_t size = text.size();
    // The last character begins at most three bytes before the end.
    for (std::size_t back = 1; back <= size && back <= longestCharacter; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if (!isContinuation(byte)) {
            return characterLength(byte) > back ? size - back : size;
        }
    }
    return size;
}

std::string withCarriageReturns(std::string_view text) {
    std::string sent;
    sent.reserve(text.size() + text.size() / 16);
    for (char byte : text) {
        if (byte == '\n') {
            sent += '\r';
        }
        sent += byte;
    }
    return sent;
}

bool consoleTakesSequences(ConsoleCursor before, ConsoleCursor after, int bufferWidth) {
    const auto probeText = static_cast<int>(cursorRightProbe.size());
    const bool textFits = before.column + probeText < bufferWidth;
    return textFits && after.row == before.row && after.column == before.column + 1;
}
