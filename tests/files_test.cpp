// The game's text files on disk: what is shown, appended and emptied, whatever else goes on
// with the file meanwhile.
#include "files/files.h"
#include "test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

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

}  // namespace
