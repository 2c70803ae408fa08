// What a test reads back from the screens the game printed.
#include "screens.h"

#include <sstream>

std::vector<std::string> splitFrames(const std::string& output) {
    std::vector<std::string> frames;
    std::size_t start = 0;
    for (std::size_t at = output.find(clearSequence); at != std::string::npos;
         at = output.find(clearSequence, start)) {
        frames.push_back(output.substr(start, at - start));
        start = at + clearSequence.size();
    }
    frames.push_back(output.substr(start));
    return frames;
}

std::string lastFrame(const std::string& output) {
    return splitFrames(output).back();
}

std::string onTerminal(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') {
            shown += '\r';
        }
        shown += c;
    }
    return shown;
}

std::string fromTerminal(const std::string& text) {
    std::string plain;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (!(text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) {
            plain += text[k];
        }
    }
    return plain;
}

namespace {

char squareOf(const std::string& drawn) {
    if (drawn == "\u25a1") {
        return 'B';
    }
    if (drawn == "\u25a0") {
        return 'W';
    }
    return drawn == "." || drawn == "+" || drawn == "x" ? drawn[0] : '?';
}

}  // namespace

std::vector<std::string> boardOnScreen(const std::string& screen) {
    const std::string bar = "\u2502";
    std::vector<std::string> rows;
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(bar + " ", 0) != 0) {
            continue;
        }
        // The squares stand between the bars, one blank after each.
        std::istringstream drawn(line);
        std::string row;
        for (std::string square; drawn >> square;) {
            if (square != bar) {
                row += squareOf(square);
            }
        }
        rows.push_back(row);
    }
    return rows;
}
