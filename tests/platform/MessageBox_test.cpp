// Headless runs turn message boxes into log lines instead of waiting for a
// click nobody can give.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "platform/MessageBox.h"

TEST(MessageBox, HeadlessBoxesAreLogged)
{
    char tmpl[] = "/tmp/h6mbXXXXXX";
    std::string dir = mkdtemp(tmpl);
    SetLogFolder(dir.c_str());
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::ShowMessageBox("LoadRes", "missing \xC3\xA9 file");
    platform::SetMessageBoxesToLog(true);
    platform::ShowMessageBox("Second", "text", platform::TMessageBoxKind::kWarning);
    platform::ShowMessageBox("Third", "text", platform::TMessageBoxKind::kError);
    platform::SetMessageBoxesToLog(false);
    SetLogFolder(nullptr);
    std::ifstream in(dir + "/logfile.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(std::string::npos, ss.str().find(": MessageBox: LoadRes: missing \xC3\xA9 file\n"))
        << ss.str();
    EXPECT_NE(std::string::npos, ss.str().find(": MessageBox: Second: text\n"));
    EXPECT_NE(std::string::npos, ss.str().find(": MessageBox: Third: text\n"));
    std::filesystem::remove_all(dir);
}

// The box does not wrap its text: long lines are broken at spaces, a word
// longer than a line is cut (never inside a character), and short lines and
// the text's own line breaks stay as they are.
TEST(MessageBox, LongLinesAreBrokenForTheBox)
{
    struct Row
    {
        std::string text;
        size_t width;
        std::string shown;
    };
    const Row rows[] = {
        {"short", 10, "short"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"first line\nsecond", 20, "first line\nsecond"},
        {"abcdefghijkl", 5, "abcde\nfghij\nkl"},
        {"ab\xC3\xA9\xC3\xA9\xC3\xA9", 4, "ab\xC3\xA9\n\xC3\xA9\xC3\xA9"},
        {"", 5, ""},
        {"ends with\n", 20, "ends with\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.shown, platform::WrapForBox(row.text, row.width)) << row.text;
    std::stringstream shown(platform::WrapForBox("cannot start: " + std::string(300, 'x') + " why"));
    for (std::string line; std::getline(shown, line);)
        EXPECT_LE(line.size(), 72u) << line;
}
