#include "script/tests/ScriptTest.h"

#include "script/GameLog.h"
#include "script/ScriptHost.h"

#include "core/ShellOpen.h"

#include "Render/tests/ResourceTest.h"

#include <windows.h>

#include <cstdio>
#include <fstream>

namespace {

using Texts = std::vector<std::string>;

Texts g_opened;

void RecordOpen(const char* target)
{
    g_opened.push_back(target);
}

// The shell replaced by a recorder of what it is asked to open.
class ShellFunctions : public ScriptTest {
protected:
    ShellFunctions()
    {
        g_opened.clear();
        SetShellOpenFunction(RecordOpen);
        std::ofstream(kPresentFile) << "read me";
    }
    ~ShellFunctions() override
    {
        SetShellOpenFunction(nullptr);
        std::remove(kPresentFile);
    }

    static constexpr const char* kPresentFile = "present_readme.txt";
};

TEST_F(ShellFunctions, GoURLOpensOnlyAFileThatCanBeRead)
{
    Results("GoURL('missing_readme.txt') GoURL('present_readme.txt')");
    EXPECT_EQ(g_opened, Texts({"present_readme.txt"}));
}

TEST_F(ShellFunctions, GoURLlinkOpensTheAddressUntested)
{
    Results("GoURLlink('https://www.example.com/hollowmere/')");
    EXPECT_EQ(g_opened, Texts({"https://www.example.com/hollowmere/"}));
}

// The shell here faults on targets of about 1,000 characters and more, as it
// reads them: with the value of each %NAME% environment variable put in.
// Such a target is refused with a line in the log.
TEST_F(ShellFunctions, TargetsLongerThanTheShellTakesAreRefusedWithALogLine)
{
    const std::string site = "https://www.example.com/";
    const std::string longest = site + std::string(800 - site.size(), 'a');
    lua_pushstring(state, longest.c_str());
    lua_setglobal(state, "longest");
    ASSERT_TRUE(SetEnvironmentVariableA("HM_ADDRESS_PART", std::string(499, 'e').c_str()));
    ASSERT_TRUE(scripts.RunText("GoURLlink(longest)\n"
                                "GoURLlink(longest .. 'b')\n"
                                "GoURL(string.rep('c', 4096))\n"
                                "GoURLlink(string.rep('d', 4096))\n"
                                "GoURLlink('%HM_ADDRESS_PART%/%HM_ADDRESS_PART%')\n"
                                "GoURLlink('%HM_NO_SUCH_VARIABLE%')\n",
                                "test"));
    SetEnvironmentVariableA("HM_ADDRESS_PART", nullptr);
    EXPECT_EQ(g_opened, Texts({longest, "%HM_NO_SUCH_VARIABLE%"}));
    EXPECT_EQ(ReadLog(), "test:2: GoURLlink refuses a target of 801 characters (800 at most)\n"
                         "test:3: GoURL refuses a target of 4096 characters (800 at most)\n"
                         "test:4: GoURLlink refuses a target of 4096 characters (800 at most)\n"
                         "test:5: GoURLlink refuses a target of 999 characters (800 at most)\n");
}

// The real shell, given a file that does not exist or a web address of a
// scheme that nothing handles, opens nothing and answers at once. The two
// take different ways through the shell, and both fault on targets not far
// beyond the longest one let through (from 997 characters here).
TEST_F(ShellFunctions, TheShellReturnsFromTheLongestTargetAndIsNeverHandedALongerOne)
{
    SetShellOpenFunction(nullptr);
    const std::string missing = "no_such_page_";
    const std::string longest = missing + std::string(800 - missing.size(), 'a');
    const std::string site = "x-hollowmere-none://host/page?q=";
    const std::string longestAddress = site + std::string(800 - site.size(), 'a');
    lua_pushstring(state, longest.c_str());
    lua_setglobal(state, "longest");
    lua_pushstring(state, longestAddress.c_str());
    lua_setglobal(state, "longestAddress");
    ASSERT_TRUE(scripts.RunText("GoURLlink(longest)\n"
                                "GoURLlink(longestAddress)\n"
                                "GoURLlink(longest .. 'b')\n"
                                "GoURLlink(string.rep('d', 2083))\n",
                                "test"));
    EXPECT_EQ(ReadLog(), "test:3: GoURLlink refuses a target of 801 characters (800 at most)\n"
                         "test:4: GoURLlink refuses a target of 2083 characters (800 at most)\n");
}

// The system's expansion of %NAME% variables faults on a text of 32,767
// characters or more and never returns from one of a megabyte: such a
// target is refused by its own length before it is expanded, and one that
// only its variables make that long is refused by the length they give it.
// The longest text that can be expanded still is, its variable here making
// it shorter.
TEST_F(ShellFunctions, TargetsTooLongToExpandAreRefusedByTheirOwnLengthAndTheScriptGoesOn)
{
    ASSERT_TRUE(SetEnvironmentVariableA("HM_ADDRESS_PART", std::string(20000, 'e').c_str()));
    ASSERT_TRUE(SetEnvironmentVariableA("HM_ONE_CHARACTER", "f"));
    ASSERT_TRUE(scripts.RunText("GoURLlink(string.rep('a', 32748) .. '%HM_ONE_CHARACTER%')\n"
                                "GoURL(string.rep('b', 32767))\n"
                                "GoURLlink(string.rep('c', 64000))\n"
                                "GoURL(string.rep('d', 1048576))\n"
                                "GoURLlink('%HM_ADDRESS_PART%/%HM_ADDRESS_PART%')\n"
                                "GoURLlink('x')\n",
                                "test"));
    SetEnvironmentVariableA("HM_ADDRESS_PART", nullptr);
    SetEnvironmentVariableA("HM_ONE_CHARACTER", nullptr);
    EXPECT_EQ(g_opened, Texts({"x"}));
    EXPECT_EQ(ReadLog(), "test:1: GoURLlink refuses a target of 32749 characters (800 at most)\n"
                         "test:2: GoURL refuses a target of 32767 characters (800 at most)\n"
                         "test:3: GoURLlink refuses a target of 64000 characters (800 at most)\n"
                         "test:4: GoURL refuses a target of 1048576 characters (800 at most)\n"
                         "test:5: GoURLlink refuses a target of 40001 characters (800 at most)\n");
}

TEST_F(ShellFunctions, IsFileExistsAnswersWhetherTheFileCanBeRead)
{
    EXPECT_EQ(Results("return IsFileExists('present_readme.txt'), IsFileExists('missing_readme.txt')"),
              Texts({"true", "false"}));
    EXPECT_NE(ErrorOf("IsFileExists()"), "");
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(ShellFunctions, BothRaiseAnErrorWithoutATextAndOpenNothing)
{
    EXPECT_NE(ErrorOf("GoURL()"), "");
    EXPECT_NE(ErrorOf("GoURLlink({})"), "");
    EXPECT_TRUE(g_opened.empty());
}

// Images measured on the renderer's test device.
class TextureSize : public ResourceTest {
protected:
    TextureSize() : log("texture_size.log"), scripts(log) {}

    Texts Size(const char* path)
    {
        return ChunkResults(scripts.GetState(), std::string("return GetTextureSize('") + path + "')");
    }

    GameLog log;
    ScriptHost scripts;
};

TEST_F(TextureSize, AnswersTheImagesOwnWidthAndHeight)
{
    WriteTga("Data\\Textures\\narrow.tga", 3, 5);
    EXPECT_EQ(Size("Data\\\\Textures\\\\narrow.tga"), Texts({"3", "5"}));
}

TEST_F(TextureSize, AnswersZerosForGarbageAndForAMissingFile)
{
    WriteFile("Data\\Textures\\garbage.tga", "this is no image at all");
    EXPECT_EQ(Size("Data\\\\Textures\\\\garbage.tga"), Texts({"0", "0"}));
    EXPECT_EQ(Size("Data\\\\Textures\\\\missing.tga"), Texts({"0", "0"}));
}

} // namespace
