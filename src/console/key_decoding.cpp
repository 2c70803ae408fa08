// Key decoding: the bytes of one key press, a UTF-8 character or an escape sequence, told
// apart as they come from a byte source.
#include "console/key_decoding.h"

#include "console/console.h"
#include "console/utf8.h"

namespace {

constexpr int escape = 0x1b;

// How long the next byte of a key may take to arrive after the one before it. An arrow is
// three bytes, which a slow link (ssh over a busy line) can deliver up to a fifth of a second
// apart; past the wait, what came so far is a key of its own, so a lone Escape is told this
// long after it is pressed. A quarter more than those 200 ms leaves a margin for links that
// are slower still; Escape means nothing in this game (a redraw, or the end of a pause), so a
// quarter of a second before it shows is all it costs, where an arrow taken for Escape and
// two letters would move the cursor the wrong way.
constexpr std::chrono::milliseconds keyByteWait{250};

// The next byte of a key under way without taking it; -1 when none comes within the wait
// after the byte before it, counted from that byte's arrival.
int peekNextOfKey(ByteSource& bytes) {
    return bytes.peekBy(bytes.lastArrival() + keyByteWait);
}

// How many continuation bytes follow a first byte of a UTF-8 form: C0 to F7 begin forms of
// two to four bytes, whether or not the form is a character's. A key takes a whole form, so
// that a form that encodes no character leaves no byte of it to be a key of its own.
int continuationsAfter(int first) {
    return first >= 0xf0 ? (first <= 0xf7 ? 3 : 0) : first >= 0xe0 ? 2 : first >= 0xc0 ? 1 : 0;
}

bool isContinuation(int byte) {
    return byte >= 0x80 && byte <= 0xbf;
}

// A whole form encodes a character when its first byte announces its length and its second
// lies where that byte allows: otherwise it is an overlong form, a surrogate or past
// U+10FFFF.
bool encodesCharacter(int first, int second, int following) {
    return utf8Length(static_cast<unsigned char>(first)) == following + 1 &&
           continuesUtf8(static_cast<unsigned char>(first), 1, static_cast<unsigned char>(second));
}

// Takes the rest of the character whose first byte was taken: its code point; notUtf8 when
// that byte begins no form, or one that is cut short (the bytes of it that came are taken);
// noCharacter for a whole form that encodes no character.
int takeRestOfCharacter(ByteSource& bytes, int first) {
    if (first < 0x80) {
        return first;
    }
    const int following = continuationsAfter(first);
    if (following == 0) {
        return notUtf8;
    }
    int codePoint = first & (0x3f >> following);
    int second = 0;
    for (int taken = 0; taken < following; ++taken) {
        const int byte = peekNextOfKey(bytes);
        if (!isContinuation(byte)) {
            return notUtf8;
        }
        bytes.take();
        if (taken == 0) {
            second = byte;
        }
        codePoint = (codePoint << 6) | (byte & 0x3f);
    }
    return encodesCharacter(first, second, following) ? codePoint : noCharacter;
}

bool isArrowLetter(int byte) {
    return byte >= 'A' && byte <= 'D';
}

// rxvt's arrows with Shift (after "ESC [") or Ctrl (after "ESC O"): the letters in lower case.
bool isModifiedArrowLetter(int byte) {
    return byte >= 'a' && byte <= 'd';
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
bool takeBytesIn(ByteSource& bytes, int low, int high) {
    bool took = false;
    for (int byte = peekNextOfKey(bytes); byte >= low && byte <= high;
         byte = peekNextOfKey(bytes)) {
        bytes.take();
        took = true;
    }
    return took;
}

// The body of a control sequence after its introducer: parameter bytes, intermediate bytes
// and one final byte. An arrow is A to D with nothing but parameters before it (a modifier
// such as Shift or Ctrl), or a to d alone (rxvt's), and steers as the plain arrow does. A
// sequence cut short, by a byte that cannot be in it or by the wait, is one key up to there.
int decodeSequenceBody(ByteSource& bytes) {
    const bool parameters = takeBytesIn(bytes, 0x30, 0x3f);
    const bool intermediates = takeBytesIn(bytes, 0x20, 0x2f);
    const int final = peekNextOfKey(bytes);
    if (!isFinalByte(final)) {
        return keyOther;
    }
    bytes.take();
    if (intermediates) {
        return keyOther;
    }
    if (isArrowLetter(final)) {
        return arrowKey(final);
    }
    if (!parameters && isModifiedArrowLetter(final)) {
        return arrowKey(final - 'a' + 'A');
    }
    return keyOther;
}

// After "ESC [": a control sequence; the Linux console's function keys "ESC [ [" and a
// letter; or a mouse report, "ESC [ M" and three bytes of any value (the button and the
// place, left on by a program run before).
int decodeControlSequence(ByteSource& bytes) {
    const int next = peekNextOfKey(bytes);
    if (next == '[') {
        bytes.take();
        if (isFinalByte(peekNextOfKey(bytes))) {
            bytes.take();
        }
        return keyOther;
    }
    if (next == 'M') {
        bytes.take();
        for (int taken = 0; taken < 3 && peekNextOfKey(bytes) >= 0; ++taken) {
            bytes.take();
        }
        return keyOther;
    }
    return decodeSequenceBody(bytes);
}

constexpr int bell = 0x07;

// How a control string (a terminal's answer, an OSC, DCS, APC or PM string) ended.
enum class StringEnd { ended, cutByEscape };

// Takes a control string after its introducer, up to and with its end: ST (Escape and a backslash), or for
// an OSC string BEL too. The 8-bit ST is no end here: the string is UTF-8, where that byte
// continues a character. Any other control byte, or the wait for the next byte, ends the
// string before it, so neither an Enter nor the rest of the game is lost in one that never
// ends. An Escape that is no ST cuts the string short and begins a sequence of its own.
StringEnd takeControlString(ByteSource& bytes, bool endsAtBell) {
    for (;;) {
        const int byte = peekNextOfKey(bytes);
        if (byte < 0x20 && byte != escape && !(endsAtBell && byte == bell)) {
            return StringEnd::ended;
        }
        bytes.take();
        if (byte == bell) {
            return StringEnd::ended;
        }
        if (byte == escape) {
            if (peekNextOfKey(bytes) != '\\') {
                return StringEnd::cutByEscape;
            }
            bytes.take();
            return StringEnd::ended;
        }
    }
}

// After the Escape byte. "ESC [" and "ESC O" (the keypad's and some terminals' arrows) begin
// sequences, and "ESC ]", "ESC P", "ESC _" and "ESC ^" control strings; Escape and one other
// character is that character typed with Alt. rxvt sends Alt and a key with a sequence of its
// own as an Escape before that sequence, in the same read: Alt and an arrow steer as the
// arrow. An Escape followed by a control character, an Escape in a read of its own included,
// or by nothing within the wait, is a key of its own, and the byte after it begins the next
// key.
int decodeEscape(ByteSource& bytes) {
    // An Escape taken into this key already: rxvt's Alt, or one that cut a string short.
    bool escapeBefore = false;
    for (;;) {
        const int next = peekNextOfKey(bytes);
        if (next == escape && !escapeBefore && bytes.sameRead()) {
            bytes.take();
            escapeBefore = true;
            continue;
        }
        if (next < 0x20) {
            return keyOther;
        }
        bytes.take();
        switch (next) {
        case '[':
            return decodeControlSequence(bytes);
        case 'O':
            return decodeSequenceBody(bytes);
        case ']':
        case 'P':
        case '_':
        case '^':
            if (takeControlString(bytes, next == ']') == StringEnd::ended) {
                return keyOther;
            }
            // The string and the sequence that cut it short are one key.
            escapeBefore = true;
            break;
        default:
            takeRestOfCharacter(bytes, next);
            return keyOther;
        }
    }
}

// True when the next byte is the LF of a CR LF whose CR was taken last: at a terminal only if
// it came in the same read (a LF typed on its own, Ctrl-J, is a key); from a pipe or a file
// always. Asked only once a next byte is wanted anyway, so a CR at the end of what a script
// has sent so far is an Enter at once.
bool completesCrLf(ByteSource& bytes) {
    return bytes.lastTaken() == '\r' && bytes.peek() == '\n' && bytes.sameRead();
}

}  // namespace

int decodeKey(ByteSource& bytes) {
    if (completesCrLf(bytes)) {
        bytes.take();
    }
    const int first = bytes.peek();
    if (first < 0) {
        return -1;
    }
    bytes.take();
    if (isLineEnd(first)) {
        return keyEnter;
    }
    if (first == escape) {
        return decodeEscape(bytes);
    }
    const int character = takeRestOfCharacter(bytes, first);
    return character < 0 ? keyOther : character;
}

int decodeCharacter(ByteSource& bytes) {
    const int first = bytes.peek();
    if (first < 0) {
        return -1;
    }
    bytes.take();
    return takeRestOfCharacter(bytes, first);
}
