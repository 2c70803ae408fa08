// The game's output in libvterm.
#include "vterm_screen.h"

#include "terminal_text.h"

#include <vterm.h>

namespace {

int noteProperty(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) {
        static_cast<VtermScreen*>(user)->noteCursorVisible(value->boolean != 0);
    }
    return 1;
}

int noteLineScrolled(int, const VTermScreenCell*, void* user) {
    static_cast<VtermScreen*>(user)->noteScrolled();
    return 1;
}

const VTermScreenCallbacks callbacks = {
    nullptr, nullptr, nullptr, noteProperty, nullptr, nullptr, noteLineScrolled, nullptr,
};

}  // namespace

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
    vterm_input_write(vterm_, fed.data(), fed.size());
}

void VtermScreen::resize(int lines, int columns) {
    vterm_set_size(vterm_, lines, columns);
    lines_ = lines;
    columns_ = columns;
}

std::vector<std::string> VtermScreen::lines() const {
    const VTermScreen* screen = vterm_obtain_screen(vterm_);
    std::vector<std::string> shown;
    for (int row = 0; row < lines_; ++row) {
        std::string line;
        for (int column = 0; column < columns_;) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
            if (cell.chars[0] == 0) {
                line += ' ';
            }
            for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
                line += utf8Of(static_cast<char32_t>(cell.chars[k]));
            }
            column += cell.width > 0 ? cell.width : 1;
        }
        shown.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return shown;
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
    screen.feed(text, true);
    return screen.lines();
}
