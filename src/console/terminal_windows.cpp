// Terminal on Windows: the console API for keys, UTF-8 output and the screen, and a control
// handler that gives the console back as it was whichever way the program ends.
#include "console/terminal.h"
#include "console/windows_console_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <windows.h>

// Older SDKs do not name it; consoles that do not know it refuse it, which is checked.
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#ifndef DISABLE_NEWLINE_AUTO_RETURN
#define DISABLE_NEWLINE_AUTO_RETURN 0x0008
#endif

namespace {

// What the program finds at start-up and gives back at exit. The code page and the modes
// belong to the console window, not to the process: left changed, they stay changed for the
// shell and for every program run after this one.
struct ConsoleState {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    bool inputIsConsole = false;
    bool outputIsConsole = false;
    DWORD outputMode = 0;
    DWORD inputMode = 0;
    UINT outputCodePage = 0;  // 0: no console to give one back to
};

ConsoleState saved;
bool opened = false;
std::atomic<bool> outputModeChanged{false};
std::atomic<bool> codePageChanged{false};
std::atomic<bool> inputModeChanged{false};
bool virtualTerminal = false;
// The console leaves a LF to move the cursor down only, so that a line as wide as the window
// is not followed by a blank one; each newline is written as CR LF.
bool newlineWithoutReturn = false;
// Held around each write to the console and around the control handler's restore, which runs
// on a thread of its own: the handler never changes the modes in the middle of a write, and
// ends the program holding it, so nothing is written after it. Reentrant: a write that fails
// restores the console on its way out.
// Made before main, so that a restore that comes before the console is opened (the end of a
// script's input) finds it ready.
struct ConsoleSection {
    CRITICAL_SECTION section;
    ConsoleSection() { InitializeCriticalSection(&section); }
};
ConsoleSection consoleSection;

class ConsoleLock {
public:
    ConsoleLock() { EnterCriticalSection(&consoleSection.section); }
    ~ConsoleLock() { LeaveCriticalSection(&consoleSection.section); }
    ConsoleLock(const ConsoleLock&) = delete;
    ConsoleLock& operator=(const ConsoleLock&) = delete;
};
// The console's state, said once: the mode the program has set and whether the cursor is
// hidden. The control handler, on a thread of its own, reads both.
std::atomic<TerminalMode> modeInUse{TerminalMode::asFound};
std::atomic<bool> cursorHidden{false};
// A key read saw the window's buffer resized: the console may have cut or reflowed the
// screen, which is to be drawn again.
bool resizeSeen = false;

bool inKeyMode() {
    return modeInUse == TerminalMode::key;
}

// Bytes already taken from the console but not yet handed to the reader: the rest of a
// translated key, or of a line converted to UTF-8.
std::string pendingInput;
// The first bytes of a UTF-8 character that ended one write to the console; the next write
// brings the rest. The game's output is whole UTF-8, so none are left at the end.
std::string heldOutput;
// The first half of a surrogate pair that ended one console read; its second half begins
// the next.
wchar_t pendingHighSurrogate = 0;

// Exit statuses as a POSIX shell reports the matching signals: Ctrl-C like SIGINT, a closed
// window or an ended session like SIGHUP.
constexpr int interruptedStatus = 130;
constexpr int hungUpStatus = 129;
// Output piped to a program that has ended: as SIGPIPE ends the game on POSIX.
constexpr int brokenPipeStatus = 141;

void showCursor() {
    if (cursorHidden.exchange(false) && virtualTerminal) {
        static const wchar_t show[] = L"\x1b[?25h";
        DWORD written = 0;
        WriteConsoleW(saved.output, show, static_cast<DWORD>(sizeof show / sizeof show[0] - 1),
                      &written, nullptr);
    }
}

void restoreConsole() {
    const ConsoleLock lock;
    modeInUse = TerminalMode::asFound;
    showCursor();
    if (codePageChanged.exchange(false)) {
        SetConsoleOutputCP(saved.outputCodePage);
    }
    if (outputModeChanged.exchange(false)) {
        SetConsoleMode(saved.output, saved.outputMode);
    }
    if (inputModeChanged.exchange(false)) {
        SetConsoleMode(saved.input, saved.inputMode);
    }
}

// Like _exit on POSIX: the console is put back and nothing else runs, so no exit handler
// races the main thread over the output buffer. The lock is held to the end, so that no write
// of the main thread comes after the restore.
[[noreturn]] void leaveWith(int status) {
    EnterCriticalSection(&consoleSection.section);
    restoreConsole();
    _exit(status);
}

// The game ends with the console given back and the reason told.
[[noreturn]] void leaveWithReason(const char* what, DWORD error) {
    EnterCriticalSection(&consoleSection.section);
    restoreConsole();
    char reason[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reason, sizeof reason, nullptr);
    std::string message = std::string("reversi: ") + what + ": ";
    message.append(reason, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    message += "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()),
              &written, nullptr);
    _exit(1);
}

// Output that cannot be written (a full disk, a console gone): playing on blind would show
// the user nothing.
[[noreturn]] void leaveOnWriteError(DWORD error) {
    leaveWithReason("cannot write to standard output", error);
}

// Input that cannot be read is no end of input.
[[noreturn]] void leaveOnReadError(DWORD error) {
    leaveWithReason("cannot read standard input", error);
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI leaveOnControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        leaveWith(interruptedStatus);
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        leaveWith(hungUpStatus);
    default:
        return FALSE;
    }
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

void saveState() {
    if (opened) {
        return;
    }
    opened = true;
    saved.input = GetStdHandle(STD_INPUT_HANDLE);
    saved.output = GetStdHandle(STD_OUTPUT_HANDLE);
    saved.inputIsConsole = isConsole(saved.input);
    saved.outputIsConsole = isConsole(saved.output);
    if (saved.outputIsConsole) {
        GetConsoleMode(saved.output, &saved.outputMode);
    }
    if (saved.inputIsConsole) {
        GetConsoleMode(saved.input, &saved.inputMode);
    }
    saved.outputCodePage = GetConsoleOutputCP();
}

ConsoleCursor cursorOf(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    return {info.dwCursorPosition.X, info.dwCursorPosition.Y};
}

// Writes the probe at the start of the cursor's row and tells whether the console moved the
// cursor as the sequence says. Then blanks what a console that shows the sequence as text
// printed, and puts the cursor back where it was.
bool consoleActsOnProbe() {
    CONSOLE_SCREEN_BUFFER_INFO found;
    if (!GetConsoleScreenBufferInfo(saved.output, &found)) {
        return false;
    }
    const COORD rowStart{0, found.dwCursorPosition.Y};
    CONSOLE_SCREEN_BUFFER_INFO before;
    CONSOLE_SCREEN_BUFFER_INFO after;
    DWORD done = 0;
    const bool tried = SetConsoleCursorPosition(saved.output, rowStart) &&
                       GetConsoleScreenBufferInfo(saved.output, &before) &&
                       WriteConsoleW(saved.output, cursorRightProbe.data(),
                                     static_cast<DWORD>(cursorRightProbe.size()), &done, nullptr) &&
                       GetConsoleScreenBufferInfo(saved.output, &after);
    FillConsoleOutputCharacterW(saved.output, L' ', static_cast<DWORD>(cursorRightProbe.size()),
                                rowStart, &done);
    SetConsoleCursorPosition(saved.output, found.dwCursorPosition);
    return tried && consoleTakesSequences(cursorOf(before), cursorOf(after), found.dwSize.X);
}

// Lets the console itself act on control sequences, so the clear screen is the same bytes as
// on every other terminal. Consoles older than Windows 10 refuse; they get the console API.
// Some take the mode and still show every sequence as text (wine's console window): tried
// once, they get what a console that refuses it gets.
void enableVirtualTerminal() {
    if (!saved.outputIsConsole) {
        return;
    }
    const DWORD wanted =
        saved.outputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    outputModeChanged = true;
    // Without DISABLE_NEWLINE_AUTO_RETURN a line exactly as wide as the window is followed by
    // a blank one, and the board scrolls. Consoles that do not know it take the rest alone.
    if (SetConsoleMode(saved.output, wanted | DISABLE_NEWLINE_AUTO_RETURN)) {
        virtualTerminal = true;
        newlineWithoutReturn = true;
    } else {
        virtualTerminal = SetConsoleMode(saved.output, wanted) != 0;
        newlineWithoutReturn =
            virtualTerminal && (saved.outputMode & DISABLE_NEWLINE_AUTO_RETURN) != 0;
    }
    if (virtualTerminal && !consoleActsOnProbe()) {
        SetConsoleMode(saved.output, saved.outputMode);
        virtualTerminal = false;
        newlineWithoutReturn = false;
    }
    if (!virtualTerminal) {
        outputModeChanged = false;
    }
}

void clearByConsoleApi() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(saved.output, &info)) {
        return;
    }
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home{0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterW(saved.output, L' ', cells, home, &done);
    FillConsoleOutputAttribute(saved.output, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(saved.output, home);
}

// Writes UTF-8 as UTF-16, which the console shows right whatever its code page, and which
// avoids the old consoles that count characters instead of bytes in a UTF-8 WriteFile.
void writeToConsole(std::string_view text) {
    // Converted in whole characters only: a character cut between two writes (a file shown
    // in blocks) would otherwise show as two replacement characters.
    std::string joined;
    if (!heldOutput.empty()) {
        joined = heldOutput;
        joined.append(text);
        text = joined;
    }
    const std::size_t whole = wholeCharactersLength(text);
    heldOutput.assign(text.substr(whole));
    text = text.substr(0, whole);
    if (text.empty()) {
        return;
    }
    const int length = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (wide <= 0) {
        return;
    }
    std::wstring converted(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, converted.data(), wide);
    const wchar_t* next = converted.data();
    DWORD left = static_cast<DWORD>(converted.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(saved.output, next, left, &written, nullptr)) {
            leaveOnWriteError(GetLastError());
        }
        if (written == 0) {
            leaveOnWriteError(ERROR_WRITE_FAULT);
        }
        next += written;
        left -= written;
    }
}

void writeToFile(const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(saved.output, data, chunk, &written, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
                error == ERROR_PIPE_NOT_CONNECTED) {
                // Nobody will see another screen, so playing on blind is pointless.
                leaveWith(brokenPipeStatus);
            }
            leaveOnWriteError(error);
        }
        if (written == 0) {
            leaveOnWriteError(ERROR_WRITE_FAULT);
        }
        data += written;
        size -= written;
    }
}

// A key that types no character, as the escape sequence a VT terminal sends for it, so that
// the portable decoder reads both alike. Keys without an arrow's meaning still make one
// complete sequence each, which the decoder takes as one other key.
std::string sequenceForKey(WORD key) {
    switch (key) {
    case VK_UP:
        return "\x1b[A";
    case VK_DOWN:
        return "\x1b[B";
    case VK_RIGHT:
        return "\x1b[C";
    case VK_LEFT:
        return "\x1b[D";
    default:
        return "\x1b[" + std::to_string(key) + "~";
    }
}

// Pressed alone they type nothing, and a terminal sends nothing for them.
bool isModifier(WORD key) {
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

std::string toUtf8(const wchar_t* units, int count) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, units, count, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units, count, text.data(), bytes, nullptr, nullptr);
    return text;
}

// A character beyond the first 65,536 comes as two key events, one for each half of its
// surrogate pair; the first half waits here for the second.
wchar_t keyHighSurrogate = 0;

std::string characterTyped(wchar_t unit) {
    if (unit >= 0xd800 && unit <= 0xdbff) {
        keyHighSurrogate = unit;
        return "";
    }
    const wchar_t pair[2] = {keyHighSurrogate, unit};
    const bool whole = keyHighSurrogate != 0 && unit >= 0xdc00 && unit <= 0xdfff;
    keyHighSurrogate = 0;
    return whole ? toUtf8(pair, 2) : toUtf8(&unit, 1);
}

// What one console input event types, as a VT terminal would send it: a character in UTF-8,
// so that é is one key as it is there; Alt and a character as Escape and the character; a key
// without a character as its escape sequence; nothing for a key let go, a modifier alone or
// the mouse.
std::string typedBy(const KEY_EVENT_RECORD& key) {
    const wchar_t unit = key.uChar.UnicodeChar;
    // A character entered as Alt and its code on the number pad comes as Alt is let go.
    const bool altCode = !key.bKeyDown && key.wVirtualKeyCode == VK_MENU && unit != 0;
    if (!key.bKeyDown && !altCode) {
        return "";
    }
    if (unit == 0) {
        return isModifier(key.wVirtualKeyCode) ? "" : sequenceForKey(key.wVirtualKeyCode);
    }
    // With the console's own Ctrl-C handling switched off, Ctrl-C comes as a key; it still
    // ends the game, as at a line read.
    if (unit == 3) {
        leaveWith(interruptedStatus);
    }
    std::string typed = characterTyped(unit);
    const DWORD state = key.dwControlKeyState;
    const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    // AltGr comes as Ctrl and Alt together, and types a character of its own (@, €).
    const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    if (alt && !ctrl && !altCode && !typed.empty()) {
        typed.insert(0, 1, '\x1b');
    }
    std::string repeated = typed;
    for (WORD more = 1; more < key.wRepeatCount; ++more) {
        repeated += typed;
    }
    return repeated;
}

// Takes one console input event into the pending input; ends the program when the console
// cannot be read.
void takeInputEvent() {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(saved.input, &record, 1, &got)) {
        leaveOnReadError(GetLastError());
    }
    if (got == 1 && record.EventType == KEY_EVENT) {
        pendingInput += typedBy(record.Event.KeyEvent);
    } else if (got == 1 && record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resizeSeen = true;
    }
}

// The events the console holds already, taken without waiting.
void takeEventsWaiting() {
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(saved.input, &waiting) && waiting > 0) {
        takeInputEvent();
    }
}

// One key press without echo, from the console's input events, with every event that came
// in the same batch: a CR and a LF of one paste then reach the reader in one read, as they
// would from a terminal, and make one Enter.
void readKeyFromConsole() {
    while (pendingInput.empty() && !resizeSeen) {
        takeInputEvent();
    }
    takeEventsWaiting();
}

using Clock = std::chrono::steady_clock;

// What is left of the time until the deadline, for the wait calls; none once it has passed.
DWORD millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

// True when a key is typed before the deadline, taking the events before it.
bool keyBefore(Clock::time_point deadline) {
    for (;;) {
        DWORD waiting = 0;
        while (pendingInput.empty() && GetNumberOfConsoleInputEvents(saved.input, &waiting) &&
               waiting > 0) {
            takeInputEvent();
        }
        const DWORD left = millisecondsUntil(deadline);
        if (!pendingInput.empty() || left == 0) {
            return !pendingInput.empty();
        }
        WaitForSingleObject(saved.input, left);
    }
}

// Line reads: the console's own echo and line editing, and Ctrl-C as a signal, whatever mode
// a program run before left the console's input in. Key reads also learn of a resized window,
// to draw the screen again.
void useLineInput() {
    const DWORD wanted = saved.inputMode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                         ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
    if (saved.inputIsConsole && wanted != saved.inputMode && !inputModeChanged) {
        inputModeChanged = SetConsoleMode(saved.input, wanted) != 0;
    }
}

// One typed line, echoed and edited by the console, read as UTF-16 and handed on as UTF-8,
// so that a name typed with letters beyond ASCII reaches the screen and the history file in
// the encoding everything else uses.
bool readLineFromConsole() {
    constexpr DWORD chunk = 1024;
    wchar_t units[chunk + 1];
    for (;;) {
        DWORD offset = 0;
        if (pendingHighSurrogate != 0) {
            units[0] = pendingHighSurrogate;
            pendingHighSurrogate = 0;
            offset = 1;
        }
        DWORD got = 0;
        if (!ReadConsoleW(saved.input, units + offset, chunk, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_OPERATION_ABORTED) {
                continue;  // Ctrl-C: the control handler is ending the program
            }
            leaveOnReadError(error);
        }
        if (got == 0) {
            // Also what Ctrl-C leaves behind; wait for the handler rather than take it as
            // the end of the input.
            Sleep(10);
            continue;
        }
        got += offset;
        // Ctrl-Z at the start of a line is the console's end of input.
        if (units[0] == 0x1a) {
            return false;
        }
        if (units[got - 1] >= 0xd800 && units[got - 1] <= 0xdbff) {
            pendingHighSurrogate = units[got - 1];
            --got;
            if (got == 0) {
                continue;
            }
        }
        const int count = static_cast<int>(got);
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, units, count, nullptr, 0, nullptr, nullptr);
        pendingInput.assign(static_cast<std::size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, units, count, pendingInput.data(), bytes, nullptr, nullptr);
        return true;
    }
}

// A pipe or a file: bytes as they come, as on POSIX.
std::size_t readFromFile(char* buffer, std::size_t size) {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(saved.input, buffer, chunk, &got, nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_BROKEN_PIPE) {
            leaveOnReadError(error);
        }
        return 0;  // the program writing the pipe has ended: the end of the input
    }
    return got;
}

}  // namespace

void terminalOpen() {
    saveState();
    enableVirtualTerminal();
    SetConsoleCtrlHandler(leaveOnControl, TRUE);
}

bool terminalIsInput() {
    saveState();
    return saved.inputIsConsole;
}

// Key events are read one by one, unechoed, whatever the console's input mode; a line read
// uses the console's own echo and editing.
void terminalUse(TerminalMode mode) {
    saveState();
    if (!saved.inputIsConsole || modeInUse == mode) {
        return;
    }
    if (mode == TerminalMode::asFound) {
        terminalRestore();
        return;
    }
    modeInUse = mode;
    if (mode == TerminalMode::line) {
        useLineInput();
    }
}

void terminalNoteCursorHidden(bool hidden) {
    cursorHidden = hidden;
}

TerminalRead terminalRead(char* buffer, std::size_t size) {
    saveState();
    if (size == 0) {
        return {};
    }
    // Started without standard input (reversi <&- in a POSIX shell for Windows).
    if (saved.input == INVALID_HANDLE_VALUE || saved.input == nullptr) {
        leaveOnReadError(ERROR_INVALID_HANDLE);
    }
    if (pendingInput.empty()) {
        if (!saved.inputIsConsole) {
            return {readFromFile(buffer, size), false};
        }
        if (inKeyMode()) {
            readKeyFromConsole();
        } else if (!readLineFromConsole()) {
            return {};
        }
    }
    // Keys typed with the resize wait for the redraw, as they would on POSIX.
    if (resizeSeen) {
        resizeSeen = false;
        return {0, true};
    }
    const std::size_t count = pendingInput.size() < size ? pendingInput.size() : size;
    pendingInput.copy(buffer, count);
    pendingInput.erase(0, count);
    return {count, false};
}

bool terminalByteBefore(std::chrono::steady_clock::time_point deadline) {
    saveState();
    if (!pendingInput.empty()) {
        return true;
    }
    if (saved.inputIsConsole) {
        // A line read has the rest of its line typed already.
        return !inKeyMode() || keyBefore(deadline);
    }
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(saved.input, nullptr, 0, nullptr, &available, nullptr)) {
            return true;  // a file, or a closed pipe: a read answers at once
        }
        if (available > 0) {
            return true;
        }
        if (millisecondsUntil(deadline) == 0) {
            return false;
        }
        Sleep(1);
    }
}

void terminalDropTyped() {
    saveState();
    if (!saved.inputIsConsole) {
        return;
    }
    pendingInput.clear();
    pendingHighSurrogate = 0;
    keyHighSurrogate = 0;
    FlushConsoleInputBuffer(saved.input);
}

bool terminalIsOutput() {
    saveState();
    return saved.outputIsConsole;
}

// Only a console that acts on control sequences itself; an older one gets the clear screen
// through the console API, which keeps no copy of the old screen in the scrollback anyway.
bool terminalOverwrites() {
    saveState();
    return saved.outputIsConsole && virtualTerminal;
}

// The window, not the buffer: the buffer holds the scrollback too.
bool terminalSize(int& lines, int& columns) {
    saveState();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!saved.outputIsConsole || !GetConsoleScreenBufferInfo(saved.output, &info)) {
        return false;
    }
    lines = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    return lines > 0 && columns > 0;
}

void terminalWrite(const char* data, std::size_t size) {
    saveState();
    const ConsoleLock lock;
    if (!saved.outputIsConsole) {
        writeToFile(data, size);
        return;
    }
    std::string withReturns;
    std::string_view text(data, size);
    if (newlineWithoutReturn) {
        withReturns = withCarriageReturns(text);
        text = withReturns;
    }
    if (virtualTerminal) {
        writeToConsole(text);
        return;
    }
    // A console without control sequences: the clear screen through the console API.
    for (std::size_t at = text.find(clearSequence); at != std::string_view::npos;
         at = text.find(clearSequence)) {
        writeToConsole(text.substr(0, at));
        clearByConsoleApi();
        text.remove_prefix(at + clearSequence.size());
    }
    writeToConsole(text);
}

void terminalRestore() {
    restoreConsole();
}

// No SI: a console that does not know that control would show it as a glyph.
std::string_view terminalModeResetSequence() {
    return "\x1b[4l\x1b[?6l\x1b[r\x1b[?7h\x1b[0m\x1b(B";
}

void terminalUtf8() {
    saveState();
    if (saved.outputCodePage == 0 || saved.outputCodePage == CP_UTF8) {
        return;
    }
    if (SetConsoleOutputCP(CP_UTF8)) {
        codePageChanged = true;
    }
}
