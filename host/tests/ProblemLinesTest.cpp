/*
 * Checks that a problem reported by each subsystem arrives, as exactly one line with that
 * subsystem's prefix word, at the sink a ProblemSinkCapture installs. Small helpers provoke a
 * report by feeding the interface, sky and particle readers damaged input. Other cases call a
 * subsystem's log function directly. Each case runs under its own capture, so lines from one case
 * never count toward another's expectation.
 */
#include "host/HostLog.h"
#include "host/ScreenSize.h"

#include "DynamicSky/SkyTextFile.h"
#include "Render/PParticleManager.h"
#include "Render/ParticleFile.h"
#include "Render/RenderLog.h"
#include "core/tests/ProblemSinkCapture.h"
#include "game/GameLog.h"
#include "interface/InterfaceFields.h"
#include "interface/InterfaceFileReader.h"
#include "physics/PhysicsLog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

void ReadDamagedParticleFile()
{
    // The particle loader reads its file by a relative path under a Data folder, so the test
    // builds that tree and works inside it. The written line lacks the header the expected report
    // names.
    const char* const kFolder = "damaged-particles";
    CreateDirectoryA(kFolder, nullptr);
    CreateDirectoryA((std::string(kFolder) + "\\Data").c_str(), nullptr);
    std::ofstream(std::string(kFolder) + "\\" + kParticleFile, std::ios::binary) << "emitter 1\n";
    // ASSERT_TRUE returns from this helper on failure, so the loader never runs from the wrong
    // folder.
    ASSERT_TRUE(SetCurrentDirectoryA(kFolder));
    CPParticleManager manager;
    LoadParticleDefinitions(manager);
    // Steps back out so the later cases and other tests keep the original working folder.
    SetCurrentDirectoryA("..");
}

void ReadScreenLineWithALetterForADigit()
{
    const std::string text = "menu\npanel 12x\n";
    InterfaceFileReader reader("Data\\Interface\\menu1024.int", text.data(), text.size());
    std::string line;
    // Two reads put the reader's last line at 2, which is why the expected report says ":2:".
    reader.ReadLine(line);
    reader.ReadLine(line);
    ReadFieldNumber({"12x"}, 0, reader);
}

void ReadSkyFileOneLineShort()
{
    const char* const kSkyFile = "short-sky.txt";
    std::ofstream(kSkyFile, std::ios::binary) << "count 1\n";
    SkyTextFile file;
    ASSERT_TRUE(file.Open(kSkyFile));
    file.ReadInt();
    file.ReadInt();
}

// Each subsystem's problem lines reach the one sink, which the game points
// at its log, with the subsystem's word before them.
TEST(ProblemLines, EverySubsystemsLinesReachTheSinkWithItsWord)
{
    // The subsystem name is used only to label a failed expectation.
    const struct {
        const char* subsystem;
        std::function<void()> report;
        std::string line;
    } cases[] = {
        {"interface", ReadScreenLineWithALetterForADigit,
         "interface: Data\\Interface\\menu1024.int:2: \"12x\" is not a decimal number; it reads as 0"},
        {"physics", [] { LogPhysicsProblem("no body left in the pool"); }, "physics: no body left in the pool"},
        {"host",
         [] {
             // A width of 5 is below the 320..16384 range, so both sizes fall back to 640 x 480,
             // and the expected line names the size as given.
             int width = 5, height = 480;
             KeepScreenSizeInRange(width, height);
         },
         "Hollowmere: screen size 5 x 480 is outside 320..16384, using 640 x 480"},
        {"sky", ReadSkyFileOneLineShort, "sky: short-sky.txt(2): missing line"},
        {"particle file", ReadDamagedParticleFile,
         "render: Data\\Particles.txt: no \"emitters <count>\" header"},
        {"render", [] { CheckNameInsideFolder("mesh", "..\\hut.msh"); },
         "render: mesh \"..\\hut.msh\" names a file outside the game's folders; not read"},
        {"game", [] { GetGameLog().Report("%s", "a save that could not be written"); },
         "game: a save that could not be written"},
    };
    for (const auto& c : cases) {
        // A fresh capture per case starts with no lines, so the expectation below can demand
        // exactly one.
        ProblemSinkCapture capture;
        c.report();
        EXPECT_EQ(capture.lines, std::vector<std::string>{c.line}) << c.subsystem;
    }
}

} // namespace
