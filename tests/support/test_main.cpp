// The main of every test binary: GoogleTest's own, and one more check. The game ends itself
// with exit() at the end of its input; a test whose code does so would end the binary with
// status 0 halfway, and CTest, which looks only at the status, would count it as passed. So
// an exit while the tests run fails the binary, naming the test that was running.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

bool testsRunning = false;

#ifdef _WIN32
// No fork: every process that runs main is started afresh.
bool forkedFromTheTests() {
    return false;
}
void noteTheTestProcess() {}
#else
// A child forked from the test process (a death test's, or one a test makes) may end as it
// likes.
pid_t testProcess = -1;
bool forkedFromTheTests() {
    return getpid() != testProcess;
}
void noteTheTestProcess() {
    testProcess = getpid();
}
#endif

class ExitWatch : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override { testsRunning = true; }
    void OnTestProgramEnd(const testing::UnitTest&) override { testsRunning = false; }
};

bool inDeathTest() {
#if GTEST_HAS_DEATH_TEST
    // A death test in the "threadsafe" style runs its statement in the test binary started
    // again, which runs main too; only GoogleTest knows it is that child.
    return testing::internal::InDeathTestChild();
#else
    return false;
#endif
}

void failAnExitDuringTheTests() {
    if (!testsRunning || forkedFromTheTests() || inDeathTest()) {
        return;
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::printf("[  FAILED  ] %s%s%s: the process was ended by exit() while the tests ran\n",
                test != nullptr ? test->test_suite_name() : "", test != nullptr ? "." : "",
                test != nullptr ? test->name() : "between the tests");
    std::fflush(nullptr);
    // Within exit() itself, so not exit() again.
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    noteTheTestProcess();
    testing::UnitTest::GetInstance()->listeners().Append(new ExitWatch);
    std::atexit(failAnExitDuringTheTests);
    return RUN_ALL_TESTS();
}
