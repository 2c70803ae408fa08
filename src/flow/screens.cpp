// Help and Game History screens: the two text files the game shows from its menu.
#include "flow/screens.h"

#include "console/console.h"
#include "history/result.h"

#include <cstdio>
#include <string_view>

namespace {

// Prints the file line by line, each line ended by a newline; false when it cannot be read.
bool showTextFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char chunk[65536];
    char last = '\n';
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        print(std::string_view(chunk, got));
        last = chunk[got - 1];
    }
    const bool readable = !std::ferror(file);
    std::fclose(file);
    if (last != '\n') {
        print("\n");
    }
    return readable;
}

// Empties the history file, creating it when missing; false when that cannot be done.
bool emptyTextFile(const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    return file != nullptr && std::fclose(file) == 0;
}

void reportHistory() {
    if (!showTextFile(historyFileName)) {
        print("Game history file not opened\n");
    }
}

void deleteHistory() {
    if (emptyTextFile(historyFileName)) {
        print("Successfully deleted");
    } else {
        print("Game history file not deleted");
    }
}

}  // namespace

void helpScreen() {
    if (!showTextFile(helpFileName)) {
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
