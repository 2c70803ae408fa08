// The game's text files on disk: showing, appending and emptying, built once on the
// platform's file operations.
#include "files/files.h"

#include "files/platform_files.h"

#include <chrono>
#include <cstdint>

namespace {

bool writeAll(int file, const char* data, std::size_t size) {
    while (size > 0) {
        const long written = writeSome(file, data, size);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// What is not a regular file is not opened at all where that can be seen beforehand, and
// given up once open otherwise (it may have come in its place meanwhile).
int openRegular(const char* path, OpenFor use) {
    if (existsButNotRegular(path)) {
        return -1;
    }
    bool denied = false;
    int file = openFile(path, use, denied);
    // A history file the user may write but not read still takes records.
    if (file < 0 && use == OpenFor::appending && denied) {
        file = openFile(path, OpenFor::appendingUnread, denied);
    }
    if (file >= 0 && !isRegular(file)) {
        closeFile(file);
        return -1;
    }
    return file;
}

// True when what is appended starts a line of its own: the file is empty or ends with a
// newline. A byte that cannot be read (a file the user may write but not read) counts as one.
bool atStartOfLine(int file, std::int64_t length) {
    if (length == 0) {
        return true;
    }
    const int last = lastByte(file, length);
    return last == '\n' || last < 0;
}

// Ten seconds: long enough for any other game's record, short enough that the player is not
// left wondering. Tests shorten it.
std::chrono::milliseconds lockWaitLimit{10000};
// How often the lock is tried meanwhile: a record written by another game takes a moment.
constexpr int lockRetryMs = 10;

// The file locked; where another program holds it, once beforeWaiting is done, waiting up to
// the limit. False when the lock was not had by then.
bool lockWithin(int file, const std::function<void()>& beforeWaiting) {
    LockTry got = tryLockWhole(file);
    if (got != LockTry::heldElsewhere) {
        return true;
    }
    if (beforeWaiting) {
        beforeWaiting();
    }
    const auto deadline = std::chrono::steady_clock::now() + lockWaitLimit;
    while ((got = tryLockWhole(file)) == LockTry::heldElsewhere) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        pauseFor(lockRetryMs);
    }
    return true;
}

std::size_t blockSize(std::size_t room, std::int64_t left) {
    return left < static_cast<std::int64_t>(room) ? static_cast<std::size_t>(left) : room;
}

}  // namespace

bool readTextFile(const char* path, const std::function<void(std::string_view)>& show) {
    const int file = openRegular(path, OpenFor::reading);
    if (file < 0) {
        return false;
    }
    // Up to the length the file had when it was opened: one that another program keeps
    // writing to would otherwise be shown for ever, and the pause after it never come.
    std::int64_t left = 0;
    if (!fileLength(file, left)) {
        closeFile(file);
        return false;
    }
    char block[65536];
    long got = 0;
    while (left > 0 && (got = readBlock(file, block, blockSize(sizeof block, left))) > 0) {
        show(std::string_view(block, static_cast<std::size_t>(got)));
        left -= got;
    }
    closeFile(file);
    return got >= 0;
}

bool readDataFile(const char* name, const std::function<void(std::string_view)>& show) {
    if (!nothingNamed(name)) {
        return readTextFile(name, show);
    }
    std::string installed;
    return installedDataPath(name, installed) && readTextFile(installed.c_str(), show);
}

bool appendWhole(const char* path, const std::string& text,
                 const std::function<void()>& beforeWaiting) {
    const int file = openRegular(path, OpenFor::appending);
    if (file < 0) {
        return false;
    }
    if (!lockWithin(file, beforeWaiting)) {
        closeFile(file);
        return false;
    }
    std::int64_t length = 0;
    bool whole = fileLength(file, length);
    if (whole) {
        // One write for the line end and the record, so that neither is ever there alone.
        const std::string block = appendedText(text, atStartOfLine(file, length), textLineEnd);
        whole = writeAll(file, block.data(), block.size());
        if (!whole) {
            // A full disk or the file-size limit: what did get written is taken back. The
            // lock keeps every other game's record out of what is cut.
            truncateTo(file, length);
        }
    }
    return closeFile(file) && whole;
}

std::string withLineEnds(std::string_view text, std::string_view lineEnd) {
    std::string ended;
    ended.reserve(text.size() + text.size() / 16);
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        ended.append(text.substr(0, end));
        ended.append(lineEnd);
        text.remove_prefix(end + 1);
    }
    ended.append(text);
    return ended;
}

std::string appendedText(std::string_view text, bool atStartOfLine, std::string_view lineEnd) {
    std::string block = atStartOfLine ? std::string() : std::string(lineEnd);
    block += withLineEnds(text, lineEnd);
    return block;
}

bool emptyTextFile(const char* path, const std::function<void()>& beforeWaiting) {
    const int file = openRegular(path, OpenFor::emptying);
    if (file < 0) {
        return false;
    }
    if (!lockWithin(file, beforeWaiting)) {
        closeFile(file);
        return false;
    }
    const bool emptied = truncateTo(file, 0);
    return closeFile(file) && emptied;
}

std::chrono::milliseconds setLockWaitLimit(std::chrono::milliseconds limit) {
    const std::chrono::milliseconds before = lockWaitLimit;
    lockWaitLimit = limit;
    return before;
}
