// File operations on POSIX systems.
#include "files/platform_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

const char* const textLineEnd = "\n";

namespace {

int openFlags(OpenFor use) {
    switch (use) {
    case OpenFor::reading:
        return O_RDONLY;
    case OpenFor::appending:
        return O_RDWR | O_APPEND | O_CREAT;
    case OpenFor::appendingUnread:
        return O_WRONLY | O_APPEND | O_CREAT;
    default:
        return O_WRONLY | O_CREAT;
    }
}

}  // namespace

bool existsButNotRegular(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

int openFile(const char* path, OpenFor use, bool& denied) {
    const int file = open(path, openFlags(use) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    denied = file < 0 && errno == EACCES;
    return file;
}

bool isRegular(int file) {
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return true;
}

LockTry tryLockWhole(int file) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(file, F_SETLK, &whole) != 0) {
        if (errno == EACCES || errno == EAGAIN) {
            return LockTry::heldElsewhere;
        }
        if (errno != EINTR) {
            return LockTry::none;
        }
    }
    return LockTry::had;
}

void pauseFor(int milliseconds) {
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
