// Test support: program-wide state reset, a scripted console, boards written as text, and a
// fresh working folder per test.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Puts every piece of program-wide state back to its value at program start and releases
// the board. Shared by the tests and the fuzzer.
void resetProgramState();
// A new game of this size between the two names, as the menus start one: the state reset, the
// start position set up and its legal squares marked.
void startNewGame(int size, const std::string& first, const std::string& second);

// Thrown by the scripted console when its input runs out, in place of ending the process.
struct EndOfScript {};

// Feeds the program a script and collects everything it prints. The end of the script ends
// the routine under test with EndOfScript instead of ending the test process.
class ScriptedConsole {
public:
    explicit ScriptedConsole(const std::string& script);
    ~ScriptedConsole();
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;

    // Everything printed so far (the output is flushed first).
    const std::string& output();
    // What has reached the screen so far: the output the console still holds is left out.
    const std::string& written() const { return output_; }
    // Runs body; true when it stopped because the script ran out.
    bool runUntilEnd(const std::function<void()>& body);

private:
    std::istringstream input_;
    std::string output_;
};

// Sets gamesize and the board from rows of text: '.' empty, 'B', 'W', and '+' for an
// empty square already marked possible. Marks are otherwise clear.
void setBoard(const std::vector<std::string>& rows);
// The board as rows of text in the same notation ('+' for marked empty squares).
std::vector<std::string> boardRows();
// The board's marks only: '+' marked, '.' not.
std::vector<std::string> markRows();

// A fresh empty working folder for the test's life; the game reads and writes its files in
// the current folder.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
