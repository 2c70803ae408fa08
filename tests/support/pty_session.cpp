// A program run in a pseudo-terminal, as a user at a real terminal would run it.
#include "pty_session.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

[[noreturn]] void startChild(int slave, const std::string& program, const std::string& workDir,
                             const std::vector<std::string>& args) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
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

PtySession::PtySession(const std::string& program, const std::string& workDir,
                       const std::vector<std::string>& args) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        std::abort();
    }
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    struct winsize size {};
    size.ws_row = 50;
    size.ws_col = 160;
    ioctl(slave_, TIOCSWINSZ, &size);
    pid_ = fork();
    if (pid_ == 0) {
        close(master_);
        startChild(slave_, program, workDir, args);
    }
    // The slave stays open here too, so the terminal's modes can be read after the program
    // has ended and its last output is never lost to a hang-up.
}

PtySession::~PtySession() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
}

void PtySession::send(const std::string& bytes) {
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

bool PtySession::waitFor(const std::string& text, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t found = output_.find(text, mark_);
        if (found != std::string::npos) {
            mark_ = found + text.size();
            return true;
        }
        int left = millisecondsLeft(deadline);
        if (left == 0) {
            return false;
        }
        readAvailable(left < 50 ? left : 50);
    }
}

void PtySession::settle(int quietMs, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t seen = output_.size();
    auto quietSince = Clock::now();
    while (millisecondsLeft(deadline) > 0) {
        readAvailable(20);
        if (output_.size() != seen) {
            seen = output_.size();
            quietSince = Clock::now();
        } else if (Clock::now() - quietSince >= std::chrono::milliseconds(quietMs)) {
            return;
        }
    }
}

std::string PtySession::takeOutput() {
    std::string taken = output_.substr(mark_);
    mark_ = output_.size();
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

ExitStatus PtySession::wait(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reaped_) {
        int raw = 0;
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            status_.exited = WIFEXITED(raw);
            status_.code = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            status_.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
            break;
        }
        if (millisecondsLeft(deadline) == 0) {
            return status_;
        }
        readAvailable(20);
    }
    readAvailable(0);
    readAvailable(0);
    return status_;
}

std::string reversiBinary() {
#ifdef REVERSI_BINARY
    return REVERSI_BINARY;
#else
    const char* fromEnvironment = std::getenv("REVERSI_BINARY");
    return fromEnvironment != nullptr ? fromEnvironment : "build/reversi";
#endif
}
