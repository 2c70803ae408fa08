// Text helpers for the tests: counting, lines, and the time as the history record writes it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// How often part stands in text, not overlapping.
std::size_t countOccurrences(const std::string& text, const std::string& part);
// The lines of text without their newlines; a last line without a newline fails the test.
std::vector<std::string> splitLines(const std::string& text);
// The local time now, formatted as the history record's time line.
std::string localTimeText();
