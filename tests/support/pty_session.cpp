// A program run in a pseudo-terminal, as a user at a real terminal would run it.
#include "pty_session.h"

#include "deadline.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sessions started so far by this test process: each one's number.
std::uint64_t sessionsStarted = 0;

// Leaves a process with no terminal, no files and nothing to do until the session's hang-up.
[[noreturn]] void idleUntilHangUp() {
    const int nothing = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) {
        dup2(nothing, fd);
    }
    for (;;) {
        pause();
    }
}

// Closes every descriptor but the ones given: a process that never execs would otherwise
// hold the ends of other sessions' pipes open.
void closeAllBut(int keep, int alsoKeep) {
    const long last = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (last > 0 && last < 4096 ? last : 4096); ++fd) {
        if (fd != keep && fd != alsoKeep) {
            close(fd);
        }
    }
}

// What the shell stand-in is told over its control socket: which group gets the terminal.
constexpr char toShell = 's';
constexpr char toProgram = 'p';

// The stand-in's work: hands the terminal to the group the test names, as a shell does at a
// stop and at fg, answering each time, until the test closes its end. It then ends the idle
// member of the program's group, which no hang-up may reach while the stand-in holds the
// terminal.
[[noreturn]] void runShellStandIn(int slave, int control, pid_t programGroup, pid_t idle) {
    // A shell gives the terminal away from the background, and outlives a hang-up.
    signal(SIGTTOU, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    for (;;) {
        char command = 0;
        const ssize_t got = read(control, &command, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const pid_t group = command == toProgram ? programGroup : getpgrp();
        const char answer = tcsetpgrp(slave, group) == 0 ? 'y' : 'n';
        if (write(control, &answer, 1) != 1) {
            break;
        }
    }
    kill(idle, SIGKILL);
    while (waitpid(idle, nullptr, 0) < 0 && errno == EINTR) {
    }
    _exit(0);
}

// Stands in for a job-control shell: a process in a group of its own whose child joins the
// program's group. That group then has a member with a parent in another group of the same
// session, so it is not orphaned and a stop signal stops the program. The stand-in also moves
// the terminal between its own group and the program's when the test asks over control. Both
// go when the test closes its end of control.
void addShellStandIn(int slave, int control) {
    int joined[2];
    if (pipe(joined) != 0) {
        _exit(125);
    }
    const pid_t programGroup = getpid();
    if (fork() == 0) {
        close(joined[0]);
        setpgid(0, 0);
        const pid_t idle = fork();
        if (idle == 0) {
            close(slave);
            close(control);
            setpgid(0, programGroup);
            if (write(joined[1], "j", 1) != 1) {
                _exit(125);
            }
            idleUntilHangUp();
        }
        close(joined[1]);
        const int nothing = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) {
            dup2(nothing, fd);
        }
        closeAllBut(slave, control);
        runShellStandIn(slave, control, programGroup, idle);
    }
    close(joined[1]);
    close(control);
    char byte = 0;
    while (read(joined[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(joined[0]);
}

// How the child takes the terminal.
struct ChildTerminal {
    bool controlling = true;
    int standInControl = -1;  // the shell stand-in's socket, for a shell's job
    int errors = -1;          // the pipe for standard error; -1: the terminal
};

[[noreturn]] void startChild(int slave, const std::string& program, const std::string& workDir,
                             const std::vector<std::string>& args, const ChildTerminal& terminal) {
    setsid();
    if (terminal.controlling) {
        ioctl(slave, TIOCSCTTY, 0);
    }
    if (terminal.standInControl >= 0) {
        addShellStandIn(slave, terminal.standInControl);
    }
    // As a shell starts a program: a test may ignore SIGPIPE for itself.
    signal(SIGPIPE, SIG_DFL);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(terminal.errors >= 0 ? terminal.errors : slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) {
        close(slave);
    }
    if (chdir(workDir.c_str()) != 0) {
        _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

void PtySession::openTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        std::abort();
    }
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    resize(120, 250);
    tcgetattr(slave_, &startModes_);
}

PtySession::PtySession(const std::string& program, const std::string& workDir,
                       const std::vector<std::string>& args, bool asShellJob)
    : id_(++sessionsStarted) {
    openTerminal();
    int control[2] = {-1, -1};
    if (asShellJob && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) {
        std::abort();
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(master_);
        if (asShellJob) {
            close(control[0]);
        }
        startChild(slave_, program, workDir, args, {true, control[1], -1});
    }
    if (asShellJob) {
        close(control[1]);
        shellControl_ = control[0];
    }
    // The slave stays open here too, so the terminal's modes can be read after the program
    // has ended and its last output is never lost to a hang-up.
}

PtySession::PtySession(const std::string& program, const std::string& workDir, NotControlling)
    : id_(++sessionsStarted) {
    openTerminal();
    int errors[2] = {-1, -1};
    if (pipe2(errors, O_CLOEXEC) != 0) {
        std::abort();
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(master_);
        startChild(slave_, program, workDir, {}, {false, -1, errors[1]});
    }
    close(errors[1]);
    errorsPipe_ = errors[0];
}

PtySession::~PtySession() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
    close(slave_);
    if (shellControl_ >= 0) {
        close(shellControl_);
    }
    if (errorsPipe_ >= 0) {
        close(errorsPipe_);
    }
}

void PtySession::send(const std::string& bytes) {
    // The program waits in a read while it is typed at, so the next read it finishes is the
    // one that takes these bytes.
    readsBeforeSend_ = finishedReads(pid_);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                readAvailable(10);  // the program may be waiting to write before it reads
                continue;
            }
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

void PtySession::readAvailable(int timeoutMs) {
    struct pollfd fd {};
    fd.fd = master_;
    fd.events = POLLIN;
    if (poll(&fd, 1, timeoutMs) <= 0 || (fd.revents & POLLIN) == 0) {
        return;
    }
    char chunk[65536];
    ssize_t n = read(master_, chunk, sizeof chunk);
    if (n > 0) {
        output_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool PtySession::waitUntil(const std::function<bool(const std::string&)>& ready, int timeoutMs) {
    const Deadline deadline(timeoutMs);
    for (;;) {
        if (ready(output_.substr(mark_))) {
            return true;
        }
        int left = deadline.left();
        if (left == 0) {
            return false;
        }
        readAvailable(left < 50 ? left : 50);
    }
}

bool PtySession::blockedInRead(Read kind) const {
    if (!waitsForInput(pid_)) {
        return false;
    }
    // Line reads happen in line mode; only a key read waits with line editing off.
    const bool lineMode = (modes().c_lflag & ICANON) != 0;
    int typedAhead = 0;
    return (kind == Read::any || lineMode == (kind == Read::line)) &&
           ioctl(slave_, FIONREAD, &typedAhead) == 0 && typedAhead == 0;
}

bool PtySession::waitForRead([[maybe_unused]] Read kind, int timeoutMs) {
#ifdef __linux__
    const Deadline deadline(timeoutMs);
    for (;;) {
        // Blocked in a read that came after the one which took the last bytes typed.
        const long reads = finishedReads(pid_);
        if ((reads < 0 || reads > readsBeforeSend_) && blockedInRead(kind)) {
            break;
        }
        if (reapIfEnded() || deadline.passed()) {
            return false;
        }
        readAvailable(1);  // a program blocked writing its screen never gets to the read
    }
#else
    settle(100, timeoutMs);
#endif
    // It shows all it has to before it waits; the terminal hands that on a little later.
    return readAllWritten(eventTimeoutMs) && !reapIfEnded();
}

bool PtySession::waitForRead(int timeoutMs) {
    return waitForRead(Read::any, timeoutMs);
}

bool PtySession::waitForKeyRead(int timeoutMs) {
    return waitForRead(Read::key, timeoutMs);
}

bool PtySession::waitForLineRead(int timeoutMs) {
    return waitForRead(Read::line, timeoutMs);
}

bool PtySession::waitFor(const std::string& text, int timeoutMs) {
    const Deadline deadline(timeoutMs);
    for (;;) {
        std::size_t found = output_.find(text, mark_);
        if (found != std::string::npos) {
            mark_ = found + text.size();
            return true;
        }
        int left = deadline.left();
        if (left == 0) {
            return false;
        }
        readAvailable(left < 50 ? left : 50);
    }
}

void PtySession::settle(int quietMs, int timeoutMs) {
    const Deadline deadline(timeoutMs);
    std::size_t seen = output_.size();
    auto quietSince = std::chrono::steady_clock::now();
    while (deadline.left() > 0) {
        readAvailable(20);
        if (output_.size() != seen) {
            seen = output_.size();
            quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quietSince >=
                   std::chrono::milliseconds(quietMs)) {
            return;
        }
    }
}

std::string PtySession::takeOutput() {
    std::string taken = output_.substr(mark_);
    mark_ = output_.size();
    return taken;
}

std::string PtySession::takeOutput(std::size_t length) {
    std::string taken = output_.substr(mark_, length);
    mark_ += taken.size();
    return taken;
}

struct termios PtySession::modes() const {
    struct termios now {};
    tcgetattr(slave_, &now);
    return now;
}

void PtySession::sendSignal(int signal) const {
    kill(pid_, signal);
}

bool PtySession::giveTerminalTo(char group) {
    char answer = 0;
    if (shellControl_ < 0 || write(shellControl_, &group, 1) != 1) {
        return false;
    }
    while (read(shellControl_, &answer, 1) < 0 && errno == EINTR) {
    }
    return answer == 'y';
}

bool PtySession::shellTakesTerminal() {
    return giveTerminalTo(toShell);
}

bool PtySession::continueInBackground() const {
    return kill(-pid_, SIGCONT) == 0;
}

bool PtySession::continueInForeground() {
    return giveTerminalTo(toProgram) && kill(-pid_, SIGCONT) == 0;
}

void PtySession::resize(int lines, int columns) {
    // A resize during a key read ends that read; the program reads again once it has redrawn.
    readsBeforeSend_ = finishedReads(pid_);
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(lines);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(slave_, TIOCSWINSZ, &size);
}

void PtySession::hangUp() {
    close(master_);
    master_ = -1;
}

bool PtySession::revoke() {
    const pid_t revoker = fork();
    if (revoker == 0) {
        // vhangup acts on the caller's controlling terminal, and signals its session, which
        // is this process alone.
        setsid();
        if (ioctl(slave_, TIOCSCTTY, 0) != 0) {
            _exit(2);
        }
        signal(SIGHUP, SIG_IGN);
        _exit(vhangup() == 0 ? 0 : 1);
    }
    int raw = 0;
    while (waitpid(revoker, &raw, 0) < 0 && errno == EINTR) {
    }
    const ExitStatus status = exitStatusOf(raw);
    return status.exited && status.code == 0;
}

void PtySession::makeNonBlocking() const {
    fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
}

bool PtySession::reapIfEnded() {
    if (reaped_) {
        return true;
    }
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) != pid_) {
        return false;
    }
    reaped_ = true;
    status_ = exitStatusOf(raw);
    return true;
}

ExitStatus PtySession::wait(int timeoutMs) {
    const Deadline deadline(timeoutMs);
    while (!reapIfEnded()) {
        if (deadline.left() == 0) {
            return status_;
        }
        readAvailable(2);  // a program that has ended sends nothing more to wake the poll
    }
    readAllWritten(eventTimeoutMs);
    readAvailable(0);
    if (reaped_ && errorsPipe_ >= 0) {
        // The program has ended: its end of the pipe is closed.
        char chunk[4096];
        ssize_t got = 0;
        while ((got = read(errorsPipe_, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
            errors_.append(chunk, static_cast<std::size_t>(got > 0 ? got : 0));
        }
        close(errorsPipe_);
        errorsPipe_ = -1;
    }
    return status_;
}

bool PtySession::readAllWritten(int timeoutMs) {
    // The terminal hands output on a little later than the program wrote it. A marker written
    // to the terminal now comes out after everything the program wrote, so once it is read,
    // nothing of the program's output is still on its way.
    // Without blocking: a terminal whose output was stopped (Ctrl-S) takes nothing now.
    static const std::string endMarker = "<end of the program's output>";
    const int flags = fcntl(slave_, F_GETFL);
    fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
    const ssize_t written = write(slave_, endMarker.data(), endMarker.size());
    fcntl(slave_, F_SETFL, flags);
    if (written != static_cast<ssize_t>(endMarker.size())) {
        return false;
    }
    const std::size_t from = output_.size();
    const Deadline deadline(timeoutMs);
    std::size_t found = std::string::npos;
    while ((found = output_.find(endMarker, from)) == std::string::npos && !deadline.passed()) {
        readAvailable(deadline.leftAtMost(20));
    }
    if (found == std::string::npos) {
        return false;
    }
    output_.erase(found, endMarker.size());
    return true;
}

bool PtySession::waitStopped(int timeoutMs) {
    const Deadline deadline(timeoutMs);
    for (;;) {
        siginfo_t info{};
        // WNOWAIT: an end seen here is still there for wait to collect.
        if (!reaped_ &&
            waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT) ==
                0 &&
            info.si_pid == pid_) {
            return info.si_code == CLD_STOPPED;
        }
        if (reaped_ || deadline.left() == 0) {
            return false;
        }
        readAvailable(20);
    }
}

std::string reversiBinary() {
#ifdef REVERSI_BINARY
    return REVERSI_BINARY;
#else
    const char* fromEnvironment = std::getenv("REVERSI_BINARY");
    return fromEnvironment != nullptr ? fromEnvironment : "build/reversi";
#endif
}
