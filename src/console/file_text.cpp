// File text on screen: what a file the user supplies holds, shown without its control
// characters and without a byte that is no part of a UTF-8 character.
#include "console/console.h"
#include "console/utf8.h"

namespace {

bool isShownAsItIs(unsigned char code) {
    return code == '\t' || code == '\n' || (code >= 0x20 && code < 0x7f);
}

}  // namespace

void FileTextPrinter::print(std::string_view piece) {
    std::string shown;
    shown.reserve(piece.size() + 4);
    for (char byte : piece) {
        take(static_cast<unsigned char>(byte), shown);
    }
    ::print(shown);
}

void FileTextPrinter::take(unsigned char code, std::string& shown) {
    if (heldCount_ > 0) {
        if (continuesUtf8(held_[0], heldCount_, code)) {
            held_[heldCount_++] = code;
            if (heldCount_ == heldLength_) {
                showCharacter(shown);
            }
            return;
        }
        dropHeld(shown);
    }
    if (heldCr_) {
        heldCr_ = false;
        if (code == '\n') {
            shown += '\n';
            return;
        }
        shown += '?';
    }
    if (code == '\r') {
        heldCr_ = true;
    } else if (code < 0x80) {
        shown += isShownAsItIs(code) ? static_cast<char>(code) : '?';
    } else if (utf8Length(code) > 0) {
        held_[0] = code;
        heldCount_ = 1;
        heldLength_ = utf8Length(code);
    } else {
        shown += '?';
    }
}

// A whole character; the C1 controls (U+0080 to U+009F, C2 80 to C2 9F) are one "?" each.
void FileTextPrinter::showCharacter(std::string& shown) {
    if (held_[0] == 0xc2 && held_[1] <= 0x9f) {
        shown += '?';
    } else {
        shown.append(reinterpret_cast<const char*>(held_), static_cast<std::size_t>(heldCount_));
    }
    heldCount_ = 0;
}

void FileTextPrinter::dropHeld(std::string& shown) {
    shown.append(static_cast<std::size_t>(heldCount_), '?');
    heldCount_ = 0;
}

void FileTextPrinter::endOfFile() {
    std::string shown;
    dropHeld(shown);
    ::print(shown);
    heldCr_ = false;
}
