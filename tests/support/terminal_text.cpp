// Text as the tests' terminals read it.
#include "terminal_text.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <clocale>
#include <cwchar>
#include <locale.h>
#endif

namespace {

// What a first byte begins: the bytes of the whole form, and the range its second byte must
// be in, narrower after E0, ED, F0 and F4 (no form that is overlong, a surrogate or past
// U+10FFFF). Every byte after the second is 80 to BF.
struct Form {
    std::size_t length;  // 0: the byte begins no form
    unsigned char secondFrom;
    unsigned char secondTo;
};

Form formBegunBy(unsigned char first) {
    struct Leads {
        unsigned char from;
        unsigned char to;
        Form form;
    };
    static const Leads table[] = {
        {0x00, 0x7f, {1, 0, 0}},       {0xc2, 0xdf, {2, 0x80, 0xbf}}, {0xe0, 0xe0, {3, 0xa0, 0xbf}},
        {0xe1, 0xec, {3, 0x80, 0xbf}}, {0xed, 0xed, {3, 0x80, 0x9f}}, {0xee, 0xef, {3, 0x80, 0xbf}},
        {0xf0, 0xf0, {4, 0x90, 0xbf}}, {0xf1, 0xf3, {4, 0x80, 0xbf}}, {0xf4, 0xf4, {4, 0x80, 0x8f}},
    };
    for (const Leads& leads : table) {
        if (first >= leads.from && first <= leads.to) {
            return leads.form;
        }
    }
    return {0, 0, 0};
}

#ifdef _WIN32
// No C library width there: the ranges of the marks and wide characters the tests use.
int widthOfTestCharacters(char32_t code) {
    struct Span {
        char32_t from;
        char32_t to;
        int width;
    };
    static const Span spans[] = {
        {0x0300, 0x036f, 0},   {0x200b, 0x200f, 0}, {0x20d0, 0x20ff, 0},   {0xfe00, 0xfe0f, 0},
        {0xfe20, 0xfe2f, 0},   {0x1100, 0x115f, 2}, {0x2e80, 0x303e, 2},   {0x3041, 0x4dbf, 2},
        {0x4e00, 0xa4cf, 2},   {0xac00, 0xd7a3, 2}, {0xf900, 0xfaff, 2},   {0xfe30, 0xfe4f, 2},
        {0xff00, 0xff60, 2},   {0xffe0, 0xffe6, 2}, {0x1f300, 0x1f64f, 2}, {0x1f900, 0x1f9ff, 2},
        {0x20000, 0x3fffd, 2},
    };
    for (const Span& span : spans) {
        if (code >= span.from && code <= span.to) {
            return span.width;
        }
    }
    return 1;
}
#else
// The C library's width under C.UTF-8, whatever locale the test runs in; the locale in use is
// put back at once.
int libraryWidth(char32_t code) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (utf8 == locale_t{}) {
        ADD_FAILURE() << "no C.UTF-8 locale to count the columns of characters with";
        return 1;
    }
    const locale_t before = uselocale(utf8);
    const int width = wcwidth(static_cast<wchar_t>(code));
    uselocale(before);
    // No width for a control or a code point not assigned: a terminal still shows a cell.
    return width < 0 ? 1 : width;
}
#endif

}  // namespace

TerminalCharacter readTerminalCharacter(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
    const Form form = formBegunBy(byte(0));
    if (form.length == 0) {
        return {TerminalCharacter::broken, replacementCode, 1};
    }
    // The lead's own bits: fewer the longer the form.
    char32_t code = byte(0) & (0xffu >> (form.length == 1 ? 1 : form.length + 1));
    for (std::size_t k = 1; k < form.length; ++k) {
        if (at + k >= bytes.size()) {
            return {TerminalCharacter::unfinished, 0, k};
        }
        const unsigned char from = k == 1 ? form.secondFrom : 0x80;
        const unsigned char to = k == 1 ? form.secondTo : 0xbf;
        if (byte(k) < from || byte(k) > to) {
            return {TerminalCharacter::broken, replacementCode, 1};
        }
        code = (code << 6) | (byte(k) & 0x3fu);
    }
    return {TerminalCharacter::whole, code, form.length};
}

std::string utf8Of(char32_t code) {
    if (code < 0x80) {
        return std::string(1, static_cast<char>(code));
    }
    const std::size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    std::string bytes(length, '\0');
    for (std::size_t k = length - 1; k > 0; --k) {
        bytes[k] = static_cast<char>(0x80 | (code & 0x3f));
        code >>= 6;
    }
    // As many high bits set in the lead as the form has bytes.
    bytes[0] = static_cast<char>(((0xff00u >> length) & 0xffu) | code);
    return bytes;
}

int terminalWidth(char32_t code) {
    if (code >= 0x20 && code < 0x7f) {
        return 1;
    }
#ifdef _WIN32
    return widthOfTestCharacters(code);
#else
    return libraryWidth(code);
#endif
}
