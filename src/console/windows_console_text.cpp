// Text as a console window is to be given it.
#include "console/windows_console_text.h"

#include "console/utf8.h"

namespace {

// Whether tail is the start of a character that more bytes could still complete: a lead
// byte and, after it, only bytes that may follow it there.
bool isUnfinishedCharacter(std::string_view tail) {
    const auto lead = static_cast<unsigned char>(tail[0]);
    if (utf8Length(lead) <= static_cast<int>(tail.size())) {
        return false;
    }
    for (std::size_t index = 1; index < tail.size(); ++index) {
        if (!continuesUtf8(lead, static_cast<int>(index),
                           static_cast<unsigned char>(tail[index]))) {
            return false;
        }
    }
    return true;
}

// A character has four bytes at most: three of them can wait for the fourth.
constexpr std::size_t longestUnfinished = 3;

}  // namespace

std::size_t wholeCharactersLength(std::string_view text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= size && back <= longestUnfinished; ++back) {
        if (isUnfinishedCharacter(text.substr(size - back))) {
            return size - back;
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
