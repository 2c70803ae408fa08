// Reliability: the built game under signals, an unwritable history file, many games ending at
// once, and whatever a user can type or leave in its files by accident.
#include "deadline.h"
#include "history_record.h"
#include "piped_program.h"
#include "pty_session.h"
#include "screens.h"
#include "test_support.h"
#include "text_helpers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <memory>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Main menu, a 4 x 4 board, two players: the game then waits for the first key.
const std::string fourByFourGame = "1\n4\n2\nAnn\nBob\n";
// Main menu, a 2 x 2 board, two players: full from the start, so the game ends at once.
const std::string twoByTwoGame = "1\n2\n2\nAnn\nBob\n";
// Keys that play a whole 4 x 4 two-player game from the cursor at the top-left corner, twelve
// moves without a pass, ending 6 to 10 for the second player.
const std::string wholeFourByFourKeys = "d\ra\rs\rwdd\rd\rssaaa\rs\rwwddd\rs\rsaa\rd\rd\r";

std::string allByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What the terminal shows now.
std::string screenNow(const PtySession& game) {
    return shownAfter(game.output());
}

void expectSameModes(const termios& before, const termios& after) {
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(before.c_oflag, after.c_oflag);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    for (std::size_t i = 0; i < NCCS; ++i) {
        EXPECT_EQ(before.c_cc[i], after.c_cc[i]) << "c_cc[" << i << "]";
    }
}

void expectKeyMode(const termios& modes) {
    EXPECT_EQ(modes.c_lflag & static_cast<tcflag_t>(ECHO), 0u) << "keys would be echoed";
    EXPECT_EQ(modes.c_lflag & static_cast<tcflag_t>(ICANON), 0u) << "keys would wait for Enter";
}

void expectEndedNormally(const ExitStatus& status) {
    EXPECT_TRUE(status.exited) << "killed by signal " << status.signal;
    EXPECT_EQ(status.code, 0);
}

// ---------------------------------------------------------------------------------------------
// Signals

struct SignalCase {
    int signal;
    bool duringKeyRead;  // in a game waiting for a key; otherwise at the menu reading a line
};

TEST(reliability_test, a_signal_during_a_read_restores_the_terminal_and_ends_with_its_status) {
    const SignalCase cases[] = {
        {SIGINT, true},  {SIGTERM, true},  {SIGHUP, true},  {SIGQUIT, true},
        {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGQUIT, false},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) +
                     (c.duringKeyRead ? " during a key read" : " during a line read"));
        TempWorkDir dir;
        PtySession game(reversiBinary(), dir.path());
        const termios before = game.startModes();
        ASSERT_TRUE(game.waitForLineRead());
        if (c.duringKeyRead) {
            game.send(fourByFourGame);
            ASSERT_TRUE(game.waitForKeyRead());
            expectKeyMode(game.modes());
        } else {
            // Half a line typed: the read is under way when the signal comes. It is the same
            // read until the line ends, so the echo shows that the terminal has the byte.
            game.send("1");
            ASSERT_TRUE(game.waitFor("1"));
        }
        game.sendSignal(c.signal);
        const ExitStatus status = game.wait();
        EXPECT_TRUE(status.exited) << "killed by signal " << status.signal;
        EXPECT_EQ(status.code, 128 + c.signal);
        expectSameModes(before, game.modes());
    }
}

// Stopped at a key read (Ctrl-Z), the game is continued at once in the foreground (fg), or
// first in the background (bg) and then in the foreground.
void continueAfterCtrlZ(PtySession& game, bool inBackgroundFirst, const termios& found) {
    if (inBackgroundFirst) {
        // As a shell does at a stop, then at bg: the game, which needs the terminal, stops
        // again at its read, leaving the shell's modes alone.
        ASSERT_TRUE(game.shellTakesTerminal());
        ASSERT_TRUE(game.continueInBackground());
        ASSERT_TRUE(game.waitStopped());
        expectSameModes(found, game.modes());
    }
    ASSERT_TRUE(game.continueInForeground());
}

TEST(reliability_test, ctrl_z_during_a_key_read_gives_the_terminal_back_and_fg_goes_on) {
    for (const bool inBackgroundFirst : {false, true}) {
        SCOPED_TRACE(inBackgroundFirst ? "bg, then fg" : "fg");
        TempWorkDir dir;
        // Stopped only as a shell's job: a stop signal is ignored in a group no shell looks
        // after.
        PtySession game(reversiBinary(), dir.path(), {}, true);
        const termios before = game.startModes();
        ASSERT_TRUE(game.waitForLineRead());
        game.send(fourByFourGame);
        ASSERT_TRUE(game.waitForKeyRead());

        game.sendSignal(SIGTSTP);
        ASSERT_TRUE(game.waitStopped());
        expectSameModes(before, game.modes());

        continueAfterCtrlZ(game, inBackgroundFirst, before);
        ASSERT_TRUE(game.waitForKeyRead()) << "not in key mode after fg";
        expectKeyMode(game.modes());
        game.takeOutput();
        game.send("d");
        ASSERT_TRUE(game.waitForKeyRead());
        const std::string screen = game.takeOutput();
        EXPECT_EQ(screen.find('d'), std::string::npos) << "the key was echoed:\n" << screen;
        EXPECT_EQ(screenNow(game), shownFresh(playingView("Ann", {"Ann", 2}, {"Bob", 2},
                                                          {".x..", "+WB.", ".BW+", "..+."})));

        game.sendSignal(SIGTERM);
        const ExitStatus status = game.wait();
        EXPECT_EQ(status.code, 128 + SIGTERM);
        expectSameModes(before, game.modes());
    }
}

// Stopped again after fg, the game gives the terminal back as at the first stop: the modes as
// found, and the cursor that the board hid shown.
TEST(reliability_test, a_second_ctrl_z_after_fg_gives_the_terminal_back_as_the_first) {
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path(), {}, true);
    const termios before = game.startModes();
    ASSERT_TRUE(game.waitForLineRead());
    game.send(fourByFourGame);
    ASSERT_TRUE(game.waitForKeyRead());
    const auto cursorShown = [](const std::string& output) {
        return output.rfind(showCursor) != std::string::npos &&
               output.rfind(showCursor) + 1 > output.rfind(hideCursor) + 1;
    };
    for (const char* stop : {"the first stop", "the second stop"}) {
        SCOPED_TRACE(stop);
        ASSERT_FALSE(cursorShown(game.output()));
        game.sendSignal(SIGTSTP);
        ASSERT_TRUE(game.waitStopped());
        expectSameModes(before, game.modes());
        // Waited for as text: a stopped game comes to no read.
        EXPECT_TRUE(game.waitUntil([&](const std::string&) { return cursorShown(game.output()); }))
            << "the cursor stays hidden";
        ASSERT_TRUE(game.continueInForeground());
        ASSERT_TRUE(game.waitForKeyRead());
        expectKeyMode(game.modes());
    }
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.wait().code, 128 + SIGTERM);
    expectSameModes(before, game.modes());
}

// A read in the background fails with EIO, where it would stop the game, when SIGTTIN is
// ignored: the game waits for fg rather than taking that for the end of its input.
TEST(reliability_test, a_game_continued_in_the_background_that_cannot_stop_waits_for_fg) {
    TempWorkDir dir;
    PtySession game("/bin/sh", dir.path(), {"-c", "trap '' TTIN; exec '" + reversiBinary() + "'"},
                    true);
    const termios before = game.startModes();
    ASSERT_TRUE(game.waitForLineRead());
    game.send(fourByFourGame);
    ASSERT_TRUE(game.waitForKeyRead());
    game.sendSignal(SIGTSTP);
    ASSERT_TRUE(game.waitStopped());
    // The stop shows the terminal's cursor, which the board hid: waited for as text, as a
    // stopped game comes to no read.
    ASSERT_TRUE(game.waitFor(showCursor));
    game.takeOutput();
    ASSERT_TRUE(game.shellTakesTerminal());
    const long reads = finishedReads(game.pid());
    ASSERT_TRUE(game.continueInBackground());
    // Failed, waited, and tried again, without touching the shell's terminal.
    ASSERT_TRUE(game.waitUntil([&](const std::string&) {
        return finishedReads(game.pid()) >= reads + 2;
    })) << "the game did not read again";
    expectSameModes(before, game.modes());
    EXPECT_EQ(game.takeOutput(), "") << "drawn in the background";

    ASSERT_TRUE(game.continueInForeground());
    ASSERT_TRUE(game.waitForKeyRead());
    game.send("d");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(screenNow(game), shownFresh(playingView("Ann", {"Ann", 2}, {"Bob", 2},
                                                      {".x..", "+WB.", ".BW+", "..+."})));
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.wait().code, 128 + SIGTERM);
}

// The terminal's window closed: the read fails (EIO) or ends, SIGHUP comes, in either order;
// the game ends as SIGHUP ends it.
TEST(reliability_test, a_terminal_that_hangs_up_ends_the_game_as_sighup_does) {
    for (const bool duringKeyRead : {true, false}) {
        SCOPED_TRACE(duringKeyRead ? "during a key read" : "during a line read");
        TempWorkDir dir;
        PtySession game(reversiBinary(), dir.path());
        ASSERT_TRUE(game.waitForLineRead());
        if (duringKeyRead) {
            game.send(fourByFourGame);
            ASSERT_TRUE(game.waitForKeyRead());
        }
        game.hangUp();
        const ExitStatus status = game.wait();
        EXPECT_TRUE(status.exited) << "killed by signal " << status.signal;
        EXPECT_EQ(status.code, 128 + SIGHUP);
    }
}

// Presses Escape and waits until the game sleeps in its wait for the rest of the key; an
// Escape the game took as a key of its own before it was seen there (a busy machine) is
// followed by another.
void pressEscapeAndCatchTheWait(PtySession& game) {
    for (const Deadline deadline(10000); !deadline.passed();) {
        game.send("\x1b");
        game.waitUntil(
            [&](const std::string&) {
                return waitsForTheRestOfAKey(game.pid()) || waitsForInput(game.pid());
            },
            deadline.left());
        if (waitsForTheRestOfAKey(game.pid())) {
            return;
        }
    }
    ADD_FAILURE() << "the game was never seen waiting for the rest of a key";
}

// A terminal the game was given without its being the game's controlling terminal
// (`reversi </dev/pts/5 >/dev/pts/5`, from another): no SIGHUP comes from it. Ctrl-D at a menu
// is the end of the input; the terminal hanging up, by its other end closing or by its being
// revoked, ends the game as SIGHUP would, at a menu and in the wait after an Escape.
TEST(reliability_test, a_terminal_not_the_games_own_ends_it_at_ctrl_d_or_as_sighup_at_a_hang_up) {
    enum class Ending { ctrlD, otherEndCloses, revoked };
    struct EndingCase {
        const char* what;
        Ending ending;
        bool afterEscape;  // in a game, waiting for the rest of a key; else at the main menu
        int status;
    };
    const EndingCase cases[] = {
        {"Ctrl-D at the menu", Ending::ctrlD, false, 0},
        {"the other end closed at the menu", Ending::otherEndCloses, false, 128 + SIGHUP},
        {"the other end closed after an Escape", Ending::otherEndCloses, true, 128 + SIGHUP},
        {"revoked at the menu", Ending::revoked, false, 128 + SIGHUP},
        {"revoked after an Escape", Ending::revoked, true, 128 + SIGHUP},
    };
    bool revokeRefused = false;
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        PtySession game(reversiBinary(), dir.path(), PtySession::NotControlling{});
        ASSERT_TRUE(game.waitForLineRead());
        if (c.afterEscape) {
            game.send(fourByFourGame);
            ASSERT_TRUE(game.waitForKeyRead());
            pressEscapeAndCatchTheWait(game);
        }
        if (c.ending == Ending::ctrlD) {
            game.send("\x04");
        } else if (c.ending == Ending::otherEndCloses) {
            game.hangUp();
        } else if (!game.revoke()) {
            revokeRefused = true;
            continue;
        }
        const ExitStatus status = game.wait();
        EXPECT_TRUE(status.exited) << "killed by signal " << status.signal;
        EXPECT_EQ(status.code, c.status);
        EXPECT_EQ(game.errors(), "");
    }
    if (revokeRefused) {
        GTEST_SKIP() << "the system allows no vhangup here: the revoked terminal went untried";
    }
}

// A signal that ends the read at a prompt leaves EINTR behind: no file loop after it may take
// that for its own and go round for ever.
TEST(reliability_test, a_resize_or_a_stop_at_a_prompt_leaves_help_and_history_to_finish) {
    struct Interruption {
        const char* what;
        void (*cause)(PtySession&);
    };
    const Interruption interruptions[] = {
        {"a resize", [](PtySession& game) { game.resize(30, 100); }},
        {"Ctrl-Z and fg",
         [](PtySession& game) {
             game.sendSignal(SIGTSTP);
             ASSERT_TRUE(game.waitStopped());
             game.sendSignal(SIGCONT);
         }},
    };
    struct Screen {
        const char* what;
        std::vector<std::string> lines;  // each typed at a prompt after the interruption
        std::string shown;
    };
    const Screen screens[] = {
        {"help", {"2\n"}, "Help text\n"},
        {"report", {"3\n", "1\n"}, "a record\n"},
        {"a game's record",
         {"1\n", "2\n", "2\n", "Ann\n", "Bob\n"},
         finishedScreen({"WB", "BW"}, " DRAW !", {"Ann", 2}, {"Bob", 2})
             .substr(clearSequence.size())},
        {"delete", {"3\n", "2\n"}, historyDeleted},
    };
    for (const Interruption& interruption : interruptions) {
        SCOPED_TRACE(interruption.what);
        TempWorkDir dir;
        writeFile("Help.txt", "Help text\n");
        writeFile("GameHistory.txt", "a record\n");
        PtySession game(reversiBinary(), dir.path(), {}, true);
        for (const Screen& screen : screens) {
            SCOPED_TRACE(screen.what);
            for (const std::string& line : screen.lines) {
                ASSERT_TRUE(game.waitForLineRead());
                interruption.cause(game);
                game.send(line);
            }
            ASSERT_TRUE(game.waitForKeyRead()) << "the screen did not finish";
            EXPECT_EQ(screenNow(game), shownFresh(screen.shown));
            game.send("x");
        }
        ASSERT_TRUE(game.waitForLineRead());
        game.send("4\n");
        expectEndedNormally(game.wait());
        EXPECT_EQ(readFile("GameHistory.txt"), "");
    }
}

TEST(reliability_test, output_piped_to_a_program_that_ends_leaves_the_terminal_restored) {
    // As in "reversi | head": the reader ends after the first screen of the game, and the
    // next screen, written in a key read, finds no one to take it. The game's status comes on
    // the terminal.
    TempWorkDir dir;
    PtySession shell(
        "/bin/sh", dir.path(),
        {"-c", "('" + reversiBinary() + "'; echo \"game status $?\" >&2) | sed '/ turn :/q'"});
    const termios before = shell.startModes();
    // The game runs under the shell, which is the process the session sees: the game's reads
    // cannot be watched, so its menu is waited for.
    ASSERT_TRUE(shell.waitFor(onTerminal(mainMenu)));
    shell.send(fourByFourGame);
    // A key at a time until the game, writing the screen it brings, finds the reader gone.
    ExitStatus status;
    for (const Deadline deadline(20000); !status.exited && !deadline.passed();) {
        shell.send("d");
        status = shell.wait(50);
    }
    ASSERT_TRUE(status.exited) << "the game did not end";
    EXPECT_NE(shell.output().find("game status " + std::to_string(128 + SIGPIPE)),
              std::string::npos);
    expectSameModes(before, shell.modes());
}

TEST(reliability_test, a_terminal_left_non_blocking_still_waits_for_the_user) {
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    ASSERT_TRUE(game.waitForLineRead());
    game.makeNonBlocking();
    // Lines and keys typed one at a time, each into a read that finds nothing waiting first.
    for (const std::string line : {"1\n", "4\n", "2\n", "Ann\n", "Bob\n"}) {
        ASSERT_TRUE(game.waitForLineRead()) << "before " << line;
        game.send(line);
    }
    ASSERT_TRUE(game.waitForKeyRead()) << "the game took a terminal with nothing typed yet for "
                                          "the end of input";
    EXPECT_EQ(screenNow(game), shownFresh(bareBoard({"....", ".WB.", ".BW.", "...."})));
    // Many screens at once, more than the terminal holds before the game must wait to write:
    // each press moves the x, and is one write of what changed.
    const long writes = finishedWrites(game.pid());
    game.send(std::string(400, 'd'));
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(finishedWrites(game.pid()), writes + 400);
    EXPECT_NE(screenNow(game).find(" turn :"), std::string::npos);
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.wait().code, 128 + SIGTERM);
}

// ---------------------------------------------------------------------------------------------
// An unwritable history file

// The folder can take no new file, even for root, for whom permissions are no bar: the
// immutable attribute is. Taken off again at the end, so the folder can be removed.
class LockedFolder {
public:
    explicit LockedFolder(const std::string& path) : path_(path) {
        mkdir(path_.c_str(), 0755);
        chmod(path_.c_str(), 0555);
        if (geteuid() == 0) {
            locked_ = setImmutable(true);
        } else {
            locked_ = access(path_.c_str(), W_OK) != 0;
        }
    }
    ~LockedFolder() {
        setImmutable(false);
        chmod(path_.c_str(), 0755);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool locked() const { return locked_; }

private:
    bool setImmutable(bool on) const {
        const int folder = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            return false;
        }
        int flags = 0;
        bool done = ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(folder);
        return done;
    }

    std::string path_;
    bool locked_ = false;
};

// Something put under a file's name in place of the file.
struct FileFault {
    const char* what;
    int (*make)(const char* path);
};

// Plays a 2 x 2 game, which ends at once, and checks the result screen.
void playTwoByTwoGame(PtySession& game, const std::string& first, const std::string& second) {
    game.send("1\n2\n2\n" + first + "\n" + second + "\n");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(screenNow(game),
              shownFresh(finishedScreen({"WB", "BW"}, " DRAW !", {first, 2}, {second, 2}) +
                         historyMissing));
    game.send("x");
    ASSERT_TRUE(game.waitForLineRead());
    EXPECT_EQ(screenNow(game), shownFresh(mainMenu));
}

// Two games in the folder, each ending with the history file's message; the history file
// is left as the fault made it.
void playTwoGamesWithoutHistory(const std::string& folder) {
    {
        PtySession game(reversiBinary(), folder);
        ASSERT_TRUE(game.waitForLineRead());
        playTwoByTwoGame(game, "Ann", "Bob");
        playTwoByTwoGame(game, "Cid", "Dee");
        game.send("4\n");
        expectEndedNormally(game.wait());
    }
    struct stat history {};
    if (lstat((folder + "/GameHistory.txt").c_str(), &history) == 0) {
        EXPECT_FALSE(S_ISREG(history.st_mode)) << "a history file was made after all";
    }
}

TEST(reliability_test, an_unwritable_history_file_is_reported_and_the_next_game_still_works) {
    const FileFault cases[] = {
        {"a folder of that name", [](const char* path) { return mkdir(path, 0755); }},
        {"a link to a full device", [](const char* path) { return symlink("/dev/full", path); }},
    };
    for (const FileFault& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        ASSERT_EQ(c.make("GameHistory.txt"), 0) << std::strerror(errno);
        playTwoGamesWithoutHistory(dir.path());
    }
}

TEST(reliability_test, a_read_only_folder_is_reported_and_the_next_game_still_works) {
    TempWorkDir dir;
    LockedFolder folder(dir.path() + "/locked");
    if (!folder.locked()) {
        GTEST_SKIP() << "running as root on a file system, or without the capability, that "
                        "takes no immutable attribute: permissions alone do not stop root";
    }
    playTwoGamesWithoutHistory(dir.path() + "/locked");
}

// ---------------------------------------------------------------------------------------------
// Many games ending at once

TEST(reliability_test, games_ending_at_the_same_moment_each_leave_one_whole_record) {
    for (const int games : {2, 50}) {
        SCOPED_TRACE(std::to_string(games) + " games at once");
        TempWorkDir dir;
        // Each a 2 x 2 game, which ends as soon as its names are in: all records are written
        // within the same moment.
        std::vector<PipedRun> runs(static_cast<std::size_t>(games));
        std::vector<std::thread> players;
        for (int k = 0; k < games; ++k) {
            players.emplace_back([&runs, &dir, k] {
                const std::string id = std::to_string(k);
                runs[static_cast<std::size_t>(k)] = runPiped(
                    reversiBinary(), dir.path(), "1\n2\n2\np" + id + "\nq" + id + "\nx4\n");
            });
        }
        for (std::thread& player : players) {
            player.join();
        }
        for (const PipedRun& run : runs) {
            expectEndedNormally(run.status);
        }

        const std::vector<HistoryRecord> records = parseHistory(readFile("GameHistory.txt"));
        ASSERT_EQ(records.size(), static_cast<std::size_t>(games));
        std::set<std::string> seen;
        for (const HistoryRecord& record : records) {
            const std::string id = record.first.substr(1);
            EXPECT_EQ(record, (HistoryRecord{"p" + id, "q" + id, 2, " Draw !", 2, 2, record.time}));
            EXPECT_TRUE(seen.insert(id).second) << "two records of game " << id;
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(games));
    }
}

// ---------------------------------------------------------------------------------------------
// What a user can type, or leave in the game's files, by accident

const std::string exitScreen = mainMenu + clearSequence;

TEST(reliability_test, a_one_megabyte_name_plays_a_whole_game_and_is_recorded_whole) {
    TempWorkDir dir;
    const std::string name(std::size_t{1} << 20, 'n');
    const PipedRun run = runPiped(reversiBinary(), dir.path(),
                                  "1\n4\n2\n" + name + "\nBob\n" + wholeFourByFourKeys + "x4\n");
    expectEndedNormally(run.status);
    EXPECT_NE(run.output.find(clearSequence + name + " turn :\n"), std::string::npos);
    EXPECT_NE(run.output.find("Game Finished\nBob win !\n" + name + " scores :6\nBob scores :10\n"),
              std::string::npos);
    EXPECT_TRUE(endsWith(run.output, exitScreen));
    const std::vector<HistoryRecord> records = parseHistory(readFile("GameHistory.txt"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (HistoryRecord{name, "Bob", 4, "Bob win !", 6, 10, records[0].time}));
}

TEST(reliability_test, a_one_megabyte_line_at_a_numeric_prompt_is_one_refused_entry) {
    struct Prompt {
        const char* where;
        std::string before;
        std::string after;
        std::string shown;  // what shows the entry was refused and the program went on
    };
    const Prompt prompts[] = {
        {"main menu", "", "\n4\n", mainMenu + clearSequence + clearSequence + mainMenu},
        {"board size", "1\n", "\n2\n3\n4\n", invalidSizePrompt},
        {"mode", "1\n4\n", "\n4\n", modeMenu + clearSequence + mainMenu},
        {"history menu", "3\n", "\n1\nx4\n", historyMenu + clearSequence + historyMenu},
    };
    for (const char filler : {'9', 'x'}) {
        const std::string line(std::size_t{1} << 20, filler);
        for (const Prompt& prompt : prompts) {
            SCOPED_TRACE(std::string(prompt.where) + ", a line of " + filler);
            TempWorkDir dir;
            const PipedRun run =
                runPiped(reversiBinary(), dir.path(), prompt.before + line + prompt.after);
            expectEndedNormally(run.status);
            EXPECT_NE(run.output.find(prompt.shown), std::string::npos);
            EXPECT_TRUE(endsWith(run.output, exitScreen));
        }
    }
}

TEST(reliability_test, every_byte_value_at_every_prompt_and_as_keys_ends_normally) {
    const std::string bytes = allByteValues();
    struct Place {
        const char* where;
        std::string script;
        std::string shown;  // seen when the bytes were taken and the program went on
    };
    const Place places[] = {
        {"main menu", bytes + "\n4\n", exitScreen},
        {"board size", "1\n" + bytes + "\n2\n3\n4\n", invalidSizePrompt},
        {"mode", "1\n4\n" + bytes + "\n4\n", exitScreen},
        // Control characters are dropped from a name: the bytes make one, of printable ASCII
        // and the bytes after the C1 controls (no UTF-8, so kept as typed).
        {"names", "1\n4\n2\n" + bytes + "\nBob\n\rx",
         bytes.substr(0x21, 0x7f - 0x21) + bytes.substr(0xa0) + " turn :\n"},
        {"keys in a game", fourByFourGame + bytes + bytes + bytes + bytes, "Ann turn :\n"},
        {"pause after the help text", "2\n" + bytes + "\n4\n", exitScreen},
        {"history menu", "3\n" + bytes + "\n1\nx4\n", historyMissing},
        {"pause after a game", twoByTwoGame + bytes + "\n4\n", exitScreen},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.where);
        TempWorkDir dir;
        writeFile("Help.txt", "Help\n");
        const PipedRun run = runPiped(reversiBinary(), dir.path(), place.script);
        expectEndedNormally(run.status);
        EXPECT_NE(run.output.find(place.shown), std::string::npos);
        // A script that ends with Exit got back to the menu and left it.
        if (endsWith(place.script, "\n4\n")) {
            EXPECT_TRUE(endsWith(run.output, exitScreen));
        }
    }
}

TEST(reliability_test, every_byte_value_typed_as_keys_at_a_terminal_is_taken_as_keys) {
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    const termios before = game.startModes();
    ASSERT_TRUE(game.waitForLineRead());
    game.send(fourByFourGame);
    ASSERT_TRUE(game.waitForKeyRead());
    // The terminal's own signal keys stay signals, as they should; every other byte is a key.
    const termios keyModes = game.modes();
    std::string keys;
    for (const char byte : allByteValues()) {
        const cc_t value = static_cast<cc_t>(byte);
        if (value != keyModes.c_cc[VINTR] && value != keyModes.c_cc[VQUIT] &&
            value != keyModes.c_cc[VSUSP]) {
            keys.push_back(byte);
        }
    }
    game.send(keys);
    ASSERT_TRUE(game.waitForKeyRead());
    game.takeOutput();
    game.send("d");
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_NE(screenNow(game).find(" turn :"), std::string::npos);
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.wait().code, 128 + SIGTERM);
    expectSameModes(before, game.modes());
}

TEST(reliability_test, a_key_held_down_at_a_terminal_redraws_once_for_every_press) {
    TempWorkDir dir;
    PtySession game(reversiBinary(), dir.path());
    ASSERT_TRUE(game.waitForLineRead());
    game.send(fourByFourGame);
    ASSERT_TRUE(game.waitForKeyRead());
    constexpr int presses = 10000;
    constexpr int burst = 250;  // what the terminal holds while the game draws
    // Each press moves the x, so each is one write of what changed.
    const long writes = finishedWrites(game.pid());
    for (int sent = 0; sent < presses; sent += burst) {
        game.send(std::string(burst, 'd'));
        ASSERT_TRUE(game.waitForKeyRead());
        // Everything drawn up to the key read is in: a screen for each press, no more.
        ASSERT_EQ(finishedWrites(game.pid()), writes + sent + burst)
            << "after " << sent + burst << " presses";
    }
    // 10,000 steps right on a row of four end where they began.
    EXPECT_NE(screenNow(game).find("│ x + . . │\n"), std::string::npos);
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.wait().code, 128 + SIGTERM);
}

// Under AddressSanitizer freed memory is held back for a while to catch late uses, and that
// grows with the work done: the game is run without the hold, so that only memory it keeps
// itself counts. A build without the sanitizer reads no such setting.
class NoFreedMemoryHeldBack {
public:
    NoFreedMemoryHeldBack() {
        const char* options = std::getenv("ASAN_OPTIONS");
        hadOptions_ = options != nullptr;
        previous_ = hadOptions_ ? options : "";
        const std::string noHold = "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
        setenv("ASAN_OPTIONS", (previous_.empty() ? noHold : previous_ + ":" + noHold).c_str(), 1);
    }
    ~NoFreedMemoryHeldBack() {
        if (hadOptions_) {
            setenv("ASAN_OPTIONS", previous_.c_str(), 1);
        } else {
            unsetenv("ASAN_OPTIONS");
        }
    }
    NoFreedMemoryHeldBack(const NoFreedMemoryHeldBack&) = delete;
    NoFreedMemoryHeldBack& operator=(const NoFreedMemoryHeldBack&) = delete;

private:
    bool hadOptions_ = false;
    std::string previous_;
};

// The game's peak memory once it has taken every press and waits for the next one, measured
// while the input is still open, so that what the game holds then is all counted.
long peakMemoryAfterPresses(const std::string& setUp, int presses) {
    TempWorkDir dir;
    PipedProgram game(reversiBinary(), dir.path());
    game.give(setUp + std::string(static_cast<std::size_t>(presses), 'd'));
    EXPECT_TRUE(game.waitForRead()) << "the game did not come to wait for more keys";
    const long peakKb = game.peakMemoryKb();
    const PipedRun played = game.finish();
    expectEndedNormally(played.status);
    EXPECT_EQ(countOccurrences(played.output, "Ann turn :"), static_cast<std::size_t>(presses));
    return peakKb;
}

TEST(reliability_test, memory_does_not_grow_with_the_number_of_key_presses) {
    const NoFreedMemoryHeldBack measuredAsTheGameKeepsIt;
    // A 20 x 20 board: one redraw is about 2 KB, so output kept instead of written, or
    // anything else held per key, would show as megabytes over the presses below.
    const std::string game = "1\n20\n2\nAnn\nBob\n";
    const long fewKb = peakMemoryAfterPresses(game, 1000);
    const long manyKb = peakMemoryAfterPresses(game, 10000);
    RecordProperty("peak_kb_after_1000_presses", static_cast<int>(fewKb));
    RecordProperty("peak_kb_after_10000_presses", static_cast<int>(manyKb));
    EXPECT_GT(fewKb, 0);
    EXPECT_LT(manyKb, fewKb + 1024)
        << "peak memory " << fewKb << " KB after 1,000 presses, " << manyKb << " KB after 10,000";
}

TEST(reliability_test, a_ten_megabyte_help_file_and_a_binary_one_are_shown_whole) {
    std::string text;
    for (int line = 0; text.size() < (std::size_t{10} << 20); ++line) {
        text += "Line " + std::to_string(line) + " of a long help text, shown to its end.\n";
    }
    std::string binary;
    for (int copy = 0; copy < 64; ++copy) {
        binary += allByteValues();
    }
    // Every control character of the binary one but tab and newline is shown as "?" (no CR
    // stands before a newline there), and so is every byte from 0x80 on, as none is part of a
    // UTF-8 character there; it ends without a newline, and the screen gets one after it.
    std::string binaryShown = binary + "\n";
    for (char& byte : binaryShown) {
        const auto code = static_cast<unsigned char>(byte);
        if ((code < 0x20 && byte != '\t' && byte != '\n') || code >= 0x7f) {
            byte = '?';
        }
    }
    for (const auto& [content, shown] : {std::pair(text, text), std::pair(binary, binaryShown)}) {
        SCOPED_TRACE(content.size() == text.size() ? "text" : "binary");
        TempWorkDir dir;
        writeFile("Help.txt", content);
        const PipedRun run = runPiped(reversiBinary(), dir.path(), "2\nx4\n");
        expectEndedNormally(run.status);
        EXPECT_NE(run.output.find(clearSequence + shown + clearSequence + mainMenu),
                  std::string::npos);
        EXPECT_TRUE(endsWith(run.output, exitScreen));
    }
}

TEST(reliability_test, a_history_of_a_hundred_thousand_records_is_shown_in_full) {
    TempWorkDir dir;
    std::string history;
    for (int game = 0; game < 100000; ++game) {
        const std::string winner = "Ann" + std::to_string(game);
        history += recordText({winner, robat, 8, winner + " win !", 40, 24, "2024-01-01 12:00:00"});
    }
    writeFile("GameHistory.txt", history);
    const PipedRun run = runPiped(reversiBinary(), dir.path(), "3\n1\nx4\n");
    expectEndedNormally(run.status);
    EXPECT_NE(run.output.find(clearSequence + history + clearSequence + mainMenu),
              std::string::npos);
    EXPECT_EQ(readFile("GameHistory.txt"), history);
}

// ---------------------------------------------------------------------------------------------
// The history and help files under faults, and output that cannot be written

// Text of exactly size bytes in whole lines: a history kept from earlier games, or a help text.
std::string linesOfText(std::size_t size) {
    const std::string line = std::string(99, 'h') + "\n";
    std::string text;
    while (text.size() + line.size() < size) {
        text += line;
    }
    return text + std::string(size - text.size() - 1, 'h') + "\n";
}

// A file system of its own, 64 KiB in all, mounted on a new folder for the test's life.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& path) : path_(path) {
        if (mkdir(path.c_str(), 0755) != 0 ||
            mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") != 0) {
            why_ = std::strerror(errno);
        }
    }
    ~SmallFileSystem() {
        if (mounted()) {
            umount2(path_.c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return why_.empty(); }
    const std::string& whyNot() const { return why_; }
    const std::string& path() const { return path_; }
    // Takes up all the space that is left with a file of its own.
    void fill() const {
        const int file = open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(4096, 'f');
        while (write(file, block.data(), block.size()) > 0) {
        }
        close(file);
    }
    void makeRoom() const { unlink(filler().c_str()); }

private:
    std::string filler() const { return path_ + "/filler"; }

    std::string path_;
    std::string why_;
};

// Starts program under a limit on the size of every file it writes, as "ulimit -f" in a
// shell would; the test itself is back under its own limit as soon as the program is on
// its way.
std::unique_ptr<PtySession> startUnderFileSizeLimit(rlim_t bytes, const std::string& program,
                                                    const std::string& folder,
                                                    const std::vector<std::string>& args = {}) {
    rlimit own{};
    getrlimit(RLIMIT_FSIZE, &own);
    rlimit limited = own;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    auto started = std::make_unique<PtySession>(program, folder, args);
    setrlimit(RLIMIT_FSIZE, &own);
    return started;
}

// Two games whose records find no room, each told so on its result screen, then Exit.
void playTwoGamesWhoseRecordsFail(PtySession& game) {
    ASSERT_TRUE(game.waitForLineRead());
    playTwoByTwoGame(game, "Ann", "Bob");
    playTwoByTwoGame(game, "Cid", "Dee");
    game.send("4\n");
    expectEndedNormally(game.wait());
}

// Faults some systems give a file, made by a library preloaded into the game: a write that
// takes only part of what it is given (here a single byte), a read that fails, a file system
// without locks. Each screen still comes to its end and tells what became of the file.
TEST(reliability_test, files_with_the_faults_of_some_systems_still_work_or_are_told) {
    struct FaultCase {
        const char* fault;
        std::string script;
        std::string shown;
        std::string keptAfter;  // what the history begins with afterwards
        bool recorded;          // and then a whole record of the game
    };
    const std::string kept = "kept from before\n";
    const FaultCase cases[] = {
        {"short-writes", twoByTwoGame + "x4\n", " DRAW !\n", kept, true},
        {"no-locks", twoByTwoGame + "x4\n", " DRAW !\n", kept, true},
        {"no-locks", "3\n2\nx4\n", historyDeleted, "", false},
        {"read-errors", "2\nx4\n", helpMissing, kept, false},
        {"read-errors", "3\n1\nx4\n", historyMissing, kept, false},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + ": " + testing::PrintToString(c.script));
        TempWorkDir dir;
        writeFile("Help.txt", "Help text\n");
        writeFile("GameHistory.txt", kept);
        const std::string before = localTimeText();
        // AddressSanitizer would have its runtime loaded first; the library before it does no
        // harm, as it allocates nothing.
        const char* asanOptions = std::getenv("ASAN_OPTIONS");
        const std::string asan = asanOptions != nullptr && *asanOptions != '\0'
                                     ? std::string(asanOptions) + ":verify_asan_link_order=0"
                                     : "verify_asan_link_order=0";
        PipedProgram game(reversiBinary(), dir.path(), {},
                          {std::string("LD_PRELOAD=") + REVERSI_FILE_FAULTS,
                           std::string("REVERSI_TEST_FAULT=") + c.fault, "ASAN_OPTIONS=" + asan});
        game.give(c.script);
        const PipedRun run = game.finish();
        expectEndedNormally(run.status);
        EXPECT_NE(run.output.find(c.shown), std::string::npos);
        const std::string history = readFile("GameHistory.txt");
        ASSERT_EQ(history.compare(0, c.keptAfter.size(), c.keptAfter), 0) << history;
        if (c.recorded) {
            EXPECT_EQ(countOccurrences(run.output, historyMissing), 0u);
            expectRecords(history.substr(c.keptAfter.size()),
                          {{"Ann", "Bob", 2, " Draw !", 2, 2, ""}}, before, localTimeText());
        } else {
            EXPECT_EQ(history, c.keptAfter);
        }
    }
}

// The history kept from earlier games ends 40 bytes before a boundary: the first 40 bytes
// of a record fit, the rest does not.
constexpr std::size_t roomForARecord = 40;

TEST(reliability_test, a_record_that_does_not_fit_on_a_full_disk_leaves_the_history_as_it_was) {
    TempWorkDir dir;
    SmallFileSystem disk(dir.path() + "/disk");
    if (!disk.mounted()) {
        GTEST_SKIP() << "a small file system to fill cannot be mounted here (that needs root): "
                     << disk.whyNot();
    }
    const std::string historyPath = disk.path() + "/GameHistory.txt";
    // Memory pages are the file system's blocks.
    const std::string history = linesOfText(4096 - roomForARecord);
    writeFile(historyPath, history);
    disk.fill();
    {
        PtySession game(reversiBinary(), disk.path());
        playTwoGamesWhoseRecordsFail(game);
    }
    EXPECT_EQ(readFile(historyPath), history);

    // With room again, the next record comes right after the earlier history, whole.
    disk.makeRoom();
    const std::string before = localTimeText();
    const PipedRun run = runPiped(reversiBinary(), disk.path(), twoByTwoGame + "x4\n");
    expectEndedNormally(run.status);
    const std::string now = readFile(historyPath);
    ASSERT_EQ(now.compare(0, history.size(), history), 0);
    expectRecords(now.substr(history.size()), {{"Ann", "Bob", 2, " Draw !", 2, 2, ""}}, before,
                  localTimeText());
}

TEST(reliability_test, a_record_past_the_file_size_limit_leaves_the_history_as_it_was) {
    TempWorkDir dir;
    constexpr rlim_t limit = 8192;
    const std::string history = linesOfText(limit - roomForARecord);
    writeFile("GameHistory.txt", history);
    {
        const std::unique_ptr<PtySession> game =
            startUnderFileSizeLimit(limit, reversiBinary(), dir.path());
        playTwoGamesWhoseRecordsFail(*game);
    }
    EXPECT_EQ(readFile("GameHistory.txt"), history);
}

// Holds a lock on the whole of the history file, as another game writing its record would,
// until released or destroyed.
class HeldHistory {
public:
    HeldHistory() : file_(open("GameHistory.txt", O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (file_ < 0 || fcntl(file_, F_SETLK, &whole) != 0) {
            why_ = std::strerror(errno);
        }
    }
    ~HeldHistory() { release(); }
    HeldHistory(const HeldHistory&) = delete;
    HeldHistory& operator=(const HeldHistory&) = delete;
    // Empty when the lock is held.
    const std::string& whyNot() const { return why_; }
    void release() {
        if (file_ >= 0) {
            close(file_);
            file_ = -1;
        }
    }

private:
    int file_;
    std::string why_;
};

// The game sleeps between its tries of another program's lock (it then waits in no read):
// waited for in its system calls, reading its output meanwhile.
bool waitsOnTheLock(PtySession& game, int timeoutMs = eventTimeoutMs) {
    return game.waitUntil(
        [&game](const std::string&) {
#ifdef SYS_nanosleep
            if (sleepsIn(game.pid(), SYS_nanosleep)) {
                return true;
            }
#endif
            return sleepsIn(game.pid(), SYS_clock_nanosleep);
        },
        timeoutMs);
}

// The game waits in a key read with nothing typed ahead, though no read took the last key
// typed (it was dropped): waited for in its system calls and the terminal's modes.
bool waitsForAKeyWithNothingTyped(PtySession& game, int timeoutMs) {
    return game.waitUntil(
        [&game](const std::string&) {
            return waitsForInput(game.pid()) && (game.modes().c_lflag & ICANON) == 0;
        },
        timeoutMs);
}

TEST(reliability_test, a_record_waits_while_another_game_is_writing_the_history) {
    TempWorkDir dir;
    const std::string history = linesOfText(1000);
    writeFile("GameHistory.txt", history);
    HeldHistory held;
    ASSERT_EQ(held.whyNot(), "");

    PtySession game(reversiBinary(), dir.path());
    ASSERT_TRUE(game.waitForLineRead());
    // The record's time is the game's end, before it waits for the file.
    const std::string before = localTimeText();
    game.send(twoByTwoGame);
    // The result is on screen while the game waits for the file (a wait for text: the game
    // waits on the lock, not in a read).
    ASSERT_TRUE(game.waitFor("Bob scores :2\r\n"));
    EXPECT_EQ(readFile("GameHistory.txt"), history);

    held.release();
    ASSERT_TRUE(game.waitForKeyRead());
    EXPECT_EQ(screenNow(game),
              shownFresh(finishedScreen({"WB", "BW"}, " DRAW !", {"Ann", 2}, {"Bob", 2})));
    const std::string now = readFile("GameHistory.txt");
    ASSERT_EQ(now.compare(0, history.size(), history), 0);
    expectRecords(now.substr(history.size()), {{"Ann", "Bob", 2, " Draw !", 2, 2, ""}}, before,
                  localTimeText());
    game.send("x4\n");
    expectEndedNormally(game.wait());
}

// The game's own wait of 10 s, for a record and for Delete, in two games at once.
long cpuTicks(pid_t pid);

TEST(reliability_test, a_history_held_by_another_program_for_good_is_told_not_written) {
    TempWorkDir dir;
    const std::string history = linesOfText(1000);
    writeFile("GameHistory.txt", history);
    HeldHistory held;
    ASSERT_EQ(held.whyNot(), "");
    PtySession ending(reversiBinary(), dir.path());
    PtySession deleting(reversiBinary(), dir.path());
    ASSERT_TRUE(ending.waitForLineRead());
    ASSERT_TRUE(deleting.waitForLineRead());
    ending.send(fourByFourGame);
    deleting.send("3\n2\n");
    ASSERT_TRUE(ending.waitForKeyRead());
    // The last move and a key typed after it come in one read: the key waits in the game.
    ending.send(wholeFourByFourKeys + "x");
    ASSERT_TRUE(waitsOnTheLock(ending));
    ASSERT_TRUE(waitsOnTheLock(deleting));
    const long before[] = {cpuTicks(ending.pid()), cpuTicks(deleting.pid())};
    // Keys typed before or while the game waits for the file are dropped when it gives up, so
    // that what it then says stays on screen: each game waits for a key typed after that.
    ending.send("x");
    deleting.send("x");
    ASSERT_TRUE(waitsForAKeyWithNothingTyped(ending, eventTimeoutMs));
    ASSERT_TRUE(waitsForAKeyWithNothingTyped(deleting, eventTimeoutMs));
    // Over the 10 s each slept between its tries of the lock rather than trying all the time:
    // under 1% of that in CPU time.
    const long used[] = {cpuTicks(ending.pid()) - before[0], cpuTicks(deleting.pid()) - before[1]};
    for (int game = 0; game < 2; ++game) {
        ASSERT_GE(before[game], 0);
        EXPECT_LT(used[game] * 1000 / sysconf(_SC_CLK_TCK), 100) << used[game] << " ticks";
    }
    for (PtySession* game : {&ending, &deleting}) {
        game->send("y");
        ASSERT_TRUE(game->waitForLineRead());
    }
    EXPECT_NE(ending.output().find(historyMissing.substr(0, historyMissing.size() - 1)),
              std::string::npos);
    EXPECT_NE(deleting.output().find(historyNotDeleted), std::string::npos);
    for (PtySession* game : {&ending, &deleting}) {
        EXPECT_EQ(screenNow(*game), shownFresh(mainMenu));
        game->send("4\n");
        expectEndedNormally(game->wait());
    }
    EXPECT_EQ(readFile("GameHistory.txt"), history);
}

TEST(reliability_test, a_fifo_or_a_device_under_a_file_name_is_a_file_that_cannot_be_opened) {
    // A FIFO would hold the game in its open for ever; a device would take every record or
    // give a help text without end.
    const FileFault faults[] = {
        {"a FIFO", [](const char* path) { return mkfifo(path, 0644); }},
        {"a link to /dev/zero", [](const char* path) { return symlink("/dev/zero", path); }},
    };
    struct Place {
        const char* where;
        const char* file;
        std::string script;
        std::string shown;
    };
    const std::string backToMenu = clearSequence + mainMenu;
    const Place places[] = {
        {"help", "Help.txt", "2\nx4\n", clearSequence + helpMissing + backToMenu},
        {"report", "GameHistory.txt", "3\n1\nx4\n", clearSequence + historyMissing + backToMenu},
        {"delete", "GameHistory.txt", "3\n2\nx4\n", clearSequence + historyNotDeleted + backToMenu},
        {"end of a game", "GameHistory.txt", twoByTwoGame + "x4\n",
         "Bob scores :2\n" + historyMissing + backToMenu},
    };
    for (const FileFault& fault : faults) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(fault.what) + " at the " + place.where);
            TempWorkDir dir;
            ASSERT_EQ(fault.make(place.file), 0) << std::strerror(errno);
            struct stat before {};
            ASSERT_EQ(lstat(place.file, &before), 0);
            const PipedRun run = runPiped(reversiBinary(), dir.path(), place.script);
            expectEndedNormally(run.status);
            EXPECT_NE(run.output.find(place.shown), std::string::npos);
            EXPECT_TRUE(endsWith(run.output, exitScreen));
            struct stat after {};
            ASSERT_EQ(lstat(place.file, &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode) << "the file was replaced";
        }
    }
}

// Another program that opens a path to write, and waits there as long as the open does: for a
// FIFO, until something opens its other end. Killed when done with.
class WaitingWriter {
public:
    explicit WaitingWriter(const char* path) : pid_(fork()) {
        if (pid_ == 0) {
            _exit(open(path, O_WRONLY) >= 0 ? 0 : 1);
        }
    }
    ~WaitingWriter() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    WaitingWriter(const WaitingWriter&) = delete;
    WaitingWriter& operator=(const WaitingWriter&) = delete;

    bool waitsInTheOpen() const {
        return sleepsIn(pid_, SYS_openat) && waitpid(pid_, nullptr, WNOHANG) == 0;
    }

private:
    pid_t pid_;
};

// A FIFO under the name of a file the game reads, with another program waiting to open its
// other end: the game never opens it, which would let that program in to write to no one,
// and that program is still waiting after the screen.
TEST(reliability_test, a_fifo_under_a_file_name_to_read_is_never_opened) {
    struct Place {
        const char* file;
        std::string lines;
        std::string shown;
    };
    const Place places[] = {
        {"Help.txt", "2\n", helpMissing},
        {"GameHistory.txt", "3\n1\n", historyMissing},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.file);
        TempWorkDir dir;
        ASSERT_EQ(mkfifo(place.file, 0644), 0) << std::strerror(errno);
        const WaitingWriter writer(place.file);
        for (const Deadline deadline(5000); !writer.waitsInTheOpen();) {
            ASSERT_FALSE(deadline.passed()) << "the other program never came to wait";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        PipedProgram game(reversiBinary(), dir.path());
        game.give(place.lines);
        ASSERT_TRUE(game.waitForRead());
        EXPECT_EQ(lastFrame(game.output()), place.shown);
        EXPECT_TRUE(writer.waitsInTheOpen()) << "the game opened the FIFO";
        game.give("x4\n");
        expectEndedNormally(game.finish().status);
    }
}

std::string shellWord(const std::string& text) {
    return "'" + text + "'";
}

TEST(reliability_test, memory_does_not_grow_with_the_size_of_the_help_file) {
    const NoFreedMemoryHeldBack measuredAsTheGameKeepsIt;
    const std::size_t sizes[2] = {std::size_t{1} << 10, std::size_t{64} << 20};
    long peakKb[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        TempWorkDir dir;
        writeFile("Help.txt", linesOfText(sizes[run]));
        // The screens go nowhere, so that the help text is shown at the speed of the game.
        PtySession game("/bin/sh", dir.path(),
                        {"-c", "exec " + shellWord(reversiBinary()) + " >/dev/null"});
        game.send("2\n");
        // The whole text shown: the game waits in the pause after it.
        ASSERT_TRUE(game.waitForKeyRead());
        peakKb[run] = peakResidentKb(game.pid());
        game.send("x4\n");
        expectEndedNormally(game.wait());
    }
    EXPECT_GT(peakKb[0], 0);
    EXPECT_LT(peakKb[1], peakKb[0] + 4096)
        << "peak memory " << peakKb[0] << " KB with a 1 KB help file, " << peakKb[1]
        << " KB with a 64 MB one";
}

// A long session shows Help and the history, plays games and empties the history again and
// again: every file is closed after use, so the game never runs out of descriptors. It runs
// with room for five files at once; a descriptor left open each time would use that up
// within three rounds.
TEST(reliability_test, files_used_again_and_again_never_use_up_the_descriptors) {
    TempWorkDir dir;
    writeFile("Help.txt", "Help text\n");
    const std::string game = dir.path() + "/few_descriptors.sh";
    writeFile(game, "#!/bin/sh\nulimit -n 8 || exit 99\nexec " + shellWord(reversiBinary()) + "\n");
    ASSERT_EQ(chmod(game.c_str(), 0755), 0);
    constexpr std::size_t rounds = 10;
    std::string script;
    for (std::size_t round = 0; round < rounds; ++round) {
        script += "2\nx1\n2\n2\nAnn\nBob\nx3\n1\nx3\n2\nx";
    }
    const PipedRun run = runPiped(game, dir.path(), script + "4\n");
    expectEndedNormally(run.status);
    EXPECT_EQ(countOccurrences(run.output, "Help text\n"), rounds);
    EXPECT_EQ(countOccurrences(run.output, " DRAW !\n"), rounds);
    EXPECT_EQ(countOccurrences(run.output, historyDeleted), rounds);
    EXPECT_EQ(countOccurrences(run.output, helpMissing), 0u);
    EXPECT_EQ(countOccurrences(run.output, historyMissing), 0u);
}

TEST(reliability_test, output_that_cannot_be_written_ends_the_game_with_status_1_and_its_reason) {
    const std::string game = shellWord(reversiBinary());
    {
        SCOPED_TRACE("standard output on a full device");
        TempWorkDir dir;
        PtySession shell("/bin/sh", dir.path(), {"-c", "exec " + game + " >/dev/full"});
        const termios before = shell.startModes();
        const ExitStatus status = shell.wait();
        EXPECT_TRUE(status.exited) << "killed by signal " << status.signal;
        EXPECT_EQ(status.code, 1);
        EXPECT_EQ(shell.output(),
                  "reversi: cannot write to standard output: No space left on device\r\n");
        expectSameModes(before, shell.modes());
    }
    {
        SCOPED_TRACE("standard output on a file that reaches the file-size limit in a game");
        TempWorkDir dir;
        const std::unique_ptr<PtySession> shell = startUnderFileSizeLimit(
            4096, "/bin/sh", dir.path(), {"-c", "exec " + game + " >screens"});
        const termios before = shell->startModes();
        shell->send(fourByFourGame);
        for (int key = 0; key < 100 && shell->waitForKeyRead(); ++key) {
            shell->send("d");
        }
        const ExitStatus status = shell->wait();
        EXPECT_TRUE(status.exited) << "killed by signal " << status.signal;
        EXPECT_EQ(status.code, 1);
        EXPECT_TRUE(endsWith(shell->output(),
                             "Bob\r\nreversi: cannot write to standard output: File too large\r\n"))
            << shell->output();
        expectSameModes(before, shell->modes());
    }
}

TEST(reliability_test, input_that_cannot_be_read_ends_the_game_with_status_1_and_its_reason) {
    const std::string game = shellWord(reversiBinary());
    struct InputCase {
        const char* redirection;
        const char* reason;
    };
    const InputCase cases[] = {
        {"<&-", "Bad file descriptor"},  // closed
        {"</", "Is a directory"},
        // The terminal itself, opened for writing only: its modes set, and given back.
        {"0>/dev/tty", "Bad file descriptor"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.redirection);
        TempWorkDir dir;
        PtySession shell("/bin/sh", dir.path(), {"-c", "exec " + game + " " + c.redirection});
        const termios before = shell.startModes();
        const ExitStatus status = shell.wait();
        EXPECT_TRUE(status.exited) << "killed by signal " << status.signal;
        EXPECT_EQ(status.code, 1);
        EXPECT_EQ(screenNow(shell),
                  shownFresh(mainMenu + "reversi: cannot read standard input: " + c.reason + "\n"));
        expectSameModes(before, shell.modes());
    }
}

// Output closed at start goes nowhere, as to the null device; no file the game opens takes its
// place, so the history record is whole.
TEST(reliability_test, a_game_with_its_output_closed_plays_on_and_records_its_result) {
    TempWorkDir dir;
    PtySession shell("/bin/sh", dir.path(), {"-c", "exec " + shellWord(reversiBinary()) + " >&-"});
    shell.send(twoByTwoGame);
    ASSERT_TRUE(shell.waitForKeyRead());
    shell.send("x4\n");
    expectEndedNormally(shell.wait());
    EXPECT_EQ(shell.output().find("1.Newgame"), std::string::npos) << "only the typing echoed";
    const std::vector<HistoryRecord> records = parseHistory(readFile("GameHistory.txt"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, "Ann");
}

// ---------------------------------------------------------------------------------------------
// Output that is not taken

// The CPU time the process has used, in clock ticks; -1 where that cannot be told.
long cpuTicks(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return -1;
    }
    // After the name: state, then fields 4 to 13, then user and system time.
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::string field;
    for (int skipped = 0; skipped < 11; ++skipped) {
        fields >> field;
    }
    long user = -1;
    long system = -1;
    fields >> user >> system;
    return fields ? user + system : -1;
}

// Sleeping in a write to the terminal, or in a wait until it takes output.
bool waitsToWrite(pid_t pid) {
    long number = -1;
    std::string arguments[5];
    if (!sleepingCall(pid, number, arguments)) {
        return false;
    }
    const bool select = number == SYS_pselect6
#ifdef SYS_select
                        || number == SYS_select
#endif
        ;
    return (number == SYS_write && arguments[0] == "0x1") || (select && arguments[0] == "0x2");
}

// The help text fills the terminal, which the test does not read for two seconds: the game
// sleeps until it takes output again, whether its writes block or, on a terminal left
// non-blocking, fail until a wait for room. Then the text comes whole.
TEST(reliability_test, output_to_a_terminal_that_takes_nothing_waits_without_spinning) {
    for (const bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
        TempWorkDir dir;
        // A letter that no screen's text or control sequence holds.
        writeFile("Help.txt", std::string(1 << 20, 'q') + "\n");
        PtySession game(reversiBinary(), dir.path());
        ASSERT_TRUE(game.waitForLineRead());
        if (nonBlocking) {
            game.makeNonBlocking();
        }
        game.send("2\n");
        const Deadline blocked(5000);
        while (!waitsToWrite(game.pid()) && !blocked.passed()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(waitsToWrite(game.pid())) << "the game does not wait to write";
        const long before = cpuTicks(game.pid());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const long used = cpuTicks(game.pid()) - before;
        ASSERT_GE(before, 0);
        // Under 1% of the 2 s.
        EXPECT_LT(used * 1000 / sysconf(_SC_CLK_TCK), 20) << used << " ticks in 2 s";
        ASSERT_TRUE(game.waitForKeyRead());
        // Broken into rows of the window's width, each erased as it begins: every letter once.
        const std::string& shown = game.output();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 'q'), 1 << 20);
    }
}

// The status a shell reports for a program ended by SIGPIPE, however the program's parent left
// that signal: the game finds the reader of its output gone at its first screen.
TEST(reliability_test, output_to_a_closed_pipe_ends_with_status_141_however_sigpipe_was_left) {
    enum class Left { asDefault, ignored, blocked };
    for (const Left left : {Left::asDefault, Left::ignored, Left::blocked}) {
        SCOPED_TRACE(left == Left::ignored   ? "ignored"
                     : left == Left::blocked ? "blocked"
                                             : "default");
        TempWorkDir dir;
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        // The reader is gone before the game starts.
        close(output[0]);
        const std::string game = reversiBinary();
        const pid_t pid = fork();
        if (pid == 0) {
            signal(SIGPIPE, left == Left::ignored ? SIG_IGN : SIG_DFL);
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            sigprocmask(left == Left::blocked ? SIG_BLOCK : SIG_UNBLOCK, &pipeSignal, nullptr);
            const int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            close(output[1]);
            execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        int raw = 0;
        const Deadline deadline(5000);
        while (waitpid(pid, &raw, WNOHANG) == 0 && !deadline.passed()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (deadline.passed()) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
        }
        const ExitStatus status = exitStatusOf(raw);
        EXPECT_TRUE(status.exited) << "killed by signal " << status.signal;
        EXPECT_EQ(status.code, 128 + SIGPIPE);
    }
}

// Keys typed while the history waits for another program's lock.

// Right after a line read, when the terminal is still in line mode: the key is not echoed
// (nothing the game shows has an é), and once the lock is had it ends the pause that follows.
TEST(reliability_test, a_key_typed_while_the_history_waits_for_its_lock_is_kept_unechoed) {
    struct Place {
        const char* where;
        std::string script;
    };
    for (const Place& place : {Place{"end of a game", twoByTwoGame}, Place{"delete", "3\n2\n"}}) {
        SCOPED_TRACE(place.where);
        TempWorkDir dir;
        writeFile("GameHistory.txt", "a record\n");
        HeldHistory held;
        ASSERT_EQ(held.whyNot(), "");
        PtySession game(reversiBinary(), dir.path());
        ASSERT_TRUE(game.waitForLineRead());
        game.send(place.script);
        ASSERT_TRUE(waitsOnTheLock(game));
        const std::string key = "\xc3\xa9";
        game.send(key);
        held.release();
        ASSERT_TRUE(game.waitForLineRead());
        EXPECT_EQ(game.output().find(key), std::string::npos);
        EXPECT_EQ(screenNow(game), shownFresh(mainMenu));
        game.send("4\n");
        expectEndedNormally(game.wait());
    }
}

// Where the history cannot be opened at all, the game waits for nothing: keys typed ahead of
// what it says are kept for the pause after it, as everywhere.
TEST(reliability_test, a_key_typed_ahead_of_a_history_that_cannot_be_opened_is_kept) {
    for (const std::string& script : {twoByTwoGame, std::string("3\n2\n")}) {
        SCOPED_TRACE(script);
        TempWorkDir dir;
        ASSERT_EQ(mkdir("GameHistory.txt", 0755), 0) << std::strerror(errno);
        PtySession game(reversiBinary(), dir.path());
        ASSERT_TRUE(game.waitForLineRead());
        game.send(script + "x");
        ASSERT_TRUE(game.waitForLineRead());
        game.send("4\n");
        expectEndedNormally(game.wait());
    }
}

}  // namespace
