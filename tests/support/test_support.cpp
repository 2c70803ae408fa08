// Test support: program-wide state reset, a scripted console, boards written as text, and a
// fresh working folder per test.
#include "test_support.h"

#include "board/game_state.h"
#include "board/marking.h"
#include "console/console.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

// The old board is released while gamesize still holds the size it was made with; zeroing the size
// first would hide it from cleanIt.
void resetProgramState() {
    cleanIt();
    gamesize = 0;
    Player1 = player();
    Player2 = player();
    turn = true;
    singlemood = false;
    cursor_i = 0;
    cursor_j = 0;
    numberOfPossible = 0;
    nonexit = true;
}

// The reset has to come first: it empties both players and zeroes gamesize, so names or a size set
// before it would be lost. The legal squares are marked last, from the pieces that map has placed.
void startNewGame(int size, const std::string& first, const std::string& second) {
    resetProgramState();
    Player1.name = first;
    Player2.name = second;
    gamesize = size;
    make(size);
    map(size);
    markLegalSquares();
}

namespace {
// Leaves the console's read by unwinding the stack up to runUntilEnd, so a read at the end of the
// script never returns to its caller.
[[noreturn]] void throwEndOfScript() {
    throw EndOfScript{};
}
}  // namespace

// The console works on this object's own members from here on, so the script must not run on after
// the object is gone; the destructor gives the terminal back.
ScriptedConsole::ScriptedConsole(const std::string& script) : input_(script) {
    useStreams(input_, output_);
    onEndOfInput(throwEndOfScript);
}

ScriptedConsole::~ScriptedConsole() {
    onEndOfInput(nullptr);
    useTerminal();
}

const std::string& ScriptedConsole::output() {
    flushOutput();
    return output_;
}

// Only EndOfScript is caught: any other exception from body goes on to the test. Both returns
// flush, so written() is complete after either.
bool ScriptedConsole::runUntilEnd(const std::function<void()>& body) {
    try {
        body();
    } catch (const EndOfScript&) {
        flushOutput();
        return true;
    }
    flushOutput();
    return false;
}

// The board is square and its size is the number of rows, so each row needs at least that many
// characters: four rows of "...." make a 4 x 4 board.
void setBoard(const std::vector<std::string>& rows) {
    gamesize = static_cast<int>(rows.size());
    make(gamesize);
    for (int i = 0; i < gamesize; ++i) {
        for (int j = 0; j < gamesize; ++j) {
            const char text = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            cell& square = gameboard[i][j];
            square.piece = (text == 'B' || text == 'W') ? text : '0';
            square.possible = text == '+';
        }
    }
}

std::vector<std::string> boardRows() {
    std::vector<std::string> rows;
    for (int i = 0; i < gamesize; ++i) {
        std::string row;
        for (int j = 0; j < gamesize; ++j) {
            const cell& square = gameboard[i][j];
            // A piece hides a mark on its square here; markRows shows such a mark.
            row += square.piece == '0' ? (square.possible ? '+' : '.') : square.piece;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> markRows() {
    std::vector<std::string> rows;
    for (int i = 0; i < gamesize; ++i) {
        std::string row;
        for (int j = 0; j < gamesize; ++j) {
            row += gameboard[i][j].possible ? '+' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TempWorkDir::TempWorkDir() {
    namespace fs = std::filesystem;
    previous_ = fs::current_path().string();
    std::random_device seed;
    for (;;) {
        fs::path candidate = fs::temp_directory_path() / ("reversi-test-" + std::to_string(seed()));
        // False means the folder already exists, perhaps another test's, so a new number is drawn
        // and a folder is never shared.
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            break;
        }
    }
    fs::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
    namespace fs = std::filesystem;
    // Left before it is removed, as some systems refuse to delete a current folder.
    fs::current_path(previous_);
    std::error_code ignored;
    // A test may leave a folder without write permission behind; give it back first.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        // The iterator enters a folder only on its next step, so the permission is back by the
        // time it is needed.
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
    // Binary, so that line ends are compared as the bytes they are on Windows too.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}
