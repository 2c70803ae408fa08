// Terminal on POSIX systems: termios for single keys, and signal handlers that give the
// terminal back its modes whichever way the program ends.
#include "console/terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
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
// The terminal's state, said once: the mode the program has set (a TerminalMode) and whether
// the cursor is hidden. The signal handlers read both, to give the terminal back as found.
volatile sig_atomic_t modeInUse = static_cast<sig_atomic_t>(TerminalMode::asFound);
volatile sig_atomic_t cursorHidden = 0;
// Set by the signal handlers, which interrupt a read; the read then reports that the screen
// is to be drawn again.
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
int inputIsTty = -1;
int outputIsTty = -1;

void setModes(const struct termios& modes) {
    // TCSADRAIN keeps what the user has typed ahead; TCSAFLUSH would throw it away.
    while (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
}

TerminalMode modeIn(sig_atomic_t recorded) {
    return static_cast<TerminalMode>(recorded);
}

const struct termios& modesFor(TerminalMode mode) {
    return mode == TerminalMode::key    ? keyModes
           : mode == TerminalMode::line ? lineModes
                                        : savedModes;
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

extern "C" void leaveOnSignal(int signal) {
    if (haveSavedModes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    }
    static const char resetAttributes[] = "\x1b[0m";
    writeToTerminal(resetAttributes, sizeof resetAttributes - 1);
    showCursor();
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

// Ctrl-Z: the shell gets the terminal back as it gave it; after fg the read goes on in the
// mode it was in. Only async-signal-safe calls here.
extern "C" void suspendOnSignal(int) {
    int savedErrno = errno;
    const TerminalMode use = modeIn(modeInUse);
    if (use != TerminalMode::asFound) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    }
    // Hidden again by the screen drawn after the continue.
    showCursor();
    installHandler(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    installHandler(SIGTSTP, suspendOnSignal, true);
    if (use != TerminalMode::asFound) {
        tcsetattr(STDIN_FILENO, TCSANOW, &modesFor(use));
    }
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
    lineModes.c_iflag &= static_cast<tcflag_t>(~(INLCR | IGNCR));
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
bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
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

// Output that cannot be written (a full disk, a terminal gone): playing on blind would show
// the user nothing, so the game ends with the terminal given back and the reason told.
[[noreturn]] void leaveOnWriteError(int error) {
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
    if (!haveSavedModes || modeIn(modeInUse) == mode) {
        return;
    }
    modeInUse = static_cast<sig_atomic_t>(mode);
    setModes(modesFor(mode));
}

void terminalNoteCursorHidden(bool hidden) {
    cursorHidden = hidden ? 1 : 0;
}

TerminalRead terminalRead(char* buffer, std::size_t size) {
    for (;;) {
        // A resize or a continue interrupts the read and comes round again here, as does one
        // that came just before the read began.
        if (redrawAsked()) {
            return {0, true};
        }
        ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0) {
            return {static_cast<std::size_t>(got), false};
        }
        if (wouldBlock()) {
            waitUntilReady(STDIN_FILENO, false);
        } else if (errno != EINTR) {
            return {};  // a read error ends the input as its end does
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

void terminalWrite(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(STDOUT_FILENO, data, size);
        if (written < 0) {
            if (wouldBlock()) {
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
    if (modeIn(modeInUse) != TerminalMode::asFound) {
        modeInUse = static_cast<sig_atomic_t>(TerminalMode::asFound);
        setModes(savedModes);
    }
    showCursor();
}

void terminalUtf8() {}
