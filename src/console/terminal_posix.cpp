// Terminal on POSIX systems: termios for single keys, and signal handlers that give the
// terminal back its modes whichever way the program ends.
#include "console/terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct termios savedModes;
struct termios lineModes;
struct termios keyModes;
volatile sig_atomic_t haveSavedModes = 0;
// The terminal's state, said once: the mode the program uses (a TerminalMode), whether the
// terminal may be in the program's modes now, and whether the cursor is hidden. The signal
// handlers read them, to give the terminal back as found. The mode in use outlives a stop:
// the terminal is given back before it and set again after it, before the next byte is taken.
volatile sig_atomic_t modeInUse = static_cast<sig_atomic_t>(TerminalMode::asFound);
volatile sig_atomic_t modesSet = 0;
volatile sig_atomic_t cursorHidden = 0;
// Set by the signal handlers, which interrupt a read; the read then reports that the screen
// is to be drawn again.
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
int inputIsTty = -1;
int outputIsTty = -1;
// Standard input was closed when the program started (reversi <&-): an input that cannot be
// read, told at the first read.
bool inputClosedAtStart = false;

TerminalMode modeIn(sig_atomic_t recorded) {
    return static_cast<TerminalMode>(recorded);
}

const struct termios& modesFor(TerminalMode mode) {
    return mode == TerminalMode::key    ? keyModes
           : mode == TerminalMode::line ? lineModes
                                        : savedModes;
}

// True unless another process group has the terminal: the program was continued in the
// background (bg). From there a change of modes would stop it (SIGTTOU), or, with that signal
// ignored, change them under the shell. A terminal that is not the program's controlling
// one, or one that has hung up, has no foreground to wait for. Async-signal-safe.
bool haveTerminal() {
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground < 0 || foreground == getpgrp();
}

// Async-signal-safe: a write straight to the terminal, whatever the console holds.
void writeToTerminal(const char* text, std::size_t length) {
    if (outputIsTty == 1) {
        [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, text, length);
    }
}

// Shows the cursor again if the program hid it. Async-signal-safe.
void showCursor() {
    if (cursorHidden != 0) {
        static const char show[] = "\x1b[?25h";
        writeToTerminal(show, sizeof show - 1);
        cursorHidden = 0;
    }
}

// The one way the terminal is given back as found, its cursor shown: on every way out and
// before a stop. Any number of calls; async-signal-safe. TCSANOW: waiting for the output to
// drain would hang on a terminal whose output is stopped. A program in the background leaves
// the terminal to the group that has it.
void giveTerminalBack() {
    if (!haveTerminal()) {
        return;
    }
    if (modesSet != 0) {
        while (tcsetattr(STDIN_FILENO, TCSANOW, &savedModes) != 0 && errno == EINTR) {
        }
        modesSet = 0;
    }
    showCursor();
}

// Puts the terminal in the modes of the mode in use, once the program has the terminal; the
// next read sets them otherwise. A stop during the change would find the terminal half
// known, so it waits until the change is made.
void setModesInUse() {
    const TerminalMode mode = modeIn(modeInUse);
    if (haveSavedModes == 0 || mode == TerminalMode::asFound || !haveTerminal()) {
        return;
    }
    sigset_t stop;
    sigset_t before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_BLOCK, &stop, &before);
    // Marked first: a signal that ends the program during the change still gives it back.
    modesSet = 1;
    // TCSADRAIN keeps what the user has typed ahead; TCSAFLUSH would throw it away. A change
    // interrupted by a signal is made again.
    while (tcsetattr(STDIN_FILENO, TCSADRAIN, &modesFor(mode)) != 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

extern "C" void leaveOnSignal(int signal) {
    giveTerminalBack();
    static const char resetAttributes[] = "\x1b[0m";
    writeToTerminal(resetAttributes, sizeof resetAttributes - 1);
    _exit(128 + signal);
}

// An interrupting handler makes the read it interrupts return, so the screen can be drawn
// again before the read goes on.
void installHandler(int signal, void (*handler)(int), bool interrupting = false) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = interrupting ? 0 : SA_RESTART;
    sigaction(signal, &action, nullptr);
}

extern "C" void noteContinued(int) {
    continued = 1;
}

extern "C" void noteResized(int) {
    resized = 1;
}

// After a stop the shell has written on the screen; after a resize the terminal may have cut
// or reflowed it. A resize during a line read leaves the line being typed alone.
bool redrawAsked() {
    const bool again = continued != 0 || (resized != 0 && modeIn(modeInUse) == TerminalMode::key);
    continued = 0;
    resized = 0;
    return again;
}

// Ctrl-Z: the shell gets the terminal back as it gave it. The modes are set again by the read
// once the program has the terminal again (fg), not here: continued in the background (bg),
// the program may not touch them. Only async-signal-safe calls here.
extern "C" void suspendOnSignal(int) {
    int savedErrno = errno;
    // The cursor is hidden again by the screen drawn after the continue.
    giveTerminalBack();
    installHandler(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    installHandler(SIGTSTP, suspendOnSignal, true);
    errno = savedErrno;
}

void saveModes() {
    if (haveSavedModes || !terminalIsInput()) {
        return;
    }
    if (tcgetattr(STDIN_FILENO, &savedModes) != 0) {
        return;
    }
    lineModes = savedModes;
    // Line reads echo and edit the line, turn Enter into a newline and keep Ctrl-C a signal,
    // whatever the terminal was left in: after `stty raw -echo` none of that is on.
    lineModes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
#ifdef ECHOCTL
    // An arrow pressed in a name shows as ^[[D rather than moving the cursor.
    lineModes.c_lflag |= ECHOCTL;
#endif
    lineModes.c_iflag |= ICRNL;
#ifdef IUTF8
    // Backspace takes a whole UTF-8 character, as the rest of the game counts them. A new
    // pseudo-terminal has it off. A byte that begins no character (Latin-1) is one of its own.
    lineModes.c_iflag |= IUTF8;
#endif
    // Enter ends a line whatever the terminal was left with (`stty igncr`, `inlcr`), and no
    // byte loses its eighth bit (`stty istrip`), which would break every UTF-8 character.
    lineModes.c_iflag &= static_cast<tcflag_t>(~(INLCR | IGNCR | ISTRIP));
#ifdef IUCLC
    // Nor are letters typed turned to lower case, or those shown to upper case.
    lineModes.c_iflag &= static_cast<tcflag_t>(~IUCLC);
#endif
#ifdef OLCUC
    lineModes.c_oflag &= static_cast<tcflag_t>(~OLCUC);
#endif
    // Every newline the game writes starts its line at the left, in both modes; without it a
    // raw terminal draws the board as a staircase.
    lineModes.c_oflag |= OPOST | ONLCR;
    lineModes.c_oflag &= static_cast<tcflag_t>(~OCRNL);
    keyModes = lineModes;
    // No echo and no line editing, so a key arrives at once and unseen; ISIG stays on, so
    // Ctrl-C is still a signal.
    keyModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    // No CR-to-NL translation, so Enter arrives as 13; no XON/XOFF, so Ctrl-S is a key and
    // never freezes the game.
    keyModes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
    keyModes.c_cc[VMIN] = 1;
    keyModes.c_cc[VTIME] = 0;
    haveSavedModes = 1;
}

// A terminal left non-blocking by a program run before at it (the flag belongs to the open
// terminal, which every program started on it shares) answers "try again" where it should
// wait: the game waits for it, rather than taking it for the end of input or dropping output.
bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

using Clock = std::chrono::steady_clock;

// The time select is to wait to reach the deadline; none once it has passed.
struct timeval timeLeftUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    const long long micros = left.count() > 0 ? left.count() : 0;
    struct timeval limit {};
    limit.tv_sec = static_cast<time_t>(micros / 1000000);
    limit.tv_usec = static_cast<suseconds_t>(micros % 1000000);
    return limit;
}

// True when fd is ready to read (or write) before the deadline, or at all when there is none.
// A signal does not end the wait, nor start it again: the time left is counted from the
// deadline each time round. select rather than poll: poll does not work on terminals on macOS.
bool readyBy(int fd, bool forWriting, const Clock::time_point* deadline) {
    for (;;) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval limit {};
        if (deadline != nullptr) {
            limit = timeLeftUntil(*deadline);
        }
        const int ready = select(fd + 1, forWriting ? nullptr : &fds, forWriting ? &fds : nullptr,
                                 nullptr, deadline == nullptr ? nullptr : &limit);
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

void waitUntilReady(int fd, bool forWriting) {
    readyBy(fd, forWriting, nullptr);
}

// Each of descriptors 0 to 2 found closed is opened on the null device, so that no file the
// program opens takes its number, to be read as the user's input or written with the screens.
void openClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        inputClosedAtStart = inputClosedAtStart || fd == STDIN_FILENO;
        // The lowest number free is fd itself, those below it being open.
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            close(opened);
        }
    }
}

// A terminal that has hung up (its window closed, its connection gone) reads as the end of
// the input, or fails with EIO, sometimes before SIGHUP arrives. Only then does it report a
// hang-up, or fail to name its foreground: the EIO of a read in the background does neither.
bool terminalHungUp() {
    if (!terminalIsInput()) {
        return false;
    }
    struct pollfd input {};
    input.fd = STDIN_FILENO;
    input.events = POLLIN;
    if (poll(&input, 1, 0) > 0 && (input.revents & POLLHUP) != 0) {
        return true;
    }
    return tcgetpgrp(STDIN_FILENO) < 0 && errno == EIO;
}

// In the background a read stops the program (SIGTTIN) until fg. Where that signal is
// ignored, or no shell is there to continue it, the read fails with EIO instead: the program
// waits as if stopped, looking again every tenth of a second, or at once on the SIGCONT of fg.
void waitForTheTerminal() {
    struct timespec tenth {};
    tenth.tv_nsec = 100 * 1000 * 1000;
    nanosleep(&tenth, nullptr);
}

// Input that cannot be read (closed, a folder, a device failing) is no end of input: the game
// ends with the terminal given back and the reason told, as for output.
[[noreturn]] void leaveOnReadError(int error) {
    terminalRestore();
    const std::string message =
        std::string("reversi: cannot read standard input: ") + std::strerror(error) + "\n";
    if (write(STDERR_FILENO, message.data(), message.size()) < 0) {
        // Nowhere left to tell it; the status still does.
    }
    _exit(1);
}

// What a read that brought nothing (error 0: the end of the input) or failed leaves to do:
// true to read again, false at the end of the input; the program ends at a hang-up, or
// when the input cannot be read.
bool readAgainAfter(int error) {
    if (error == EINTR) {
        return true;
    }
    if (wouldBlock(error)) {
        waitUntilReady(STDIN_FILENO, false);
        return true;
    }
    if ((error == 0 || error == EIO) && terminalHungUp()) {
        leaveOnSignal(SIGHUP);
    }
    if (error == 0) {
        return false;
    }
    if (error == EIO && terminalIsInput() && !haveTerminal()) {
        waitForTheTerminal();
        return true;
    }
    leaveOnReadError(error);
}

// Output that cannot be written (a full disk, a terminal gone): playing on blind would show
// the user nothing, so the game ends with the terminal given back and the reason told.
[[noreturn]] void leaveOnWriteError(int error) {
    // A terminal that hangs up fails the writes to it before its SIGHUP may have come: the
    // game ends as the hang-up ends it.
    if (error == EIO && terminalHungUp()) {
        leaveOnSignal(SIGHUP);
    }
    terminalRestore();
    if (error == EPIPE) {
        _exit(128 + SIGPIPE);  // the reader has ended, as when the signal does it
    }
    const std::string message =
        std::string("reversi: cannot write to standard output: ") + std::strerror(error) + "\n";
    if (write(STDERR_FILENO, message.data(), message.size()) < 0) {
        // Nowhere left to tell it; the status still does.
    }
    _exit(1);
}

}  // namespace

void terminalOpen() {
    openClosedStandardDescriptors();
    saveModes();
    installHandler(SIGINT, leaveOnSignal);
    installHandler(SIGTERM, leaveOnSignal);
    installHandler(SIGHUP, leaveOnSignal);
    // Ctrl-\ is a signal of the terminal's too; without this it would leave key mode on.
    installHandler(SIGQUIT, leaveOnSignal);
    // Output piped to a program that has ended ("reversi | head"): the next screen, written
    // during a key read, would otherwise end the game with the terminal still in key mode.
    installHandler(SIGPIPE, leaveOnSignal);
    // The history file at the file-size limit: the append then fails, is taken back and
    // reported, where the signal would end the game with its result unseen.
    installHandler(SIGXFSZ, SIG_IGN);
    if (haveSavedModes) {
        installHandler(SIGTSTP, suspendOnSignal, true);
    }
    installHandler(SIGCONT, noteContinued, true);
    installHandler(SIGWINCH, noteResized, true);
}

bool terminalIsInput() {
    if (inputIsTty < 0) {
        inputIsTty = isatty(STDIN_FILENO) ? 1 : 0;
    }
    return inputIsTty == 1;
}

void terminalUse(TerminalMode mode) {
    saveModes();
    if (!haveSavedModes) {
        return;
    }
    if (mode == TerminalMode::asFound) {
        terminalRestore();
        return;
    }
    if (modeIn(modeInUse) == mode && modesSet != 0) {
        return;
    }
    modeInUse = static_cast<sig_atomic_t>(mode);
    setModesInUse();
}

void terminalNoteCursorHidden(bool hidden) {
    cursorHidden = hidden ? 1 : 0;
}

TerminalRead terminalRead(char* buffer, std::size_t size) {
    for (;;) {
        // A resize or a continue interrupts the read and comes round again here, as does one
        // that came just before the read began. In the background the program neither draws
        // nor sets modes: the read stops it (SIGTTIN) until fg, which comes round here again.
        if (haveTerminal()) {
            if (continued != 0 || modesSet == 0) {
                setModesInUse();
            }
            if (redrawAsked()) {
                return {0, true};
            }
        }
        if (inputClosedAtStart) {
            leaveOnReadError(EBADF);
        }
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got > 0) {
            return {static_cast<std::size_t>(got), false};
        }
        if (!readAgainAfter(got == 0 ? 0 : errno)) {
            return {};
        }
    }
}

bool terminalIsOutput() {
    if (outputIsTty < 0) {
        outputIsTty = isatty(STDOUT_FILENO) ? 1 : 0;
    }
    return outputIsTty == 1;
}

bool terminalOverwrites() {
    return terminalIsOutput();
}

bool terminalSize(int& lines, int& columns) {
    struct winsize size {};
    if (!terminalIsOutput() || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
        size.ws_col == 0) {
        return false;
    }
    lines = size.ws_row;
    columns = size.ws_col;
    return true;
}

bool terminalByteBefore(std::chrono::steady_clock::time_point deadline) {
    return readyBy(STDIN_FILENO, false, &deadline);
}

void terminalDropTyped() {
    // From the background a flush would stop the program (SIGTTOU); what is typed there is
    // the foreground's anyway.
    if (terminalIsInput() && haveTerminal()) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}

void terminalWrite(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(STDOUT_FILENO, data, size);
        if (written < 0) {
            if (wouldBlock(errno)) {
                waitUntilReady(STDOUT_FILENO, true);
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            leaveOnWriteError(errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void terminalRestore() {
    modeInUse = static_cast<sig_atomic_t>(TerminalMode::asFound);
    giveTerminalBack();
}

std::string_view terminalModeResetSequence() {
    return "\x1b[4l\x1b[?6l\x1b[r\x1b[?7h\x1b[0m\x1b(B\x0f";
}

void terminalUtf8() {}
