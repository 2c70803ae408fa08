// Help and Game History screens: the two text files the game shows from its menu.
#include "flow/screens.h"

#include "console/console.h"
#include "files/files.h"
#include "history/result.h"

#include <functional>
#include <string_view>

namespace {

// Prints the file block by block, and a newline after a last line without one; false when it
// cannot be read. The file is the user's: nothing in it may act on the terminal.
using FileReader = bool (*)(const char*, const std::function<void(std::string_view)>&);

bool showTextFile(const char* path, FileReader read = readTextFile) {
    char last = '\n';
    FileTextPrinter shown;
    const bool readable = read(path, [&shown, &last](std::string_view block) {
        shown.print(block);
        last = block.back();
    });
    shown.endOfFile();
    if (last != '\n') {
        print("\n");
    }
    return readable;
}

void reportHistory() {
    if (!showTextFile(historyFileName)) {
        print("Game history file not opened\n");
    }
}

void deleteHistory() {
    // The cleared screen is shown while the game waits for another program's lock.
    WaitForOtherProgram wait;
    if (emptyTextFile(historyFileName, [&wait] { wait.begin(); })) {
        print("Successfully deleted");
    } else {
        print("Game history file not deleted");
        wait.showFailure();
    }
}

}  // namespace

void helpScreen() {
    if (!showTextFile(helpFileName, readDataFile)) {
        print("Help not opened\n");
    }
    waitForKey();
}

void historyScreen() {
    for (;;) {
        print("1.Report Game History\n");
        print("2.Delete Game History\n");
        int choice = 0;
        const bool gotNumber = readNumber(choice);
        clearScreen();
        if (gotNumber && choice == 1) {
            reportHistory();
            waitForKey();
            return;
        }
        if (gotNumber && choice == 2) {
            deleteHistory();
            waitForKey();
            return;
        }
    }
}
