// What the in-process tests share beyond the scripted console.
#include "game_test.h"

#include "board/game_state.h"
#include "files/files.h"
#include "screens.h"

#include <chrono>
#include <filesystem>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

void GameTest::SetUp() {
    // The reset comes before the names, as it puts the program-wide state back to its start. With
    // first_ empty, second_ is ignored and both players stay as reset.
    resetProgramState();
    if (!first_.empty()) {
        Player1.name = first_;
        Player1.color = 'B';
        Player2.name = second_;
        Player2.color = 'W';
    }
}

void makeFound(const std::string& name, Found found, const std::string& content) {
    if (found == Found::file) {
        writeFile(name, content);
    } else if (found == Found::folder) {
        std::filesystem::create_directory(name);
    }
}

void expectFound(const std::string& name, Found found, const std::string& content) {
    namespace fs = std::filesystem;
    switch (found) {
    case Found::nothing:
        EXPECT_FALSE(fs::exists(name)) << name;
        break;
    case Found::file:
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
        EXPECT_EQ(readFile(name), content) << name;
        break;
    case Found::folder:
        EXPECT_TRUE(fs::is_directory(name)) << name;
        EXPECT_TRUE(fs::is_empty(name)) << name;
        break;
    }
}

namespace {

// The game reads a file in blocks of 64 KiB: a euro sign across the first boundary, a C1
// control across the second, a character cut short across the third.
std::string blockSplitHelp(bool shown) {
    constexpr std::size_t block = 65536;
    // One byte short of the block, so the euro sign's first byte is at 65535 and its other two
    // open the second block.
    std::string text(block - 1, 'a');
    text += "\xe2\x82\xac";
    // Fills up to offset 131071, so the control's two bytes fall on either side of 131072.
    text.append(2 * block - 1 - text.size(), 'b');
    text += shown ? "?" : "\xc2\x9b";
    // The shown text is one byte shorter here, its "?" standing for two bytes; the added 1 makes
    // up for that, so both forms get 65534 c's.
    text.append(3 * block - 1 - (shown ? text.size() + 1 : text.size()), 'c');
    text += shown ? "?\n" : "\xe2\n";
    return text;
}

}  // namespace

std::vector<HelpFileCase> helpFileCases() {
    return {
        {"missing", Found::nothing, "", helpMissing},
        {"a folder of that name", Found::folder, "", helpMissing},
        {"empty", Found::file, "", ""},
        {"several lines", Found::file, "How to play\n\n  Keys: w a s d\nEnter plays\n",
         "How to play\n\n  Keys: w a s d\nEnter plays\n"},
        {"last line without a newline", Found::file, "first\nlast", "first\nlast\n"},
        {"one byte", Found::file, "h", "h\n"},
        {"8-bit controls and bytes of no character", Found::file,
         "\xc2\x9b"
         "6n \x9b"
         "6n \xc0\x9b \xe0\x80\x9b \xed\xa0\x80 \xff\n",
         "?6n ?6n ?? ??? ??? ?\n"},
        {"a character cut short by the end of the file", Found::file, "end \xe2\x82", "end ??\n"},
        {"characters split between the blocks the file is read in", Found::file,
         blockSplitHelp(false), blockSplitHelp(true)},
    };
}

int nextDescriptor() {
#ifdef _WIN32
    return -1;
#else
    // dup takes the lowest free number, so the result rises between two calls if a lower
    // descriptor was left open meanwhile.
    const int probe = dup(STDERR_FILENO);
    if (probe >= 0) {
        close(probe);
    }
    return probe;
#endif
}

// An open file description's lock meets the game's process-wide one even in the same process.
LockedElsewhere::LockedElsewhere(const std::string& path, int limitMs) {
    previousLimitMs_ = setLockWaitLimit(std::chrono::milliseconds(limitMs)).count();
#ifdef F_OFD_SETLK
    file_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Zeroed start and length cover the file to its end, however far it grows; an F_OFD_ command
    // also requires l_pid to be 0.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_OFD_SETLK fails at once instead of waiting; file_ then returns to -1, which locked()
    // reports as false.
    if (file_ >= 0 && fcntl(file_, F_OFD_SETLK, &whole) != 0) {
        close(file_);
        file_ = -1;
    }
#else
    (void)path;
#endif
}

LockedElsewhere::~LockedElsewhere() {
#ifndef _WIN32
    if (file_ >= 0) {
        // Closing the only descriptor of this open file description releases its lock.
        close(file_);
    }
#endif
    setLockWaitLimit(std::chrono::milliseconds(previousLimitMs_));
}
