// What the in-process tests share beyond the scripted console: a fixture, and the files a
// user may leave under the game's file names.
#pragma once

#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// A test of the game's routines in process, in a fresh working folder: the program-wide state
// is as at program start before and after it, and the players, when named, have their discs
// as the setup dialog gives them (the first 'B').
class GameTest : public ::testing::Test {
protected:
    explicit GameTest(std::string first = "", std::string second = "")
        : first_(std::move(first)), second_(std::move(second)) {}
    void SetUp() override;
    void TearDown() override { resetProgramState(); }

private:
    std::string first_;
    std::string second_;
    TempWorkDir folder_;
};

// What stands under a file's name before a test, or after it.
enum class Found { nothing, file, folder };
// Puts it there: a file with the content given, or an empty folder.
void makeFound(const std::string& name, Found found, const std::string& content = "");
// Checks that it is there: the file with exactly that content, or an empty folder.
void expectFound(const std::string& name, Found found, const std::string& content = "");

// A Help.txt as a user may leave it, and what the Help screen shows of it.
struct HelpFileCase {
    const char* what;
    Found found;
    std::string content;
    std::string shown;
};
std::vector<HelpFileCase> helpFileCases();

// Holds a lock on the whole file as another program would, and shortens the game's wait for
// it to limitMs, for the holder's life; locked() is false where the system has no lock of
// the test's own that the game's lock meets.
class LockedElsewhere {
public:
    LockedElsewhere(const std::string& path, int limitMs);
    ~LockedElsewhere();
    LockedElsewhere(const LockedElsewhere&) = delete;
    LockedElsewhere& operator=(const LockedElsewhere&) = delete;
    bool locked() const { return file_ >= 0; }

private:
    int file_ = -1;
    long long previousLimitMs_ = 0;
};
