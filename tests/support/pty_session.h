// A program run in a pseudo-terminal, as a user at a real terminal would run it: keys typed,
// the screen read back, signals sent, the terminal's modes read. Also a program run with its
// standard input and output on pipes, as a script would run it (piped_program.h). POSIX only.
#pragma once

#include "piped_program.h"
#include "process.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

class PtySession {
public:
    // Starts program (with args) on a new pseudo-terminal, in folder workDir. As a shell's job
    // (asShellJob), the program's process group has a member whose parent is in another group
    // of the same session, as under a shell with job control; only then does a stop signal
    // (Ctrl-Z) stop it: the system ignores one sent to a group that no shell looks after.
    PtySession(const std::string& program, const std::string& workDir,
               const std::vector<std::string>& args = {}, bool asShellJob = false);
    // Starts program with the new pseudo-terminal as its standard input and output but not as
    // its controlling terminal (as with `reversi </dev/pts/5 >/dev/pts/5` from another one):
    // in a session of its own that has none, so no hang-up signal reaches it from there. Its
    // standard error goes to a pipe (errors()).
    struct NotControlling {};
    PtySession(const std::string& program, const std::string& workDir, NotControlling);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Types bytes at the terminal.
    void send(const std::string& bytes);

    // Waiting. Where the program next blocks in a read, wait for that read (waitForKeyRead,
    // waitForLineRead, waitForRead): it cannot come too early, and the screen is whole when
    // it has come. Where it does not (it ends, stops, waits on a lock, is the child of the
    // process started here, or /proc is missing), wait for the end (wait), the stop
    // (waitStopped), or, failing those, for text or a condition; say why at the call.

    // Reads the program's output until text has appeared after the point of the last
    // waitFor/takeOutput, or the time is up; true when it appeared.
    bool waitFor(const std::string& text, int timeoutMs = eventTimeoutMs);
    // Reads the program's output until ready(the output since the mark) holds, or the time is
    // up; true when it held. The mark stays where it is.
    bool waitUntil(const std::function<bool(const std::string&)>& ready,
                   int timeoutMs = eventTimeoutMs);
    // Waits until the program is blocked reading the terminal with everything typed so far
    // taken, in a read that came after the one which took the last bytes sent, then reads all
    // it printed before that: the screen it waits on is whole in output(). False when the
    // program ended or the time was up. Linux only; elsewhere it waits for the output to
    // settle.
    bool waitForRead(int timeoutMs = eventTimeoutMs);
    // The same for a read of a single key, with the terminal in key mode. A key typed before
    // that could land between two key reads, while the terminal is back in line mode, and be
    // echoed.
    bool waitForKeyRead(int timeoutMs = eventTimeoutMs);
    // The same for a read of a line, with the terminal in line mode.
    bool waitForLineRead(int timeoutMs = eventTimeoutMs);
    // All output since the program started.
    const std::string& output() const { return output_; }
    // The output since the last call (or since the start), and marks the point.
    std::string takeOutput();
    // At most length bytes of the output since the mark, and moves the mark past them.
    std::string takeOutput(std::size_t length);
    // The terminal's modes as the program leaves them.
    struct termios modes() const;
    // The terminal's modes before the program started.
    struct termios startModes() const {
        return startModes_;
    }
    void sendSignal(int signal) const;
    // Job control as a shell does it, for a shell's job (asShellJob) only; each true when
    // done. At a stop the shell takes the terminal for itself; bg continues the program's
    // group without it; fg gives it back to that group and continues it.
    bool shellTakesTerminal();
    bool continueInBackground() const;
    bool continueInForeground();
    // Gives the terminal a new size, as a user resizing its window; the program gets SIGWINCH.
    // It starts at 120 lines by 250 columns, room for the largest board's view.
    void resize(int lines, int columns);
    // Closes the terminal's other side, as when its window is closed or its connection lost:
    // the program's terminal hangs up. Its output is lost from then on.
    void hangUp();
    // Revokes the terminal, as vhangup does at a log-out: every descriptor open on it, the
    // program's too, reads as ended and writes nothing from then on. For a terminal that is no
    // session's controlling terminal (NotControlling); false where the system does not allow
    // it (vhangup needs CAP_SYS_TTY_CONFIG).
    bool revoke();
    // Makes the terminal non-blocking, as a program run before at the same terminal may leave
    // it: the flag belongs to the open terminal, which every program started on it shares.
    void makeNonBlocking() const;
    // Waits for the program to end, reading its output meanwhile, to its very last byte.
    ExitStatus wait(int timeoutMs = eventTimeoutMs);
    // What the program wrote to its standard error, once it has ended (NotControlling only).
    const std::string& errors() const { return errors_; }
    // Waits until the program has stopped (Ctrl-Z), reading its output meanwhile; true when it
    // has. It stays stopped until it gets SIGCONT.
    bool waitStopped(int timeoutMs = eventTimeoutMs);
    pid_t pid() const { return pid_; }
    // A number no other session of this test process has: a pid may be used again.
    std::uint64_t id() const { return id_; }

private:
    enum class Read { any, key, line };
    // Opens the pseudo-terminal, 120 lines by 250 columns, and notes its modes.
    void openTerminal();
    bool waitForRead(Read kind, int timeoutMs);
    bool blockedInRead(Read kind) const;
    // Reads until everything the program has written so far has arrived; false when the
    // terminal takes nothing more (its output stopped) or the time is up.
    bool readAllWritten(int timeoutMs);
    void readAvailable(int timeoutMs);
    // Reads what arrives until nothing comes for quietMs (at most timeoutMs in all): where the
    // program's reads cannot be seen, the best there is.
    void settle(int quietMs, int timeoutMs);
    // Collects the exit status if the program has ended; true when it has.
    bool reapIfEnded();
    // Has the shell stand-in give the terminal to its own group or the program's.
    bool giveTerminalTo(char group);

    int master_ = -1;
    int slave_ = -1;
    int shellControl_ = -1;  // the socket to the shell stand-in of a shell's job
    struct termios startModes_ {};
    pid_t pid_ = -1;
    std::uint64_t id_;
    bool reaped_ = false;
    ExitStatus status_;
    int errorsPipe_ = -1;
    std::string errors_;
    std::string output_;
    std::size_t mark_ = 0;
    long readsBeforeSend_ = -1;
};

// The built game's path.
std::string reversiBinary();
