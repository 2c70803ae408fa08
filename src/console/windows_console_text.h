// Text as a console window is to be given it, worked out by pure functions so that the tests
// of every platform hold them; the Windows terminal uses them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of text without the UTF-8 character it may leave unfinished at its end. Those
// last bytes wait for the next write, which brings the rest: converted on their own, both
// halves would show as replacement characters. Bytes that no later byte can complete (a byte
// that begins no character, a sequence already whole or broken) count in the length.
std::size_t wholeCharactersLength(std::string_view text);

// The text with a CR before every LF, as a POSIX terminal's output processing (ONLCR) sends
// it: for a console where a LF moves the cursor down without taking it back to the left.
std::string withCarriageReturns(std::string_view text);

// A position in a console's screen buffer.
struct ConsoleCursor {
    int column = 0;
    int row = 0;
};

// What the console is tried with: it moves the cursor one column right where the console acts
// on control sequences, and shows as this many characters of text where it does not.
constexpr std::wstring_view cursorRightProbe = L"\x1b[C";

// True when the probe, written with the cursor at before in a buffer this many columns wide,
// left it at after as only a console acting on it does: one column right, on the same row.
// Where the probe's text would not fit on the row, it could wrap and scroll the cursor back
// to the same place; such a try proves nothing, and the answer is no.
bool consoleTakesSequences(ConsoleCursor before, ConsoleCursor after, int bufferWidth);
