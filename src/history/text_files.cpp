// The game's text files on disk: each platform gives a handful of file operations, on which
// showing, appending and emptying are built once.
#include "history/text_files.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

enum class Access { read, append, write };

#ifdef _WIN32

using Offset = long long;

constexpr int readOnly = _O_RDONLY;
constexpr int writeOnly = _O_WRONLY;
constexpr int readWrite = _O_RDWR;
constexpr int appending = _O_APPEND;
constexpr int creating = _O_CREAT;

bool existsButNotRegular(const char* path) {
    struct _stat64 status {};
    return _stat64(path, &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG;
}

int openWith(const char* path, int flags) {
    return _open(path, flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool isRegular(int file) {
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(file))) == FILE_TYPE_DISK;
}

// The whole file and all that may be appended to it.
void lockWhole(int file) {
    OVERLAPPED fromStart{};
    LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(file)), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD,
               MAXDWORD, &fromStart);
}

bool closeFile(int file) {
    OVERLAPPED fromStart{};
    UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(file)), 0, MAXDWORD, MAXDWORD, &fromStart);
    return _close(file) == 0;
}

bool fileLength(int file, Offset& length) {
    length = _filelengthi64(file);
    return length >= 0;
}

// The file's last byte, or -1 when it cannot be read.
int lastByte(int file, Offset length) {
    char byte = 0;
    if (_lseeki64(file, length - 1, SEEK_SET) < 0 || _read(file, &byte, 1) != 1) {
        return -1;
    }
    return static_cast<unsigned char>(byte);
}

long readBlock(int file, char* buffer, std::size_t size) {
    return _read(file, buffer, static_cast<unsigned>(size));
}

long writeSome(int file, const char* data, std::size_t size) {
    return _write(file, data, size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size));
}

bool truncateTo(int file, Offset length) {
    return _chsize_s(file, length) == 0;
}

#else

using Offset = off_t;

constexpr int readOnly = O_RDONLY;
constexpr int writeOnly = O_WRONLY;
constexpr int readWrite = O_RDWR;
constexpr int appending = O_APPEND;
constexpr int creating = O_CREAT;

bool existsButNotRegular(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

// The open itself does not wait: a FIFO would hold it until another program opened the
// other end.
int openWith(const char* path, int flags) {
    return open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
}

// Reads and writes of a regular file then wait as they should.
bool isRegular(int file) {
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return true;
}

// The whole file and all that may be appended to it; the lock goes with the close. Where
// the file system has no locks the work is done without one.
void lockWhole(int file) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(file, F_SETLKW, &whole) != 0 && errno == EINTR) {
    }
}

bool closeFile(int file) {
    return close(file) == 0;
}

bool fileLength(int file, Offset& length) {
    struct stat status {};
    if (fstat(file, &status) != 0) {
        return false;
    }
    length = status.st_size;
    return true;
}

// The file's last byte, or -1 when it cannot be read.
int lastByte(int file, Offset length) {
    char byte = 0;
    ssize_t got = 0;
    while ((got = pread(file, &byte, 1, length - 1)) < 0 && errno == EINTR) {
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

bool truncateTo(int file, Offset length) {
    int done = 0;
    while ((done = ftruncate(file, length)) != 0 && errno == EINTR) {
    }
    return done == 0;
}

#endif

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

int openFlags(Access access) {
    switch (access) {
    case Access::read:
        return readOnly;
    case Access::append:
        // Read as well, to see whether the file ends with a newline.
        return readWrite | appending | creating;
    default:
        return writeOnly | creating;
    }
}

// What is not a regular file is not opened at all where that can be seen beforehand, and
// given up once open otherwise (it may have come in its place meanwhile).
int openRegular(const char* path, Access access) {
    if (existsButNotRegular(path)) {
        return -1;
    }
    int file = openWith(path, openFlags(access));
    // A history file the user may write but not read still takes records.
    if (file < 0 && access == Access::append && errno == EACCES) {
        file = openWith(path, writeOnly | appending | creating);
    }
    if (file >= 0 && !isRegular(file)) {
        closeFile(file);
        return -1;
    }
    return file;
}

// True when what is appended starts a line of its own: the file is empty or ends with a
// newline. A byte that cannot be read (a file the user may write but not read) counts as one.
bool atStartOfLine(int file, Offset length) {
    if (length == 0) {
        return true;
    }
    const int last = lastByte(file, length);
    return last == '\n' || last < 0;
}

}  // namespace

bool readTextFile(const char* path, const std::function<void(std::string_view)>& show) {
    const int file = openRegular(path, Access::read);
    if (file < 0) {
        return false;
    }
    char block[65536];
    long got = 0;
    while ((got = readBlock(file, block, sizeof block)) > 0) {
        show(std::string_view(block, static_cast<std::size_t>(got)));
    }
    closeFile(file);
    return got == 0;
}

bool appendWhole(const char* path, const std::string& text) {
    const int file = openRegular(path, Access::append);
    if (file < 0) {
        return false;
    }
    lockWhole(file);
    Offset length = 0;
    bool whole = fileLength(file, length);
    if (whole) {
        // One write for the newline and the record, so that neither is ever there alone.
        const std::string block = atStartOfLine(file, length) ? text : "\n" + text;
        whole = writeAll(file, block.data(), block.size());
        if (!whole) {
            // A full disk or the file-size limit: what did get written is taken back. The
            // lock keeps every other game's record out of what is cut.
            truncateTo(file, length);
        }
    }
    return closeFile(file) && whole;
}

bool emptyTextFile(const char* path) {
    const int file = openRegular(path, Access::write);
    if (file < 0) {
        return false;
    }
    lockWhole(file);
    const bool emptied = truncateTo(file, 0);
    return closeFile(file) && emptied;
}
