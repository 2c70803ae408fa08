// A program run with its standard input, output and error on pipes, as a script runs it.
// POSIX only.
#pragma once

#include "process.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

// A program run to its end with its standard input read from a pipe.
struct PipedRun {
    std::string output;  // standard output, byte for byte
    std::string errors;  // standard error
    ExitStatus status;   // not exited when it had to be killed after the time was up
};

// Starts the program at once, with the arguments given, in the test's environment with the
// variables given ("NAME=value") added or put in place of those of that name. Its output is
// collected whenever the test waits, so it never waits to write. A program still running
// when the time is up, or writing without end, is killed, so a program that loops fails a
// test instead of hanging it.
class PipedProgram {
public:
    PipedProgram(const std::string& program, const std::string& workDir,
                 const std::vector<std::string>& args = {},
                 const std::vector<std::string>& environment = {});
    ~PipedProgram();
    PipedProgram(const PipedProgram&) = delete;
    PipedProgram& operator=(const PipedProgram&) = delete;

    // Queues input for the program; it is written while the test waits. The input stays
    // open until finish.
    void give(const std::string& input);
    // Waits until the program has taken all of the input given and sleeps in a read for
    // more. Linux only: false elsewhere, and when the program has ended or the time is up.
    bool waitForRead(int timeoutMs = eventTimeoutMs);
    // The standard output collected so far: after waitForRead, all written before the read.
    const std::string& output() const { return run_.output; }
    // The program's peak resident memory so far in KB; -1 where that cannot be told.
    long peakMemoryKb() const { return peakResidentKb(pid_); }
    // Ends the input once all of it is written, collects the output until the program has
    // closed it, and collects its exit status.
    PipedRun finish(int timeoutMs = eventTimeoutMs);

private:
    // Writes what input it can and reads what output has come, waiting at most pollMs.
    void pump(int pollMs);
    void writeInput();
    void closeInput();
    bool outputOpen() const { return output_ >= 0 || errors_ >= 0; }
    bool writingWithoutEnd() const;
    // All input given is written and the pipe holds none of it.
    bool inputTaken() const;

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string pending_;  // input given, not yet written
    bool endInput_ = false;
    bool reaped_ = false;
    PipedRun run_;
};

// Runs program in folder workDir, feeds it input and then the end of input, and collects its
// output until it ends.
PipedRun runPiped(const std::string& program, const std::string& workDir, const std::string& input,
                  int timeoutMs = eventTimeoutMs);
