// The game's text files on disk: shown block by block, appended to a whole record at a time,
// emptied. Only regular files count: a FIFO or a device under one of the files' names is
// never waited on, read or written, and is told as a file that cannot be opened.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// Hands the file's bytes to show in blocks of a fixed size, so that a file of any size
// takes no more memory than one block, up to the length the file had when it was opened;
// false when it cannot be opened or read.
bool readTextFile(const char* path, const std::function<void(std::string_view)>& show);
// The same for a file of the game's data: the one in the working folder, or, only where the
// working folder has nothing of that name at all, the one installed with the game.
bool readDataFile(const char* name, const std::function<void(std::string_view)>& show);
// Appends text at the end of the file, creating it when missing, after a newline when the
// file does not end with one. All of it or nothing: an append that fails half-way leaves
// the file as it was. Appends by other games wait for this one to finish; where another
// program holds the file, beforeWaiting is done first, and the append waits for it up to the
// lock wait limit, then fails with the file unchanged.
bool appendWhole(const char* path, const std::string& text,
                 const std::function<void()>& beforeWaiting = {});
// Records go to the file with the line ends of the platform's text files: CR LF on Windows,
// LF elsewhere. Files with either, or both, are shown line by line as they stand.

// Text whose lines end in LF, with each LF as lineEnd.
std::string withLineEnds(std::string_view text, std::string_view lineEnd);
// What is written at the end of a file to append text (lines ended by LF) to it: the text
// with lineEnd for each LF, after a lineEnd of its own when the file's last line has none.
std::string appendedText(std::string_view text, bool atStartOfLine, std::string_view lineEnd);

// Empties the file, creating it when missing, waiting for another program's lock as an append
// does; false when that cannot be done.
bool emptyTextFile(const char* path, const std::function<void()>& beforeWaiting = {});

// How long appendWhole and emptyTextFile wait for another program to release the file: 10 s,
// unless a test in the game's own process sets a shorter limit. Returns the limit before.
std::chrono::milliseconds setLockWaitLimit(std::chrono::milliseconds limit);
