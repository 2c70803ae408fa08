// Game result: the winner on the screen and a record appended to the history file.
#include "history/result.h"

#include "board/game_state.h"
#include "console/console.h"

#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::string scoreLine(const player& who) {
    return who.name + " scores :" + std::to_string(who.score) + "\n";
}

std::string winnerLine() {
    if (Player1.score > Player2.score) {
        return Player1.name + " win !\n";
    }
    if (Player2.score > Player1.score) {
        return Player2.name + " win !\n";
    }
    return " DRAW !\n";
}

std::string historyRecord() {
    std::string record = "------------------------------------\n";
    record += "Player1 name :" + Player1.name + "\n";
    record += "Player2 name :" + Player2.name + "\n";
    record += "Gamesize :" + std::to_string(gamesize) + "\n";
    record += Player1.score == Player2.score ? std::string(" Draw !\n") : winnerLine();
    record += scoreLine(Player1);
    record += scoreLine(Player2);
    record += "Time of game : " + getDateTime() + "\n";
    return record;
}

// Appends text to the file with a single write to a file opened for appending, so a record
// is never left half written or mixed with a record written by another game at once.
bool appendWhole(const char* path, const std::string& text) {
#ifdef _WIN32
    int file = _open(path, _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file < 0) {
        return false;
    }
    bool whole = _write(file, text.data(), static_cast<unsigned>(text.size())) ==
                 static_cast<int>(text.size());
    return _close(file) == 0 && whole;
#else
    int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        return false;
    }
    const char* rest = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(file, rest, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        rest += written;
        left -= static_cast<std::size_t>(written);
    }
    return close(file) == 0 && left == 0;
#endif
}

}  // namespace

void result() {
    countscore();
    print(winnerLine());
    print(scoreLine(Player1));
    print(scoreLine(Player2));
    if (!appendWhole(historyFileName, historyRecord())) {
        print("Game history file not opened\n");
    }
}

std::string getDateTime() {
    std::time_t now = std::time(nullptr);
    char text[100];
    std::size_t length =
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return std::string(text, length);
}
