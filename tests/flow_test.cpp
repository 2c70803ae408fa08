// Program flow: the main menu, the new-game dialog, the player setup, the Help and Game
// History screens, all on a scripted console and compared byte for byte.
#include "board/game_state.h"
#include "flow/menu.h"
#include "flow/program.h"
#include "history/result.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string clear = "\x1b[H\x1b[2J";
const std::string mainMenu = clear + "1.Newgame\n2.Help\n3.Game History\n4.Exit\n";
const std::string sizePrompt = "Pleas Enter Size Of Game\n";
const std::string modeMenu = "1.Single play\n2.Two players\n";
const std::string historyMenu = "1.Report Game History\n2.Delete Game History\n";
const std::string twoNamePrompts = "Please enter name of player1\nPlease enter name of player2\n";

class flow_test : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    TempWorkDir folder_;  // Help.txt and GameHistory.txt live here
};

struct Session {
    bool ranOut;  // the script ended before the routine returned
    std::string output;
};

Session runMenu(const std::string& script) {
    ScriptedConsole console(script);
    const bool ranOut = console.runUntilEnd(menu);
    return {ranOut, console.output()};
}

Session runProgram(const std::string& script) {
    ScriptedConsole console(script);
    const bool ranOut = console.runUntilEnd(mainLoop);
    return {ranOut, console.output()};
}

TEST_F(flow_test, main_menu_shows_its_four_entries_on_a_cleared_screen) {
    const Session run = runMenu("");
    EXPECT_TRUE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu);
}

TEST_F(flow_test, exit_clears_the_screen_and_ends_the_program) {
    const Session run = runProgram("4\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu + clear);
    EXPECT_FALSE(nonexit);
}

TEST_F(flow_test, a_choice_not_offered_shows_the_main_menu_again) {
    for (const char* choice : {"0", "5", "-1", "abc", "99999999999", "+"}) {
        resetProgramState();
        const Session run = runMenu(std::string(choice) + "\n4\n");
        EXPECT_FALSE(run.ranOut) << choice;
        EXPECT_EQ(run.output, mainMenu + clear + mainMenu + clear) << choice;
        EXPECT_FALSE(nonexit) << choice;
    }
}

TEST_F(flow_test, a_size_refused_shows_invalid_before_the_prompt_on_one_line) {
    // Odd, negative, above the largest board, not a number, outside int.
    for (const char* size :
         {"3", "1", "-2", "-3", "102", "101", "abc", "2147483648", "-99999999999"}) {
        resetProgramState();
        const Session run = runMenu("1\n" + std::string(size) + "\n4\n");
        EXPECT_TRUE(run.ranOut) << size;
        EXPECT_EQ(run.output, mainMenu + clear + sizePrompt + clear + "Invalid " + sizePrompt +
                                  clear + clear + modeMenu)
            << size;
        EXPECT_EQ(gamesize, 4) << size;
    }
}

TEST_F(flow_test, each_refused_size_is_told_again) {
    const Session run = runMenu("1\n5\n7\n6\n");
    EXPECT_EQ(run.output, mainMenu + clear + sizePrompt + clear + "Invalid " + sizePrompt + clear +
                              "Invalid " + sizePrompt + clear + clear + modeMenu);
    EXPECT_EQ(gamesize, 6);
}

TEST_F(flow_test, even_sizes_from_zero_to_the_largest_board_are_accepted) {
    for (int size : {0, 2, 4, 100}) {
        resetProgramState();
        const Session run = runMenu("1\n" + std::to_string(size) + "\n2\nAnn\nBob\n");
        EXPECT_FALSE(run.ranOut) << size;
        EXPECT_EQ(run.output,
                  mainMenu + clear + sizePrompt + clear + clear + modeMenu + twoNamePrompts)
            << size;
        EXPECT_EQ(gamesize, size);
        EXPECT_TRUE(nonexit) << size;
    }
}

TEST_F(flow_test, two_player_setup_takes_one_word_per_name) {
    // Two words on the first name's line fill both names without waiting.
    const Session run = runMenu("1\n4\n2\nAnn Bob\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output,
              mainMenu + clear + sizePrompt + clear + clear + modeMenu + twoNamePrompts);
    EXPECT_EQ(Player1.name, "Ann");
    EXPECT_EQ(Player2.name, "Bob");
    EXPECT_EQ(Player1.color, 'B');
    EXPECT_EQ(Player2.color, 'W');
    EXPECT_FALSE(singlemood);
}

TEST_F(flow_test, single_player_setup_names_robat_as_player2) {
    const Session run = runMenu("1\n4\n1\n  Ann  \n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu + clear + sizePrompt + clear + clear + modeMenu +
                              "Please enter your name\n");
    EXPECT_EQ(Player1.name, "Ann");
    EXPECT_EQ(Player2.name, "Robat");
    EXPECT_EQ(Player1.color, 'B');
    EXPECT_EQ(Player2.color, 'W');
    EXPECT_TRUE(singlemood);
    EXPECT_EQ(gamesize, 4);
}

TEST_F(flow_test, a_mode_not_offered_leads_back_to_the_main_menu) {
    for (const char* mode : {"3", "0", "x"}) {
        resetProgramState();
        const Session run = runProgram("1\n6\n" + std::string(mode) + "\n4\n");
        EXPECT_FALSE(run.ranOut) << mode;
        EXPECT_EQ(run.output,
                  mainMenu + clear + sizePrompt + clear + clear + modeMenu + mainMenu + clear)
            << mode;
        EXPECT_EQ(gamesize, 6) << mode;  // kept until a later dialog overwrites it
        EXPECT_FALSE(nonexit) << mode;
    }
}

TEST_F(flow_test, text_after_a_number_is_left_for_the_next_read) {
    // "abc" after the size is the mode entry: not a number, so back to the main menu.
    Session run = runProgram("1\n4abc\n4\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output,
              mainMenu + clear + sizePrompt + clear + clear + modeMenu + mainMenu + clear);
    EXPECT_EQ(gamesize, 4);
    // "Ann" after the mode is the first name.
    resetProgramState();
    run = runMenu("1\n4\n2Ann Bob\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(Player1.name, "Ann");
    EXPECT_EQ(Player2.name, "Bob");
}

struct HelpCase {
    const char* what;
    bool present;
    std::string content;
    std::string screen;
};

TEST_F(flow_test, help_screen_shows_the_file_line_by_line_and_waits_for_a_key) {
    const std::vector<HelpCase> cases = {
        {"missing", false, "", "Help not opened\n"},
        {"empty", true, "", ""},
        {"several lines", true, "How to play\n\n  w a s d: steer\nEnter: play\n",
         "How to play\n\n  w a s d: steer\nEnter: play\n"},
        {"no final newline", true, "one\ntwo", "one\ntwo\n"},
    };
    for (const HelpCase& c : cases) {
        resetProgramState();
        std::filesystem::remove("Help.txt");
        if (c.present) {
            writeFile("Help.txt", c.content);
        }
        // The "9" only ends the pause; were it read as a menu entry, "94" would be no Exit.
        const Session run = runProgram("2\n94\n");
        EXPECT_FALSE(run.ranOut) << c.what;
        EXPECT_EQ(run.output, mainMenu + clear + c.screen + mainMenu + clear) << c.what;
    }
}

TEST_F(flow_test, help_that_cannot_be_read_is_told) {
    std::filesystem::create_directory("Help.txt");
    const Session run = runProgram("2\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu + clear + "Help not opened\n" + mainMenu + clear);
}

TEST_F(flow_test, history_report_shows_the_file_or_tells_it_is_missing) {
    Session run = runProgram("3\n1\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu + clear + historyMenu + clear +
                              "Game history file not opened\n" + mainMenu + clear);
    EXPECT_FALSE(std::filesystem::exists(historyFileName));

    resetProgramState();
    writeFile(historyFileName, "first line\nsecond line\n");
    run = runProgram("3\n1\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu + clear + historyMenu + clear + "first line\nsecond line\n" +
                              mainMenu + clear);
}

TEST_F(flow_test, delete_empties_the_history_and_the_report_then_shows_an_empty_screen) {
    writeFile(historyFileName, "a record\n");
    const Session run = runProgram("3\n2\n93\n1\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu + clear + historyMenu + clear + "Successfully deleted" +
                              mainMenu + clear + historyMenu + clear + mainMenu + clear);
    EXPECT_TRUE(std::filesystem::is_regular_file(historyFileName));
    EXPECT_EQ(readFile(historyFileName), "");
}

TEST_F(flow_test, delete_creates_a_missing_history_file) {
    const Session run = runProgram("3\n2\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output,
              mainMenu + clear + historyMenu + clear + "Successfully deleted" + mainMenu + clear);
    EXPECT_TRUE(std::filesystem::is_regular_file(historyFileName));
    EXPECT_EQ(readFile(historyFileName), "");
}

TEST_F(flow_test, history_entry_not_offered_shows_the_submenu_again_on_a_cleared_screen) {
    for (const char* choice : {"7", "0", "abc"}) {
        resetProgramState();
        writeFile(historyFileName, "kept\n");
        const Session run = runProgram("3\n" + std::string(choice) + "\n1\n94\n");
        EXPECT_FALSE(run.ranOut) << choice;
        EXPECT_EQ(run.output, mainMenu + clear + historyMenu + clear + historyMenu + clear +
                                  "kept\n" + mainMenu + clear)
            << choice;
    }
}

TEST_F(flow_test, history_that_cannot_be_deleted_is_told_and_waits_for_a_key) {
    std::filesystem::create_directory(historyFileName);
    const Session run = runProgram("3\n2\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu + clear + historyMenu + clear + "Game history file not deleted" +
                              mainMenu + clear);
    EXPECT_TRUE(std::filesystem::is_directory(historyFileName));
}

TEST_F(flow_test, history_written_by_real_games_is_reported_exactly) {
    // A 4 x 4 game Bob wins 10 to 1 (Ann passes once, then neither side can move), then a
    // game of size 0 against Robat; the spaces are the keys for the pauses.
    const std::string fourByFour = "d\ra\rssddd\rwwa\rsaa\rs\r sdd\r  ";
    const Session run = runProgram("1\n4\n2\nAnn Bob\n" + fourByFour + "1\n0\n1\nCid\n 3\n1\n94\n");
    EXPECT_FALSE(run.ranOut);
    const std::string history = readFile(historyFileName);
    const std::string reported =
        mainMenu + clear + historyMenu + clear + history + mainMenu + clear;
    ASSERT_GE(run.output.size(), reported.size());
    EXPECT_EQ(run.output.substr(run.output.size() - reported.size()), reported);

    std::vector<std::string> lines;
    std::string line;
    for (char c : history) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    EXPECT_EQ(line, "");
    ASSERT_EQ(lines.size(), 16u);
    const std::regex timeLine("Time of game : [0-9]{4}-[0-9]{2}-[0-9]{2} "
                              "[0-9]{2}:[0-9]{2}:[0-9]{2}");
    EXPECT_TRUE(std::regex_match(lines[7], timeLine)) << lines[7];
    EXPECT_TRUE(std::regex_match(lines[15], timeLine)) << lines[15];
    lines.erase(lines.begin() + 15);
    lines.erase(lines.begin() + 7);
    const std::string hyphens(36, '-');
    EXPECT_EQ(lines, (std::vector<std::string>{hyphens, "Player1 name :Ann", "Player2 name :Bob",
                                               "Gamesize :4", "Bob win !", "Ann scores :1",
                                               "Bob scores :10", hyphens, "Player1 name :Cid",
                                               "Player2 name :Robat", "Gamesize :0", " Draw !",
                                               "Cid scores :0", "Robat scores :0"}));
}

TEST_F(flow_test, files_that_are_devices_are_told_as_files_that_cannot_be_opened) {
#ifdef _WIN32
    GTEST_SKIP() << "no device file to link the game's files to";
#else
    // A device reads as an empty file and takes every write: shown as an empty file, or
    // emptied, it would hide that the game's file is not there at all.
    std::filesystem::create_symlink("/dev/null", "Help.txt");
    std::filesystem::create_symlink("/dev/null", historyFileName);
    const Session run = runProgram("2\n93\n1\n93\n2\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, mainMenu + clear + "Help not opened\n" + mainMenu + clear + historyMenu +
                              clear + "Game history file not opened\n" + mainMenu + clear +
                              historyMenu + clear + "Game history file not deleted" + mainMenu +
                              clear);
    EXPECT_TRUE(std::filesystem::is_symlink(historyFileName));
#endif
}

}  // namespace
