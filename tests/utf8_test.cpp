// The UTF-8 rule every decoder of the console shares, held against the characters themselves:
// the bytes of every code point but the surrogates, as the encoder writes them.
#include "console/utf8.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace {

// Gathers from the encoder's output the length that goes with each first byte and the pairs of
// first and second bytes that occur, then asks utf8Length and continuesUtf8 about every byte
// value, so a byte wrongly admitted fails just as one wrongly refused.
TEST(utf8_test, the_rule_admits_the_bytes_of_every_character_and_no_others) {
    // Stays 0 for a byte that begins no character, such as 0x80 or 0xff.
    int lengthOf[256] = {};
    std::set<std::pair<int, int>> seconds;
    std::string bytes;
    for (char32_t character = 0; character <= 0x10ffff; ++character) {
        if (character >= 0xd800 && character <= 0xdfff) {
            continue;
        }
        bytes.clear();
        appendUtf8(bytes, character);
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        lengthOf[byte(0)] = static_cast<int>(bytes.size());
        if (bytes.size() > 1) {
            // Kept as a pair because the lead narrows the range: after 0xe0 the second byte starts
            // at 0xa0, after 0xf4 it stops at 0x8f.
            seconds.emplace(byte(0), byte(1));
        }
        for (std::size_t k = 2; k < bytes.size(); ++k) {
            ASSERT_TRUE(byte(k) >= 0x80 && byte(k) <= 0xbf) << std::hex << character;
        }
    }
    for (int first = 0; first < 256; ++first) {
        const auto lead = static_cast<unsigned char>(first);
        EXPECT_EQ(utf8Length(lead), lengthOf[first]) << std::hex << first;
        // Leads of length 0 or 1 have no second byte to ask about.
        if (lengthOf[first] < 2) {
            continue;
        }
        for (int next = 0; next < 256; ++next) {
            const auto byte = static_cast<unsigned char>(next);
            EXPECT_EQ(continuesUtf8(lead, 1, byte), seconds.count({first, next}) == 1)
                << std::hex << first << " " << next;
            // From the third byte on the lead no longer matters, so the plain range replaces the
            // table.
            for (int index = 2; index < lengthOf[first]; ++index) {
                EXPECT_EQ(continuesUtf8(lead, index, byte), next >= 0x80 && next <= 0xbf)
                    << std::hex << first << " " << next << " at " << index;
            }
        }
    }
}

}  // namespace
