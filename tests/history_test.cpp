// Game result: the winner on the screen and the eight-line record in the history file.
#include "board/game_state.h"
#include "game_test.h"
#include "history/result.h"
#include "history_record.h"
#include "ordinary_user.h"
#include "screens.h"
#include "test_support.h"
#include "text_helpers.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Sets up finished positions on the board, runs result() on a scripted console, and compares both
// the text it prints and what it adds to the history file. The board and the two players are
// global state, so a test sets them just before the call. A record's time cannot be known
// beforehand: the expected records leave it empty, and the tests read the local time before and
// after the call and hand both to expectRecords. The last part switches the process's time zone to
// test getDateTime() directly.
class history_test : public GameTest {
protected:
    history_test() : GameTest("Ann", "Bob") {}
};

// The console has to exist before result() runs, and a new one is made for each call, so the
// returned text is of that call alone.
std::string runResult() {
    ScriptedConsole console("");
    result();
    return console.output();
}

struct ResultCase {
    std::vector<std::string> rows;
    std::string screen;
    HistoryRecord record;  // the time aside
};

TEST_F(history_test, result_shows_the_winner_or_a_draw_and_appends_a_record) {
    // The expected scores are plain disc counts. In the first case four full rows and one more B
    // make 33, leaving 31 of the 64 squares to W. The second has empty squares and the last has no
    // squares at all, so neither a full board nor any board is required.
    const std::vector<ResultCase> cases = {
        {{"BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BWWWWWWW", "WWWWWWWW", "WWWWWWWW",
          "WWWWWWWW"},
         "Ann win !\nAnn scores :33\nBob scores :31\n",
         {"Ann", "Bob", 8, "Ann win !", 33, 31, ""}},
        {{"W...", ".WB.", ".WW.", "...."},
         "Bob win !\nAnn scores :1\nBob scores :4\n",
         {"Ann", "Bob", 4, "Bob win !", 1, 4, ""}},
        // Upper case on the screen, not in the file.
        {{"BBBB", "BBBB", "WWWW", "WWWW"},
         " DRAW !\nAnn scores :8\nBob scores :8\n",
         {"Ann", "Bob", 4, " Draw !", 8, 8, ""}},
        {{}, " DRAW !\nAnn scores :0\nBob scores :0\n", {"Ann", "Bob", 0, " Draw !", 0, 0, ""}},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.rows.size()));
        // Each case expects exactly one record, so the one from the case before must go. Removing
        // a file that is not there is no error, which covers the first pass.
        std::filesystem::remove(historyFileName);
        setBoard(c.rows);
        Player1.score = 50;  // stale: the result counts the discs itself
        Player2.score = 50;
        const std::string before = localTimeText();
        EXPECT_EQ(runResult(), c.screen);
        expectRecords(readHistoryFile(historyFileName), {c.record}, before, localTimeText());
#ifndef _WIN32
        // Made as text files are: read and written by its owner, read by the others, as far
        // as the umask lets; for no one to run.
        const mode_t mask = umask(0);
        // umask() tells the old mask only by setting a new one, so the real one is put back at
        // once.
        umask(mask);
        struct stat made {};
        ASSERT_EQ(stat(historyFileName, &made), 0);
        // 07777 drops the file type from the mode and keeps the permission bits. With a umask of
        // 022 the file must be 0644, with 077 it must be 0600.
        EXPECT_EQ(made.st_mode & 07777, 0644 & ~mask);
#endif
    }
}

TEST_F(history_test, a_game_against_robat_is_recorded_under_player2) {
    Player2.name = robat;
    setBoard({"WB", "WW"});
    const std::string before = localTimeText();
    EXPECT_EQ(runResult(), "Robat win !\nAnn scores :1\nRobat scores :3\n");
    expectRecords(readHistoryFile(historyFileName), {{"Ann", robat, 2, "Robat win !", 1, 3, ""}},
                  before, localTimeText());
}

TEST_F(history_test, records_are_appended_in_the_order_of_the_games) {
    const std::string kept = "kept from before\n";
    writeFile(historyFileName, kept);
    const std::string before = localTimeText();
    setBoard({"BB", "BW"});
    runResult();
    Player1.name = "Cid";
    Player2.name = "Dee";
    setBoard({});
    runResult();
    const std::string after = localTimeText();
    const std::string history = readHistoryFile(historyFileName);
    // An assertion, because the rest of the test cuts the kept text off by its length, and
    // substr() throws if the history is shorter than that.
    ASSERT_EQ(history.compare(0, kept.size(), kept), 0) << history;
    // The second record starts right after the first one's time line.
    expectRecords(
        history.substr(kept.size()),
        {{"Ann", "Bob", 2, "Ann win !", 3, 1, ""}, {"Cid", "Dee", 0, " Draw !", 0, 0, ""}}, before,
        after);
}

TEST_F(history_test, an_unwritable_history_file_is_reported_after_the_scores) {
    setBoard({"BBBB", "BBBB", "WWWW", "WWW."});
    const std::string screen = runResult();
    ASSERT_EQ(screen, "Ann win !\nAnn scores :8\nBob scores :7\n");
    std::filesystem::remove(historyFileName);
    // The first run left a regular file here. A folder under the same name cannot be opened for
    // writing, whatever the user's rights.
    std::filesystem::create_directory(historyFileName);
    EXPECT_EQ(runResult(), screen + historyMissing);
    EXPECT_TRUE(std::filesystem::is_directory(historyFileName));
    EXPECT_TRUE(std::filesystem::is_empty(historyFileName));
}

TEST_F(history_test, a_history_file_held_by_another_program_past_the_wait_is_left_as_it_was) {
    const std::string kept = "kept from before\n";
    writeFile(historyFileName, kept);
    const LockedElsewhere held(historyFileName, 20);
    if (!held.locked()) {
        GTEST_SKIP() << "no lock of the test's own meets the game's lock here";
    }
    setBoard({"BB", "BW"});
    // Read while the lock is held and again before it is let go, so whatever the lock itself keeps
    // open counts the same both times.
    const int descriptor = nextDescriptor();
    EXPECT_EQ(runResult(), "Ann win !\nAnn scores :3\nBob scores :1\n" + historyMissing);
    EXPECT_EQ(readFile(historyFileName), kept);
    EXPECT_EQ(nextDescriptor(), descriptor) << "the file given up on was left open";
}

TEST_F(history_test, a_history_file_the_user_may_write_but_not_read_gets_its_record) {
    // Root reads a file whatever its permission bits say, so the case would not arise.
    SKIP_UNLESS_ORDINARY_USER();
    namespace fs = std::filesystem;
    const std::string kept = "kept from before\n";
    writeFile(historyFileName, kept);
    // Replaces all the permissions, leaving write alone. They are widened again before the test
    // reads the file itself.
    fs::permissions(historyFileName, fs::perms::owner_write);
    setBoard({"BB", "BW"});
    const std::string before = localTimeText();
    EXPECT_EQ(runResult(), "Ann win !\nAnn scores :3\nBob scores :1\n");
    fs::permissions(historyFileName, fs::perms::owner_read | fs::perms::owner_write);
    const std::string history = readHistoryFile(historyFileName);
    ASSERT_EQ(history.compare(0, kept.size(), kept), 0) << history;
    expectRecords(history.substr(kept.size()), {{"Ann", "Bob", 2, "Ann win !", 3, 1, ""}}, before,
                  localTimeText());
}

void useTimeZone(const char* zone) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so this needs no case of its own.
    _putenv_s("TZ", zone);
    _tzset();
#else
    // An empty TZ is not the same as none: a C library may take it for UTC, while without TZ the
    // system's own zone applies.
    if (zone[0] == '\0') {
        unsetenv("TZ");
    } else {
        setenv("TZ", zone, 1);
    }
    tzset();
#endif
}

// Sets the time zone for the test's life; the zones are POSIX rules, no database needed.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* previous = std::getenv("TZ");
        // Copied before the zone changes, as the text getenv() points to may not outlive a change
        // of the variable.
        previous_ = previous != nullptr ? previous : "";
        useTimeZone(zone);
    }
    ~TimeZone() { useTimeZone(previous_.c_str()); }
    // A copy would put the old zone back a second time, perhaps in the middle of another test.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::string previous_;  // empty: no TZ was set
};

TEST_F(history_test, date_and_time_are_local_with_two_digit_fields) {
    // Zones far from UTC on both sides tell local time from universal time.
    for (const char* zone : {"UTC0", "ABC-05:45", "XYZ+11"}) {
        // POSIX counts offsets westward: at 12:00 UTC it is 17:45 in ABC-05:45 and 01:00 in
        // XYZ+11. The old zone returns at the end of each pass.
        TimeZone local(zone);
        const std::string before = localTimeText();
        const std::string text = getDateTime();
        const std::string after = localTimeText();
        EXPECT_TRUE(isTimeText(text)) << zone << ": " << text;
        // Comparing text compares times here, because the fields run from year to second in fixed
        // widths. Equal is allowed, as all three readings may fall in one second.
        EXPECT_LE(before, text) << zone;
        EXPECT_LE(text, after) << zone;
    }
}

TEST_F(history_test, a_history_without_its_last_newline_gets_one_before_the_record) {
    // Whatever the last byte is: a letter, or a NUL of a file that is not text at all; in a
    // file of a single byte too.
    for (const std::string& kept : {std::string("kept from before\nits last line unended"),
                                    std::string("not text\0", 9), std::string("x")}) {
        SCOPED_TRACE(testing::PrintToString(kept));
        writeFile(historyFileName, kept);
        setBoard({"BB", "BW"});
        const std::string before = localTimeText();
        runResult();
        const std::string history = readHistoryFile(historyFileName);
        // For "x" the file must begin with "x" and a newline, and the record starts at offset 2. A
        // second newline would end up in the text handed to expectRecords.
        ASSERT_EQ(history.compare(0, kept.size() + 1, kept + "\n"), 0) << history;
        expectRecords(history.substr(kept.size() + 1), {{"Ann", "Bob", 2, "Ann win !", 3, 1, ""}},
                      before, localTimeText());
    }
}

}  // namespace
