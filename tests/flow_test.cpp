// Program flow: the main menu, the new-game dialog, the player setup, the Help and Game
// History screens, all on a scripted console and compared byte for byte.
#include "board/game_state.h"
#include "flow/menu.h"
#include "flow/program.h"
#include "game_test.h"
#include "history/result.h"
#include "history_record.h"
#include "ordinary_user.h"
#include "screens.h"
#include "test_support.h"

#include <filesystem>
#ifdef __linux__
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string menuScreen = clearSequence + mainMenu;
// The main menu, then New game chosen.
const std::string toSizePrompt = menuScreen + clearSequence + sizePrompt;
const std::string twoNamePrompts = firstNamePrompt + secondNamePrompt;

// Help.txt and GameHistory.txt are in the test's own folder.
class flow_test : public GameTest {};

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
    EXPECT_EQ(run.output, menuScreen);
}

TEST_F(flow_test, exit_clears_the_screen_and_ends_the_program) {
    const Session run = runProgram("4\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, menuScreen + clearSequence);
    EXPECT_FALSE(nonexit);
}

TEST_F(flow_test, a_choice_not_offered_shows_the_main_menu_again) {
    for (const char* choice : {"0", "5", "-1", "abc", "99999999999", "+"}) {
        resetProgramState();
        const Session run = runMenu(std::string(choice) + "\n4\n");
        EXPECT_FALSE(run.ranOut) << choice;
        EXPECT_EQ(run.output, menuScreen + clearSequence + menuScreen + clearSequence) << choice;
        EXPECT_FALSE(nonexit) << choice;
    }
}

TEST_F(flow_test, a_size_refused_shows_invalid_before_the_prompt_on_one_line) {
    // Odd, negative, above the largest board, not a number, outside int.
    for (const char* size :
         {"3", "1", "-2", "-3", "102", "101", "abc", "2147483648", "-99999999999"}) {
        SCOPED_TRACE(size);
        resetProgramState();
        const Session run = runMenu("1\n" + std::string(size) + "\n4\n");
        EXPECT_TRUE(run.ranOut);
        EXPECT_EQ(run.output, toSizePrompt + clearSequence + invalidSizePrompt + clearSequence +
                                  clearSequence + modeMenu);
        EXPECT_EQ(gamesize, 4);
    }
}

TEST_F(flow_test, each_refused_size_is_told_again) {
    const Session run = runMenu("1\n5\n7\n6\n");
    EXPECT_EQ(run.output, toSizePrompt + clearSequence + invalidSizePrompt + clearSequence +
                              invalidSizePrompt + clearSequence + clearSequence + modeMenu);
    EXPECT_EQ(gamesize, 6);
}

TEST_F(flow_test, even_sizes_from_zero_to_the_largest_board_are_accepted) {
    for (int size : {0, 2, 4, 100}) {
        resetProgramState();
        const Session run = runMenu("1\n" + std::to_string(size) + "\n2\nAnn\nBob\n");
        EXPECT_FALSE(run.ranOut) << size;
        EXPECT_EQ(run.output,
                  toSizePrompt + clearSequence + clearSequence + modeMenu + twoNamePrompts)
            << size;
        EXPECT_EQ(gamesize, size);
        EXPECT_TRUE(nonexit) << size;
    }
}

struct SetupCase {
    const char* what;
    std::string mode;  // the mode line and the names typed after it
    std::string prompts;
    std::string second;
    bool single;
};

TEST_F(flow_test, player_setup_takes_one_word_per_name_and_robat_plays_second_alone) {
    const std::vector<SetupCase> cases = {
        // Two words on the first name's line fill both names without waiting.
        {"two players", "2\nAnn Bob\n", twoNamePrompts, "Bob", false},
        {"single player", "1\n  Ann  \n", singleNamePrompt, robat, true},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        const Session run = runMenu("1\n4\n" + c.mode);
        EXPECT_FALSE(run.ranOut);
        EXPECT_EQ(run.output, toSizePrompt + clearSequence + clearSequence + modeMenu + c.prompts);
        EXPECT_EQ(Player1.name, "Ann");
        EXPECT_EQ(Player2.name, c.second);
        EXPECT_EQ(Player1.color, 'B');
        EXPECT_EQ(Player2.color, 'W');
        EXPECT_EQ(singlemood, c.single);
        EXPECT_EQ(gamesize, 4);
    }
}

TEST_F(flow_test, a_mode_not_offered_leads_back_to_the_main_menu) {
    for (const char* mode : {"3", "0", "x"}) {
        SCOPED_TRACE(mode);
        resetProgramState();
        const Session run = runProgram("1\n6\n" + std::string(mode) + "\n4\n");
        EXPECT_FALSE(run.ranOut);
        EXPECT_EQ(run.output, toSizePrompt + clearSequence + clearSequence + modeMenu + menuScreen +
                                  clearSequence);
        EXPECT_EQ(gamesize, 6);  // kept until a later dialog overwrites it
        EXPECT_FALSE(nonexit);
    }
}

// The board is the one piece of memory that depends on the input: a 100 x 100 one is given
// back when its game ends, not held through the menus that follow.
TEST_F(flow_test, a_finished_game_gives_back_its_board) {
    // A 2 x 2 board is full at once: the result, a key for its pause, then the main menu.
    const Session run = runProgram("1\n2\n2\nAnn\nBob\nx");
    EXPECT_TRUE(run.ranOut);
    EXPECT_NE(run.output.find("Game Finished"), std::string::npos);
    EXPECT_EQ(gameboard.cells.capacity(), 0u);
    EXPECT_EQ(gameboard.size, 0);
}

TEST_F(flow_test, text_after_a_number_is_left_for_the_next_read) {
    // "abc" after the size is the mode entry: not a number, so back to the main menu.
    Session run = runProgram("1\n4abc\n4\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output,
              toSizePrompt + clearSequence + clearSequence + modeMenu + menuScreen + clearSequence);
    EXPECT_EQ(gamesize, 4);
    // "Ann" after the mode is the first name.
    resetProgramState();
    run = runMenu("1\n4\n2Ann Bob\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(Player1.name, "Ann");
    EXPECT_EQ(Player2.name, "Bob");
}

TEST_F(flow_test, help_screen_shows_the_file_line_by_line_and_waits_for_a_key) {
    for (const HelpFileCase& c : helpFileCases()) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        std::filesystem::remove("Help.txt");
        makeFound("Help.txt", c.found, c.content);
        // The "9" only ends the pause; were it read as a menu entry, "94" would be no Exit.
        const Session run = runProgram("2\n94\n");
        EXPECT_FALSE(run.ranOut);
        EXPECT_EQ(run.output, menuScreen + clearSequence + c.shown + menuScreen + clearSequence);
        expectFound("Help.txt", c.found, c.content);
    }
}

// A history found missing leaves its error behind: the Help after it is found all the same.
TEST_F(flow_test, help_after_the_report_of_a_missing_history_shows_the_help_file) {
    writeFile("Help.txt", "How to play\n");
    const Session run = runProgram("3\n1\n92\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, menuScreen + clearSequence + historyMenu + clearSequence +
                              historyMissing + menuScreen + clearSequence + "How to play\n" +
                              menuScreen + clearSequence);
}

// A file the user may not read is not opened, as a missing one is: nothing of it is shown.
TEST_F(flow_test, files_the_user_may_not_read_are_told_as_not_opened) {
    SKIP_UNLESS_ORDINARY_USER();
    const std::string submenu = clearSequence + historyMenu + clearSequence;
    const struct {
        std::string file;
        std::string script;
        std::string screens;  // between the first main menu and the one Exit is chosen at
    } cases[] = {
        {"Help.txt", "2\n94\n", clearSequence + helpMissing},
        {historyFileName, "3\n1\n94\n", submenu + historyMissing},
    };
    // An empty one too: shown as empty, it would pass for a file the game had read.
    for (const std::string& content : {std::string("not for the game's eyes\n"), std::string()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file + (content.empty() ? ", empty" : ""));
            resetProgramState();
            writeFile(c.file, content);
            std::filesystem::permissions(c.file, std::filesystem::perms::owner_write);
            const Session run = runProgram(c.script);
            EXPECT_FALSE(run.ranOut);
            EXPECT_EQ(run.output, menuScreen + c.screens + menuScreen + clearSequence);
            std::filesystem::permissions(c.file, std::filesystem::perms::owner_all);
            EXPECT_EQ(readFile(c.file), content);
        }
    }
}

struct HistoryCase {
    const char* what;
    Found before;
    std::string content;
    std::string script;
    std::string screens;  // between the first main menu and the one Exit is chosen at
    Found after;
    std::string kept;
};

// The report and the deletion, each ended by a key, and what they leave of the history file.
TEST_F(flow_test, history_report_and_delete_show_and_leave_the_file) {
    const std::string submenu = clearSequence + historyMenu + clearSequence;
    const std::vector<HistoryCase> cases = {
        {"report, no file", Found::nothing, "", "3\n1\n94\n", submenu + historyMissing,
         Found::nothing, ""},
        {"report", Found::file, "first line\nsecond line\n", "3\n1\n94\n",
         submenu + "first line\nsecond line\n", Found::file, "first line\nsecond line\n"},
        {"report, lines ended by CR LF and by LF", Found::file, "first\r\nsecond\nthird\r\n",
         "3\n1\n94\n", submenu + "first\nsecond\nthird\n", Found::file,
         "first\r\nsecond\nthird\r\n"},
        {"delete, then report an empty screen", Found::file, "a record\n", "3\n2\n93\n1\n94\n",
         submenu + historyDeleted + menuScreen + submenu, Found::file, ""},
        {"delete makes a missing file", Found::nothing, "", "3\n2\n94\n", submenu + historyDeleted,
         Found::file, ""},
        {"delete, a folder of that name", Found::folder, "", "3\n2\n94\n",
         submenu + historyNotDeleted, Found::folder, ""},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        std::filesystem::remove_all(historyFileName);
        makeFound(historyFileName, c.before, c.content);
        const Session run = runProgram(c.script);
        EXPECT_FALSE(run.ranOut);
        EXPECT_EQ(run.output, menuScreen + c.screens + menuScreen + clearSequence);
        expectFound(historyFileName, c.after, c.kept);
    }
}

TEST_F(flow_test, delete_of_a_history_held_by_another_program_past_the_wait_leaves_it) {
    writeFile(historyFileName, "a record\n");
    const LockedElsewhere held(historyFileName, 20);
    if (!held.locked()) {
        GTEST_SKIP() << "no lock of the test's own meets the game's lock here";
    }
    const int descriptor = nextDescriptor();
    const Session run = runProgram("3\n2\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, menuScreen + clearSequence + historyMenu + clearSequence +
                              historyNotDeleted + menuScreen + clearSequence);
    EXPECT_EQ(readFile(historyFileName), "a record\n");
    EXPECT_EQ(nextDescriptor(), descriptor) << "the file given up on was left open";
}

// From a script nothing typed is dropped after the wait: the key after the message ends the
// result's pause.
TEST_F(flow_test, a_game_ending_while_another_program_holds_the_history_past_the_wait_says_so) {
    writeFile(historyFileName, "a record\n");
    const LockedElsewhere held(historyFileName, 20);
    if (!held.locked()) {
        GTEST_SKIP() << "no lock of the test's own meets the game's lock here";
    }
    const Session run = runProgram("1\n2\n2\nAnn\nBob\n94\n");
    EXPECT_FALSE(run.ranOut);
    const std::string end = "Bob scores :2\n" + historyMissing + menuScreen + clearSequence;
    ASSERT_GE(run.output.size(), end.size());
    EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end);
    EXPECT_EQ(readFile(historyFileName), "a record\n");
}

TEST_F(flow_test, delete_that_cannot_empty_the_file_says_it_was_not_deleted) {
#ifndef __linux__
    GTEST_SKIP() << "no file here that opens for writing but cannot be cut short";
#else
    // A memory file sealed against shrinking opens for writing, but cannot be emptied.
    const int sealed = memfd_create("history", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ASSERT_GE(sealed, 0) << std::strerror(errno);
    const std::string kept = "a record\n";
    ASSERT_EQ(write(sealed, kept.data(), kept.size()), static_cast<ssize_t>(kept.size()));
    ASSERT_EQ(fcntl(sealed, F_ADD_SEALS, F_SEAL_SHRINK), 0) << std::strerror(errno);
    const std::string opened = "/proc/self/fd/" + std::to_string(sealed);
    std::filesystem::create_symlink(opened, historyFileName);
    const Session run = runProgram("3\n2\n94\n");
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(run.output, menuScreen + clearSequence + historyMenu + clearSequence +
                              historyNotDeleted + menuScreen + clearSequence);
    EXPECT_EQ(readFile(opened), kept);
    close(sealed);
#endif
}

TEST_F(flow_test, history_entry_not_offered_shows_the_submenu_again_on_a_cleared_screen) {
    for (const char* choice : {"7", "0", "abc"}) {
        resetProgramState();
        writeFile(historyFileName, "kept\n");
        const Session run = runProgram("3\n" + std::string(choice) + "\n1\n94\n");
        EXPECT_FALSE(run.ranOut) << choice;
        EXPECT_EQ(run.output, menuScreen + clearSequence + historyMenu + clearSequence +
                                  historyMenu + clearSequence + "kept\n" + menuScreen +
                                  clearSequence)
            << choice;
    }
}

TEST_F(flow_test, history_written_by_real_games_is_reported_exactly) {
    // A 4 x 4 game Bob wins 10 to 1 (Ann passes once, then neither side can move), then a
    // game of size 0 against Robat; the spaces are the keys for the pauses.
    const std::string fourByFour = "d\ra\rssddd\rwwa\rsaa\rs\r sdd\r  ";
    const Session run = runProgram("1\n4\n2\nAnn Bob\n" + fourByFour + "1\n0\n1\nCid\n 3\n1\n94\n");
    EXPECT_FALSE(run.ranOut);
    const std::string history = readHistoryFile(historyFileName);
    const std::string reported = menuScreen + clearSequence + historyMenu + clearSequence +
                                 history + menuScreen + clearSequence;
    ASSERT_GE(run.output.size(), reported.size());
    EXPECT_EQ(run.output.substr(run.output.size() - reported.size()), reported);

    const std::vector<HistoryRecord> records = parseHistory(history);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records,
              (std::vector<HistoryRecord>{{"Ann", "Bob", 4, "Bob win !", 1, 10, records[0].time},
                                          {"Cid", robat, 0, " Draw !", 0, 0, records[1].time}}));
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
    const std::string submenu = clearSequence + historyMenu + clearSequence;
    EXPECT_EQ(run.output, menuScreen + clearSequence + helpMissing + menuScreen + submenu +
                              historyMissing + menuScreen + submenu + historyNotDeleted +
                              menuScreen + clearSequence);
    EXPECT_TRUE(std::filesystem::is_symlink(historyFileName));
#endif
}

}  // namespace
