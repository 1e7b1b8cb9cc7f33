/*
 * Drives the race-state script functions through ScriptTest's Results, which runs a script chunk
 * and gives back its return values as text, and checks them against a CPGameData that the fixture
 * installs as g_pGameData for the length of each test. Tuning and CameraModes build on that
 * fixture. Each adds a car and a level, plus either a renderer or a sound manager, swapping the
 * global pointers in and restoring them in reverse order when the test ends. Several tests write
 * under the Data folder of the working directory, so the score file and the sound files stay there
 * unless a test removes them.
 */
#include "script/tests/ScriptTest.h"

#include "Render/PCamera.h"
#include "Render/PRender.h"
#include "Sound/PSoundCache.h"
#include "Sound/PSoundManager.h"
#include "Sound/tests/RecordingDirectSound.h"
#include "Sound/tests/WaveFixtures.h"
#include "core/FrameClock.h"
#include "core/PDataFile.h"
#include "core/Settings.h"
#include "game/PGameData.h"
#include "game/PLevel.h"
#include "game/PPlayer.h"
#include "interface/PInterface.h"
#include "interface/PWindow.h"
#include "physics/PCar.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Points the global game data at its own member for each test and clears the pointer afterwards,
// so no test reaches data that an earlier one left.
class RaceState : public ScriptTest {
protected:
    RaceState() { g_pGameData = &data; }
    ~RaceState() override { g_pGameData = nullptr; }

    CPGameData data;
};

TEST_F(RaceState, ProfileCountersAreSetAndReadAsWholeNumbersWhereTheyAreCounts)
{
    // Counts come back truncated toward zero (4.7 as 4, 7.9 as 7, -3.5 as -3), while the round
    // time keeps its fraction. Since 0 is true in the script language, SetLevelStarted(0) starts
    // the level.
    EXPECT_EQ(Results("SetNumRacesPassed(4.7) SetPlayerMana(7.9) SetPoints(-3.5) SetRoundTime(42.25)"
                      " SetLevelStarted(0) SetMaxAbilityCount(6.6) SetCurrentMission(9)\n"
                      "return GetNumRacesPassed(), GetPlayerMana(), GetPoints(), GetRoundTime(), IsLevelStarted(),"
                      " GetCurrentMission()"),
              (std::vector<std::string>{"4", "7", "-3", "42.25", "true", "9"}));
    // The ability limit has no getter here, so 6.6 is read straight from the data, as 6.
    EXPECT_EQ(data.abilityLimit, 6);
    Results("SetCurrentRace(11) SetLevelStarted(false)");
    EXPECT_EQ(data.currentRace, 11);
    EXPECT_FALSE(data.levelStarted);
    // Only true and nil are tried for the player type; the test expects 10 for one and 9 for the
    // other.
    Results("SetPlayerType(true)");
    EXPECT_EQ(data.playerType, 10);
    Results("SetPlayerType(nil)");
    EXPECT_EQ(data.playerType, 9);
}

TEST_F(RaceState, LevelStateNeedsALevel)
{
    // Without a level, the setters and ClearLevelTimers do nothing and leave the race clock at 33.
    // IsRaceStarted returns no value at all (select counts 0), and GetCheckpointTime returns three
    // zeros.
    data.raceClock = 33.0f;
    EXPECT_EQ(Results("SetUpdateTime(true) SetReversed(true) ClearLevelTimers()\n"
                      "return select('#', IsRaceStarted()), GetCheckpointTime()"),
              (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(data.raceClock, 33.0f);
    // Once a CPLevel exists, the same calls reach it and 1 counts as true for SetReversed. The
    // 125.25 seconds on the checkpoint timer come back as minutes 2, seconds 5 and hundredths 25,
    // and ClearLevelTimers zeroes the race clock.
    CPLevel level;
    level.checkpointTimer = 125.25f;
    EXPECT_EQ(Results("SetUpdateTime(true) SetReversed(1) ClearLevelTimers() return IsRaceStarted(), GetCheckpointTime()"),
              (std::vector<std::string>{"true", "2", "5", "25"}));
    EXPECT_TRUE(level.reversed);
    EXPECT_EQ(data.raceClock, 0.0f);
}

TEST_F(RaceState, ClocksAndSettingsAreTheHostsAndClearGameDataStartsTheRoundsAgain)
{
    // GetFullTime and IsWeather read the host's globals directly, with g_weather 0 answering false
    // and 1 answering true.
    FullTime = 1234.5;
    g_weather = 0;
    EXPECT_EQ(Results("return GetFullTime(), IsWeather()"), (std::vector<std::string>{"1234.5", "false"}));
    g_weather = 1;
    EXPECT_EQ(Results("return IsWeather()"), (std::vector<std::string>{"true"}));
    // ClearGameData restarts the count of recorded rounds at 1, not at 0.
    data.roundsRecorded = 4;
    Results("ClearGameData()");
    EXPECT_EQ(data.roundsRecorded, 1);
}

// Each record as "name=time", the count first.
const char* const kShowRecords =
    "local function show(records)\n"
    "  local lines = {}\n"
    "  for i, entry in ipairs(records) do lines[i] = entry[1] .. '=' .. entry[2] end\n"
    "  return table.getn(records) .. ':' .. table.concat(lines, '|')\n"
    "end\n";

TEST_F(RaceState, RecordsAreNamesAndTimesAndRacesOutsideTheTablesHaveNone)
{
    // Tables are numbered from 1 in the script. Table 2 is empty, and 0, -1 and 4 lie outside the
    // three; all of these answer an empty list. Each part of a time is written with two digits or
    // more, and the entry with an empty name comes back with an empty time as well, as the lone
    // "=" shows.
    data.scoreTables = {{ScoreEntry("Ann", 1, 2, 3), ScoreEntry("", 4, 5, 6), ScoreEntry("Bo", 12, 5, 9)},
                        {},
                        {ScoreEntry("Cy", 0, 7, 8)}};
    EXPECT_EQ(Results(std::string(kShowRecords) +
                      "return show(GetRecords(1)), show(GetRecords(2)), show(GetRecords(3)), show(GetRecords(4)),"
                      " show(GetRecords(0)), show(GetRecords(-1))"),
              (std::vector<std::string>{"3:Ann=01:02:03|=|Bo=12:05:09", "0:", "1:Cy=00:07:08", "0:", "0:", "0:"}));
}

TEST_F(RaceState, CheckPlayerRecordsEntersTheBestOfTheFinishedRoundsOfTheRace)
{
    data.profileName = "Cleo";
    // Three rounds finished; the fourth, running, is quicker so far.
    data.roundTimes = {65.5f, 62.5f, 62.25f, 10.0f};
    // The recorded count includes the running round, so one fewer round is finished: here the
    // first three.
    data.roundsRecorded = 4;
    struct Case {
        int rounds;
        int seconds;
        int hundredths;
    };
    // Two rounds leave the third out; 25 read only the three there are.
    for (const Case& c : {Case{2, 2, 50}, Case{25, 2, 25}, Case{1, 5, 50}}) {
        // Each case starts from no tables, so the entry for race 4 is the only one, lands at index
        // 3 and grows the tables to four. With 2 rounds, the best of 65.5 and 62.5 is 62.5,
        // entered as 1:02.50. With 25, the three finished rounds give 62.25. With 1, only 65.5
        // counts.
        data.scoreTables.clear();
        data.roundCount = c.rounds;
        EXPECT_EQ(Results("return CheckPlayerRecords(4)"), (std::vector<std::string>{"true"})) << c.rounds;
        ASSERT_EQ(data.scoreTables.size(), 4u);
        ASSERT_EQ(data.scoreTables[3].size(), 1u);
        const ScoreEntry& entry = data.scoreTables[3][0];
        EXPECT_EQ(entry.name, "Cleo");
        EXPECT_EQ(entry.minutes, 1) << c.rounds;
        EXPECT_EQ(entry.seconds, c.seconds) << c.rounds;
        EXPECT_EQ(entry.hundredths, c.hundredths) << c.rounds;
    }
    // Race 101 enters nothing and answers false.
    EXPECT_EQ(Results("return CheckPlayerRecords(101)"), (std::vector<std::string>{"false"}));

    // A round never driven, or only begun, is no best round: without a
    // finished one nothing is entered.
    data.roundCount = 2;
    data.scoreTables.clear();
    // Two rounds are read out of three recorded. The zero time is passed over, leaving 61.0,
    // entered as minutes 1 and seconds 1.
    data.roundTimes = {0.0f, 61.0f, 0.0f};
    data.roundsRecorded = 3;
    EXPECT_EQ(Results("return CheckPlayerRecords(1)"), (std::vector<std::string>{"true"}));
    ASSERT_EQ(data.scoreTables.size(), 1u);
    EXPECT_EQ(data.scoreTables[0][0].seconds, 1) << "the round not driven is passed over";
    // One recorded round means none is finished, so nothing is entered and table 1 keeps its
    // single entry.
    data.roundTimes = {12.5f, 0.0f};
    data.roundsRecorded = 1;
    EXPECT_EQ(Results("return CheckPlayerRecords(1)"), (std::vector<std::string>{"false"})) << "lost in its first lap";
    EXPECT_EQ(data.scoreTables[0].size(), 1u);
    // Without game data the call answers false. Show is nil here because a local of an earlier
    // chunk does not carry over to the next one.
    g_pGameData = nullptr;
    EXPECT_EQ(Results("return CheckPlayerRecords(1), show ~= nil"), (std::vector<std::string>{"false", "false"}));
}

// Packs a value as four bytes, lowest first, to spell out the integers the score file holds; 3
// becomes the bytes 3, 0, 0, 0.
std::string Int32(int32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF);
    return bytes;
}

TEST_F(RaceState, SaveScoreWritesTheRecordsOfEveryTableThatHasAny)
{
    // Makes sure the folder exists and removes any earlier score file, so the check reads only
    // what this SaveScore writes.
    CreateDirectoryA("Data", nullptr);
    DeleteFileA("Data\\scores.dat");
    data.scoreTables = {{ScoreEntry("Ann", 1, 2, 3)}, {}, {ScoreEntry("Bo", 12, 5, 9), ScoreEntry("", 0, 59, 99)}};
    Results("SaveScore()");
    CPDataFile file("Data\\scores.dat", true);
    ASSERT_TRUE(SUCCEEDED(file.Load()));
    // Each record is written as its table's index counted from 0, the name's length, the name,
    // then minutes, seconds and hundredths. The empty table at index 1 writes nothing, and the
    // record with an empty name writes length 0 followed by no characters.
    const std::string expected = Int32(0) + Int32(3) + "Ann" + Int32(1) + Int32(2) + Int32(3) +
                                 Int32(2) + Int32(2) + "Bo" + Int32(12) + Int32(5) + Int32(9) +
                                 Int32(2) + Int32(0) + Int32(0) + Int32(59) + Int32(99);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), file.GetDataSize()), expected);
}

// A round far past any real race enters as the score file gives it back;
// one too long for its minutes to split from its seconds (more minutes than
// an int holds) enters nothing, since at the next start the reading would
// stop there and lose every record after it.
TEST_F(RaceState, CheckPlayerRecordsEntersOnlyTimesTheScoreFileGivesBack)
{
    CreateDirectoryA("Data", nullptr);
    data.profileName = "Dee";
    data.roundCount = 1;
    // With one round counted and two recorded, only the first of the two round times is read.
    data.roundsRecorded = 2;
    std::vector<std::string> entered;
    // 76695896 seconds split into 1278264 minutes and 56 seconds, since 1278264 × 60 is 76695840.
    // 2e11 seconds would be about 3.3e9 minutes, more than an int holds, so it is refused.
    for (float round : {76695896.0f, 2e11f, 65.5f}) {
        data.roundTimes = {round, 0.0f};
        entered.push_back(Results("return CheckPlayerRecords(1)").at(0));
    }
    Results("SaveScore()");
    CPGameData read;
    const bool loaded = read.LoadScores();
    // The file is removed before the checks, so a failing expectation still leaves no score file
    // behind for later tests.
    DeleteFileA("Data\\scores.dat");

    EXPECT_EQ(entered, (std::vector<std::string>{"true", "false", "true"}));
    EXPECT_TRUE(loaded);
    // Showing the records from the freshly loaded data shows what the file gave back, in the order
    // they were entered.
    g_pGameData = &read;
    EXPECT_EQ(Results(std::string(kShowRecords) + "return show(GetRecords(1))"),
              (std::vector<std::string>{"2:Dee=1278264:56:00|Dee=01:05:50"}));
}

TEST_F(RaceState, SetWindowSizeResizesTheNamedWindowOnly)
{
    CPInterface screen;
    CPWindow window(nullptr);
    // The numbers after the name are not checked one by one; the hit tests before and after
    // resizing show the window's extent instead.
    window.Set("bar", 256.0f, 128.0f, 100.5f, 50.5f, 64.0f, 32.0f, 0.0f, 0.0f, 64.0f, 32.0f);
    screen.GetElements()["bar"] = &window;
    SetGlobalHandle("screen", &screen);
    // An unknown name and a nil screen leave the window as it was, so a point just inside its old
    // lower right corner still hits.
    Results("SetWindowSize(screen, 'frame', 10, 10) SetWindowSize(nil, 'bar', 10, 10)");
    EXPECT_TRUE(window.HitTest(163.9f, 81.9f));
    Results("SetWindowSize(screen, 'bar', 120, 30)");
    // After resizing to 120 by 30, the right edge lies between 219.9 and 220.1 and the bottom edge
    // between 79.9 and 80.1.
    EXPECT_TRUE(window.HitTest(219.9f, 79.9f));
    EXPECT_FALSE(window.HitTest(220.1f, 60.0f));
    EXPECT_FALSE(window.HitTest(150.0f, 80.1f));
    // Empties the screen's element map of the local window before both leave scope.
    screen.GetElements().clear();
}

// The followed car's car, described with a different value for every key
// the tuning keys reach, and the renderer that holds the tuning index.
class Tuning : public RaceState {
protected:
    // Keeps the renderer in use so the destructor can put it back.
    Tuning() : m_previousRender(g_pRender)
    {
        g_pRender = &render;
        // Each tuned key gets a distinct value, so the test can tell which field each tuning index
        // reaches.
        owner.GetDescriptionDocument().Parse(
            "<car><physics><geometry><wheels count=\"4\" x=\"0.11\" y=\"0.22\" length=\"0.33\" radius=\"0.44\""
            " front_min_radius=\"0.55\" back_min_radius=\"0.66\"/></geometry>"
            "<params><wheels spring1=\"101\" spring2=\"102\" damping=\"103\"/>"
            "<speed max_front_speed=\"104\" max_rear_speed=\"105\"/>"
            "<friction front=\"106\" back=\"107\" slide=\"0.77\"/>"
            "<acceleration front=\"108\" back=\"109\" brake=\"1.1\"/>"
            "<inertion yaw=\"1.2\" pitch=\"1.3\"/></params></physics></car>");
        // LoadParams reads the parsed description into the car. The owner then carries the car and
        // becomes the car the level's camera follows.
        car.LoadParams(false);
        owner.SetCar(&car);
        level.cameraCar = &owner;
    }
    ~Tuning() override
    {
        // The car member is destroyed before its owner, so the owner is unhooked from it first.
        owner.SetCar(nullptr);
        g_pRender = m_previousRender;
    }

    CPRender render;
    CPLevel level;
    CPPlayer owner;
    CPCar car{&owner};

private:
    CPRender* m_previousRender;
};

TEST_F(Tuning, PupAndPdownKeepTheIndexWithinTheNineteenParameters)
{
    struct Case {
        int from;
        const char* key;
        int to;
    };
    // Pup lowers the index and stops at 0; Pdown raises it and stops at 18, the last of nineteen.
    for (const Case& c : {Case{0, "Pup", 0}, Case{1, "Pup", 0}, Case{17, "Pdown", 18}, Case{18, "Pdown", 18},
                          Case{5, "Pdown", 6}}) {
        render.SetTuningIndex(c.from);
        Results(std::string(c.key) + "()");
        EXPECT_EQ(render.GetTuningIndex(), c.to) << c.key << " from " << c.from;
    }
}

TEST_F(Tuning, PrightAndPleftMoveTheSelectedParameterByItsStep)
{
    struct Case {
        const char* key;
        float described;
        float step;
    };
    // Listed in tuning-index order, each with its described value and the amount one key press
    // moves it; damping moves by 10.
    const Case cases[CPCar::kTunedValueCount] = {
        {"x", 0.11f, 0.01f},        {"y", 0.22f, 0.01f},
        {"length", 0.33f, 0.01f},   {"radius", 0.44f, 0.01f},
        {"front_min_radius", 0.55f, 0.01f}, {"back_min_radius", 0.66f, 0.01f},
        {"spring1", 101, 1},        {"spring2", 102, 1},
        {"damping", 103, 10},       {"max_front_speed", 104, 1},
        {"max_rear_speed", 105, 1}, {"friction front", 106, 1},
        {"friction back", 107, 1},  {"slide", 0.77f, 0.05f},
        {"acceleration front", 108, 1}, {"acceleration back", 109, 1},
        {"brake", 1.1f, 0.1f},      {"yaw", 1.2f, 0.05f},
        {"pitch", 1.3f, 0.05f},
    };
    for (int index = 0; index < CPCar::kTunedValueCount; ++index) {
        const Case& c = cases[index];
        float* value = car.GetTunedValue(index);
        ASSERT_NE(value, nullptr);
        EXPECT_FLOAT_EQ(*value, c.described) << c.key;
        render.SetTuningIndex(index);
        // Two presses right then one left leave the value one step above where it started; x, for
        // example, goes from 0.11 to 0.13 and back to 0.12.
        Results("Pright() Pright()");
        EXPECT_FLOAT_EQ(*value, c.described + 2 * c.step) << c.key;
        Results("Pleft()");
        EXPECT_FLOAT_EQ(*value, c.described + c.step) << c.key;
    }
    // Indexes outside the range have no value, and the keys pressed there run with none to change.
    EXPECT_EQ(car.GetTunedValue(-1), nullptr);
    EXPECT_EQ(car.GetTunedValue(CPCar::kTunedValueCount), nullptr);
    render.SetTuningIndex(CPCar::kTunedValueCount);
    Results("Pright() Pleft()");
}

// The player's car with its engine, skid and nitro sounds on the recording
// sound device, behind the level's camera, while another car is followed.
class CameraModes : public RaceState {
protected:
    // Members are built in declaration order, so the recording device exists before the cache that
    // takes its address, and the cache exists before the manager.
    CameraModes() : m_cache(&device), m_manager(&m_cache), m_previousManager(g_pSoundManager),
          m_previousVolume(g_soundVolume)
    {
        CreateDirectoryA("Data", nullptr);
        CreateDirectoryA("Data\\Sounds", nullptr);
        // Each sound the car loads is written as a short wave file before LoadSounds reads it.
        for (const char* name : {"main.wav", "vizg.wav", "nitro.wav"}) {
            wavefixture::WriteFile(std::string("Data\\Sounds\\") + name, wavefixture::Wave(1, 22050, 16, "abcdefgh"));
        }
        g_pSoundManager = &m_manager;
        g_soundVolume = 0.8f;
        car.reset(new CPCar(&player));
        car->LoadSounds();
        player.SetCar(car.get());
        level.reset(new CPLevel());
        level->camera = &camera;
        level->player = &player;
    }
    ~CameraModes() override
    {
        // Tears down in reverse of the setup: the level first, then the player's link to the car,
        // then the car, then the globals.
        level.reset();
        player.SetCar(nullptr);
        car.reset();
        g_pSoundManager = m_previousManager;
        g_soundVolume = m_previousVolume;
    }

    LONG EngineAttenuation() const
    {
        // Reads the volume that the engine sound's buffer last recorded on the test device.
        return static_cast<sounddouble::RecordingBuffer*>(car->GetEngineSound()->GetBuffer())->volume;
    }

    sounddouble::RecordingDirectSound device;
    CPCamera camera;
    CPPlayer player;
    CPPlayer other;
    std::unique_ptr<CPCar> car;
    std::unique_ptr<CPLevel> level;

private:
    CPSoundCache m_cache;
    CPSoundManager m_manager;
    CPSoundManager* m_previousManager;
    float m_previousVolume;
};

TEST_F(CameraModes, ChangeGameCameraCyclesTheModesBehindThePlayerAtEachModesVolume)
{
    ASSERT_NE(car->GetEngineSound(), nullptr);
    struct Case {
        int mode;
        float share;
        bool fixedView;
    };
    // Starting from mode 0, each call moves to the next of the three modes and wraps back to 0.
    // Every call points the camera at the player again, sets the fixed third view only in mode 2,
    // and sets the engine volume to 0.8 times that mode's share, e.g. 0.8 × 0.35 in mode 1.
    for (const Case& c : {Case{1, 0.35f, false}, Case{2, 0.4f, true}, Case{0, 0.3f, false}}) {
        level->cameraCar = &other;
        EXPECT_EQ(Results("return ChangeGameCamera()"), (std::vector<std::string>{std::to_string(c.mode)}));
        EXPECT_EQ(level->cameraMode, c.mode);
        EXPECT_EQ(level->cameraCar, &player) << c.mode;
        EXPECT_EQ(camera.GetThirdViewFlag(), c.fixedView) << c.mode;
        EXPECT_EQ(EngineAttenuation(), VolumeToAttenuation(0.8f * c.share)) << c.mode;
    }
    // A mode outside the three goes back to 0. With no level, the call answers -1.
    level->cameraMode = 7;
    EXPECT_EQ(Results("return ChangeGameCamera()"), (std::vector<std::string>{"0"}));
    level.reset();
    EXPECT_EQ(Results("return ChangeGameCamera()"), (std::vector<std::string>{"-1"}));
}

} // namespace
