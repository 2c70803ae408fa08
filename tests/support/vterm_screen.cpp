// The game's output in libvterm.
#include "vterm_screen.h"

#include "terminal_text.h"

#include <algorithm>
#include <vterm.h>

namespace {

// libvterm calls plain functions and hands back as user the pointer registered with them, here the
// VtermScreen. Returning 1 accepts the properties that are not noted as well.
int noteProperty(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) {
        static_cast<VtermScreen*>(user)->noteCursorVisible(value->boolean != 0);
    }
    return 1;
}

int noteDamage(VTermRect rect, void* user) {
    static_cast<VtermScreen*>(user)->noteWritten(rect.start_row, rect.end_row, rect.start_col,
                                                 rect.end_col);
    return 1;
}

// Called for a line pushed off the top of the screen into the history; its cells are not kept,
// only counted.
int noteLineScrolled(int, const VTermScreenCell*, void* user) {
    static_cast<VtermScreen*>(user)->noteScrolled();
    return 1;
}

// Adds a colour in the extended form, 38 for the text (base 30) and 48 for the background (base
// 40). Palette colour 1 as text gives "38;5;1", and pure red as background "48;2;255;0;0". A
// default colour adds nothing, so a plain cell keeps an empty string.
void addColour(std::string& codes, const VTermColor& colour, bool isDefault, int base) {
    if (isDefault) {
        return;
    }
    codes += codes.empty() ? "" : ";";
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        codes += std::to_string(base + 8) + ";5;" + std::to_string(colour.indexed.idx);
    } else {
        codes += std::to_string(base + 8) + ";2;" + std::to_string(colour.rgb.red) + ";" +
                 std::to_string(colour.rgb.green) + ";" + std::to_string(colour.rgb.blue);
    }
}

// The SGR parameters that give a cell its attributes; empty for a plain cell.
std::string attributesOf(const VTermScreenCell& cell) {
    std::string codes;
    const auto add = [&codes](bool on, const std::string& code) {
        if (on) {
            codes += (codes.empty() ? "" : ";") + code;
        }
    };
    const VTermScreenCellAttrs& attributes = cell.attrs;
    add(attributes.bold != 0, "1");
    add(attributes.italic != 0, "3");
    // The underline is a style number, not a flag, so a single and a double one read differently:
    // "4:1" and "4:2".
    add(attributes.underline != 0, "4:" + std::to_string(attributes.underline));
    add(attributes.blink != 0, "5");
    add(attributes.reverse != 0, "7");
    add(attributes.strike != 0, "9");
    add(attributes.font != 0, std::to_string(10 + attributes.font));
    addColour(codes, cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), 30);
    addColour(codes, cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), 40);
    return codes;
}

// The entries stand in the order of libvterm's struct, so a new one must go in its own place.
// libvterm keeps the pointer, which is why the table lives as long as the program. Without a
// callback for moved rectangles, cells moved by a scroll are reported as damage too.
const VTermScreenCallbacks callbacks = {
    noteDamage, nullptr, nullptr, noteProperty, nullptr, nullptr, noteLineScrolled, nullptr,
};

}  // namespace

// The callbacks are set before the reset, which may already call them; the members they change
// have their starting values by then. The reset also makes the screen ready for its first bytes.
VtermScreen::VtermScreen(int lines, int columns)
    : vterm_(vterm_new(lines, columns)), lines_(lines), columns_(columns) {
    vterm_set_utf8(vterm_, 1);
    VTermScreen* screen = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
}

VtermScreen::~VtermScreen() {
    vterm_free(vterm_);
}

void VtermScreen::feed(const std::string& bytes, bool newlineAsCrLf) {
    std::string fed;
    for (const char byte : bytes) {
        if (byte == '\n' && newlineAsCrLf) {
            fed += '\r';
        }
        fed += byte;
    }
    // In pieces: libvterm takes the characters of one write on its stack.
    constexpr std::size_t piece = 1 << 16;
    // A piece may end inside a character or an escape sequence, as libvterm carries its state over
    // to the next write. 100000 bytes go in as 65536 and then 34464.
    for (std::size_t at = 0; at < fed.size(); at += piece) {
        vterm_input_write(vterm_, fed.data() + at, std::min(piece, fed.size() - at));
    }
}

void VtermScreen::resize(int lines, int columns) {
    vterm_set_size(vterm_, lines, columns);
    // Kept in step with libvterm's size, as lines() and takeWritten() measure the window by these.
    lines_ = lines;
    columns_ = columns;
}

// Each row is read twice over: first its cells are collected and the last one worth showing is
// found, then the text is joined up to there.
std::vector<std::string> VtermScreen::lines() const {
    const VTermScreen* screen = vterm_obtain_screen(vterm_);
    std::vector<std::string> shown;
    for (int row = 0; row < lines_; ++row) {
        struct Shown {
            std::string text;
            std::string attributes;
        };
        std::vector<Shown> cells;
        std::size_t kept = 0;  // up to the last cell that is not a plain blank
        for (int column = 0; column < columns_;) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
            // A cell that was never written or was erased has no characters and reads as a space,
            // just like a space that was printed.
            Shown one{cell.chars[0] == 0 ? " " : "", attributesOf(cell)};
            for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
                one.text += utf8Of(static_cast<char32_t>(cell.chars[k]));
            }
            // For "a b" followed by plain blanks this ends at 3: the blank in the middle stays,
            // those at the end go. A blank in reverse video counts as shown.
            kept = one.text != " " || !one.attributes.empty() ? cells.size() + 1 : kept;
            cells.push_back(one);
            // A wide character moves on by two columns, so its right half is not read as a cell of
            // its own. The step is at least 1, or the loop would not end.
            column += cell.width > 0 ? cell.width : 1;
        }
        std::string line;
        std::string attributes;
        for (std::size_t k = 0; k < kept; ++k) {
            // A sequence is written only where the attributes change: plain a, bold b, plain c
            // gives a, ESC [ 1 m, b, ESC [ m, c.
            if (cells[k].attributes != attributes) {
                attributes = cells[k].attributes;
                line += "\x1b[" + attributes + "m";
            }
            line += cells[k].text;
        }
        // Attributes still on after the last kept cell are closed here, so each row reads on its
        // own, beginning plain.
        shown.push_back(attributes.empty() ? line : line + "\x1b[m");
    }
    return shown;
}

VtermScreen::Cell VtermScreen::cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vterm_obtain_screen(vterm_), VTermPos{row, column}, &cell);
    // Unlike in lines(), the sequence is there for a plain cell too: a plain A reads as ESC [ m A.
    Cell shown{"\x1b[" + attributesOf(cell) + "m" + (cell.chars[0] == 0 ? " " : ""), cell.width};
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
        shown.shown += utf8Of(static_cast<char32_t>(cell.chars[k]));
    }
    return shown;
}

// A damage may come in the middle of a resize, for the new size.
void VtermScreen::noteWritten(int startRow, int endRow, int startColumn, int endColumn) {
    // The ends are exclusive: rows 2 to 3 and columns 5 to 8 mark columns 5, 6 and 7 of row 2.
    // Rows grow only as far as they were written, so their lengths may differ, and they never
    // shrink here.
    written_.resize(std::max(written_.size(), static_cast<std::size_t>(endRow)));
    for (int row = startRow; row < endRow; ++row) {
        std::vector<bool>& columns = written_[static_cast<std::size_t>(row)];
        columns.resize(std::max(columns.size(), static_cast<std::size_t>(endColumn)));
        for (int column = startColumn; column < endColumn; ++column) {
            columns[static_cast<std::size_t>(column)] = true;
        }
    }
}

// The answer has the window's present size whatever was noted: cells beyond a short row count as
// not written, and those outside a window made smaller are dropped.
std::vector<std::vector<bool>> VtermScreen::takeWritten() {
    std::vector<std::vector<bool>> taken(static_cast<std::size_t>(lines_),
                                         std::vector<bool>(static_cast<std::size_t>(columns_)));
    for (std::size_t row = 0; row < taken.size() && row < written_.size(); ++row) {
        for (std::size_t column = 0; column < taken[row].size() && column < written_[row].size();
             ++column) {
            taken[row][column] = written_[row][column];
        }
    }
    written_.clear();
    return taken;
}

int VtermScreen::cursorLine() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row;
}

int VtermScreen::cursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col;
}

std::vector<std::string> vtermShows(const std::string& text, int lines, int columns) {
    VtermScreen screen(lines, columns);
    // Piped output has bare LFs, which move down without going back to the first column: "ab", LF,
    // "cd" would put the c under the column after b.
    screen.feed(text, true);
    return screen.lines();
}
