// The game's text files on disk: what is shown, appended and emptied, whatever else goes on
// with the file meanwhile.
#include "files/files.h"
#include "test_support.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

class files_test : public ::testing::Test {
private:
    TempWorkDir folder_;
};

void appendTo(const char* path, const std::string& text) {
    std::FILE* file = std::fopen(path, "ab");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

TEST_F(files_test, a_file_that_grows_while_it_is_shown_is_shown_to_its_length_when_opened) {
    const std::string start(100000, 'a');
    writeFile("Help.txt", start);
    std::string shown;
    int blocks = 0;
    // Another program writes more each time a block is shown; without an end, so long as the
    // game follows it.
    const bool read = readTextFile("Help.txt", [&](std::string_view block) {
        shown.append(block);
        if (++blocks < 1000) {
            appendTo("Help.txt", std::string(70000, 'b'));
        }
    });
    EXPECT_TRUE(read);
    EXPECT_EQ(shown.size(), start.size());
    EXPECT_TRUE(shown == start) << "not the text the file began with";
}

TEST_F(files_test, a_file_cut_short_while_it_is_shown_is_shown_to_where_it_was_cut) {
    writeFile("Help.txt", std::string(200000, 'a'));
    std::string shown;
    // Another program empties the file once the first block is shown; a signal that came
    // meanwhile may have left its EINTR behind, which no read after it may take for its own.
    const bool read = readTextFile("Help.txt", [&](std::string_view block) {
        shown.append(block);
        writeFile("Help.txt", "");
        errno = EINTR;
    });
    EXPECT_TRUE(read);
    EXPECT_GT(shown.size(), 0u);
    EXPECT_LT(shown.size(), 200000u);
    EXPECT_EQ(shown.find_first_not_of('a'), std::string::npos);
}

struct LineEndCase {
    const char* what;
    std::string text;
    bool atStartOfLine;
    std::string lineEnd;
    std::string written;
};

TEST_F(files_test, records_are_written_with_the_line_ends_of_the_platform) {
    const std::string record = "----\nPlayer1 name :Ann\nTime of game : 2024-01-02 03:04:05\n";
    const std::vector<LineEndCase> cases = {
        {"LF", record, true, "\n", record},
        {"LF after a last line without one", record, false, "\n", "\n" + record},
        {"CR LF", record, true, "\r\n",
         "----\r\nPlayer1 name :Ann\r\nTime of game : 2024-01-02 03:04:05\r\n"},
        {"CR LF after a last line without one", "one\ntwo\n", false, "\r\n", "\r\none\r\ntwo\r\n"},
        {"CR LF, blank lines and no last line end", "\n\nlast", true, "\r\n", "\r\n\r\nlast"},
        {"nothing", "", true, "\r\n", ""},
    };
    for (const LineEndCase& c : cases) {
        EXPECT_EQ(appendedText(c.text, c.atStartOfLine, c.lineEnd), c.written) << c.what;
    }
}

TEST_F(files_test, a_record_follows_a_history_whose_lines_end_either_way) {
    // As games on Windows and elsewhere leave the file in a shared folder.
    const std::string kept = "from Windows\r\nfrom Linux\nlast, unended";
    writeFile("GameHistory.txt", kept);
    ASSERT_TRUE(appendWhole("GameHistory.txt", "a\nb\n"));
    ASSERT_TRUE(appendWhole("GameHistory.txt", "c\n"));
#ifdef _WIN32
    EXPECT_EQ(readFile("GameHistory.txt"), kept + "\r\na\r\nb\r\nc\r\n");
#else
    EXPECT_EQ(readFile("GameHistory.txt"), kept + "\na\nb\nc\n");
#endif
}

}  // namespace
