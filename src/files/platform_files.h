// The handful of file operations each platform gives (files_posix.cpp, files_windows.cpp),
// on which showing, appending and emptying are built once. Only src/files includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How lines end in the platform's text files.
extern const char* const textLineEnd;

enum class OpenFor {
    reading,
    appending,        // read as well, to see whether the file ends with a newline
    appendingUnread,  // for a file the user may write but not read
    emptying,
};

// Paths are as the platform's calls take them; on Windows, UTF-8.

// True when nothing at all stands under the name: not even a link to nothing, or a file that
// cannot be read.
bool nothingNamed(const char* path);
// The path of name in the folder the game's data was installed in, found from the program's
// own place (links resolved, never from how it was started); false where there is none.
bool installedDataPath(const char* name, std::string& path);
// True when something other than a regular file stands under the name.
bool existsButNotRegular(const char* path);
// The open itself never waits (a FIFO would hold it until another program opened the other
// end); -1 when it fails, with denied telling whether permission was what was missing.
int openFile(const char* path, OpenFor use, bool& denied);
// True for a regular file, whose reads and writes then wait as they should.
bool isRegular(int file);
enum class LockTry {
    had,
    heldElsewhere,  // another program holds a lock on some of the file
    none,           // the file system has no locks: the work is done without one
};
// Locks the whole file and all that may be appended to it, without waiting; the lock goes
// with the close.
LockTry tryLockWhole(int file);
// Waits about that long; a signal may end the wait sooner.
void pauseFor(int milliseconds);
bool closeFile(int file);
bool fileLength(int file, std::int64_t& length);
// The file's last byte, or -1 when it cannot be read.
int lastByte(int file, std::int64_t length);
// Up to size bytes; 0 at the end of the file, -1 on an error.
long readBlock(int file, char* buffer, std::size_t size);
// Writes some of data; the count written, or -1 on an error.
long writeSome(int file, const char* data, std::size_t size);
bool truncateTo(int file, std::int64_t length);
