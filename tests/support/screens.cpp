// The game's views written out, and what a test reads back from the screens it printed.
#include "screens.h"

#include "terminal_emulator.h"

#include <sstream>

namespace {

// Squares are written as 'B' and 'W' discs, '.' empty, '+' a legal-move mark, 'x' the cursor.
std::string squareText(char square) {
    switch (square) {
    case 'B':
        return "\u25a1 ";
    case 'W':
        return "\u25a0 ";
    case '+':
        return "+ ";
    case 'x':
        return "x ";
    default:
        return ". ";
    }
}

std::string border(std::size_t size, const char* left, const char* right) {
    std::string line = left;
    // A square takes two columns, its character and a blank, and one more blank follows the left
    // bar: 2 * 8 + 1 = 17 dashes for a board of 8 rows. The width comes from the number of rows,
    // so the frame fits boards as wide as they are high.
    for (std::size_t k = 0; k < 2 * size + 1; ++k) {
        line += "\u2500";
    }
    return line + right + "\n";
}

// The framed board; the playing view has a blank after each right-hand bar.
std::string boardText(const Rows& rows, bool playingView) {
    std::string text = border(rows.size(), "\u250c", "\u2510");
    for (const std::string& row : rows) {
        text += "\u2502 ";
        for (char square : row) {
            text += squareText(square);
        }
        text += playingView ? "\u2502 \n" : "\u2502\n";
    }
    return text + border(rows.size(), "\u2514", "\u2518");
}

}  // namespace

std::string bareBoard(const Rows& rows) {
    return boardText(rows, false);
}

std::string playingView(const std::string& toMove, const Score& first, const Score& second,
                        const Rows& rows) {
    std::string text;
    if (!toMove.empty()) {
        text += toMove + " turn :\n\n";
    }
    text += first.name + " Score:" + std::to_string(first.discs) + "\n";
    text += second.name + " Score:" + std::to_string(second.discs) + "\n\n";
    return text + boardText(rows, true);
}

std::string passScreen(const Score& first, const Score& second, const Rows& rows) {
    return clearSequence + "PASS!\n" + playingView("", first, second, rows);
}

std::string finishedScreen(const Rows& rows, const std::string& winnerLine, const Score& first,
                           const Score& second) {
    // The final screen uses the bare board, so no blank follows its right-hand bars, while
    // passScreen goes through playingView and has one. The score lines differ too: " scores :"
    // here, " Score:" there.
    return clearSequence + bareBoard(rows) + "Game Finished\n" + winnerLine + "\n" + first.name +
           " scores :" + std::to_string(first.discs) + "\n" + second.name +
           " scores :" + std::to_string(second.discs) + "\n";
}

std::vector<std::string> splitFrames(const std::string& output, const std::string& screenStart) {
    std::vector<std::string> frames;
    std::size_t start = 0;
    for (std::size_t at = output.find(screenStart); at != std::string::npos;
         at = output.find(screenStart, start)) {
        // The text before a marker becomes an entry and the marker itself is dropped: "a", clear,
        // "b" gives "a" and "b". Output that begins with a marker gets an empty first entry.
        // screenStart must not be empty, because start moves on by its size.
        frames.push_back(output.substr(start, at - start));
        start = at + screenStart.size();
    }
    // The rest is added even when it is empty, so the result has at least one entry and lastFrame
    // can call back() on it.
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
            // A CR goes in before every newline without a look at what precedes it, so text that
            // already has "\r\n" comes out with "\r\r\n".
            shown += '\r';
        }
        shown += c;
    }
    return shown;
}

namespace {

const std::string eraseLine = "\x1b[K";
const std::string eraseBelow = "\x1b[J";

bool startsAt(const std::string& text, std::size_t at, const std::string& part) {
    // Near the end of text, compare takes only the characters that are left, so a part that no
    // longer fits is simply unequal. The position must not lie beyond text.size(), where compare
    // throws.
    return text.compare(at, part.size(), part) == 0;
}

// The length of the erasing or the reset that stands at text[at], or 0.
std::size_t droppedAt(const std::string& text, std::size_t at) {
    for (const std::string* dropped : {&eraseLine, &eraseBelow, &leavingTerminal}) {
        if (startsAt(text, at, *dropped)) {
            return dropped->size();
        }
    }
    return 0;
}

}  // namespace

std::string sentToTerminal(const std::string& screens) {
    std::string sent;
    bool screenHasText = false;
    for (std::size_t k = 0; k < screens.size(); ++k) {
        if (startsAt(screens, k, clearSequence)) {
            // The rest of the window is erased only if the screen before printed something. A
            // clear at the very start, or one right after another clear, adds just the new
            // screen's start.
            sent += (screenHasText ? eraseBelow : "") + screenStartAtTerminal;
            screenHasText = false;
            // One less than the length, as the loop's own ++k takes the last step.
            k += clearSequence.size() - 1;
            continue;
        }
        // The new screen is drawn over the old one, so each line is erased as it is entered;
        // otherwise the tail of a longer old line would stay visible. "a\nb" becomes "a", CR LF,
        // the erase, "b".
        sent += screens[k] == '\n' ? "\r\n" + eraseLine : std::string(1, screens[k]);
        screenHasText = true;
    }
    return screens.empty() ? "" : sent + eraseBelow;
}

std::string fromTerminal(const std::string& text) {
    std::string plain;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // The start of a screen is matched as a whole, together with the erase that ends it. Left
        // to droppedAt, that erase would vanish and a bare cursor-home would remain in the text.
        if (startsAt(text, k, screenStartAtTerminal)) {
            plain += clearSequence;
            k += screenStartAtTerminal.size() - 1;
        } else if (const std::size_t erasing = droppedAt(text, k); erasing > 0) {
            // Only a CR directly before a newline is left out, and a lone CR is kept, which makes
            // this undo what onTerminal adds.
            k += erasing - 1;
        } else if (!(text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) {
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
        // With position 0, rfind tests only the start of the line. The frame's top and bottom
        // begin with corners, so they and all plain text are passed over.
        if (line.rfind(bar + " ", 0) != 0) {
            continue;
        }
        // The squares stand between the bars, one blank after each.
        std::istringstream drawn(line);
        std::string row;
        // Reading by words drops the blanks between squares, the one after the right-hand bar in
        // the playing view, and a CR at the line's end.
        for (std::string square; drawn >> square;) {
            if (square != bar) {
                row += squareOf(square);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

std::string shownAfter(const std::string& terminalOutput, int lines, int columns) {
    TerminalEmulator terminal(lines, columns);
    terminal.feed(terminalOutput);
    return terminal.text();
}

std::string shownFresh(const std::string& screenText, int lines, int columns) {
    TerminalEmulator terminal(lines, columns);
    // The text has bare newlines, so LF must also return the cursor here; otherwise each line
    // would start in the column where the last one ended.
    terminal.feed(screenText, true);
    return terminal.text();
}
