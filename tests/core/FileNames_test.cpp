// The logical-name resolver and the operations over logical names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "core/Collation.h"
#include "core/FileHandle.h"
#include "core/FileNames.h"

using namespace filetest;

namespace
{
// The fixture gives each test its own user, common and desktop data folders inside a temporary
// tree. The desktop folder is set but not created, so tests that need it on disk create it
// themselves.
class FileNames : public ::testing::Test
{
protected:
    // The folder setters run before every test body, so any prefixed name a test resolves lands
    // under this test's tree.
    FileNames()
    {
        fs::create_directories(tree_ / "home/user");
        fs::create_directories(tree_ / "home/common");
        SetUserDataFolder((tree_ / "home/user").c_str());
        SetCommonDataFolder((tree_ / "home/common").c_str());
        SetDesktopFolder((tree_ / "home/desk").c_str());
    }
    // Builds the on-disk path that a "user:" name should resolve to, so a test can compare results
    // or look at the disk directly; User("") gives the folder itself for scanning.
    std::string User(const std::string& rel) const { return (tree_ / "home/user" / rel).string(); }

    TempTree tree_;
};

// Calls FindNextAssetName with the same name object until it returns false, and keeps the names in
// the order they come back, so the expected vectors also check the order.
std::vector<std::string> Enumerate(const char* folder, bool recursive)
{
    std::vector<std::string> out;
    TString name;
    while (FindNextAssetName(folder, name, recursive)) out.push_back(name.CStr());
    return out;
}
}  // namespace

// The index ignores letter case, and the leading "assets/" is optional. The table expects a
// backslash after the root folder to resolve, while a name written with backslashes only does not.
TEST_F(FileNames, PlainNamesResolveThroughTheIndexIgnoringCase)
{
    tree_.Write("assets/Images/Back.PNG", "png");
    // Plain names go through the index, so the folder must be scanned before any lookup; the empty
    // second argument enters the keys without a prefix.
    ScanAssetFolder("assets", "");
    struct Case
    {
        const char* name;
        const char* expected;
    } const cases[] = {
        {"Images/Back.PNG", "assets/Images/Back.PNG"},
        {"images/back.png", "assets/Images/Back.PNG"},
        {"assets/images/back.png", "assets/Images/Back.PNG"},
        {"ASSETS/Images/back.png", "assets/Images/Back.PNG"},
        {"assets\\images/back.png", "assets/Images/Back.PNG"},
        {"assets\\images\\back.png", ""},  // keys use '/'; callers normalise
        {"assetsimages/back.png", ""},
        {"images/missing.png", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(c.expected), ResolveFileName(c.name, true).CStr());
    }
    // FileExists uses the same case-insensitive lookup, so a fully upper-case name is found.
    EXPECT_TRUE(FileExists("IMAGES/BACK.PNG"));
}

// A "::" name is a literal path. The lower-case spelling resolves to nothing because the file on
// disk is named "Data/A.txt".
TEST_F(FileNames, LiteralPathsKeepTheirCaseAndMustExist)
{
    tree_.Write("Data/A.txt", "x");
    EXPECT_EQ(std::string("Data/A.txt"), ResolveFileName("::Data/A.txt", true).CStr());
    EXPECT_EQ(std::string(""), ResolveFileName("::data/a.txt", true).CStr());
    EXPECT_EQ(TFileKind::kDisk, ResolveFileNameTagged("::Data/A.txt", false).kind);
    // Never entered in the index, never subject to the exclusion list.
    ReadAssetListFile("::data/a.txt data/a.txt", true);
    EXPECT_TRUE(FileExists("::Data/A.txt"));
    // Listing literal names in the asset list leaves the index empty.
    EXPECT_TRUE(GetFileNameIndex().empty());
}

// "user:" and "common:" map onto the fixture's data folders. A lower-case name still returns the
// path spelled as it is on disk.
TEST_F(FileNames, FolderPrefixesResolveIntoTheDataFolders)
{
    tree_.Write("home/user/Prefs.DAT", "p");
    tree_.Write("home/common/shared.xml", "s");
    EXPECT_EQ(User("Prefs.DAT"), ResolveFileName("user:Prefs.DAT", true).CStr());
    EXPECT_EQ((tree_ / "home/common/shared.xml").string(),
              ResolveFileName("common:shared.xml", true).CStr());
    // The index answers the lower-cased name with the on-disk path.
    EXPECT_EQ(User("Prefs.DAT"), ResolveFileName("user:prefs.dat", true).CStr());
    EXPECT_FALSE(FileExists("user:absent.txt"));
    EXPECT_FALSE(FileExists("desktop:absent.txt"));

    // A file that cannot be written is still read (the superuser writes
    // anything: ReadOnlyProfileFolderIsRead checks this as another user).
    tree_.Write("home/user/locked.txt", "l");
    // With mode 0444 the file is read-only, yet it must still be reported as existing.
    chmod(User("locked.txt").c_str(), 0444);
    EXPECT_TRUE(FileExists("user:locked.txt"));

    // An unavailable folder resolves nothing (never the file system root).
    SetUserDataFolder("");
    // Once the user folder is cleared, even a name that would reach a system file yields an empty
    // path.
    EXPECT_EQ(std::string(""), ResolveFileName("user:etc/passwd", false).CStr());
}

// A data folder that moves takes its names with it, also those resolved
// (and remembered) before the move.
TEST_F(FileNames, MovedDataFoldersResolveAfresh)
{
    fs::create_directories(tree_ / "moved/user");
    fs::create_directories(tree_ / "moved/common");
    // These resolutions run before the folders move, so the later checks show that remembered
    // results are not reused.
    for (const char* name : {"user:prefs.dat", "common:shared.txt", "desktop:note.txt"})
        EXPECT_FALSE(ResolveFileName(name, false).IsEmpty()) << name;
    SetUserDataFolder((tree_ / "moved/user").c_str());
    SetCommonDataFolder((tree_ / "moved/common").c_str());
    SetDesktopFolder((tree_ / "moved/desk").c_str());
    EXPECT_EQ((tree_ / "moved/user/prefs.dat").string(),
              ResolveFileName("user:prefs.dat", false).CStr());
    EXPECT_EQ((tree_ / "moved/common/shared.txt").string(),
              ResolveFileName("common:shared.txt", false).CStr());
    EXPECT_EQ((tree_ / "moved/desk/note.txt").string(),
              ResolveFileName("desktop:note.txt", false).CStr());
}

TEST_F(FileNames, WritingCreatesFoldersBelowTheDataFolderOnly)
{
    TFileHandle h;
    // A failed read-open must not leave a "sub" folder behind.
    EXPECT_FALSE(h.Open("user:sub/new.txt", kFileReadBinary));
    EXPECT_FALSE(fs::exists(User("sub")));
    // A write-open creates the missing folders on the way, here both "sub" and "deeper".
    ASSERT_TRUE(h.Open("user:sub/deeper/new.txt", kFileWriteBinary));
    EXPECT_EQ(2, h.Write("hi", 2));
    h.Close();
    EXPECT_EQ("hi", ReadAll(User("sub/deeper/new.txt")));
    EXPECT_TRUE(fs::is_regular_file(User("sub/deeper/new.txt")));

    // A write resolution enters the name: it "exists" before the file does.
    EXPECT_FALSE(FileExists("user:later.txt"));
    // Resolving for writing enters the name in the index, so FileExists turns true while the disk
    // still has no such file.
    EXPECT_NE(std::string(""), ResolveFileName("user:later.txt", false).CStr());
    EXPECT_TRUE(FileExists("user:later.txt"));
    EXPECT_FALSE(fs::exists(User("later.txt")));

    // Climbing out of the data folder creates nothing.
    EXPECT_FALSE(h.Open("user:../escape/x.txt", kFileWriteBinary));
    // The refused open must not have created a folder next to the data folder either.
    EXPECT_FALSE(fs::exists(tree_ / "home/escape"));
}

// Every case whose name climbs above its data folder must fail both FileExists and
// ResolveFileName, even though the target exists.
TEST_F(FileNames, PrefixedNamesNeverLeaveTheirDataFolder)
{
    // Existing targets outside the data folders, reachable only by climbing.
    tree_.Write("home/outside.txt", "o");
    // "a..b" is an ordinary file name containing two dots, not a climb, so it must resolve.
    tree_.Write("home/user/a..b", "ok");
    fs::create_directories(tree_ / "home/desk");
    struct Case
    {
        const char* name;
        bool resolves;
    } const cases[] = {
        {"user:../outside.txt", false},
        {"user:sub/../../outside.txt", false},
        {"common:../outside.txt", false},
        {"desktop:../outside.txt", false},
        {"user:..\\outside.txt", false},
        {"user:..", false},
        {"user:a..b", true},
        {"user:./a..b", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.resolves, FileExists(c.name));
        EXPECT_EQ(c.resolves, !ResolveFileName(c.name, false).IsEmpty());
    }
    TFileHandle h;
    EXPECT_FALSE(h.Open("user:../outside.txt", kFileWriteBinary));
    // After the refused write-open, the outside file still holds its original "o".
    EXPECT_EQ("o", ReadAll((tree_ / "home/outside.txt").string()));
}

// Names on the exclusion list are hidden from FileExists and OpenFileByName. Other files in the
// same folder still open and read normally.
TEST_F(FileNames, ExcludedNamesAreRefusedForReadingOnly)
{
    tree_.Write("assets/images/secret.png", "s");
    tree_.Write("assets/images/open.png", "o");
    // The exclusion list is read before the folder is scanned.
    ReadAssetListFile("images/secret.png", true);
    ScanAssetFolder("assets", "");
    EXPECT_FALSE(FileExists("images/secret.png"));
    EXPECT_EQ(nullptr, OpenFileByName("images/secret.png", kFileReadBinary));
    EXPECT_TRUE(FileExists("images/open.png"));
    TFileHandle* h = OpenFileByName("images/open.png", kFileReadBinary);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ('o', GetFileHandleByte(h));
    CloseFileHandle(h);
}

// Only files in data folders and registered memory files can be deleted; archive members, loose
// assets and climbing names are refused.
TEST_F(FileNames, DeleteOnlyRemovesDataFolderFilesAndMemoryFiles)
{
    tree_.Write("home/user/Gone.txt", "g");
    tree_.Write("home/common/c.txt", "c");
    tree_.Write("home/x", "outside");
    tree_.Write("assets/a.qvp", ArchiveWriter().Add("packed.txt", "p").Build());
    tree_.Write("assets/loose.txt", "l");
    ScanAssetFolder("assets", "");
    // The block is static so it stays valid for as long as it is registered.
    static const char block[] = "mem";
    RegisterMemoryFileByName("Mem.txt", block, 3);

    struct Case
    {
        const char* name;
        bool deleted;
    } const cases[] = {
        {"User:Gone.txt", false},  // the prefix is matched as written
        {"user:Gone.txt", true},  {"user:Gone.txt", false}, {"common:c.txt", true},
        {"user:../x", false},     {"packed.txt", false},    {"loose.txt", false},
        {"mem.txt", true},        {"mem.txt", false},       {"nothing", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.deleted, DeleteFileByName(c.name));
    }
    EXPECT_FALSE(fs::exists(User("Gone.txt")));
    EXPECT_TRUE(fs::exists(tree_ / "home/x"));
    EXPECT_TRUE(fs::exists(tree_ / "assets/loose.txt"));
    EXPECT_FALSE(FileExists("user:gone.txt"));
    // Deleting "mem.txt" also drops the registration of its memory block.
    EXPECT_FALSE(IsRegisteredMemoryBlock(reinterpret_cast<uintptr_t>(block), 3));
}

// Memory files are looked up ignoring case. Registering the same name again with length 0 removes
// it, and a null block is not registered.
TEST_F(FileNames, MemoryFilesRegisterAndUnregister)
{
    static const char block[] = "abc";
    RegisterMemoryFileByName("Builtin.PNG", block, 3);
    TResolvedName r = ResolveFileNameTagged("builtin.png", true);
    EXPECT_EQ(TFileKind::kMemory, r.kind);
    TFileHandle* h = OpenFileByName("BUILTIN.png", kFileReadBinary);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(3, h->GetLength());
    CloseFileHandle(h);
    RegisterMemoryFileByName("builtin.png", block, 0);
    EXPECT_FALSE(FileExists("builtin.png"));
    RegisterMemoryFileByName("null.bin", nullptr, 4);
    EXPECT_FALSE(FileExists("null.bin"));
}

TEST_F(FileNames, FindNextAssetNameWalksKeysBelowAFolder)
{
    tree_.Write("assets/b.txt", "");
    tree_.Write("assets/a.qvmod", "");
    tree_.Write("assets/images/x.png", "");
    tree_.Write("assets/images/menu/y.png", "");
    tree_.Write("home/user/prefs.dat", "");
    ScanAssetFolder("assets", "");
    // Scanning the user folder with the prefix "user:" adds keys such as "user:prefs.dat". The
    // root listing below therefore includes that key next to the plain top-level names.
    ScanAssetFolder(User("").c_str(), "user:");
    EXPECT_EQ((std::vector<std::string>{"a.qvmod", "b.txt", "user:prefs.dat"}),
              Enumerate("", false));
    EXPECT_EQ((std::vector<std::string>{"images/menu/y.png", "images/x.png"}),
              Enumerate("Images", true));
    // A non-recursive walk of "images" leaves out the file in its "menu" subfolder.
    EXPECT_EQ((std::vector<std::string>{"images/x.png"}), Enumerate("images", false));
    EXPECT_EQ((std::vector<std::string>{"user:prefs.dat"}), Enumerate("user:", false));
    EXPECT_TRUE(Enumerate("sounds", true).empty());
}

namespace
{
// A locale-style order: case and the separators '/', '.' are ignored, so
// "ab/c.png" and "a/bc.png" collate as equal.
int LooseCollate(const char* a, const char* b)
{
    // Skips every '/' and '.' before reading a character and folds 'A'–'Z' to lower case. For
    // example, "ab/c.png" and "a/bc.png" both yield a, b, c, p, n, g, so they compare equal.
    auto next = [](const char*& p)
    {
        while (*p == '/' || *p == '.') ++p;
        return *p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : static_cast<unsigned char>(*p);
    };
    for (;;)
    {
        int x = next(a);
        int y = next(b);
        // The result is the difference at the first mismatch, or 0 when both strings end together.
        if (x != y || x == 0) return x - y;
        ++a;
        ++b;
    }
}
}  // namespace

// Even with a collation that treats two different keys as equal, the index must keep all four
// files apart and resolve each one exactly.
TEST_F(FileNames, IndexIgnoresTheLocaleLibraryOrder)
{
    tree_.Write("assets/ab/c.png", "1");
    tree_.Write("assets/a/bc.png", "2");
    tree_.Write("assets/a/b.png", "3");
    tree_.Write("assets/a.png", "4");
    auto* loose = new TDllCollateHandler(nullptr, &LooseCollate);
    // The handler that was installed before is returned so it can be put back at the end.
    TDllCollateHandler* previous = InstallCollateHandler(loose);
    ScanAssetFolder("assets", "");
    EXPECT_EQ(4u, GetFileNameIndex().size());
    EXPECT_EQ(std::string("assets/ab/c.png"), ResolveFileName("AB/C.png", true).CStr());
    EXPECT_EQ(std::string("assets/a/bc.png"), ResolveFileName("a/bc.png", true).CStr());
    // The recursive walk of "a/" must not include "ab/c.png", which the loose order would place
    // among them.
    EXPECT_EQ((std::vector<std::string>{"a/b.png", "a/bc.png"}), Enumerate("a/", true));
    EXPECT_EQ((std::vector<std::string>{"a.png"}), Enumerate("", false));
    // Reinstalling the previous handler hands back the loose one, and only then is it deleted.
    EXPECT_EQ(InstallCollateHandler(previous), loose);
    delete loose;
}

TEST_F(FileNames, NativeCodeComesOnlyFromTheProgramAndAssetsFolders)
{
    // The program folder is the tree root, so the data folders lie inside it.
    SetProgramFolder(tree_.Root().c_str());
    tree_.Write("assets/game.qvmod", "elf");
    tree_.Write("home/user/evil.qvmod", "elf");
    ScanAssetFolder("assets", "");
    ScanAssetFolder(User("").c_str(), "user:");
    EXPECT_TRUE(IsNativeCodeNameAllowed("game.qvmod"));
    EXPECT_FALSE(IsNativeCodeNameAllowed("user:evil.qvmod"));
    // A literal "::" path is refused even when it points at the allowed file.
    EXPECT_FALSE(IsNativeCodeNameAllowed("::assets/game.qvmod"));
    EXPECT_FALSE(IsNativeCodeNameAllowed("missing.qvmod"));
    // The data folders lie inside the program folder here; they still lose.
    EXPECT_FALSE(IsNativeCodePathAllowed(User("evil.qvmod").c_str()));
    EXPECT_TRUE(IsNativeCodePathAllowed((tree_ / "assets/game.qvmod").c_str()));
    EXPECT_FALSE(IsNativeCodePathAllowed("/bin/sh"));

    // A module lent to the index from memory or an archive is never native.
    static const char block[] = "x";
    RegisterMemoryFileByName("mem.qvmod", block, 1);
    // A module registered from memory is refused even though its name exists.
    EXPECT_FALSE(IsNativeCodeNameAllowed("mem.qvmod"));
}
