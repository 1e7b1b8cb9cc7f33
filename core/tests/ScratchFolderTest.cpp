#include "core/bench/ScratchFolder.h"

#include "core/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

namespace {

const std::set<std::string> kEmptyFolder = {".", ".."};

std::string CurrentFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
    return std::string(path, length);
}

std::string TemporaryFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, path);
    return std::string(path, length);
}

bool FolderExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder of links that tools/tests/folder-links.sh makes, from the
// host's side, in the test program's scratch folder before CTest runs it;
// its layout is told there.
const char* const kLinksFolder = "folder-links";

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsLink(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The same folder name with the count at its end one higher: the name the
// next scratch folder of this program would take.
std::string NextName(const std::string& path)
{
    const size_t countStart = path.find_last_of('-') + 1;
    return path.substr(0, countStart) + std::to_string(std::stoul(path.substr(countStart)) + 1);
}

TEST(ScratchFolder, EntersAnEmptyFolderUnderTheTemporaryFolderWhateverTheStartFolderHolds)
{
    ASSERT_TRUE(CreateDirectoryA("Data", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    WriteFileBytes("game.log", "the start folder's own file");
    {
        ScratchFolder scratch;
        ASSERT_TRUE(scratch.IsEntered());
        EXPECT_EQ(scratch.GetPath().rfind(TemporaryFolder(), 0), 0u) << scratch.GetPath();
        EXPECT_GT(scratch.GetPath().size(), TemporaryFolder().size());
        EXPECT_EQ(CurrentFolder(), scratch.GetPath());
        EXPECT_EQ(FilesInCurrentFolder(), kEmptyFolder) << "no Data, no log of the start folder's";
    }
    EXPECT_EQ(ReadFileBytes("game.log"), "the start folder's own file");
    EXPECT_TRUE(FolderExists("Data"));
    DeleteFileA("game.log");
    RemoveDirectoryA("Data");
}

TEST(ScratchFolder, RemovesEverythingWrittenIntoItAndPutsTheStartFolderBack)
{
    const std::string start = CurrentFolder();
    const std::set<std::string> startFiles = FilesInCurrentFolder();
    std::string path;
    {
        ScratchFolder scratch;
        ASSERT_TRUE(scratch.IsEntered());
        ASSERT_EQ(CurrentFolder(), scratch.GetPath()) << "nothing is written into the start folder";
        path = scratch.GetPath();
        for (const char* folder : {"Data", "Data\\Levels", "Data\\Levels\\deep", "Data\\Empty", "DATA\\Saves"}) {
            CreateDirectoryA(folder, nullptr);
        }
        for (const char* file : {"game.log", "Data\\scores.dat", "Data\\Levels\\level1.lvl",
                                 "Data\\Levels\\deep\\land.msh", "DATA\\Saves\\save0.sav"}) {
            WriteFileBytes(file, file);
            ASSERT_TRUE(FileExists(file)) << file;
        }
    }
    EXPECT_EQ(CurrentFolder(), start);
    EXPECT_EQ(FilesInCurrentFolder(), startFiles);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
}

TEST(ScratchFolder, FoldersMadeOneInsideTheOthersRunAreApartAndEachPutsBackTheFolderItLeft)
{
    const std::string start = CurrentFolder();
    {
        ScratchFolder outer;
        ASSERT_TRUE(outer.IsEntered());
        ASSERT_EQ(CurrentFolder(), outer.GetPath());
        WriteFileBytes("outer.txt", "outer");
        std::string innerPath;
        {
            ScratchFolder inner;
            ASSERT_TRUE(inner.IsEntered());
            ASSERT_EQ(CurrentFolder(), inner.GetPath());
            innerPath = inner.GetPath();
            EXPECT_NE(innerPath, outer.GetPath());
            EXPECT_EQ(FilesInCurrentFolder(), kEmptyFolder);
            WriteFileBytes("inner.txt", "inner");
        }
        EXPECT_EQ(CurrentFolder(), outer.GetPath());
        EXPECT_FALSE(FolderExists(innerPath));
        EXPECT_EQ(ReadFileBytes("outer.txt"), "outer");
    }
    EXPECT_EQ(CurrentFolder(), start);
}

// A killed run leaves its folder behind; a later program of the same
// process number must pass over it and leave it alone.
TEST(ScratchFolder, PassesOverAFolderLeftUnderItsNextNameAndLeavesItAlone)
{
    std::string left;
    {
        ScratchFolder first;
        ASSERT_TRUE(first.IsEntered());
        left = NextName(first.GetPath());
    }
    ASSERT_TRUE(CreateDirectoryA(left.c_str(), nullptr)) << left;
    const std::string leftFile = left + "\\left.txt";
    WriteFileBytes(leftFile, "left");
    {
        ScratchFolder next;
        ASSERT_TRUE(next.IsEntered());
        EXPECT_NE(next.GetPath(), left);
        EXPECT_EQ(FilesInCurrentFolder(), kEmptyFolder);
    }
    EXPECT_EQ(ReadFileBytes(leftFile), "left");
    DeleteFileA(leftFile.c_str());
    RemoveDirectoryA(left.c_str());
}

TEST(RemoveFolderTree, AnswersTrueForATreeItRemovedAndFalseForANameWithNoFolder)
{
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.IsEntered());
    ASSERT_TRUE(CreateDirectoryA("tree", nullptr));
    ASSERT_TRUE(CreateDirectoryA("tree\\inner", nullptr));
    WriteFileBytes("tree\\inner\\level1.lvl", "level");
    WriteFileBytes("tree\\game.log", "log");
    EXPECT_TRUE(RemoveFolderTree("tree"));
    EXPECT_FALSE(FolderExists("tree"));
    EXPECT_FALSE(RemoveFolderTree("no folder"));
}

// A file that another handle holds without sharing its deletion stays, and
// so does the folder round it.
TEST(RemoveFolderTree, AnswersFalseAndLeavesTheFolderWhileAFileInItIsHeldOpen)
{
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.IsEntered());
    ASSERT_TRUE(CreateDirectoryA("held", nullptr));
    WriteFileBytes("held\\game.log", "log");
    const HANDLE open = CreateFileA("held\\game.log", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(RemoveFolderTree("held"));
    EXPECT_TRUE(FolderExists("held"));
    EXPECT_EQ(ReadFileBytes("held\\game.log"), "log");
    CloseHandle(open);
    EXPECT_TRUE(RemoveFolderTree("held"));
}

// The links are made by the test run's preparation, which every run of the
// test program through CTest has: without them these tests fail, since a
// skip would pass over a preparation that did not do its work.
class FolderLinks : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FolderExists(kLinksFolder)) << "no links made: CTest makes them first (tools/tests/folder-links.sh)";
    }
    static std::string In(const std::string& name) { return std::string(kLinksFolder) + "\\" + name; }
};

// Where the system cannot remove a link without following it (Wine), the
// link stays, and the answer says so.
TEST_F(FolderLinks, ALinkGivenAsTheFolderIsRemovedAsALinkOrLeftAndWhatItPointsAtStays)
{
    WriteFileBytes(In("full\\kept.txt"), "kept");
    const struct {
        const char* link;
        const char* pointedAt;
    } cases[] = {
        {"linked-full", "full"},
        {"linked-empty", "empty"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(IsLink(In(c.link))) << c.link;
        const bool removed = RemoveFolderTree(In(c.link));
        EXPECT_EQ(removed, !Exists(In(c.link))) << c.link;
        EXPECT_TRUE(FolderExists(In(c.pointedAt))) << c.link;
    }
    EXPECT_EQ(ReadFileBytes(In("full\\kept.txt")), "kept");
}

TEST_F(FolderLinks, ALinkInsideTheFolderIsRemovedAsALinkOrLeftAndWhatItPointsAtStays)
{
    WriteFileBytes(In("holder\\game.log"), "log");
    WriteFileBytes(In("outside.txt"), "outside");
    ASSERT_TRUE(IsLink(In("holder\\linked-empty")));
    ASSERT_EQ(ReadFileBytes(In("holder\\linked-file")), "outside") << "the file link leads out of the folder";
    const bool removed = RemoveFolderTree(In("holder"));
    EXPECT_EQ(removed, !Exists(In("holder")));
    EXPECT_FALSE(FileExists(In("holder\\game.log"))) << "the folder's own files go";
    EXPECT_TRUE(FolderExists(In("empty-too")));
    EXPECT_EQ(ReadFileBytes(In("outside.txt")), "outside");
}

} // namespace
