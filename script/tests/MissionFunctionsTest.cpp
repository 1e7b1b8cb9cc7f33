/*
 * Checks the mission functions scripts call: checkpoint records read from the game data, and level
 * time, finishing place and the players' panel read from or written to the level. The fixture
 * fills a CPGameData with two EnemySourceRecord entries and a coeffD of 1.5, and points
 * g_pGameData at it for the test's life, unsetting it in the destructor. Each test builds its own
 * CPLevel where a level is needed.
 */
#include "script/tests/ScriptTest.h"

#include "game/PGameData.h"
#include "game/PLevel.h"

#include <memory>
#include <string>

namespace {

class MissionFunctions : public ScriptTest {
protected:
    MissionFunctions()
    {
        EnemySourceRecord first;
        first.value = 2.5f;
        first.numbers[0] = 7;
        first.numbers[1] = -3;
        first.numbers[2] = 11;
        EnemySourceRecord second;
        second.value = 0.75f;
        second.numbers[2] = 4;
        data.missionRecords = {first, second};
        data.coeffD = 1.5f;
        g_pGameData = &data;
    }
    ~MissionFunctions() override { g_pGameData = nullptr; }

    // Joins the call's results with '|', so results 1 and 2 read "1|2" and no results read "".
    std::string Joined(const std::string& code)
    {
        std::string text;
        for (const std::string& result : Results(code)) text += (text.empty() ? "" : "|") + result;
        return text;
    }

    CPGameData data;
};

TEST_F(MissionFunctions, CheckPointInfoGivesTheWholeNumbersThenTheValueAndZerosOutsideTheRecords)
{
    EXPECT_EQ(Joined("return GetCheckPointsCount()"), "2");
    struct Case {
        const char* index;
        const char* info;
    };
    // A fractional index is cut to its whole part, so 1.9 reads record 1; 2 is past the two
    // records, and -1 and 2^31 fall outside as well, each giving four zeros.
    const Case cases[] = {{"0", "7|-3|11|2.5"}, {"1.9", "0|0|4|0.75"}, {"2", "0|0|0|0"}, {"-1", "0|0|0|0"},
                          {"2^31", "0|0|0|0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Joined(std::string("return GetCheckPointInfo(") + c.index + ")"), c.info) << c.index;
    }
}

TEST_F(MissionFunctions, LevelTimeAndPlaceNeedALevel)
{
    // Without a level both calls do nothing and raise no error.
    Results("SetLevelTime(40) SetPlaceToFinish(3)");
    std::unique_ptr<CPLevel> level(new CPLevel());
    level->levelTime = 9.0f;
    level->placeToFinish = 1;
    Results("SetLevelTime(40) SetPlaceToFinish(3)");
    // 40 is scaled by the fixture's coeffD of 1.5 into 60; -10 below becomes -15 the same way.
    EXPECT_FLOAT_EQ(level->levelTime, 60.0f);
    EXPECT_EQ(level->placeToFinish, 3);
}

// A time below 0 is kept, down to 99:59 below it, so the level fails at its
// next frame as with any time run out.
TEST_F(MissionFunctions, ALevelTimeBelowZeroIsKeptWithinTheClock)
{
    std::unique_ptr<CPLevel> level(new CPLevel());
    Results("SetLevelTime(-10)");
    EXPECT_EQ(level->levelTime, -15.0f);
    Results("SetLevelTime(-1e30)");
    // 99 minutes 59.99 seconds is 5999.99 seconds, the floor a huge negative time stops at.
    EXPECT_EQ(level->levelTime, -5999.99f);
}

// "level_failed" is sent once, and the failed level's time stays at 0.
TEST_F(MissionFunctions, LevelTimeOfALevelThatFailedStaysAtZero)
{
    std::unique_ptr<CPLevel> level(new CPLevel());
    level->levelTime = 0.0f;
    level->levelFailedSent = true;
    Results("SetLevelTime(5)");
    EXPECT_EQ(level->levelTime, 0.0f);
}

} // namespace

namespace {

TEST_F(MissionFunctions, PlayersPanelRanksByScoreAndBreaksTiesTowardsTheLaterRacer)
{
    const std::string panel = "return table.concat(SetPlayersPanel(), ',')";
    // No level: the call returns nothing at all, not an empty table.
    EXPECT_EQ(Results("return SetPlayersPanel()").size(), 0u) << "no level";
    std::unique_ptr<CPLevel> level(new CPLevel());
    data.routeProgress = -1;
    data.roundsRecorded = 1;
    EXPECT_EQ(Joined(panel), "10,4,3,2,1,0") << "all at -1, missing records entered";
    data.racerRecords["0"].laps = 2;
    data.racerRecords["0"].totalProgress = 50;
    data.racerRecords["3"].laps = 1;
    data.racerRecords["3"].totalProgress = 100;
    data.racerRecords["1"].laps = 65536;
    data.racerRecords["1"].totalProgress = 65536;
    data.routeProgress = 40;
    data.roundsRecorded = 2;
    // Racer 1's 65536 laps and 65536 progress must rank it first, ahead of racers with far smaller
    // values.
    EXPECT_EQ(Joined(panel), "1,3,0,10,4,2") << "a score past 32 bits still leads";
}

} // namespace
