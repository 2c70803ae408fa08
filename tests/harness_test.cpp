// The test harness itself: what makes a test binary fail, and the programs the tests run
// beside the game.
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

}  // namespace
