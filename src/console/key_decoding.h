// Key decoding: the bytes of one key press (a character, or an escape sequence) told apart as
// they come from a byte source. Only src/console and its tests include it.
#pragma once

#include <chrono>

// Where the key decoder takes its bytes from: the console's input buffer (the terminal's
// reads, or a script's stream), or a table of bytes in a test.
class ByteSource {
public:
    using Clock = std::chrono::steady_clock;

    // The next byte without taking it; -1 at the end of input. Only a terminal keeps time: its
    // next byte counts only if it has arrived by the deadline (-1 if not), where a pipe's or
    // a file's is waited for however long it takes.
    virtual int peekBy(Clock::time_point deadline) = 0;
    // The next byte, however long it takes to come.
    int peek() { return peekBy(Clock::time_point::max()); }
    // Takes the byte peekBy returned.
    virtual void take() = 0;
    // The byte taken last; -1 before the first.
    virtual int lastTaken() const = 0;
    // When the byte taken last arrived.
    virtual Clock::time_point lastArrival() const = 0;
    // True when the byte peekBy returned came in the same read as the byte taken before it.
    // A pipe or a file splits its bytes between reads anywhere, so there it always did.
    virtual bool sameRead() const = 0;

protected:
    ~ByteSource() = default;
};

inline bool isLineEnd(int byte) {
    return byte == '\n' || byte == '\r';
}

// Takes the next key from bytes: its value as readKey reports it (console.h), or -1 at the
// end of input. A LF that completes the CR LF taken last is no key of its own.
int decodeKey(ByteSource& bytes);
// What decodeCharacter gives for bytes that are no character: a first byte that begins no
// UTF-8 form, or a form cut short (the end of input too); or a whole form that encodes no
// character (an overlong form, a surrogate, beyond U+10FFFF).
constexpr int notUtf8 = -1;
constexpr int noCharacter = -2;
// Takes the next character from bytes: its code point, or one of the two above.
int decodeCharacter(ByteSource& bytes);
