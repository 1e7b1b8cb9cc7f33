#include "host/EngineHost.h"
#include "host/HostLog.h"
#include "host/ScreenSize.h"
#include "host/tests/GameProgramRun.h"

#include "core/FrameClock.h"
#include "core/tests/ProblemSinkCapture.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(ScreenSize, FallsBackTo640By480OutsideTheRangeWithOneLogLine)
{
    const struct {
        int width, height;
        bool kept;
    } cases[] = {
        {320, 16384, true}, {16384, 320, true}, {1024, 768, true},  {319, 480, false},  {640, 319, false},
        {16385, 480, false}, {640, 16385, false}, {-640, 99999999, false}, {0, 0, false},
    };
    for (const auto& row : cases) {
        ClearHostLog();
        int width = row.width, height = row.height;
        EXPECT_EQ(KeepScreenSizeInRange(width, height), !row.kept) << row.width << " x " << row.height;
        EXPECT_EQ(width, row.kept ? row.width : 640) << row.width << " x " << row.height;
        EXPECT_EQ(height, row.kept ? row.height : 480) << row.width << " x " << row.height;
        ASSERT_EQ(GetHostLog().size(), row.kept ? 0u : 1u) << row.width << " x " << row.height;
        if (!row.kept) {
            EXPECT_NE(GetHostLog()[0].find(std::to_string(row.height)), std::string::npos);
        }
    }
}

// Starts a game in the working folder as the program does, and ends it.
void StartAndShutDownAGame()
{
    EngineHost host{HostOptions()};
    std::string error;
    EXPECT_TRUE(host.Start(GetModuleHandleA(nullptr), error)) << error;
    host.Shutdown();
}

int HostLogLinesWith(const std::string& text)
{
    int lines = 0;
    for (const std::string& line : GetHostLog()) lines += line.find(text) != std::string::npos;
    return lines;
}

// The sizes that once reached Direct3D from a damaged settings file.
TEST(EngineHostStart, OpensA640By480WindowForAScreenSizeOutOfRange)
{
    std::ofstream("config.cfg") << "screenWidth = -640\r\nscreenHeight = 99999999\r\n";
    ClearHostLog();
    {
        EngineHost host{HostOptions()};
        std::string error;
        ASSERT_TRUE(host.Start(GetModuleHandleA(nullptr), error)) << error;
        RECT client = {};
        GetClientRect(host.GetWindow(), &client);
        EXPECT_EQ(client.right, 640);
        EXPECT_EQ(client.bottom, 480);
        host.Shutdown();
    }
    std::remove("config.cfg");
    EXPECT_EQ(HostLogLinesWith("screen size"), 1);
    g_screenWidth = 640;
    g_screenHeight = 480;
}

// A volume past full would play quieter again, the curve being even about
// full volume; the options screen would show it past its end. The ends
// themselves are kept.
TEST(EngineHostStart, TakesAVolumeOutsideSilentToFullAsItsNearerEndWithOneLogLine)
{
    const struct {
        const char* config;
        float sound, music;
        const char* told;
    } cases[] = {
        {"soundVolume = 1.5\r\nmusicVolume = -0.25\r\n", 1.0f, 0.0f,
         "soundVolume 1.5 is outside 0..1, using 1|musicVolume -0.25 is outside 0..1, using 0|"},
        {"soundVolume = 0\r\nmusicVolume = 1\r\n", 0.0f, 1.0f, ""},
    };
    for (const auto& row : cases) {
        std::ofstream("config.cfg") << row.config;
        ClearHostLog();
        StartAndShutDownAGame();
        std::remove("config.cfg");
        EXPECT_EQ(g_soundVolume, row.sound) << row.config;
        EXPECT_EQ(g_musicVolume, row.music) << row.config;
        std::string told;
        for (const std::string& line : GetHostLog()) {
            if (line.find("Volume ") != std::string::npos) told += line + "|";
        }
        EXPECT_EQ(told, row.told);
    }
    g_soundVolume = 0.5f;
    g_musicVolume = 0.5f;
}

// Data may also come from pack archives, but without either the game shows
// nothing of its own.
TEST(EngineHostStart, LogsOneLineWhenTheDataFolderIsMissing)
{
    for (bool withData : {false, true}) {
        const std::string folder = withData ? "with-data" : "without-data";
        CreateDirectoryA(folder.c_str(), nullptr);
        if (withData) CreateDirectoryA((folder + "\\Data").c_str(), nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        ClearHostLog();
        StartAndShutDownAGame();
        SetCurrentDirectoryA("..");
        EXPECT_EQ(HostLogLinesWith("\"Data\""), withData ? 0 : 1) << folder;
    }
}

// What start-up reports before the game log opens (a screen size out of
// range, a damaged particle file) is written to the log once it opens,
// after it is emptied, in the order reported; a line that an earlier run in
// the process left unwritten is not.
TEST(EngineHostStart, WritesWhatStartUpReportedBeforeTheLogOpenedIntoIt)
{
    const std::string folder = "held-lines";
    for (const char* sub : {"", "\\Data"}) CreateDirectoryA((folder + sub).c_str(), nullptr);
    std::ofstream(folder + "\\config.cfg", std::ios::binary) << "screenWidth = 5\r\n";
    std::ofstream(folder + "\\Data\\Particles.txt", std::ios::binary) << "emitter 1\n";
    std::ofstream(folder + "\\game.log", std::ios::binary) << "the run before\n";
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    LogHostLine("left unwritten by an earlier run");
    StartAndShutDownAGame();
    SetCurrentDirectoryA("..");
    const std::vector<char> log = ReadWholeFile(folder + "\\game.log");
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "Hollowmere: screen size 5 x 480 is outside 320..16384, using 640 x 480\n"
              "render: Data\\Particles.txt: no \"emitters <count>\" header\n");
    g_screenWidth = 640;
    g_screenHeight = 480;
}

// The game's log takes every problem line while the game runs and hands the
// sink back at shutdown: what is reported after goes where it went before.
TEST(EngineHostStart, GivesTheProblemLinesBackToTheSinkBeforeItAtShutdown)
{
    ProblemSinkCapture capture;
    StartAndShutDownAGame();
    capture.lines.clear();
    LogHostLine("after the game");
    EXPECT_EQ(capture.lines, std::vector<std::string>{"Hollowmere: after the game"});
}

// The opening box is the demo's: a folder without it shows the sky alone and
// reports nothing, while a box description that is there and damaged is
// reported in the game log as any damaged description is.
TEST(EngineHostStart, TellsTheGameLogOfADamagedOpeningBoxButNotOfAMissingOne)
{
    for (bool damaged : {false, true}) {
        const std::string folder = damaged ? "damaged-box" : "no-box";
        for (const char* sub : {"", "\\Data", "\\Data\\Meshes"}) CreateDirectoryA((folder + sub).c_str(), nullptr);
        const std::string box = folder + "\\Data\\Meshes\\box.rdf";
        if (damaged) {
            std::ofstream(box, std::ios::binary) << "<not a description";
        } else {
            std::remove(box.c_str());
        }
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        StartAndShutDownAGame();
        SetCurrentDirectoryA("..");
        const std::vector<char> bytes = ReadWholeFile(folder + "\\game.log");
        const std::string log(bytes.begin(), bytes.end());
        if (damaged) {
            EXPECT_EQ(log, "render: Data\\Meshes\\box.rdf: the mesh file \"\" does not open\n");
        } else {
            EXPECT_EQ(log, "") << log;
        }
    }
}

} // namespace
