// Game result: the winner on the screen and a record appended to the history file.
#include "history/result.h"

#include "board/game_state.h"
#include "console/console.h"
#include "files/files.h"

#include <ctime>
#include <string>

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

}  // namespace

void result() {
    countscore();
    print(winnerLine());
    print(scoreLine(Player1));
    print(scoreLine(Player2));
    // Another program holding the file must not hide the result: it is on screen before the
    // game waits for the file.
    WaitForOtherProgram wait;
    if (!appendWhole(historyFileName, historyRecord(), [&wait] { wait.begin(); })) {
        print("Game history file not opened\n");
        wait.showFailure();
    }
}

std::string getDateTime() {
    std::time_t now = std::time(nullptr);
    char text[100];
    std::size_t length =
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return std::string(text, length);
}
