// Terminal on POSIX systems: termios for single keys, and signal handlers that give the
// terminal back its modes whichever way the program ends.
#include "console/console.h"
#include "console/terminal.h"

#include <cerrno>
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
// The modes the program has set: 0 none (the terminal as found), 1 line, 2 key.
enum : sig_atomic_t { modesAsFound, modesForLines, modesForKeys };
volatile sig_atomic_t modesInUse = modesAsFound;
// Set by the signal handlers, which interrupt a read; the read draws the screen again,
// outside the handler.
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
int inputIsTty = -1;
int outputIsTty = -1;

void setModes(const struct termios& modes) {
    // TCSADRAIN keeps what the user has typed ahead; TCSAFLUSH would throw it away.
    while (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
}

const struct termios& modesFor(sig_atomic_t use) {
    return use == modesForKeys ? keyModes : use == modesForLines ? lineModes : savedModes;
}

extern "C" void leaveOnSignal(int signal) {
    if (haveSavedModes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    }
    if (outputIsTty == 1) {
        static const char resetAttributes[] = "\x1b[0m";
        [[maybe_unused]] const ssize_t written =
            write(STDOUT_FILENO, resetAttributes, sizeof resetAttributes - 1);
    }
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
void redrawIfAsked() {
    const bool again = continued != 0 || (resized != 0 && modesInUse == modesForKeys);
    continued = 0;
    resized = 0;
    if (again) {
        redrawScreen();
    }
}

// Ctrl-Z: the shell gets the terminal back as it gave it; after fg the read goes on in the
// mode it was in. Only async-signal-safe calls here.
extern "C" void suspendOnSignal(int) {
    int savedErrno = errno;
    const sig_atomic_t use = modesInUse;
    if (use != modesAsFound) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    }
    installHandler(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    installHandler(SIGTSTP, suspendOnSignal, true);
    if (use != modesAsFound) {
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

// True when fd is ready to read (or write) within the time given; a negative time waits for
// as long as it takes. select rather than poll: poll does not work on terminals on macOS.
bool readyWithin(int fd, bool forWriting, int milliseconds) {
    for (;;) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval limit {};
        limit.tv_sec = milliseconds / 1000;
        limit.tv_usec = (milliseconds % 1000) * 1000;
        const int ready = select(fd + 1, forWriting ? nullptr : &fds, forWriting ? &fds : nullptr,
                                 nullptr, milliseconds < 0 ? nullptr : &limit);
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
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

void terminalKeyMode(bool on) {
    saveModes();
    if (!haveSavedModes) {
        return;
    }
    modesInUse = on ? modesForKeys : modesForLines;
    setModes(modesFor(modesInUse));
}

std::size_t terminalRead(char* buffer, std::size_t size) {
    for (;;) {
        // A resize or a continue interrupts the read and comes round again here, as does one
        // that came just before the read began.
        redrawIfAsked();
        ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (wouldBlock()) {
            readyWithin(STDIN_FILENO, false, -1);
        } else if (errno != EINTR) {
            return 0;  // a read error ends the input as its end does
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

bool terminalByteWithin(int milliseconds) {
    return readyWithin(STDIN_FILENO, false, milliseconds);
}

void terminalWrite(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(STDOUT_FILENO, data, size);
        if (written < 0) {
            if (wouldBlock()) {
                readyWithin(STDOUT_FILENO, true, -1);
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
    modesInUse = modesAsFound;
    if (haveSavedModes) {
        setModes(savedModes);
    }
}

void terminalUtf8() {}
