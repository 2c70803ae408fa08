// File text on screen: what a file the user supplies holds, shown without its control
// characters and without a byte that is no part of a UTF-8 character.
#include "console/console.h"

namespace {

// The length of the UTF-8 character a byte begins; 0 for a byte that begins none: a
// continuation byte, a lead of an overlong form (C0, C1), or one past U+10FFFF.
int characterLength(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) {
        return 2;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        return 3;
    }
    return lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
}

// Whether byte can follow the ones held. The second byte is what rules out the overlong
// forms of three and four bytes, the surrogates and what lies past U+10FFFF.
bool continues(const unsigned char* held, int count, unsigned char byte) {
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (count == 1) {
        switch (held[0]) {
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
        if (continues(held_, heldCount_, code)) {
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
    } else if (characterLength(code) > 0) {
        held_[0] = code;
        heldCount_ = 1;
        heldLength_ = characterLength(code);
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
