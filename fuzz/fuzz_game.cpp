// Fuzzing the whole game: the fuzzer's bytes are everything a user types, from the first menu
// entry to the end of input, run through the program's own main loop.
#include "console/console.h"
#include "flow/program.h"
#include "flow/screens.h"
#include "history/result.h"
#include "history_record.h"
#include "test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shown by the Help screen, so the fuzzer reaches the text as well as the pause after it.
constexpr const char* helpText = "Reversi\n"
                                 "w a s d move the cursor, Enter plays.\n";

fs::path startFolder;
fs::path workFolder;

void removeWorkFolder() {
    std::error_code ignored;
    fs::remove_all(workFolder, ignored);
}

constexpr const char* workFolderPrefix = "reversi-fuzz-";

// A fuzzing process that crashed, or was killed for a timeout, left its folder behind; the
// process id in the name tells whether its owner is gone.
void removeAbandonedFolders(const fs::path& base) {
    std::error_code ignored;
    const std::string prefix = workFolderPrefix;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const long owner = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (owner > 0 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) {
            fs::remove_all(entry.path(), ignored);
        }
    }
}

// The game reads and writes its files in the current folder; this one is the fuzzer's alone.
void makeWorkFolder() {
    const fs::path base = fs::temp_directory_path();
    removeAbandonedFolders(base);
    for (unsigned attempt = 0;; ++attempt) {
        fs::path candidate =
            base / (workFolderPrefix + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        if (fs::create_directory(candidate)) {
            workFolder = candidate;
            break;
        }
    }
    std::ofstream(workFolder / helpFileName, std::ios::binary) << helpText;
    std::atexit(removeWorkFolder);
}

// Each input runs inside the work folder, so a crash or a timeout found during a run would be
// written there and lost with it. Artifacts go to the folder the fuzzer was started in unless
// the command line says otherwise; a relative path given there is taken from that folder too.
void keepArtifactsOutside(int* argc, char*** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    bool prefixGiven = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
            const std::size_t length = std::strlen(flag);
            if (argument.compare(0, length, flag) == 0) {
                prefixGiven = true;
                const fs::path value = argument.substr(length);
                if (value.is_relative()) {
                    // operator/ keeps a trailing '/', which makes a prefix a folder.
                    argument = flag + (startFolder / value).string();
                }
            }
        }
        arguments.push_back(argument);
    }
    if (!prefixGiven) {
        arguments.push_back("-artifact_prefix=" + startFolder.string() + "/");
    }
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
}

[[noreturn]] void badHistory(const std::string& why) {
    std::fprintf(stderr, "history: %s\n", why.c_str());
    std::abort();
}

// Whatever the input did, the history holds whole records that agree with themselves: a
// record that does not is a finding as much as a crash is.
void checkHistory() {
    const HistoryReading history = readHistory(readHistoryFile(historyFileName));
    if (!history.fault.empty()) {
        badHistory(history.fault);
    }
    for (std::size_t k = 0; k < history.records.size(); ++k) {
        const HistoryRecord& record = history.records[k];
        const std::string which = "record " + std::to_string(k + 1) + ": ";
        if (record.size % 2 != 0) {
            badHistory(which + "a board of odd size");
        }
        // Discs are only ever added: never fewer than the four of the start, never more
        // than the board holds.
        const long discs = long{record.firstScore} + record.secondScore;
        if (discs > long{record.size} * record.size || (record.size > 0 && discs < 4)) {
            badHistory(which + "scores that no game on this board can end with");
        }
        const std::string verdict = record.firstScore > record.secondScore ? record.first + " win !"
                                    : record.secondScore > record.firstScore
                                        ? record.second + " win !"
                                        : " Draw !";
        if (record.outcome != verdict) {
            badHistory(which + "the winner line does not match the scores");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFolder = fs::current_path();
    keepArtifactsOutside(argc, argv);
    makeWorkFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fs::current_path(workFolder);
    // No history left by an earlier input: a run depends on its own bytes alone.
    std::error_code ignored;
    fs::remove(historyFileName, ignored);
    resetProgramState();
    // Fixed, so that Robat answers an input the same way every time it is run.
    std::srand(1);
    {
        ScriptedConsole console(std::string(reinterpret_cast<const char*>(data), size));
        // Half the inputs are shown as at a terminal, of a size their length picks, so that
        // screens overwritten and views too big for it are fuzzed as well.
        if (size % 2 == 1) {
            useScreenOfSize(static_cast<int>(4 + size % 37), static_cast<int>(8 + size % 101));
        }
        // As main does once the console is open; the end of the bytes ends the run.
        console.runUntilEnd([] {
            setUtf8();
            clearScreen();
            mainLoop();
            flushOutput();
        });
    }
    checkHistory();
    resetProgramState();
    fs::current_path(startFolder);
    return 0;
}
