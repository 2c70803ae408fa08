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
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

// Carries out the same file operations with C runtime descriptors, going to the underlying Windows
// handle where the runtime has no call for the job, as with locks. Paths arrive as UTF-8 and are
// widened just before each system call. A file is opened, checked by isRegular, locked if it is to
// be changed, and given to closeFile, which unlocks it first.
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
        // Without _O_TRUNC, since the content may go only once the lock is held; truncateTo does
        // it then.
        return _O_WRONLY | _O_CREAT;
    }
}

HANDLE handleOf(int file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(file));
}

// Paths are UTF-8 here, so that a folder of any name holds the game; Windows takes UTF-16.
std::wstring wide(const std::string& text) {
    // The first call only measures. The size is passed explicitly, so no terminator is counted,
    // and empty text gives 0 and an empty result.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                        length);
    return converted;
}

std::string utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                        length, nullptr, nullptr);
    return converted;
}

// The program's own path, from the system; empty where it cannot tell.
std::wstring programPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::wstring();
        }
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length proves it whole. Otherwise the buffer doubles, from 260 to 520 and so
        // on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

bool nothingNamed(const char* path) {
    if (GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    const DWORD error = GetLastError();
    // Any other error, such as denied access, leaves open that something has the name, so the
    // installed file is not used in its place.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool installedDataPath(const char* name, std::string& path) {
#ifdef REVERSI_DATA_FROM_PROGRAM
    const std::wstring program = programPath();
    // Windows accepts both separators, so the last of either kind ends the folder part.
    const std::size_t slash = program.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return false;
    }
    path = utf8(program.substr(0, slash + 1)) + REVERSI_DATA_FROM_PROGRAM + "\\" + name;
    return true;
#else
    (void)name;
    (void)path;
    return false;
#endif
}

bool existsButNotRegular(const char* path) {
    struct _stat64 status {};
    return _wstat64(wide(path).c_str(), &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG;
}

int openFile(const char* path, OpenFor use, bool& denied) {
    const int file =
        _wopen(wide(path).c_str(), openFlags(use) | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    denied = file < 0 && errno == EACCES;
    return file;
}

bool isRegular(int file) {
    // Pipes and consoles report other types and are turned down here.
    return GetFileType(handleOf(file)) == FILE_TYPE_DISK;
}

LockTry tryLockWhole(int file) {
    OVERLAPPED fromStart{};
    // The zeroed OVERLAPPED starts the range at byte 0, and MAXDWORD in both halves of the length
    // takes it far past the end, so bytes appended later are covered. Failing at once leaves the
    // waiting and its time limit to lockWithin.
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
    // Windows may release a lock some time after the handle is closed, so it is given up
    // explicitly. The result is ignored because files opened for reading were never locked.
    UnlockFileEx(handleOf(file), 0, MAXDWORD, MAXDWORD, &fromStart);
    return _close(file) == 0;
}

bool fileLength(int file, std::int64_t& length) {
    length = _filelengthi64(file);
    return length >= 0;
}

int lastByte(int file, std::int64_t length) {
    char byte = 0;
    // This moves the file position, which does no harm to an append: _O_APPEND sends each write to
    // the end.
    if (_lseeki64(file, length - 1, SEEK_SET) < 0 || _read(file, &byte, 1) != 1) {
        return -1;
    }
    return static_cast<unsigned char>(byte);
}

long readBlock(int file, char* buffer, std::size_t size) {
    return _read(file, buffer, static_cast<unsigned>(size));
}

long writeSome(int file, const char* data, std::size_t size) {
    // _write returns an int, so one call is capped at 1 GiB to keep the count in range. writeAll
    // loops for the remainder: 3 GiB takes at least three calls.
    return _write(file, data, size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size));
}

bool truncateTo(int file, std::int64_t length) {
    // Serves both uses: length 0 empties the file, and the earlier length takes back a
    // half-written record.
    return _chsize_s(file, length) == 0;
}
