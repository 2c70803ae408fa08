// File operations on Windows, through the C runtime's descriptors.
#include "files/platform_files.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

const char* const textLineEnd = "\r\n";

namespace {

int openFlags(OpenFor use) {
    switch (use) {
    case OpenFor::reading:
        return _O_RDONLY;
    case OpenFor::appending:
        return _O_RDWR | _O_APPEND | _O_CREAT;
    case OpenFor::appendingUnread:
        return _O_WRONLY | _O_APPEND | _O_CREAT;
    default:
        return _O_WRONLY | _O_CREAT;
    }
}

HANDLE handleOf(int file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(file));
}

}  // namespace

bool existsButNotRegular(const char* path) {
    struct _stat64 status {};
    return _stat64(path, &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG;
}

int openFile(const char* path, OpenFor use, bool& denied) {
    const int file = _open(path, openFlags(use) | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    denied = file < 0 && errno == EACCES;
    return file;
}

bool isRegular(int file) {
    return GetFileType(handleOf(file)) == FILE_TYPE_DISK;
}

LockTry tryLockWhole(int file) {
    OVERLAPPED fromStart{};
    if (LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &fromStart)) {
        return LockTry::had;
    }
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockTry::heldElsewhere
                                                                      : LockTry::none;
}

void pauseFor(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}

bool closeFile(int file) {
    OVERLAPPED fromStart{};
    UnlockFileEx(handleOf(file), 0, MAXDWORD, MAXDWORD, &fromStart);
    return _close(file) == 0;
}

bool fileLength(int file, std::int64_t& length) {
    length = _filelengthi64(file);
    return length >= 0;
}

int lastByte(int file, std::int64_t length) {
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

bool truncateTo(int file, std::int64_t length) {
    return _chsize_s(file, length) == 0;
}
