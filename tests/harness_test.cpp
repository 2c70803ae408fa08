// The test harness itself: what makes a test binary fail, and the programs the tests run
// beside the game.
#include "history_record.h"
#include "piped_program.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct ExitCase {
    const char* test;
    const char* style;  // of the death tests
    int status;
    std::string says;
};

// A test that ends the process with exit() halfway fails its binary, whatever the status it
// gave; a death test may still expect an exit, in either of its styles.
TEST(harness_test, an_exit_while_a_test_runs_fails_the_test_binary) {
    const std::string failed = "[  FAILED  ] exits_in_a_test.exit_with_status_zero: the process "
                               "was ended by exit() while the tests ran\n";
    const ExitCase cases[] = {
        {"exit_with_status_zero", "fast", 1, failed},
        {"exit_with_status_zero", "threadsafe", 1, failed},
        {"exit_in_a_death_test", "fast", 0, "[  PASSED  ] 1 test."},
        {"exit_in_a_death_test", "threadsafe", 0, "[  PASSED  ] 1 test."},
        {"no_exit", "fast", 0, "[  PASSED  ] 1 test."},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(std::string(c.test) + ", death tests " + c.style);
        TempWorkDir folder;
        PipedProgram binary(REVERSI_EXITS_IN_A_TEST, folder.path(),
                            {std::string("--gtest_filter=exits_in_a_test.") + c.test,
                             std::string("--gtest_death_test_style=") + c.style});
        const PipedRun run = binary.finish();
        EXPECT_TRUE(run.status.exited) << "killed by signal " << run.status.signal;
        EXPECT_EQ(run.status.code, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

// The reader of history files that the tests and the fuzzer share: whole records are read
// back as they were written, and it stops, saying where, at the first thing that is not one.
TEST(harness_test, the_history_reader_takes_whole_records_only) {
    const HistoryRecord ann{"Ann", "Bob", 8, "Ann win !", 33, 31, "2024-01-02 03:04:05"};
    const HistoryRecord cy{"Cy", "Robat", 4, " Draw !", 8, 8, "2024-12-31 23:59:59"};
    const std::string two = historyText({ann, cy});
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = two;
        return text.replace(text.rfind(from), from.size(), to);
    };
    const struct {
        const char* what;
        std::string text;
        std::size_t records;
        std::string fault;  // how it starts
    } cases[] = {
        {"nothing", "", 0, ""},
        {"two records", two, 2, ""},
        {"the last line without its newline", two.substr(0, two.size() - 1), 1,
         "a record cut short at line 9"},
        {"a line more", two + "more\n", 2, "a record cut short at line 17"},
        {"a label changed", replaced("Gamesize :", "Game size :"), 1,
         "not a whole record at line 9"},
        {"a score not a number", replaced("Robat scores :8", "Robat scores :eight"), 1,
         "not a whole record at line 9"},
        {"a score with a sign", replaced("Robat scores :8", "Robat scores :+8"), 1,
         "not a whole record at line 9"},
        {"a time of another form", replaced("2024-12-31 23:59:59", "2024-12-31 23:59"), 1,
         "not a whole record at line 9"},
        {"a rule too short", replaced(recordRule, recordRule.substr(1)), 1,
         "not a whole record at line 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HistoryReading reading = readHistory(c.text);
        ASSERT_EQ(reading.records.size(), c.records) << reading.fault;
        EXPECT_EQ(reading.fault.substr(0, c.fault.size()), c.fault);
        EXPECT_EQ(reading.fault.empty(), c.fault.empty()) << reading.fault;
        const std::vector<HistoryRecord> whole{ann, cy};
        EXPECT_EQ(reading.records,
                  std::vector<HistoryRecord>(
                      whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.records)));
    }
}

}  // namespace
