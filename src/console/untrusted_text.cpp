// File text on screen: what a file the user supplies holds, shown without its control characters.
#include "console/console.h"

// Replaces control characters with ?, keeping tab and newline; a C2 or CR is held in a member,
// even across calls, until the next byte or endOfFile settles it.
void FileTextPrinter::print(std::string_view piece) {
    std::string shown;
    shown.reserve(piece.size() + 2);
    for (char byte : piece) {
        const auto code = static_cast<unsigned char>(byte);
        if (heldLead_) {
            heldLead_ = false;
            // C2 9B, for example, is one control character in UTF-8, so the pair gives a single ?.
            if (code >= 0x80 && code <= 0x9f) {
                shown += '?';
                continue;
            }
            shown += '\xc2';
        }
        if (heldCr_) {
            heldCr_ = false;
            // CR LF becomes a bare newline; CR CR LF gives ? and a newline.
            if (code == '\n') {
                shown += '\n';
                continue;
            }
            shown += '?';
        }
        if (code == '\r') {
            heldCr_ = true;
        } else if (code == 0xc2) {
            heldLead_ = true;
        } else if (code == '\t' || code == '\n' || (code >= 0x20 && code != 0x7f)) {
            shown += byte;
        } else {
            shown += '?';
        }
    }
    ::print(shown);
}

// Must follow the last piece, or a final C2 would be lost.
void FileTextPrinter::endOfFile() {
    if (heldLead_) {
        ::print("\xc2");
    }
    heldLead_ = false;
    heldCr_ = false;
}
