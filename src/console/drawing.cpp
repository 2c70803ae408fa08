// Drawing a screen: the choice of how it goes out, and the size notice's words.
#include "console/drawing.h"

#include <algorithm>
#include <vector>

namespace {

// A view shown cut off or wrapped is of no use: it needs every row of its screen and the row
// the cursor rests on after them, and its frame unbroken. Where the size is not known, it is
// shown as it comes.
bool viewCutOff(const DrawingFacts& facts) {
    return facts.holdsView && facts.sizeKnown && (!facts.frameFits || facts.tallerThanWindow);
}

// A terminal that takes no control sequences gets each screen as it comes, the clear done its
// own way by the platform; only after the notice is the screen written again from its start.
Drawing plainDrawing(const DrawingFacts& facts) {
    return facts.noticeShown && facts.kept ? Drawing::whole : Drawing::asItComes;
}

}  // namespace

Drawing chooseDrawing(const DrawingFacts& facts) {
    if (!facts.atScreen) {
        return Drawing::asItComes;
    }
    if (viewCutOff(facts)) {
        return Drawing::sizeNotice;
    }
    if (!facts.overwrites) {
        return plainDrawing(facts);
    }
    // Without a size nothing can be laid out, and a screen not kept cannot be compared.
    if (!facts.sizeKnown || !facts.kept) {
        return Drawing::asItComes;
    }
    if (facts.tallerThanWindow) {
        return Drawing::wholeScrolled;
    }
    if (facts.noticeShown || !facts.shownIsOfWindow || !facts.anythingKnown) {
        return Drawing::whole;
    }
    return Drawing::difference;
}

std::string sizeNotice(std::int64_t linesNeeded, std::size_t columnsNeeded, int lines,
                       int columns) {
    const std::string words[] = {"Make",   "the",   "terminal",
                                 "at",     "least", std::to_string(linesNeeded),
                                 "lines",  "by",    std::to_string(columnsNeeded),
                                 "columns"};
    // Each row takes at least one character, so that the breaking ends.
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    std::vector<std::string> rows(1);
    for (std::string word : words) {
        if (!rows.back().empty() && rows.back().size() + 1 + word.size() > width) {
            rows.emplace_back();
        }
        if (!rows.back().empty()) {
            rows.back() += ' ';
        }
        while (rows.back().size() + word.size() > width) {
            const std::size_t room = width - rows.back().size();
            rows.back() += word.substr(0, room);
            word.erase(0, room);
            rows.emplace_back();
        }
        rows.back() += word;
    }
    const auto room = static_cast<std::size_t>(std::max(lines - 1, 1));
    std::string text;
    for (std::size_t row = 0; row < rows.size() && row < room; ++row) {
        text += rows[row];
        if (lines > 1) {
            text += '\n';
        }
    }
    return text;
}
