// What the in-process tests share beyond the scripted console.
#include "game_test.h"

#include "board/game_state.h"
#include "screens.h"

#include <filesystem>

void GameTest::SetUp() {
    resetProgramState();
    if (!first_.empty()) {
        Player1.name = first_;
        Player1.color = 'B';
        Player2.name = second_;
        Player2.color = 'W';
    }
}

void makeFound(const std::string& name, Found found, const std::string& content) {
    if (found == Found::file) {
        writeFile(name, content);
    } else if (found == Found::folder) {
        std::filesystem::create_directory(name);
    }
}

void expectFound(const std::string& name, Found found, const std::string& content) {
    namespace fs = std::filesystem;
    switch (found) {
    case Found::nothing:
        EXPECT_FALSE(fs::exists(name)) << name;
        break;
    case Found::file:
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
        EXPECT_EQ(readFile(name), content) << name;
        break;
    case Found::folder:
        EXPECT_TRUE(fs::is_directory(name)) << name;
        EXPECT_TRUE(fs::is_empty(name)) << name;
        break;
    }
}

std::vector<HelpFileCase> helpFileCases() {
    return {
        {"missing", Found::nothing, "", helpMissing},
        {"a folder of that name", Found::folder, "", helpMissing},
        {"empty", Found::file, "", ""},
        {"several lines", Found::file, "How to play\n\n  Keys: w a s d\nEnter plays\n",
         "How to play\n\n  Keys: w a s d\nEnter plays\n"},
        {"last line without a newline", Found::file, "first\nlast", "first\nlast\n"},
    };
}
