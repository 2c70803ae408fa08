// Text helpers for the tests: counting, lines, and the time as the history record writes it.
#include "text_helpers.h"

#include <ctime>
#include <gtest/gtest.h>

// The search goes on behind the whole match, so "aaa" holds "aa" once. part must not be empty, or
// the search would never move on.
std::size_t countOccurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // start stands just behind the last newline: "a\nb" gives 2 against a size of 3, so the test
    // fails and "b" is not among the lines returned.
    EXPECT_EQ(start, text.size()) << "the last line has no newline";
    return lines;
}

std::string localTimeText() {
    std::time_t now = std::time(nullptr);
    char text[100];
    std::size_t length =
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return std::string(text, length);
}
