// A program run with its standard input, output and error on pipes, as a script runs it.
#include "piped_program.h"

#include "deadline.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Everything the program writes is collected; past this much it is writing without end.
constexpr std::size_t outputLimit = std::size_t{64} << 20;

struct Pipe {
    int read = -1;
    int write = -1;
};

// Close-on-exec from the start: a game started by another thread at the same moment must
// not keep this one's input open, or this one would never see the input end.
Pipe openPipe() {
    int ends[2];
#ifdef __linux__
    const bool opened = pipe2(ends, O_CLOEXEC) == 0;
#else
    const bool opened = pipe(ends) == 0 && fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
                        fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
#endif
    if (!opened) {
        std::abort();
    }
    return {ends[0], ends[1]};
}

// The test's environment with the variables given added, or put in place of those of that
// name; made before the fork, as the child may only exec.
std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
    std::vector<std::string> variables(added);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : added) {
            replaced = replaced || given.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            variables.push_back(entry);
        }
    }
    return variables;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void startChild(const Pipe& input, const Pipe& output, const Pipe& errors,
                             const std::string& workDir, char* const* argv, char* const* envp) {
    dup2(input.read, STDIN_FILENO);
    dup2(output.write, STDOUT_FILENO);
    dup2(errors.write, STDERR_FILENO);
    // The test ignores SIGPIPE for itself; the program gets the usual disposition back.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(workDir.c_str()) != 0) {
        _exit(126);
    }
    execve(argv[0], argv, envp);
    _exit(127);
}

// Reads what one of the program's pipes holds; closes it once the program has closed it.
void drain(int& fd, std::string& into) {
    char chunk[65536];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
        into.append(chunk, static_cast<std::size_t>(n));
    } else if (!(n < 0 && (errno == EINTR || errno == EAGAIN))) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

PipedProgram::PipedProgram(const std::string& program, const std::string& workDir,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    // A program that ends before it has read all of its input must not end the test too.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<std::string> variables = environmentWith(environment);
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(variables);
    const Pipe input = openPipe();
    const Pipe output = openPipe();
    const Pipe errors = openPipe();
    pid_ = fork();
    if (pid_ == 0) {
        startChild(input, output, errors, workDir, argv.data(), envp.data());
    }
    close(input.read);
    close(output.write);
    close(errors.write);
    input_ = input.write;
    output_ = output.read;
    errors_ = errors.read;
    fcntl(input_, F_SETFL, O_NONBLOCK);
}

PipedProgram::~PipedProgram() {
    for (const int fd : {input_, output_, errors_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void PipedProgram::give(const std::string& input) {
    pending_ += input;
}

void PipedProgram::closeInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

void PipedProgram::writeInput() {
    const ssize_t n = write(input_, pending_.data(), pending_.size());
    if (n > 0) {
        pending_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // The program has stopped reading: the input ends here.
        pending_.clear();
        closeInput();
    }
}

void PipedProgram::pump(int pollMs) {
    if (endInput_ && pending_.empty()) {
        closeInput();
    }
    // A descriptor left out of the poll is negative.
    struct pollfd fds[3] = {
        {output_, POLLIN, 0}, {errors_, POLLIN, 0}, {pending_.empty() ? -1 : input_, POLLOUT, 0}};
    if (poll(fds, 3, pollMs) <= 0) {
        return;
    }
    if (fds[0].revents != 0) {
        drain(output_, run_.output);
    }
    if (fds[1].revents != 0) {
        drain(errors_, run_.errors);
    }
    if (fds[2].revents != 0) {
        writeInput();
    }
}

bool PipedProgram::writingWithoutEnd() const {
    return run_.output.size() > outputLimit;
}

bool PipedProgram::inputTaken() const {
    int unread = -1;
    return pending_.empty() && input_ >= 0 && ioctl(input_, FIONREAD, &unread) == 0 && unread == 0;
}

bool PipedProgram::waitForRead(int timeoutMs) {
    const Deadline deadline(timeoutMs);
    // Once the pipe is empty no more input comes, so a read the program sleeps in from then
    // on is one that waits for more.
    while (!(inputTaken() && waitsForInput(pid_))) {
        if (deadline.passed() || !outputOpen() || writingWithoutEnd()) {
            return false;
        }
        pump(1);  // a program blocked writing its output never gets to the read
    }
    pump(0);  // what it wrote before the read, so that output() holds all of it
    return true;
}

PipedRun PipedProgram::finish(int timeoutMs) {
    const Deadline deadline(timeoutMs);
    endInput_ = true;
    bool killed = false;
    while (outputOpen()) {
        if (deadline.passed() || writingWithoutEnd()) {
            ::kill(pid_, SIGKILL);
            killed = true;
            break;
        }
        pump(deadline.leftAtMost(20));
    }
    closeInput();
    int waitStatus = 0;
    while (waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    run_.status = exitStatusOf(waitStatus);
    run_.status.exited = run_.status.exited && !killed;
    return run_;
}

PipedRun runPiped(const std::string& program, const std::string& workDir, const std::string& input,
                  int timeoutMs) {
    PipedProgram running(program, workDir);
    running.give(input);
    return running.finish(timeoutMs);
}
