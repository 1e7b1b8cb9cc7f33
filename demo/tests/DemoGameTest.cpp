#include "demo/DemoData.h"
#include "host/EngineHost.h"
#include "host/OpeningScene.h"
#include "demo/DemoScripts.h"
#include "game/PLevel.h"
#include "script/ScriptHost.h"
#include "core/PTaskManager.h"

#include "host/tests/GameProgramRun.h"

#include "DynamicSky/PDynamicSky.h"
#include "Render/PDeviceListener.h"
#include "Render/PMaterial.h"
#include "Render/PObjectLoader.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PTexture.h"
#include "Render/RenderLog.h"
#include "core/CommandReceiver.h"
#include "core/FrameClock.h"
#include "core/OwnedObjects.h"
#include "core/PDataFile.h"
#include "core/PackArchiveFile.h"
#include "core/bench/ScratchFolder.h"
#include "game/GameDataFiles.h"
#include "game/PGameData.h"
#include "game/SaveGames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern const char* const kScriptsPageText;

namespace {

const char* const kShot = "game-shot.bmp";

// The demo data written into a fresh folder of the test's own.
void WriteDemoDataInto(const char* folder)
{
    CreateDirectoryA(folder, nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(folder));
    std::string error;
    const bool written = WriteDemoData(error);
    SetCurrentDirectoryA("..");
    ASSERT_TRUE(written) << error;
}

// Without its scripts the demo game shows only its opening scene.
void DropScripts(const char* folder)
{
    const std::string scripts = std::string(folder) + "\\" + ScriptHost::kScriptFolder;
    for (size_t i = 0; i < kDemoScriptFileCount; ++i) DeleteFileA((scripts + kDemoScriptFiles[i].name).c_str());
    DeleteFileA((std::string(folder) + "\\" + ScriptHost::kReceiverList).c_str());
    ASSERT_TRUE(RemoveDirectoryA(scripts.c_str())) << scripts;
}

std::string ReadText(const std::string& path)
{
    const std::vector<char> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The opening scene from the demo data, through a device reset: the box at
// the centre, the sky's dome above the horizon near the top, its fog colour
// below the box.
TEST(DemoGame, ShowsTheOpeningSceneWithSkyAndBox)
{
    const char* const kFolder = "demo";
    WriteDemoDataInto(kFolder);
    DropScripts(kFolder);
    const std::string shot = std::string(kFolder) + "\\" + kShot;
    DeleteFileA(shot.c_str());

    GameProgram game(std::string("--frames 30 --fixed-dt 0.02 --reset-at 10 --screenshot ") + kShot, kFolder);
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.ExitCode(), 0u);
    const std::vector<char> bytes = ReadWholeFile(shot);
    ASSERT_GT(bytes.size(), 54u);
    ExpectColourNear(BmpPixel(bytes, 320, 240), kDemoBoxColour, "the box at the centre");
    ExpectColourNear(BmpPixel(bytes, 320, 8), kDemoSkyColour, "the sky near the top");
    ExpectColourNear(BmpPixel(bytes, 320, 440), kDemoFogColour, "the fog below the horizon");
    EXPECT_EQ(ReadText(std::string(kFolder) + "\\game.log"), "");
}

// The settings are read before the game log opens; a screen size out of
// range there is told in it all the same, and the demo's data adds nothing.
TEST(DemoGame, TellsTheGameLogOfAScreenSizeOutOfRangeInItsSettings)
{
    const char* const kFolder = "small-screen";
    WriteDemoDataInto(kFolder);
    DropScripts(kFolder);
    std::ofstream(std::string(kFolder) + "\\config.cfg", std::ios::binary) << "screenWidth = 5\r\n";
    GameProgram game("--frames 3 --fixed-dt 0.02", kFolder);
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.ExitCode(), 0u);
    EXPECT_EQ(ReadText(std::string(kFolder) + "\\game.log"),
              "Hollowmere: screen size 5 x 480 is outside 320..16384, using 640 x 480\n");
}

// The rest of the run goes on; the run's exit code tells of the error.
TEST(DemoGame, EndsAFramesRunThatSawAScriptErrorWithThree)
{
    const char* const kFolder = "broken";
    for (const char* folder : {"broken", "broken\\Data", "broken\\Data\\Scripts"}) CreateDirectoryA(folder, nullptr);
    std::ofstream("broken\\Data\\Scripts\\main.lua", std::ios::binary) << "print('before')\nlocal x = nil + 1\n";
    GameProgram game("--frames 3 --fixed-dt 0.02", kFolder);
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.ExitCode(), 3u);
    const std::vector<char> log = ReadWholeFile("broken\\game.log");
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "before\nerror: Data\\Scripts\\main.lua:2: attempt to perform arithmetic on a nil value\n");
}

// With the opening scene's sky and box loaded from the demo data.
TEST(DemoGame, EndsTheOpeningSceneLeavingNoListenerAndTheDeviceUnheld)
{
    const char* const kFolder = "end-scene";
    CreateDirectoryA(kFolder, nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(kFolder));
    std::string error;
    EXPECT_TRUE(WriteDemoData(error)) << error;
    const size_t listenersBefore = GetDeviceListeners().size();
    EngineHost host{HostOptions()};
    ASSERT_TRUE(host.Start(GetModuleHandleA(nullptr), error)) << error;
    ASSERT_NE(GetRender()->GetSky(), nullptr);
    EXPECT_TRUE(GetRender()->GetSky()->IsLoaded());
    host.RunFrame(0.02f);
    EXPECT_EQ(host.ResetDevice(), D3D_OK);
    host.RunFrame(0.02f);
    EXPECT_GT(GetDeviceListeners().size(), listenersBefore) << "the shadow material's effect listens";
    host.Shutdown();
    SetCurrentDirectoryA("..");
    EXPECT_EQ(GetDeviceListeners().size(), listenersBefore);
    EXPECT_EQ(host.GetFinalDeviceReferences(), 0u);
    FrameNumber = 0;
    FullTime = 0.0;
}

// The demo data written into a fresh folder, the working folder moved into
// it and the engine started there.
testing::AssertionResult StartEngineOnDemoData(const char* folder, EngineHost& host)
{
    RemoveFolderTree(folder);
    CreateDirectoryA(folder, nullptr);
    if (!SetCurrentDirectoryA(folder)) return testing::AssertionFailure() << "no folder " << folder;
    std::string error;
    if (!WriteDemoData(error) || !host.Start(GetModuleHandleA(nullptr), error)) {
        return testing::AssertionFailure() << error;
    }
    return testing::AssertionSuccess();
}

// The engine ended, the working folder the test's own again and the clocks
// the run moved back at their start.
void EndEngineOnDemoData(EngineHost& host)
{
    host.Shutdown();
    SetCurrentDirectoryA("..");
    FrameNumber = 0;
    FullTime = 0.0;
}

// The texel at x, y of a 32-bit texture's top level, as 0xAARRGGBB.
uint32_t Texel(IDirect3DTexture9* texture, int x, int y)
{
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0;
    const char* row = static_cast<const char*>(locked.pBits) + y * locked.Pitch;
    const uint32_t texel = reinterpret_cast<const uint32_t*>(row)[x];
    texture->UnlockRect(0);
    return texel;
}

// The least and the greatest corner of the box around an object's drawn
// vertices, as its mesh holds them before any placement, written out so
// that a failure shows them.
std::string DrawnCorners(CPGameObject& object)
{
    std::vector<Vertex48>& vertices = object.GetRenderObject()->GetLocalVertices();
    if (vertices.empty()) return "no vertices";
    D3DXVECTOR3 least = vertices[0].position, greatest = least;
    for (const Vertex48& vertex : vertices) {
        D3DXVec3Minimize(&least, &least, &vertex.position);
        D3DXVec3Maximize(&greatest, &greatest, &vertex.position);
    }
    char text[128];
    snprintf(text, sizeof text, "(%g, %g, %g) to (%g, %g, %g)", least.x, least.y, least.z, greatest.x, greatest.y,
             greatest.z);
    return text;
}

// "error.tga" and "wrong.rdf" load as the game loads them: a checker of
// 8-texel cells, magenta in the top left corner, and a box of half size 1
// drawn with it, its drawn corners as its collision box's and half the
// opening box's. They stand in for a texture and a description that are not
// there, each told in one line, and loading them tells nothing more.
TEST(DemoGame, ShipsTheTextureAndTheObjectThatStandInForWhatDoesNotLoad)
{
    const uint32_t kMagenta = 0xFFFF00FF, kBlack = 0xFF000000;
    EngineHost host{HostOptions()};
    ASSERT_TRUE(StartEngineOnDemoData("stand-ins", host));
    GetRenderLog().Clear();
    {
        RefPtr<CPTexture> texture;
        g_pTextureCache->GetTexture(texture, "levl1.tga");
        EXPECT_EQ(texture->GetName(), CPTextureCache::kErrorTexture);
        IDirect3DTexture9* checker = texture->GetTexture2D();
        ASSERT_NE(checker, nullptr);
        D3DSURFACE_DESC level;
        ASSERT_EQ(checker->GetLevelDesc(0, &level), D3D_OK);
        ASSERT_EQ(level.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(level.Width, 64u);
        EXPECT_EQ(level.Height, 64u);
        const struct {
            int x, y;
            uint32_t colour;
        } texels[] = {{0, 0, kMagenta}, {7, 7, kMagenta}, {8, 0, kBlack},   {0, 8, kBlack},
                      {8, 8, kMagenta}, {15, 0, kBlack}, {63, 0, kBlack}, {63, 63, kMagenta}};
        for (const auto& texel : texels) {
            EXPECT_EQ(Texel(checker, texel.x, texel.y), texel.colour) << texel.x << ", " << texel.y;
        }

        OwnedObjects loaded;
        RefPtr<CPGameObject> marker = g_pObjectLoader->LoadObject("levl1.rdf", 0);
        loaded.Add(marker.Get());
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->GetName(), "wrong");
        ASSERT_EQ(marker->GetParts().size(), 1u);
        EXPECT_EQ(marker->GetParts()[0].GetHalfExtents(), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
        ASSERT_NE(marker->GetRenderObject(), nullptr);
        EXPECT_EQ(DrawnCorners(*marker), "(-1, -1, -1) to (1, 1, 1)");
        RefPtr<CPGameObject> openingBox = g_pObjectLoader->LoadObject(OpeningScene::kBoxDescription, 0);
        loaded.Add(openingBox.Get());
        ASSERT_TRUE(openingBox && openingBox->GetRenderObject());
        EXPECT_EQ(DrawnCorners(*openingBox), "(-2, -2, -2) to (2, 2, 2)");
        RefPtr<CPMaterial> material;
        marker->GetRenderObject()->GetMaterial(material);
        ASSERT_TRUE(material);
        const CPTexture* drawn = material->GetTextureBlock()->GetTexture(0);
        EXPECT_EQ(drawn->GetName(), "error.tga");
        EXPECT_EQ(drawn->GetWidth(), 64);
    }
    EXPECT_EQ(GetRenderLog().GetLines(),
              (std::vector<std::string>{"texture \"levl1.tga\" does not open; error.tga is drawn in its place",
                                        "Data\\Meshes\\levl1.rdf: the description does not open"}));
    EndEngineOnDemoData(host);
}

// With the stand-ins shipped, a part that names no texture shows the
// checker: every part the demo's descriptions draw names one that loads,
// and loading them all tells nothing. A script stays on the root alone (the
// player car's "jeep" on its body), though every part has a section.
TEST(DemoGame, EveryPartItsDescriptionsDrawNamesATextureThatLoads)
{
    EngineHost host{HostOptions()};
    ASSERT_TRUE(StartEngineOnDemoData("described", host));
    GetRenderLog().Clear();
    std::vector<std::string> descriptions;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Data\\Meshes\\*.rdf", &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found)) {
        const std::string name = found.cFileName;
        if (name != CPObjectLoader::kFallbackDescription) descriptions.push_back(name);
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    {
        OwnedObjects loaded;
        for (const std::string& description : descriptions) {
            RefPtr<CPGameObject> object = g_pObjectLoader->LoadObject(description, 0);
            ASSERT_TRUE(object) << description;
            loaded.Add(object.Get());
            CPGameObject::ObjectList parts;
            object->CollectTree(parts);
            if (description == "zil_130_.rdf") {
                EXPECT_TRUE(object->GetScriptHandler());
            }
            for (const RefPtr<CPGameObject>& part : parts) {
                const std::string where = description + ", part " + part->GetName();
                if (part.Get() != object.Get()) {
                    EXPECT_FALSE(part->GetScriptHandler()) << where;
                }
                RefPtr<CPMaterial> material;
                if (part->GetRenderObject()) part->GetRenderObject()->GetMaterial(material);
                CPTextureBlock* textures = material ? material->GetTextureBlock() : nullptr;
                for (int i = 0; textures && i < textures->GetTextureCount(); ++i) {
                    EXPECT_NE(textures->GetTexture(i)->GetName(), CPTextureCache::kErrorTexture) << where;
                }
            }
        }
    }
    EXPECT_GT(descriptions.size(), 10u);
    EXPECT_EQ(GetRenderLog().GetLines(), std::vector<std::string>());
    EndEngineOnDemoData(host);
}

// A slip in the opening box's description, as a modder might make it: the
// box is drawn in the checker, or the small checkered box stands in for it,
// and "game.log" tells the slip in one line.
TEST(DemoGame, DrawsTheStandInsForAMisspeltTextureOrMeshAndTellsTheSlip)
{
    const struct {
        const char* folder;
        const char* written;
        const char* misspelt;
        const char* told;
    } slips[] = {
        {"misspelt-texture", "box.tga", "bx.tga",
         "render: Data\\Meshes\\box.rdf: texture \"bx.tga\" does not open; error.tga is drawn in its place\n"},
        {"misspelt-mesh", "box.msh", "bx.msh",
         "render: Data\\Meshes\\box.rdf: the mesh file \"bx.msh\" does not open\n"},
    };
    for (const auto& slip : slips) {
        SCOPED_TRACE(slip.folder);
        RemoveFolderTree(slip.folder);
        WriteDemoDataInto(slip.folder);
        DropScripts(slip.folder);
        const std::string description = std::string(slip.folder) + "\\Data\\Meshes\\box.rdf";
        std::string text = ReadText(description);
        const size_t at = text.find(slip.written);
        ASSERT_NE(at, std::string::npos) << text;
        std::ofstream(description, std::ios::binary) << text.replace(at, std::strlen(slip.written), slip.misspelt);
        const std::string shot = std::string(slip.folder) + "\\" + kShot;
        DeleteFileA(shot.c_str());

        GameProgram game(std::string("--frames 30 --fixed-dt 0.02 --screenshot ") + kShot, slip.folder);
        ASSERT_TRUE(game.Started());
        EXPECT_EQ(game.ExitCode(), 0u);
        EXPECT_EQ(ReadText(std::string(slip.folder) + "\\game.log"), slip.told);
        const std::vector<char> bytes = ReadWholeFile(shot);
        ASSERT_GT(bytes.size(), 54u);
        // Cells of the checker lie a few pixels apart around the centre.
        int magenta = 0, black = 0, box = 0;
        for (int y = 225; y <= 255; y += 3) {
            for (int x = 305; x <= 335; x += 3) {
                const uint32_t pixel = BmpPixel(bytes, x, y);
                magenta += IsColourNear(pixel, 0xFF00FF);
                black += IsColourNear(pixel, 0x000000);
                box += IsColourNear(pixel, kDemoBoxColour);
            }
        }
        EXPECT_GT(magenta, 0);
        EXPECT_GT(black, 0);
        EXPECT_EQ(box, 0);
    }
}

// The demo data brings a main script: its scene stays until a level exists.
TEST(DemoGame, TheOpeningSceneGivesWayOnceAScriptedLevelExists)
{
    const char* const kFolder = "scripted-scene";
    CreateDirectoryA(kFolder, nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(kFolder));
    std::string error;
    EXPECT_TRUE(WriteDemoData(error)) << error;
    {
        EngineHost host{HostOptions()};
        ASSERT_TRUE(host.Start(GetModuleHandleA(nullptr), error)) << error;
        ASSERT_TRUE(host.GetScripts()->HasMainScript());
        host.RunFrame(0.02f);
        EXPECT_EQ(GetRender()->GetRenderList().count(EngineHost::kWorldCameraKey), 1u);
        const size_t tasksBefore = g_pTaskManager->GetTasks().size();
        {
            CPLevel level;
            host.RunFrame(0.02f);
            EXPECT_EQ(GetRender()->GetRenderList().count(EngineHost::kWorldCameraKey), 0u);
            EXPECT_EQ(g_pTaskManager->GetTasks().size(), tasksBefore - 1) << "the scene's updater";
            host.RunFrame(0.02f);
        }
        host.Shutdown();
    }
    SetCurrentDirectoryA("..");
    FrameNumber = 0;
    FullTime = 0.0;
}

// A time trial on "level1" as a second run starts it: the main script loads
// the save that an earlier run left in slot 0, then the level as a time
// trial, and starts it; the car stands at its start.
const char* const kTimeTrialScript = "LoadGame(\"save0.sav\")\n"
                                     "InitLevel(\"level1\", false, true)\n"
                                     "SetUpdateTime(true)\n"
                                     "StartLevel()\n";

// A best run of "level1" driven with the demo's car, kept in slot 0: its
// ghost stands still inside the ring, where the follow camera of the car
// standing at its start looks past the car towards the ring's middle.
void SaveBestRunInViewOfTheStart(const char* folder)
{
    CPGameData data;
    data.profileName = "Ghost";
    data.carKey = "zil_130_";
    BestTimeRecord& best = data.bestTimes[0];
    best.bestTime = 60.0f;
    best.carModel = "zil_130_";
    const GhostSample inView = {88.0f, 6.0f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    GhostSample later = inView;
    later.time = 1000.0f;
    best.ghostSamples = {inView, later};
    ASSERT_TRUE(SetCurrentDirectoryA(folder));
    const bool saved = WriteSaveFile(data, "save0.sav");
    SetCurrentDirectoryA("..");
    ASSERT_TRUE(saved);
}

// The pixels at which two screenshots of one size differ.
int DifferingPixels(const std::vector<char>& first, const std::vector<char>& second)
{
    const int kWidth = 640, kHeight = 480;
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) differing += BmpPixel(first, x, y) != BmpPixel(second, x, y);
    }
    return differing;
}

// The demo data's ghost of its own car drives in a time trial's second run:
// the frame differs from the same run's without a save by a car's worth of
// pixels, and the game log has nothing to say of it. The ghost comes from a
// save written here rather than from a first run driven to its finish: what
// a finished run stores and saves, the level and save tests show.
TEST(DemoGame, ATimeTrialsSecondRunShowsTheStoredRunsGhost)
{
    const char* const kFolder = "time-trial";
    WriteDemoDataInto(kFolder);
    DropScripts(kFolder);
    const std::string folder = kFolder;
    const std::string scripts = folder + "\\" + ScriptHost::kScriptFolder;
    CreateDirectoryA(scripts.c_str(), nullptr);
    std::ofstream(scripts + "main.lua", std::ios::binary) << kTimeTrialScript;
    std::vector<std::vector<char>> shots;
    for (bool withSave : {false, true}) {
        RemoveFolderTree(folder + "\\Data\\Saves");
        DeleteFileA((folder + "\\game.log").c_str());
        DeleteFileA((folder + "\\" + kShot).c_str());
        if (withSave) SaveBestRunInViewOfTheStart(kFolder);
        GameProgram game(std::string("--frames 40 --fixed-dt 0.05 --screenshot ") + kShot, kFolder);
        ASSERT_TRUE(game.Started());
        EXPECT_EQ(game.ExitCode(), 0u) << game.ErrorOutput();
        shots.push_back(ReadWholeFile(folder + "\\" + kShot));
        ASSERT_GT(shots.back().size(), 54u);
        if (withSave) {
            EXPECT_EQ(ReadText(folder + "\\game.log"), "");
        }
    }
    // The ghost covers about 4000 pixels of the frame; without it no pixel
    // differs.
    EXPECT_GT(DifferingPixels(shots[0], shots[1]), 2000);
}

} // namespace

namespace {

// Enough frames of 0.05 s for three seconds of menu, two laps of the ring
// and the score table.
const int kRaceFrames = 2500;
const DWORD kRaceWait = 600000;
const char* const kProfile = "Driver";

// Each line found after the one before it.
void ExpectLinesInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" after offset " << at << " in:\n" << log;
        at = found + line.size();
    }
}

// The entries of race 1 in "Data\scores.dat" of a folder; none without
// the file.
std::vector<ScoreEntry> ReadRaceOneScores(const std::string& folder)
{
    CPDataFile file(folder + "\\Data\\scores.dat", true);
    std::vector<std::vector<ScoreEntry>> tables;
    if (FAILED(file.Load())) return {};
    EXPECT_TRUE(ReadScores(file, CPGameData::kScoredRaces, CPGameData::kScoreTableSize, tables));
    return tables.empty() ? std::vector<ScoreEntry>() : tables[0];
}

std::string Describe(const ScoreEntry& entry)
{
    return entry.name + " " + std::to_string(entry.minutes) + ":" + std::to_string(entry.seconds) + ":" +
           std::to_string(entry.hundredths);
}

// The demo game run headless through its menu and race in a folder.
std::string PlayDemo(const char* folder)
{
    GameProgram game("--frames " + std::to_string(kRaceFrames) + " --fixed-dt 0.05", folder);
    EXPECT_TRUE(game.Started());
    EXPECT_EQ(game.ExitCode(kRaceWait), 0u) << game.ErrorOutput();
    return ReadText(std::string(folder) + "\\game.log");
}

// Files a run before this one left must not stand in for this run's.
void RemoveRaceResults(const char* folder)
{
    for (const char* file : {"\\game.log", "\\Data\\scores.dat", "\\DATA\\Saves\\save0.sav",
                             "\\DATA\\Saves\\save1.sav"}) {
        DeleteFileA((folder + std::string(file)).c_str());
    }
}

// The demo game headless from its menu through the race on "level1" to its
// score table, twice in one folder: the second run plays the same race,
// keeps a first run's score beside its own and saves to the same slot.
TEST(DemoGame, PlaysFromTheMenuThroughARaceToTheScoresTheSameEachTime)
{
    const char* const kFolder = "race";
    RemoveRaceResults(kFolder);
    WriteDemoDataInto(kFolder);
    const std::string first = PlayDemo(kFolder);
    ExpectLinesInOrder(first, {"menu\n", "race started\n", "standing 1 ", "best round ", "score screen\n"});
    // A race the car drove to its end gives it a place; only such a race
    // has a time for the score table.
    const bool finished = first.find("place ") != std::string::npos;
    EXPECT_TRUE(finished || first.find("lost!\n") != std::string::npos) << first;
    EXPECT_EQ(first.find("error:"), std::string::npos) << first;
    const std::vector<char> save = ReadWholeFile("race\\DATA\\Saves\\save0.sav");
    EXPECT_FALSE(save.empty());
    const std::vector<ScoreEntry> firstScores = ReadRaceOneScores(kFolder);
    ASSERT_EQ(firstScores.size(), finished ? 1u : 0u);

    const std::string second = PlayDemo(kFolder);
    const std::vector<ScoreEntry> secondScores = ReadRaceOneScores(kFolder);
    std::string expected = first;
    if (finished) {
        // Both runs' times, the same race's.
        EXPECT_EQ(firstScores[0].name, kProfile);
        ASSERT_EQ(secondScores.size(), 2u);
        for (const ScoreEntry& entry : secondScores) EXPECT_EQ(Describe(entry), Describe(firstScores[0]));
        const size_t firstScore = first.find("score 1 ");
        ASSERT_NE(firstScore, std::string::npos) << first;
        const std::string scoreLine = first.substr(firstScore, first.find('\n', firstScore) + 1 - firstScore);
        expected.insert(firstScore + scoreLine.size(), "score 2" + scoreLine.substr(std::strlen("score 1")));
    } else {
        EXPECT_TRUE(secondScores.empty()) << "a lost race enters no time";
    }
    // The same race: the log differs only by the first run's score.
    EXPECT_EQ(second, expected);
    EXPECT_EQ(ReadWholeFile("race\\DATA\\Saves\\save1.sav").size(), 0u) << "the profile kept its slot";
    EXPECT_EQ(ReadWholeFile("race\\DATA\\Saves\\save0.sav").size(), save.size());
}

// The demo data packed into "data.pak" as the pack tool packs it, and the
// "Data" folder removed but for its fonts: the game finds fonts by listing
// the folder, so a packed game ships them there.
void PackDemoDataInto(const char* folder)
{
    RemoveFolderTree(std::string(folder) + "\\DATA");
    WriteDemoDataInto(folder);
    ASSERT_TRUE(SetCurrentDirectoryA(folder));
    PackArchiveWriter archive;
    std::vector<std::string> unreadable;
    const int added = archive.AddFolder("Data", unreadable);
    const HRESULT saved = archive.Save("data.pak");
    const bool fontsKept = MoveFileA("Data\\Fonts", "Fonts") != 0;
    RemoveFolderTree("Data");
    CreateDirectoryA("Data", nullptr);
    const bool fontsBack = MoveFileA("Fonts", "Data\\Fonts") != 0;
    SetCurrentDirectoryA("..");
    EXPECT_TRUE(fontsKept && fontsBack);
    EXPECT_GT(added, 0);
    EXPECT_TRUE(unreadable.empty());
    ASSERT_EQ(saved, S_OK);
}

// The same race from the archive: every file the game reads but the fonts
// comes from "data.pak", and the game writes its scores and save beside it.
TEST(DemoGame, PlaysTheRaceFromAPackArchiveAsFromTheDataFolder)
{
    const char* const kFolder = "race-folder";
    const char* const kPacked = "race-pak";
    RemoveRaceResults(kFolder);
    WriteDemoDataInto(kFolder);
    const std::string log = PlayDemo(kFolder);
    PackDemoDataInto(kPacked);
    PlayDemo(kPacked);

    ExpectLinesInOrder(log, {"race started\n", "checkpoint ", "score screen\n"});
    EXPECT_EQ(ReadText(std::string(kPacked) + "\\game.log"), log);
    EXPECT_EQ(ReadWholeFile(std::string(kPacked) + "\\Data\\scores.dat"),
              ReadWholeFile(std::string(kFolder) + "\\Data\\scores.dat"));
    const std::vector<char> save = ReadWholeFile(std::string(kPacked) + "\\DATA\\Saves\\save0.sav");
    EXPECT_FALSE(save.empty());
    EXPECT_EQ(save, ReadWholeFile(std::string(kFolder) + "\\DATA\\Saves\\save0.sav"));
}

// The files that the scripts page's "The smallest game" shows: each line
// "\"<name>\":" and the fenced block after it give a file and its text. The
// section runs to the next heading of its level or the page's end.
std::vector<std::pair<std::string, std::string>> SmallestGameFiles()
{
    const std::string page = kScriptsPageText;
    const size_t begin = page.find("\n## The smallest game\n");
    if (begin == std::string::npos) return {};
    std::istringstream section(page.substr(begin, page.find("\n## ", begin + 1) - begin));
    std::vector<std::pair<std::string, std::string>> files;
    std::string line, name;
    bool inBlock = false;
    while (std::getline(section, line)) {
        if (inBlock) {
            if (line == "```") inBlock = false;
            else files.back().second += line + "\n";
        } else if (line.size() > 3 && line.front() == '"' && line.compare(line.size() - 2, 2, "\":") == 0) {
            name = line.substr(1, line.size() - 3);
        } else if (!name.empty() && line.compare(0, 3, "```") == 0) {
            files.emplace_back(name, "");
            name.clear();
            inBlock = true;
        }
    }
    return files;
}

// The smallest game's files in place of the demo's scripts in a folder of
// the demo data, raced headless there; answers the game log.
std::string RaceSmallestGame(const char* folder, const std::vector<std::pair<std::string, std::string>>& files,
                             DWORD exitCode)
{
    const std::string scripts = std::string(folder) + "\\" + ScriptHost::kScriptFolder;
    // What a run before this one left.
    DeleteFileA((std::string(folder) + "\\game.log").c_str());
    for (const auto& file : files) DeleteFileA((scripts + file.first).c_str());
    WriteDemoDataInto(folder);
    DropScripts(folder);
    CreateDirectoryA(scripts.c_str(), nullptr);
    for (const auto& file : files) std::ofstream(scripts + file.first, std::ios::binary) << file.second;
    GameProgram game("--frames 1000 --fixed-dt 0.05", folder);
    EXPECT_TRUE(game.Started());
    EXPECT_EQ(game.ExitCode(kRaceWait), exitCode) << game.ErrorOutput();
    return ReadText(std::string(folder) + "\\game.log");
}

// The smallest game of the scripts page, its files taken from the page as
// they stand there, races "level1" to its finish with a lap on the clock.
TEST(DemoGame, TheScriptsPagesSmallestGameRacesLevelOneToItsFinish)
{
    const std::vector<std::pair<std::string, std::string>> files = SmallestGameFiles();
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    ASSERT_EQ(names, (std::vector<std::string>{"receivers.txt", "main.lua", "drive.lua", "messages.lua"}));
    const std::string log = RaceSmallestGame("smallest-game", files, 0);
    EXPECT_NE(log.find("finish!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("round 2 of 1, best lap 00:"), std::string::npos) << log;
    EXPECT_EQ(log.find("best lap 00:00:00"), std::string::npos) << log;
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
}

// The smallest game whose driver ends the game at "game_over", while the
// race's sounds play and the device draws: the program ends with the
// script's code, the log keeps every line before os.exit, and nothing of
// the script after it runs.
TEST(DemoGame, AScriptThatEndsTheGameAtGameOverEndsTheProgramWithItsCode)
{
    std::vector<std::pair<std::string, std::string>> files = SmallestGameFiles();
    ASSERT_EQ(files.size(), 4u);
    std::string& drive = files[2].second;
    const std::string gameOver = "command == \"game_over\" then\n";
    const size_t at = drive.find(gameOver);
    ASSERT_NE(at, std::string::npos) << "the driver of the scripts page reads \"game_over\":\n" << drive;
    drive.insert(at + gameOver.size(), "print('game over') os.exit(5)\n");
    const std::string log = RaceSmallestGame("game-over-exit", files, 5);
    ExpectLinesInOrder(log, {"finish!\n", "game over\n"});
    EXPECT_EQ(log.substr(log.size() - std::strlen("game over\n")), "game over\n") << log;
    EXPECT_EQ(log.find("round "), std::string::npos) << log;
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
}

// The readme that the launcher's "Readme.txt" button opens lies beside the
// data as plain text with Windows line ends, and tells a player how to
// start and end the game, the keys that "Actions.cfg" binds and where the
// game keeps its files.
TEST(DemoGame, WritesThePlayersReadmeBesideTheDataWithTheKeysAndTheFiles)
{
    const char* const kFolder = "readme";
    WriteDemoDataInto(kFolder);
    const std::string readme = ReadText(std::string(kFolder) + "\\Hollowmere.txt");
    ASSERT_FALSE(readme.empty());
    EXPECT_TRUE(std::all_of(readme.begin(), readme.end(),
                            [](char byte) { return (byte >= ' ' && byte <= '~') || byte == '\r' || byte == '\n'; }));
    long windowsLineEnds = 0;
    for (size_t at = readme.find("\r\n"); at != std::string::npos; at = readme.find("\r\n", at + 2)) {
        ++windowsLineEnds;
    }
    EXPECT_EQ(std::count(readme.begin(), readme.end(), '\n'), windowsLineEnds);
    EXPECT_EQ(std::count(readme.begin(), readme.end(), '\r'), windowsLineEnds);
    EXPECT_EQ(readme.substr(readme.size() - 2), "\r\n");

    const char* const kFacts[] = {"Start Game", "_Hollowmere.exe",      "START",          "Escape",
                                  "game.log",   "Data\\Saves\\save0.sav", "Data\\scores.dat"};
    for (const char* fact : kFacts) EXPECT_NE(readme.find(fact), std::string::npos) << fact;
    // Each bound key, by the name in its binding's third field, begins a line
    // of its own in the readme's list of keys.
    std::istringstream bindings(ReadText(std::string(kFolder) + "\\Actions.cfg"));
    int bound = 0;
    for (std::string line; std::getline(bindings, line); ++bound) {
        std::istringstream fields(line);
        std::string key;
        for (int field = 0; field < 3; ++field) std::getline(fields, key, ';');
        ASSERT_FALSE(key.empty()) << line;
        EXPECT_NE(readme.find("\r\n" + key + " "), std::string::npos) << line;
    }
    EXPECT_GT(bound, 0);
}

} // namespace
