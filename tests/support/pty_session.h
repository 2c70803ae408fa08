// A program run in a pseudo-terminal, as a user at a real terminal would run it: keys typed,
// the screen read back, signals sent, the terminal's modes read. POSIX only.
#pragma once

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct ExitStatus {
    bool exited = false;  // ended by exit(); otherwise killed by signal (or still running)
    int code = -1;        // exit status when exited
    int signal = 0;       // the signal that killed it otherwise
};

class PtySession {
public:
    // Starts program (with args) on a new pseudo-terminal, in folder workDir.
    PtySession(const std::string& program, const std::string& workDir,
               const std::vector<std::string>& args = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Types bytes at the terminal.
    void send(const std::string& bytes);
    // Reads the program's output until text has appeared after the point of the last
    // waitFor/takeOutput, or the time is up; true when it appeared.
    bool waitFor(const std::string& text, int timeoutMs = 5000);
    // Reads what arrives until nothing comes for quietMs (at most timeoutMs in all).
    void settle(int quietMs = 200, int timeoutMs = 5000);
    // All output since the program started.
    const std::string& output() const { return output_; }
    // The output since the last call (or since the start), and marks the point.
    std::string takeOutput();
    // The terminal's modes as the program leaves them.
    struct termios modes() const;
    void sendSignal(int signal) const;
    // Waits for the program to end, reading its output meanwhile.
    ExitStatus wait(int timeoutMs = 5000);
    pid_t pid() const { return pid_; }

private:
    void readAvailable(int timeoutMs);

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    ExitStatus status_;
    std::string output_;
    std::size_t mark_ = 0;
};

// The built game's path.
std::string reversiBinary();
