// A child process as the tests see it: how it ended, and what the system tells of it while it
// runs. POSIX only; what only /proc can tell is Linux only.
#pragma once

#include <string>
#include <sys/types.h>

// How long a test waits for an event of a program it runs (a read, its output, its end) before
// it fails. A test that passes never waits it out; on a loaded machine a game built with the
// sanitizers has taken more than five seconds to reach its first read.
constexpr int eventTimeoutMs = 30000;

struct ExitStatus {
    bool exited = false;  // ended by exit(); otherwise killed by signal (or still running)
    int code = -1;        // exit status when exited
    int signal = 0;       // the signal that killed it otherwise
};

// The status waitpid reported, decoded.
ExitStatus exitStatusOf(int waitStatus);

// How many reads the process has finished; -1 where that cannot be told.
long finishedReads(pid_t pid);
// How many writes; -1 where that cannot be told.
long finishedWrites(pid_t pid);
// The system call the process sleeps in and its first five arguments, as /proc shows them
// (in hexadecimal); false while it is running, or where that cannot be told.
bool sleepingCall(pid_t pid, long& number, std::string (&arguments)[5]);
// True while the process sleeps in the system call given (a SYS_ number). False where that
// cannot be told.
bool sleepsIn(pid_t pid, long call);
// True while the process waits for its standard input: it sleeps in a read of it, or in a
// select on it alone with no time limit (as it does on input left non-blocking). False where
// that cannot be told.
bool waitsForInput(pid_t pid);
// True while the process sleeps in a select on its standard input alone with a time limit:
// waiting for the rest of a key. False where that cannot be told.
bool waitsForTheRestOfAKey(pid_t pid);
// The peak resident memory of the program the process runs, in KB: of its own image only,
// not of the process it was forked from. -1 where that cannot be told.
long peakResidentKb(pid_t pid);
