// File operations on POSIX systems.
#include "files/platform_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

// Carries out the file operations on plain descriptors, where a negative number means the open
// failed. A file is opened without blocking, checked and set back to blocking by isRegular, then
// locked, read or written, and closed, which also releases the lock. Locking, reads, writes and
// truncation start again when a signal interrupts them, so callers see only real results.
const char* const textLineEnd = "\n";

namespace {

int openFlags(OpenFor use) {
    switch (use) {
    case OpenFor::reading:
        return O_RDONLY;
    case OpenFor::appending:
        // Read access is asked for as well, because lastByte has to look at how the file ends
        // before a record is added.
        return O_RDWR | O_APPEND | O_CREAT;
    case OpenFor::appendingUnread:
        return O_WRONLY | O_APPEND | O_CREAT;
    default:
        // No O_TRUNC for emptying: the file must keep its content until the lock is held, and
        // truncateTo cuts it then.
        return O_WRONLY | O_CREAT;
    }
}

// The program's own path, links resolved, from the system; empty where it cannot tell.
std::string programPath() {
#if defined(__linux__)
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminator and cuts a long path silently, so a result that fills the buffer
    // counts as a failure.
    return length > 0 && static_cast<std::size_t>(length) < sizeof path
               ? std::string(path, static_cast<std::size_t>(length))
               : std::string();
#elif defined(__APPLE__)
    std::uint32_t size = 0;
    // With a size of 0 this call only stores the needed size, terminator included.
    _NSGetExecutablePath(nullptr, &size);
    std::string given(size, '\0');
    if (_NSGetExecutablePath(given.data(), &size) != 0) {
        return std::string();
    }
    char* real = realpath(given.c_str(), nullptr);
    const std::string path = real != nullptr ? real : "";
    std::free(real);
    return path;
#else
    return std::string();
#endif
}

}  // namespace

bool nothingNamed(const char* path) {
    struct stat status {};
    // lstat does not follow links, so a dangling link still counts as something named. So does a
    // failure other than ENOENT, such as a folder that may not be searched.
    return lstat(path, &status) != 0 && errno == ENOENT;
}

bool installedDataPath(const char* name, std::string& path) {
#ifdef REVERSI_DATA_FROM_PROGRAM
    const std::string program = programPath();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    // The slash is kept: for "/usr/bin/game" it is at 8, and the first 9 characters give
    // "/usr/bin/".
    path = program.substr(0, slash + 1) + REVERSI_DATA_FROM_PROGRAM + "/" + name;
    return true;
#else
    (void)name;
    (void)path;
    return false;
#endif
}

bool existsButNotRegular(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

int openFile(const char* path, OpenFor use, bool& denied) {
    // O_NONBLOCK keeps the open from waiting for the other end of a FIFO that appeared after the
    // earlier check.
    const int file = open(path, openFlags(use) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    denied = file < 0 && errno == EACCES;
    return file;
}

bool isRegular(int file) {
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    // The flag was needed only for the open; reads and writes go on in blocking mode.
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return true;
}

LockTry tryLockWhole(int file) {
    // Start and length stay zero, which for fcntl means from the first byte to the end however far
    // the file grows, so appended bytes are covered too.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(file, F_SETLK, &whole) != 0) {
        if (errno == EACCES || errno == EAGAIN) {
            return LockTry::heldElsewhere;
        }
        if (errno != EINTR) {
            // Locking itself failed, as on a file system without it; lockWithin then goes on
            // without a lock.
            return LockTry::none;
        }
    }
    return LockTry::had;
}

void pauseFor(int milliseconds) {
    // 10 ms becomes 0 s and 10,000,000 ns. A signal may end the sleep early, which only brings the
    // next lock try forward.
    const timespec span{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&span, nullptr);
}

bool closeFile(int file) {
    return close(file) == 0;
}

bool fileLength(int file, std::int64_t& length) {
    struct stat status {};
    if (fstat(file, &status) != 0) {
        return false;
    }
    length = status.st_size;
    return true;
}

int lastByte(int file, std::int64_t length) {
    char byte = 0;
    ssize_t got = 0;
    // Needs a length of at least 1. On a descriptor opened only for writing pread fails, and the
    // result is -1.
    while ((got = pread(file, &byte, 1, static_cast<off_t>(length - 1))) < 0 && errno == EINTR) {
    }
    return got == 1 ? static_cast<unsigned char>(byte) : -1;
}

long readBlock(int file, char* buffer, std::size_t size) {
    ssize_t got = 0;
    while ((got = read(file, buffer, size)) < 0 && errno == EINTR) {
    }
    return static_cast<long>(got);
}

long writeSome(int file, const char* data, std::size_t size) {
    ssize_t written = 0;
    // May write fewer bytes than asked; writeAll sends the rest.
    while ((written = write(file, data, size)) < 0 && errno == EINTR) {
    }
    return static_cast<long>(written);
}

bool truncateTo(int file, std::int64_t length) {
    int done = 0;
    while ((done = ftruncate(file, static_cast<off_t>(length))) != 0 && errno == EINTR) {
    }
    return done == 0;
}
