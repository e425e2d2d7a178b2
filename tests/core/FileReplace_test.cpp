// Whole-file replacement: a set of files goes in together or not at all.
#include "core/FileReplace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/FileTestSupport.h"

namespace
{

namespace fs = std::filesystem;

// Counts the hook's calls. Each test that uses it sets it back to 0 first.
int gReplaceCalls = 0;
// Refuses only the second call: the counter reads 0 on the first call, which passes, 1 on the
// second, which is refused, and 2 on the third, which passes again.
bool RefuseSecond(const char*)
{
    return gReplaceCalls++ != 1;
}

class FileReplaceTest : public ::testing::Test
{
protected:
    // The user data folder points into this test's tree. TearDown clears the replace hook so that
    // no test's hook reaches the next test.
    void SetUp() override { SetUserDataFolder((tree / "user").c_str()); }
    void TearDown() override { SetFileReplaceHookForTest(nullptr); }

    // "test" becomes the label that starts each log line, as the log checks below expect.
    bool Prepare(const char* name, const std::string& bytes, TPreparedFile& out)
    {
        return PrepareFileReplace("test", name, bytes.data(), bytes.size(), out);
    }
    std::string Read(const char* rel) { return filetest::ReadAll(tree / "user" / rel); }
    // Counts every regular file under the user folder, so any temporary or backup file left behind
    // by a commit shows up in the count.
    size_t FileCount()
    {
        size_t n = 0;
        for (const auto& entry : fs::recursive_directory_iterator(tree / "user"))
            n += entry.is_regular_file();
        return n;
    }

    filetest::TempTree tree;
};

TEST_F(FileReplaceTest, SetReplacesAllTargetsAndMakesFolders)
{
    tree.Write("user/a.txt", "old a");
    std::vector<TPreparedFile> files(3);
    ASSERT_TRUE(Prepare("user:a.txt", "new a", files[0]));
    ASSERT_TRUE(Prepare("user:deep/er/b.txt", "new b", files[1]));
    ASSERT_TRUE(Prepare("user:c.txt", "", files[2]));
    EXPECT_EQ(Read("a.txt"), "old a");  // nothing replaced before the commit
    // The test expects -1 when every file of the set was replaced; the missing "deep/er" folders
    // are created.
    EXPECT_EQ(CommitFileReplace("test", files), -1);
    EXPECT_EQ(Read("a.txt"), "new a");
    EXPECT_EQ(Read("deep/er/b.txt"), "new b");
    EXPECT_TRUE(fs::exists(tree / "user/c.txt"));
    EXPECT_EQ(FileCount(), 3u);  // no temporary or kept file left
}

TEST_F(FileReplaceTest, AbandonedCommitReplacesNothing)
{
    tree.Write("user/a.txt", "old a");
    tree.Write("user/b.txt", "old b");
    std::vector<TPreparedFile> files(2);
    ASSERT_TRUE(Prepare("user:a.txt", "new a", files[0]));
    ASSERT_TRUE(Prepare("user:b.txt", "new b", files[1]));
    gReplaceCalls = 0;
    SetFileReplaceHookForTest(RefuseSecond);
    // With the second hook call refused, the test expects 1 and both files keep their old
    // contents.
    EXPECT_EQ(CommitFileReplace("test", files), 1);
    EXPECT_EQ(Read("a.txt"), "old a");
    EXPECT_EQ(Read("b.txt"), "old b");
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(FileReplaceTest, FailedRenameRestoresTheSet)
{
    tree.Write("user/a.txt", "old a");
    // "b.txt" is made a folder that is not empty, so renaming the prepared file onto it fails.
    fs::create_directories(tree / "user/b.txt/x");
    std::vector<TPreparedFile> files(3);
    ASSERT_TRUE(Prepare("user:a.txt", "new a", files[0]));
    ASSERT_TRUE(Prepare("user:fresh.txt", "new", files[1]));
    ASSERT_TRUE(Prepare("user:b.txt", "new b", files[2]));
    // The test expects 2, the position of "b.txt" in the set. The earlier "a.txt" is restored and
    // the new "fresh.txt" removed, which leaves one file.
    EXPECT_EQ(CommitFileReplace("test", files), 2);
    EXPECT_EQ(Read("a.txt"), "old a");
    EXPECT_FALSE(fs::exists(tree / "user/fresh.txt"));
    EXPECT_EQ(FileCount(), 1u);
    EXPECT_NE(tree.Log().find("test: cannot replace"), std::string::npos);
}

TEST_F(FileReplaceTest, PrepareRefusesNamesWithoutAFolder)
{
    TPreparedFile file;
    // A name without a data-folder prefix is refused at preparation.
    EXPECT_FALSE(Prepare("images/x.png", "x", file));
    SetUserDataFolder("");
    ClearAssetIndex();
    // With no user folder set, preparation fails and logs the name together with its reason.
    EXPECT_FALSE(Prepare("user:a.txt", "x", file));
    EXPECT_NE(tree.Log().find("test: cannot save user:a.txt: no folder for it"), std::string::npos);
}

}  // namespace

TEST_F(FileReplaceTest, APlainPathIsReplacedWhole)
{
    tree.Write("user/t.dat", "old");
    const std::string path = (tree / "user" / "t.dat").string();
    // Here the target is given as a path rather than a logical name.
    EXPECT_TRUE(ReplaceFileAtPath("test", path, "new!", 4));
    EXPECT_EQ(Read("t.dat"), "new!");
    EXPECT_EQ(FileCount(), 1u);
    // A refused commit leaves the old contents and no temporary file.
    SetFileReplaceHookForTest([](const char*) { return false; });
    EXPECT_FALSE(ReplaceFileAtPath("test", path, "other", 5));
    EXPECT_EQ(Read("t.dat"), "new!");
    EXPECT_EQ(FileCount(), 1u);
}
