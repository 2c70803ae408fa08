// Key decoding: the bytes of one key press, a UTF-8 character or an escape sequence, told
// apart as they come from the input buffer.
#include "console/console.h"
#include "console/console_internal.h"

#include <string>

namespace {

constexpr int escape = 0x1b;

// How a UTF-8 character goes on after its first byte: how many bytes follow, and the range of
// the second one (the first continuation is narrower after some first bytes, so that no
// character has two encodings and none is a surrogate).
struct Utf8Start {
    int following;
    int low;
    int high;
};

Utf8Start utf8Start(int first) {
    if (first >= 0xc2 && first <= 0xdf) {
        return {1, 0x80, 0xbf};
    }
    if (first >= 0xe0 && first <= 0xef) {
        return {2, first == 0xe0 ? 0xa0 : 0x80, first == 0xed ? 0x9f : 0xbf};
    }
    if (first >= 0xf0 && first <= 0xf4) {
        return {3, first == 0xf0 ? 0x90 : 0x80, first == 0xf4 ? 0x8f : 0xbf};
    }
    return {0, 0, 0};
}

// Takes the rest of the character whose first byte was taken: its code point, or -1 when that
// byte begins no character. Bytes that do not continue it are left for what follows.
int takeRestOfCharacter(int first) {
    if (first < 0x80) {
        return first;
    }
    const Utf8Start start = utf8Start(first);
    if (start.following == 0) {
        return -1;
    }
    int codePoint = first & (0x3f >> start.following);
    int low = start.low;
    int high = start.high;
    for (int taken = 0; taken < start.following; ++taken) {
        const int byte = peekByteOfKey();
        if (byte < low || byte > high) {
            return -1;
        }
        takeByte();
        codePoint = (codePoint << 6) | (byte & 0x3f);
        low = 0x80;
        high = 0xbf;
    }
    return codePoint;
}

bool isArrowLetter(int byte) {
    return byte >= 'A' && byte <= 'D';
}

int arrowKey(int letter) {
    switch (letter) {
    case 'A':
        return keyUp;
    case 'B':
        return keyDown;
    case 'C':
        return keyRight;
    default:
        return keyLeft;
    }
}

bool isFinalByte(int byte) {
    return byte >= 0x40 && byte <= 0x7e;
}

// Takes bytes for as long as they lie in [low, high]; true when it took any.
bool takeBytesIn(int low, int high) {
    bool took = false;
    for (int byte = peekByteOfKey(); byte >= low && byte <= high; byte = peekByteOfKey()) {
        takeByte();
        took = true;
    }
    return took;
}

// The body of a control sequence after its introducer: parameter bytes, intermediate bytes
// and one final byte. An arrow is A to D with nothing but parameters before it (a modifier
// such as Shift or Ctrl), and steers as the plain arrow does. A sequence cut short, by a
// byte that cannot be in it or by the wait, is one key up to there.
int decodeSequenceBody() {
    takeBytesIn(0x30, 0x3f);
    const bool intermediates = takeBytesIn(0x20, 0x2f);
    const int final = peekByteOfKey();
    if (!isFinalByte(final)) {
        return keyOther;
    }
    takeByte();
    return !intermediates && isArrowLetter(final) ? arrowKey(final) : keyOther;
}

// After "ESC [": a control sequence, or the Linux console's function keys "ESC [ [" and a
// letter.
int decodeControlSequence() {
    if (peekByteOfKey() == '[') {
        takeByte();
        if (isFinalByte(peekByteOfKey())) {
            takeByte();
        }
        return keyOther;
    }
    return decodeSequenceBody();
}

// After the Escape byte. "ESC [" and "ESC O" (the keypad's and some terminals' arrows) begin
// sequences; Escape and one other character is that character typed with Alt. An Escape
// followed by a control character, another Escape included, or by nothing within the wait, is
// a key of its own, and the byte after it begins the next key.
int decodeEscape() {
    const int next = peekByteOfKey();
    if (next < 0x20) {
        return keyOther;
    }
    takeByte();
    if (next == '[') {
        return decodeControlSequence();
    }
    if (next == 'O') {
        return decodeSequenceBody();
    }
    takeRestOfCharacter(next);
    return keyOther;
}

// A word holds printable characters only. Bytes that are no UTF-8 are kept as typed (the
// letters of a terminal set to another encoding) unless they are C1 controls there.
bool isControl(int codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

void appendUtf8(std::string& text, int codePoint) {
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
        return;
    }
    int following = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    static constexpr int firstMarks[] = {0, 0xc0, 0xe0, 0xf0};
    text.push_back(static_cast<char>(firstMarks[following] | (codePoint >> (6 * following))));
    while (following > 0) {
        --following;
        text.push_back(static_cast<char>(0x80 | ((codePoint >> (6 * following)) & 0x3f)));
    }
}

}  // namespace

int decodeKey(int first) {
    if (isLineEnd(first)) {
        return keyEnter;
    }
    if (first == escape) {
        return decodeEscape();
    }
    const int character = takeRestOfCharacter(first);
    return character < 0 ? keyOther : character;
}

// Adds what one typed character gives a word: an escape sequence (an arrow pressed while
// typing) and any other control character give nothing, so none reaches the screen or the
// history file when the word is shown again.
void addToWord(std::string& word, int first) {
    if (first == escape) {
        decodeEscape();
        return;
    }
    const int codePoint = takeRestOfCharacter(first);
    if (codePoint >= 0 && !isControl(codePoint)) {
        appendUtf8(word, codePoint);
    } else if (codePoint < 0 && !isControl(first)) {
        word.push_back(static_cast<char>(first));
    }
}
