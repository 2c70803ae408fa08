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
