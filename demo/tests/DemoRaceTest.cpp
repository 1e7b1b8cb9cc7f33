#include "demo/DemoData.h"
#include "host/EngineHost.h"
#include "host/HostOptions.h"

#include "host/tests/GameProgramRun.h"

#include "core/FrameClock.h"
#include "core/PDataFileWriter.h"
#include "game/GameDataFiles.h"
#include "game/LevelOneData.h"
#include "game/PGameData.h"
#include "game/PLevel.h"
#include "game/PPlayer.h"
#include "script/ScriptHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The headless demo's frame time and the frames it needs for its menu, its
// race and its score table.
const float kFrameSeconds = 0.05f;
const int kRaceFrames = 2500;
// The road lies at height 0 and a car's position stands 0.8 above it; a
// position below the road's own height is a car that has gone through it.
const float kRoadHeight = 0.0f;
const char* const kScoreFile = "Data\\scores.dat";
// The damage at which a car is wrecked.
const float kWreckDamage = 100.0f;

// The cars of the race: the player's first, then the computer's.
std::vector<CPPlayer*> RaceCars(const CPLevel& level)
{
    std::vector<CPPlayer*> cars = {static_cast<CPPlayer*>(level.player.Get())};
    for (const RefPtr<CPGameObject>& opponent : level.opponents) cars.push_back(static_cast<CPPlayer*>(opponent.Get()));
    return cars;
}

std::string ReadText(const std::string& path)
{
    const std::vector<char> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The line of the log that starts with the text, without its line break;
// empty when there is none.
std::string LineStartingWith(const std::string& log, const std::string& start)
{
    const size_t at = log.find("\n" + start);
    if (at == std::string::npos) return std::string();
    return log.substr(at + 1, log.find('\n', at + 1) - at - 1);
}

} // namespace

// The demo game run in this process from a folder of its data, frame by
// frame on the headless run's fixed frame time, so that a test can look at
// the race the demo's own scripts drive between its frames. The level's
// clock and the date stand at their fixed start here, so every run is the
// same as the one before.
class DemoRace : public ::testing::Test {
protected:
    DemoRace() : m_options(FixedFrameOptions()) {}

    void TearDown() override { EndGame(); }

    // The demo data written into a folder of its own, without what an
    // earlier run left there; the test runs in the folder from here on.
    void WriteDemoInto(const char* folder)
    {
        CreateDirectoryA(folder, nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA(folder));
        m_inFolder = true;
        for (const char* file : {"game.log", kScoreFile, "DATA\\Saves\\save0.sav"}) DeleteFileA(file);
        std::string error;
        ASSERT_TRUE(WriteDemoData(error)) << error;
    }

    // The game ended, the working folder the test's own again and the
    // clocks the run moved back at their start; a test that plays in more
    // than one folder ends each game itself.
    void EndGame()
    {
        if (m_host) m_host->Shutdown();
        m_host.reset();
        if (m_inFolder) SetCurrentDirectoryA("..");
        m_inFolder = false;
        FrameNumber = 0;
        FullTime = 0.0;
    }

    void StartGame()
    {
        std::string error;
        m_host.reset(new EngineHost(m_options));
        ASSERT_TRUE(m_host->Start(GetModuleHandleA(nullptr), error)) << error;
    }

    // Frames from the menu until the level has run the count of them.
    void RunLevelFrames(int count)
    {
        int levelFrames = 0;
        for (int frame = 0; frame < kRaceFrames && levelFrames < count; ++frame) {
            m_host->RunFrame(kFrameSeconds);
            if (GetLevel()) ++levelFrames;
        }
    }

    // Frames from the menu until the scripts have ended the race and let
    // the level go; each frame after which the level runs is shown to
    // eachFrame. False when the race did not end within the frames.
    bool PlayRace(const std::function<void(CPLevel&)>& eachFrame)
    {
        bool levelSeen = false;
        for (int frame = 0; frame < kRaceFrames; ++frame) {
            m_host->RunFrame(kFrameSeconds);
            CPLevel* level = GetLevel();
            if (level) {
                levelSeen = true;
                eachFrame(*level);
            } else if (levelSeen) {
                return true;
            }
        }
        return false;
    }

    // A score table of one rival's time written before the game starts;
    // answers the file's bytes.
    static std::vector<char> WriteRivalScores() { return WriteScoreTable({ScoreEntry("Rival", 1, 2, 3)}); }

    // Race 1's table written before the game starts; answers the file's
    // bytes.
    static std::vector<char> WriteScoreTable(const std::vector<ScoreEntry>& table)
    {
        std::vector<std::vector<ScoreEntry>> tables(1, table);
        CPDataFileWriter writer(kScoreFile, true);
        WriteScores(writer, tables);
        EXPECT_EQ(writer.Save(), S_OK);
        return ReadWholeFile(kScoreFile);
    }

    ScriptHost& Scripts() { return *m_host->GetScripts(); }

    // One more frame, saved as a BMP file at the path.
    bool SaveNextFrame(const std::string& path) { return m_host->RunFrame(kFrameSeconds, &path); }

    static std::string GameLog() { return ReadText("game.log"); }

private:
    static HostOptions FixedFrameOptions()
    {
        HostOptions options;
        options.fixedDeltaTime = kFrameSeconds;
        return options;
    }

    HostOptions m_options;
    std::unique_ptr<EngineHost> m_host;
    bool m_inFolder = false;
};

// Each car is watched every frame of the race: a car put back on the road
// starts its respawn cooldown, and a car that went off the road sinks
// below it.
TEST_F(DemoRace, NoCarIsPutBackOnTheRoadOrSinksBelowItInTheWholeRace)
{
    WriteDemoInto("road-race");
    StartGame();
    struct Watch {
        int respawns = 0;
        float lowest = 1e9f;
        int firstFault = -1;
        float lastCooldown = 0.0f;
    };
    std::vector<Watch> watches;
    int raceFrames = 0;
    const bool ended = PlayRace([&](CPLevel& level) {
        const std::vector<CPPlayer*> cars = RaceCars(level);
        watches.resize(cars.size());
        for (size_t i = 0; i < cars.size(); ++i) {
            Watch& watch = watches[i];
            const float cooldown = cars[i]->respawnCooldown;
            const float height = cars[i]->GetPositionRef()->z;
            if (cooldown > watch.lastCooldown) ++watch.respawns;
            watch.lastCooldown = cooldown;
            watch.lowest = std::min(watch.lowest, height);
            if ((cooldown > 0.0f || height < kRoadHeight) && watch.firstFault < 0) watch.firstFault = raceFrames;
        }
        ++raceFrames;
    });
    ASSERT_TRUE(ended) << GameLog();
    EXPECT_NE(GameLog().find("finish!\n"), std::string::npos) << GameLog();
    ASSERT_EQ(watches.size(), 4u) << "the player and three computer cars";
    for (size_t i = 0; i < watches.size(); ++i) {
        EXPECT_EQ(watches[i].respawns, 0) << "car " << i << " first at " << watches[i].firstFault * kFrameSeconds
                                          << " s of " << raceFrames * kFrameSeconds << " s";
        EXPECT_GE(watches[i].lowest, kRoadHeight) << "car " << i;
    }
}

// A race lost after the player drove every lap: a computer car took first
// place while the player drove its last lap, so the player finishes second
// and loses. Its laps are no record: the score file keeps what it held.
TEST_F(DemoRace, ARaceLostAfterEveryLapLeavesTheScoreFileAsItWas)
{
    WriteDemoInto("lost-race");
    const std::vector<char> scores = WriteRivalScores();
    StartGame();

    const bool ended = PlayRace([](CPLevel& level) {
        const CPGameData& data = *GetGameData();
        if (data.roundsRecorded == data.roundCount && level.places[0] == -1) level.places[0] = 0;
    });
    ASSERT_TRUE(ended) << GameLog();
    const std::string log = GameLog();
    EXPECT_NE(log.find("place 2nd\nlost!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("score screen\n"), std::string::npos) << log;
    EXPECT_TRUE(ReadWholeFile(kScoreFile) == scores) << "the score table shown:\n" << log;
}

// A race that a script lets first place end without a win and whose car is
// wrecked after its last lap ends without an outcome. The scripts still
// hold the win of the race before it in the same run; that win enters no
// lap of this race: the score file keeps what it held.
TEST_F(DemoRace, ARaceEndingWithoutAnOutcomeEntersNoLapForAnEarlierRacesWin)
{
    WriteDemoInto("no-outcome-race");
    const std::vector<char> scores = WriteRivalScores();
    StartGame();
    ASSERT_TRUE(Scripts().RunText("raceOutcome = \"finish!\"", "the race before"));

    const bool ended = PlayRace([](CPLevel& level) {
        const CPGameData& data = *GetGameData();
        level.placeToFinish = -1;
        if (data.roundsRecorded > data.roundCount && level.placesDone) RaceCars(level)[0]->damage = kWreckDamage;
    });
    ASSERT_TRUE(ended) << GameLog();
    const std::string log = GameLog();
    EXPECT_NE(log.find("place 1st\n"), std::string::npos) << log;
    EXPECT_NE(log.find("proigrish!\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("finish!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("score screen\n"), std::string::npos) << log;
    EXPECT_TRUE(ReadWholeFile(kScoreFile) == scores) << "the score table shown:\n" << log;
}

namespace {

// Time enough for none of the race's cars to finish a lap.
const float kShortLevelTime = 2.0f;

// The level's time cut short at the first frame it runs.
std::function<void(CPLevel&)> CutTheLevelsTime(int& levelFrames)
{
    return [&levelFrames](CPLevel& level) {
        if (levelFrames++ == 0) level.levelTime = kShortLevelTime;
    };
}

// The level ran for its cut time and went within a few frames after.
void ExpectEndedAsTheTimeRanOut(int levelFrames)
{
    const int timeFrames = static_cast<int>(kShortLevelTime / kFrameSeconds);
    EXPECT_GE(levelFrames, timeFrames);
    EXPECT_LE(levelFrames, timeFrames + 3);
}

// "level1" written again with one of its records placed at a position that
// is not a finite number: the level does not load and stays empty.
void BreakLevelOne()
{
    LevelFileContent content = LevelOneContent();
    content.objects[4].position.y = std::numeric_limits<float>::quiet_NaN();
    LevelFileWriter writer;
    writer.Level(content);
    ASSERT_TRUE(writer.Save("Data\\Levels\\level1.lvl"));
}

} // namespace

// A race whose time runs out is lost: the demo leaves the level within a
// few frames and shows the score table, and the score file keeps what it
// held.
TEST_F(DemoRace, ARaceWhoseTimeRunsOutIsLostAndEndsAtTheScoreTable)
{
    WriteDemoInto("time-out-race");
    const std::vector<char> scores = WriteRivalScores();
    StartGame();
    int levelFrames = 0;
    ASSERT_TRUE(PlayRace(CutTheLevelsTime(levelFrames))) << GameLog();
    const std::string log = GameLog();
    EXPECT_NE(log.find("race started\ntime ran out\nstanding 1 "), std::string::npos) << log;
    EXPECT_NE(log.find("score screen\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("finish!"), std::string::npos) << log;
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
    ExpectEndedAsTheTimeRanOut(levelFrames);
    EXPECT_TRUE(ReadWholeFile(kScoreFile) == scores) << "the score table shown:\n" << log;
}

// A race over a level that did not load ends the same way once its time
// has run out, where nothing else would ever end it.
TEST_F(DemoRace, ARaceOverALevelThatDidNotLoadEndsAtTheScoreTableOnceItsTimeRunsOut)
{
    WriteDemoInto("unloaded-race");
    BreakLevelOne();
    StartGame();
    int levelFrames = 0;
    ASSERT_TRUE(PlayRace(CutTheLevelsTime(levelFrames))) << GameLog();
    const std::string log = GameLog();
    EXPECT_NE(log.find("level1.lvl: object record \"enemy2\" position is not a finite number; the level is not "
                       "loaded\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("race started\ntime ran out\nstanding 1 "), std::string::npos) << log;
    EXPECT_NE(log.find("score screen\n"), std::string::npos) << log;
    ExpectEndedAsTheTimeRanOut(levelFrames);
}

// A race ended in the frame its time runs out, by its places (whose outcome
// comes first) or by its car's wreck (which comes after the time), ends
// once: one set of standings, one score table, and no script error from a
// second end with the level gone. Only the time that ran out first is told.
TEST_F(DemoRace, ARaceEndedAsItsTimeRunsOutEndsOnce)
{
    struct Case {
        const char* folder;
        std::function<void(CPLevel&)> end;
        const char* message;
        bool timeRanOutFirst;
    };
    const Case cases[] = {
        {"lost-at-time-out",
         [](CPLevel& level) {
             level.places[0] = 0;
             level.places[1] = 1;
             level.places[2] = 2;
         },
         "lost!\n", false},
        {"wrecked-at-time-out", [](CPLevel& level) { RaceCars(level)[0]->damage = kWreckDamage; },
         "proigrish!\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        WriteDemoInto(c.folder);
        StartGame();
        ASSERT_TRUE(PlayRace([&c](CPLevel& level) {
            level.levelTime = 0.01f;
            c.end(level);
        })) << GameLog();
        const std::string log = GameLog();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(log.find("time ran out\n") != std::string::npos, c.timeRanOutFirst) << log;
        for (const char* once : {"standing 1 ", "score screen\n"}) {
            EXPECT_NE(log.find(once), std::string::npos) << once << log;
            EXPECT_EQ(log.find(once), log.rfind(once)) << once << log;
        }
        EXPECT_EQ(log.find("error:"), std::string::npos) << log;
        EndGame();
    }
}

// A level time that is no number is refused with a line in the game log:
// the time set before runs out as it would have, and the race is lost.
TEST_F(DemoRace, ALevelTimeThatIsNoNumberLeavesTheClockRunningOut)
{
    WriteDemoInto("no-number-time");
    StartGame();
    int levelFrames = 0;
    ASSERT_TRUE(PlayRace([this, &levelFrames](CPLevel& level) {
        if (levelFrames++ != 0) return;
        level.levelTime = kShortLevelTime;
        EXPECT_TRUE(Scripts().RunText("SetLevelTime(0/0)", "test"));
    })) << GameLog();
    const std::string log = GameLog();
    EXPECT_NE(log.find("test:1: SetLevelTime refuses argument 1 (nan): not a finite number; nothing is done\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("time ran out\nstanding 1 "), std::string::npos) << log;
    ExpectEndedAsTheTimeRanOut(levelFrames);
}

// A nitro or an impulse that is no number, handed to the followed car
// seven seconds into the race, is refused with a line in the game log:
// every car of the race drives on, and no body leaves the finite numbers.
// Five seconds later the race's time is cut, to end it.
TEST_F(DemoRace, CarsHandedNumbersThatAreNotFiniteDriveOn)
{
    const int callFrame = 140;
    const int endFrame = callFrame + 100;
    // Far less than a car drives in the frames watched.
    const float leastDistance = 5.0f;
    const struct {
        const char* folder;
        const char* call;
        const char* told;
    } cases[] = {
        {"no-number-nitro", "PlayerNitro(0/0)", "PlayerNitro refuses argument 1 (nan)"},
        {"infinite-impulse", "PlayerApplyImpulse(0, 0, -math.huge)", "PlayerApplyImpulse refuses argument 3 (-inf)"},
        {"no-number-impulse-point", "PlayerApplyImpulse(0/0, 0, 0, 0, 50, 0)",
         "PlayerApplyImpulse refuses argument 1 (nan)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        WriteDemoInto(c.folder);
        StartGame();
        std::vector<D3DXVECTOR3> atTheCall;
        std::vector<D3DXVECTOR3> atTheEnd;
        int levelFrames = 0;
        ASSERT_TRUE(PlayRace([&](CPLevel& level) {
            const int frame = levelFrames++;
            if (frame != callFrame && frame != endFrame) return;
            std::vector<D3DXVECTOR3> places;
            for (CPPlayer* car : RaceCars(level)) places.push_back(*car->GetPositionRef());
            if (frame == callFrame) {
                atTheCall = places;
                EXPECT_TRUE(Scripts().RunText(c.call, "test"));
            } else {
                atTheEnd = places;
                level.levelTime = 0.01f;
            }
        })) << GameLog();
        const std::string log = GameLog();
        EXPECT_NE(log.find(std::string("test:1: ") + c.told + ": not a finite number; nothing is done\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("left the finite numbers"), std::string::npos) << log;
        ASSERT_EQ(atTheEnd.size(), 4u) << "the player and three computer cars";
        ASSERT_EQ(atTheCall.size(), atTheEnd.size());
        for (size_t i = 0; i < atTheEnd.size(); ++i) {
            const D3DXVECTOR3 driven = atTheEnd[i] - atTheCall[i];
            EXPECT_GT(D3DXVec3Length(&driven), leastDistance) << "car " << i;
        }
        EndGame();
    }
}

// A game ended in the middle of its race takes the level with it, while
// the engine objects the level holds still live: the next game in the same
// process loads its own level over nothing freed.
TEST_F(DemoRace, AGameEndedInTheMiddleOfItsRaceLeavesNoLevelBehind)
{
    const int levelFrames = 100;
    WriteDemoInto("ended-mid-race");
    StartGame();
    RunLevelFrames(levelFrames);
    ASSERT_NE(GetLevel(), nullptr) << GameLog();
    EndGame();
    EXPECT_EQ(GetLevel(), nullptr);

    WriteDemoInto("after-a-game-ended-mid-race");
    StartGame();
    RunLevelFrames(levelFrames);
    EXPECT_NE(GetLevel(), nullptr) << GameLog();
}

// A finalizer that runs as the game closes its scripts in the middle of the
// race still finds the race: the level goes only once the scripts are
// closed. The player's car stands where the last frame left it.
TEST_F(DemoRace, AFinalizerAsAGameEndedMidRaceClosesStillFindsTheRace)
{
    const char* const kFolder = "closed-mid-race";
    WriteDemoInto(kFolder);
    std::ofstream("Data\\Scripts\\main.lua", std::ios::binary | std::ios::app)
        << "\nclosing = newproxy(true)\n"
           "getmetatable(closing).__gc = function() print('at the close', GetPlayerPosition()) end\n";
    StartGame();
    RunLevelFrames(100);
    ASSERT_NE(GetLevel(), nullptr) << GameLog();
    const D3DXVECTOR3 place = *GetLevel()->player->GetPositionRef();
    ASSERT_GT(std::fabs(place.x) + std::fabs(place.y), 1.0f) << "the car stands off the origin";
    EndGame();

    const std::string log = ReadText(std::string(kFolder) + "\\game.log");
    const std::string line = LineStartingWith("\n" + log, "at the close");
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(line.c_str(), "at the close %f %f %f", &x, &y, &z), 3) << log;
    EXPECT_NEAR(x, place.x, 1e-3f);
    EXPECT_NEAR(y, place.y, 1e-3f);
    EXPECT_NEAR(z, place.z, 1e-3f);
}

// A table kept in the order its results came in, shown after a won race:
// fastest first, the race's own best lap in its place, equal times in the
// order they came in, and the entry without a name (and so without a time)
// last though it came first. 100 minutes is slower than 20, though its
// text sorts before it.
TEST_F(DemoRace, TheScoreScreenShowsTheTableFastestFirst)
{
    WriteDemoInto("sorted-scores");
    WriteScoreTable({ScoreEntry("", 0, 0, 1), ScoreEntry("Late", 100, 0, 0), ScoreEntry("Mid", 20, 0, 0),
                     ScoreEntry("Quick", 0, 9, 0), ScoreEntry("Also", 20, 0, 0)});
    StartGame();

    ASSERT_TRUE(PlayRace([](CPLevel&) {})) << GameLog();
    const std::string log = GameLog();
    ASSERT_NE(log.find("finish!\n"), std::string::npos) << "a won race enters its best lap\n" << log;
    const std::string bestRound = LineStartingWith(log, "best round ");
    ASSERT_FALSE(bestRound.empty()) << log;
    const std::string lap = bestRound.substr(std::strlen("best round "));
    EXPECT_NE(log.find("\nscore 1 Quick 00:09:00\nscore 2 Driver " + lap +
                       "\nscore 3 Mid 20:00:00\nscore 4 Also 20:00:00\nscore 5 Late 100:00:00\nscore 6  \nscore screen\n"),
              std::string::npos)
        << log;
}

namespace {

// The font's ink is white; the panels, the sky and the road are not.
bool IsInk(uint32_t pixel)
{
    const uint32_t kInkFloor = 0xC0;
    return (pixel & 0xFF) >= kInkFloor && ((pixel >> 8) & 0xFF) >= kInkFloor && (pixel >> 16) >= kInkFloor;
}

// Where a picture's text lies: the rows that hold ink, top to bottom, and
// the leftmost column that does.
struct Ink {
    std::vector<int> rows;
    int left = std::numeric_limits<int>::max();
};

Ink FindInk(const std::vector<char>& bmp)
{
    const int width = static_cast<int>(ReadUint32(bmp, 18));
    const int height = static_cast<int>(ReadUint32(bmp, 22));
    Ink ink;
    for (int y = 0; y < height; ++y) {
        bool inked = false;
        for (int x = 0; x < width; ++x) {
            if (!IsInk(BmpPixel(bmp, x, y))) continue;
            inked = true;
            ink.left = std::min(ink.left, x);
        }
        if (inked) ink.rows.push_back(y);
    }
    return ink;
}

// The runs of adjacent rows: one a line of text, whatever the layout.
int CountLines(const std::vector<int>& rows)
{
    int lines = 0;
    for (size_t i = 0; i < rows.size(); ++i) lines += i == 0 || rows[i] != rows[i - 1] + 1;
    return lines;
}

} // namespace

// A full table of seven shown after a race: the score screen draws its
// title and a line for each of the seven entries, each beside its panel.
TEST_F(DemoRace, TheScoreScreenShowsEveryEntryTheTableKeeps)
{
    WriteDemoInto("seven-scores");
    WriteScoreTable({ScoreEntry("Ann", 1, 1, 1), ScoreEntry("Bo", 2, 2, 2), ScoreEntry("Cid", 3, 3, 3),
                     ScoreEntry("Dee", 4, 4, 4), ScoreEntry("Eve", 5, 5, 5), ScoreEntry("Fay", 6, 6, 6),
                     ScoreEntry("Gus", 7, 7, 7)});
    StartGame();
    int levelFrames = 0;
    ASSERT_TRUE(PlayRace(CutTheLevelsTime(levelFrames))) << GameLog();
    ASSERT_NE(GameLog().find("score 7 Gus 07:07:07\nscore screen\n"), std::string::npos) << GameLog();
    const char* const kShot = "seven-scores.bmp";
    ASSERT_TRUE(SaveNextFrame(kShot));
    const std::vector<char> shot = ReadWholeFile(kShot);
    const Ink ink = FindInk(shot);
    ASSERT_FALSE(ink.rows.empty());
    EXPECT_EQ(CountLines(ink.rows), 1 + CPGameData::kScoreTableSize);
    // A column a little left of the text is the panel's beside every line.
    const int kMargin = 20;
    const int column = ink.left - kMargin;
    ASSERT_GE(column, 0);
    const uint32_t panel = BmpPixel(shot, column, ink.rows.front());
    for (int row : ink.rows) ASSERT_TRUE(IsColourNear(BmpPixel(shot, column, row), panel)) << "row " << row;
}

namespace {

// A race of one lap on "level1" scripted as the scripts page's smallest
// game is, its driver aiming farther ahead: at the first route point at
// least kReach along the route from the car.
const char* const kFarAimingDriver = R"(local kReach = 27
local car = nil
local function Car(part)
    local parent = GetParentObject(part)
    while PointerToString(parent) ~= "0" do part, parent = parent, GetParentObject(parent) end
    return part
end
local function Steering()
    local x, y = GetPosition(car)
    local heading, routeAngle = GetPlayerSplineAngle()
    for step = 0, 8 do
        local pointX, pointY = GetClosestLineCenter(x, y, 0, step)
        if not pointX then return 0 end
        local toX, toY = pointX - x, pointY - y
        if toX * math.cos(routeAngle) + toY * math.sin(routeAngle) >= kReach then
            return -2 * ((math.atan2(toY, toX) - heading + math.pi) % (2 * math.pi) - math.pi)
        end
    end
    return 0
end
return function(self)
    while SetNextCommand(self) do
        local command = GetCurrentCommand(self)
        if command == "add_object" then
            car = Car(StringToPointer(GetCurrentParams(self)))
        elseif command == "game_over" then
            StopLevel()
            DeleteLevel()
            car = nil
        end
    end
    if car then SetCarParams(car, GetPlayerSpeed() < 20 and 1 or 0, Steering()) end
end
)";
const char* const kOneLapRace = "InitLevel(\"level1\", false)\nSetNumRounds(1)\nSetLevelStarted(true)\n"
                                "SetUpdateTime(true)\nStartLevel()\n";
const char* const kPrintedMessages = R"(return function(self)
    while SetNextCommand(self) do
        if GetCurrentCommand(self) == "show_message" then print(GetCurrentParams(self)) end
    end
end
)";
const char* const kRaceReceivers = "jeep, drive.lua, level\ngame_interface, messages.lua, interface\n";

void WriteScript(const std::string& name, const char* text)
{
    std::ofstream(ScriptHost::kScriptFolder + name, std::ios::binary) << text;
}

} // namespace

// A driver aiming far ahead cuts inside the ring's bend, by about the
// square of its reach over the ring's diameter. Aiming at the route 27
// ahead, the car keeps to the road, never put back on it, and drives
// through both checkpoint gates to its win only while the route runs
// along the road's middle.
TEST_F(DemoRace, ADriverAimingFarAlongTheRouteKeepsToTheRoadThroughEveryGate)
{
    WriteDemoInto("far-aiming-race");
    std::ofstream(ScriptHost::kReceiverList, std::ios::binary) << kRaceReceivers;
    WriteScript("main.lua", kOneLapRace);
    WriteScript("drive.lua", kFarAimingDriver);
    WriteScript("messages.lua", kPrintedMessages);
    StartGame();
    float farthestOff = 0.0f;
    bool putBack = false;
    std::set<int> gates;
    const bool ended = PlayRace([&](CPLevel& level) {
        CPPlayer& car = *RaceCars(level)[0];
        const D3DXVECTOR3& at = *car.GetPositionRef();
        farthestOff = std::max(farthestOff, std::fabs(std::hypot(at.x, at.y) - kLevelOneRoadRadius));
        putBack = putBack || car.respawnCooldown > 0.0f;
        if (level.currentCheckpoint != -1) gates.insert(level.currentCheckpoint);
    });
    ASSERT_TRUE(ended) << GameLog();
    EXPECT_LT(farthestOff, kLevelOneRoadHalfWidth);
    EXPECT_FALSE(putBack);
    EXPECT_EQ(gates.size(), 2u);
    EXPECT_NE(GameLog().find("finish!\n"), std::string::npos) << GameLog();
}
