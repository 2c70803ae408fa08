// A child process as the tests see it: how it ended, and what /proc tells of it while it runs.
#include "process.h"

#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>

ExitStatus exitStatusOf(int waitStatus) {
    ExitStatus status;
    status.exited = WIFEXITED(waitStatus);
    status.code = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    status.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    return status;
}

namespace {

[[maybe_unused]] std::string procFile(pid_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

}  // namespace

namespace {

// One of the kernel's counts of the process's input and output ("syscr:", "syscw:").
long ioCount([[maybe_unused]] pid_t pid, [[maybe_unused]] const std::string& name) {
#ifdef __linux__
    std::ifstream io(procFile(pid, "io"));
    std::string field;
    long count = 0;
    while (io >> field >> count) {
        if (field == name) {
            return count;
        }
    }
#endif
    return -1;
}

}  // namespace

long finishedReads(pid_t pid) {
    return ioCount(pid, "syscr:");
}

long finishedWrites(pid_t pid) {
    return ioCount(pid, "syscw:");
}

bool sleepingCall([[maybe_unused]] pid_t pid, long& number, std::string (&arguments)[5]) {
#ifdef __linux__
    std::ifstream syscall(procFile(pid, "syscall"));
    return static_cast<bool>(syscall >> number >> arguments[0] >> arguments[1] >> arguments[2] >>
                             arguments[3] >> arguments[4]);
#else
    return false;
#endif
}

bool sleepsIn(pid_t pid, long call) {
    long number = -1;
    std::string arguments[5];
    return sleepingCall(pid, number, arguments) && number == call;
}

namespace {

// Sleeping in a select(1, ...), which watches descriptor 0 alone; the fifth argument is the
// time limit, "0x0" for none.
bool sleepsInSelectOfInput(const long number, const std::string (&arguments)[5]) {
#ifdef __linux__
    const bool select = number == SYS_pselect6
#ifdef SYS_select
                        || number == SYS_select
#endif
        ;
    return select && arguments[0] == "0x1";
#else
    (void)number;
    (void)arguments;
    return false;
#endif
}

}  // namespace

bool waitsForInput(pid_t pid) {
    long number = -1;
    std::string arguments[5];
    if (!sleepingCall(pid, number, arguments)) {
        return false;
    }
#ifdef __linux__
    if (number == SYS_read) {
        return arguments[0] == "0x0";
    }
#endif
    return sleepsInSelectOfInput(number, arguments) && arguments[4] == "0x0";
}

bool waitsForTheRestOfAKey(pid_t pid) {
    long number = -1;
    std::string arguments[5];
    return sleepingCall(pid, number, arguments) && sleepsInSelectOfInput(number, arguments) &&
           arguments[4] != "0x0";
}

long peakResidentKb([[maybe_unused]] pid_t pid) {
#ifdef __linux__
    // VmHWM belongs to the address space made at exec. The rusage of wait4 is no use here:
    // its peak carries over exec, so a child forked from a big test process reports that.
    std::ifstream status(procFile(pid, "status"));
    std::string field;
    while (status >> field) {
        if (field == "VmHWM:") {
            long kb = -1;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
#endif
    return -1;
}
