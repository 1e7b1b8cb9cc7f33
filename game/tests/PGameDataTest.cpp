/*
 * Checks the game-data object's catalogue pricing, shop filtering, edit-then-commit car setups,
 * the resets done by Clear and ResetRoundTimes, bounds-checked lookups of round times, texts and
 * best times, and the per-race score tables. Each test builds its CPGameData by hand, filling
 * catalogues through Add and setting public fields directly, then reads results through the public
 * methods. Table-driven tests loop over a local Case array and tag each failed expectation with
 * the case's label. Two fixtures share prepared state: PriceCatalogues holds priced items in every
 * catalogue, and SevenResults fills race 3's score table with seven results that later cases copy
 * before changing.
 */
#include "game/PGameData.h"

#include "game/tests/GameFileFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Builds a catalogue entry of any definition type with only the fields these tests read;
// requiredRace defaults to 0 for tests that only price items.
template <class Definition>
Definition Item(const std::string& key, int price, int requiredRace = 0)
{
    Definition definition;
    definition.key = key;
    definition.price = price;
    definition.requiredRace = requiredRace;
    return definition;
}

// Joins keys with commas and no trailing separator, so {"w1","w15"} gives "w1,w15" and an empty
// list gives an empty string, the form the expected shop lists are written in.
std::string Joined(const std::vector<std::string>& keys)
{
    std::string text;
    for (const std::string& key : keys) text += (text.empty() ? "" : ",") + key;
    return text;
}

CarSettings MakeSetup(std::vector<std::string> weapons, std::vector<std::string> equipment,
                  std::string bumper, std::string engine, std::string armor, std::string superWeapon,
                  int superWeaponCount, std::string mine)
{
    CarSettings settings;
    // Slots are filled from the front and any slot past the given vectors keeps its CarSettings
    // default; each vector must be no longer than its slot array, since the index is used as is.
    for (size_t i = 0; i < weapons.size(); ++i) settings.weapons[i] = weapons[i];
    for (size_t i = 0; i < equipment.size(); ++i) settings.equipment[i] = equipment[i];
    settings.bumper = bumper;
    settings.engine = engine;
    settings.armor = armor;
    settings.superWeapon = superWeapon;
    settings.superWeaponCount = superWeaponCount;
    settings.mine = mine;
    return settings;
}

// Every price differs, so a slot priced from the wrong catalogue shows.
class PriceCatalogues : public ::testing::Test {
protected:
    PriceCatalogues()
    {
        data.weapons.Add(Item<WeaponDefinition>("gun", 100));
        data.weapons.Add(Item<WeaponDefinition>("gun2", 50));
        data.equipment.Add(Item<EquipmentDefinition>("eq", 7));
        data.bumpers.Add(Item<BumperDefinition>("bump", 3));
        data.engines.Add(Item<EngineDefinition>("eng", 11));
        data.armor.Add(Item<ArmorDefinition>("arm", 13));
        data.mines.Add(Item<MineDefinition>("mine", 17));
        data.superWeapons.Add(Item<SuperWeaponDefinition>("super", 1000));
    }

    CPGameData data;
};

TEST_F(PriceCatalogues, SumsTheItemPricesOfEverySlot)
{
    struct Case {
        const char* what;
        CarSettings settings;
        float value;
    };
    // The full case totals 100+50+100 for the weapons, 2×7 for the two equipment slots, 3+11+13+17
    // for bumper, engine, armor and mine, and 1000×2 for the super weapon times its count: 2308.
    // The other cases show each slot is priced only from its own catalogue, and a super weapon
    // adds nothing with a count of 0 or an unknown key.
    const Case cases[] = {
        {"empty", CarSettings(), 0.0f},
        {"every slot, two super weapons",
         MakeSetup({"gun", "gun2", "gun"}, {"eq", "eq"}, "bump", "eng", "arm", "super", 2, "mine"), 2308.0f},
        {"unknown keys add nothing", MakeSetup({"nope"}, {}, "bump", "nope", "", "", 0, ""), 3.0f},
        {"keys of another kind add nothing", MakeSetup({}, {"gun"}, "", "", "gun", "", 0, "eq"), 0.0f},
        {"no super weapons carried", MakeSetup({}, {}, "", "", "", "super", 0, ""), 0.0f},
        {"unknown super weapon", MakeSetup({}, {}, "", "", "", "nope", 2, ""), 0.0f},
    };
    // Exact float equality holds because every price and total is a small whole number.
    for (const Case& c : cases) EXPECT_EQ(data.SumCarValue(c.settings), c.value) << c.what;
}

TEST(CPGameData, ShopOffersReachedItemsThatAreNotFitted)
{
    CPGameData data;
    // Fitted items sit among unfitted ones, and requirements of 1, 15 and 16 mark the edges of
    // what a race reaches.
    data.weapons.Add(Item<WeaponDefinition>("w1", 0, 1));
    data.weapons.Add(Item<WeaponDefinition>("fitted0", 0, 1));
    data.weapons.Add(Item<WeaponDefinition>("fitted", 0, 1));
    data.weapons.Add(Item<WeaponDefinition>("fitted2", 0, 1));
    data.weapons.Add(Item<WeaponDefinition>("w15", 0, 15));
    data.weapons.Add(Item<WeaponDefinition>("w16", 0, 16));
    data.superWeapons.Add(Item<SuperWeaponDefinition>("s1", 0, 1));
    data.superWeapons.Add(Item<SuperWeaponDefinition>("sfitted", 0, 1));
    data.equipment.Add(Item<EquipmentDefinition>("e1", 0, 1));
    data.equipment.Add(Item<EquipmentDefinition>("efitted0", 0, 1));
    data.equipment.Add(Item<EquipmentDefinition>("efitted", 0, 1));
    data.engines.Add(Item<EngineDefinition>("n1", 0, 1));
    data.engines.Add(Item<EngineDefinition>("nfitted", 0, 1));
    data.mines.Add(Item<MineDefinition>("mfitted", 0, 1));
    data.mines.Add(Item<MineDefinition>("m1", 0, 1));
    data.bumpers.Add(Item<BumperDefinition>("bfitted", 0, 1));
    data.bumpers.Add(Item<BumperDefinition>("b1", 0, 1));
    data.armor.Add(Item<ArmorDefinition>("afitted", 0, 1));
    data.armor.Add(Item<ArmorDefinition>("a1", 0, 1));
    // Every slot of the edited setup holds a "fitted" item, so the shop is checked against this
    // setup.
    data.editedSetup = MakeSetup({"fitted0", "fitted", "fitted2"}, {"efitted0", "efitted"}, "bfitted", "nfitted",
                                 "afitted", "sfitted", 1, "mfitted");

    struct Case {
        ItemKind kind;
        bool difficult;
        int race;
        const char* offered;
    };
    // Without the difficulty flag an item is offered when its requiredRace is at most the current
    // race: race 1 offers w1, race 16 adds w15 and w16. With the flag, races 1 and 16 both offer
    // up to w15. Fitted items are left out for every kind but super weapons, where sfitted is
    // still offered. Offers keep catalogue order, so m1 follows the skipped mfitted, and race 0
    // reaches no armor.
    const Case cases[] = {
        {ItemKind::Weapon, true, 1, "w1,w15"},
        {ItemKind::Weapon, false, 1, "w1"},
        {ItemKind::Weapon, false, 16, "w1,w15,w16"},
        {ItemKind::Weapon, true, 16, "w1,w15"},
        {ItemKind::SuperWeapon, false, 1, "s1,sfitted"},
        {ItemKind::Equipment, false, 1, "e1"},
        {ItemKind::Engine, false, 1, "n1"},
        {ItemKind::Armor, false, 1, "a1"},
        {ItemKind::Armor, false, 0, ""},
        {ItemKind::Mine, false, 1, "m1"},
        {ItemKind::Bumper, false, 1, "b1"},
    };
    // The catalogues and setup stay fixed; only the flag and race change between cases.
    for (const Case& c : cases) {
        data.difficultyFlag = c.difficult;
        data.currentRace = c.race;
        EXPECT_EQ(Joined(data.GetShopNames(c.kind)), c.offered)
            << static_cast<int>(c.kind) << " difficult " << c.difficult << " race " << c.race;
    }
}

TEST(CPGameData, SetupsAreEditedThenCommitted)
{
    CPGameData data;
    const CarSettings settings = MakeSetup({"a", "b", "c"}, {"d", "e"}, "f", "g", "h", "i", 2, "j");
    // SetCarSettings writes only editedSetup; activeSetup keeps its default until
    // CommitCarSettings copies the edited setup across. The last call passes editedSetup itself,
    // which must leave it unchanged.
    data.SetCarSettings(settings);
    EXPECT_EQ(Describe(data.editedSetup), Describe(settings));
    EXPECT_EQ(Describe(data.activeSetup), Describe(CarSettings()));
    data.CommitCarSettings();
    EXPECT_EQ(Describe(data.activeSetup), Describe(settings));
    data.SetCarSettings(data.editedSetup);
    EXPECT_EQ(Describe(data.editedSetup), Describe(settings));
}

TEST(CPGameData, ClearReleasesBonusesAndResetsTheRace)
{
    CPGameData data;
    CPGameObject bonus("bonus");
    data.bonusList.emplace_back();
    data.bonusList.back().object = &bonus;
    data.bonusList.back().number = 3;
    // The bonus starts with one reference, which Clear is expected to drop to zero.
    ASSERT_EQ(bonus.GetRefCount(), 1);
    data.money = 250.0f;
    data.roundsRecorded = 4;
    data.roundTimes.assign(3, 9.0f);
    data.routeProgress = 12;
    data.bonusCount = 2;
    data.racerRecords["0"].laps = 3;
    data.racerPositions["0"] = D3DXVECTOR2(1.0f, 2.0f);

    // Clear resets race state to round 1 with twenty zeroed round times, route progress -1 and no
    // bonuses, records or positions, but keeps money.
    data.Clear();
    EXPECT_EQ(bonus.GetRefCount(), 0);
    EXPECT_TRUE(data.bonusList.empty());
    EXPECT_EQ(data.roundsRecorded, 1);
    EXPECT_EQ(data.roundTimes, std::vector<float>(20, 0.0f));
    EXPECT_EQ(data.GetRoundTime(data.roundsRecorded), 0.0f);
    EXPECT_EQ(data.routeProgress, -1);
    EXPECT_EQ(data.bonusCount, 0);
    EXPECT_TRUE(data.racerRecords.empty());
    EXPECT_TRUE(data.racerPositions.empty());
    EXPECT_EQ(data.money, 250.0f);
    // Indexing racerRecords with a missing key makes a fresh record that starts like a cleared
    // race: twenty zeroed time slots, lap 1 and progress -1.
    EXPECT_EQ(data.racerRecords["4"].timeSlots, std::vector<float>(20, 0.0f)) << "a new record";
    EXPECT_EQ(data.racerRecords["4"].laps, 1);
    EXPECT_EQ(data.racerRecords["4"].totalProgress, -1);
}

TEST(CPGameData, ResetRoundTimesZeroesTheRunningRound)
{
    struct Case {
        int roundsRecorded;
        size_t sizeBefore;
        size_t sizeAfter;
        size_t zeroed;
    };
    // The zeroed index is roundsRecorded minus one, clamped to 0: round 3 zeroes index 2, rounds 0
    // and -4 zero index 0. The list grows with zeros to hold that index, so 25 grows twenty
    // entries to 25 and an empty list to one; roundsRecorded ends at 1 in each case.
    const Case cases[] = {
        {3, 20, 20, 2},
        {25, 20, 25, 24},
        {0, 20, 20, 0},
        {-4, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CPGameData data;
        data.roundsRecorded = c.roundsRecorded;
        data.roundTimes.assign(c.sizeBefore, 5.0f);
        data.ResetRoundTimes();
        std::vector<float> expected(c.sizeBefore, 5.0f);
        expected.resize(c.sizeAfter, 0.0f);
        // Other entries keep their 5.0 fill; only the running round's slot is zeroed.
        expected[c.zeroed] = 0.0f;
        EXPECT_EQ(data.roundTimes, expected) << c.roundsRecorded;
        EXPECT_EQ(data.roundsRecorded, 1);
    }
}

// Round r reads roundTimes[r-1]; round 0 and rounds past the list read 0 rather than indexing out
// of range.
TEST(CPGameData, RoundsOutsideTheListReadZero)
{
    CPGameData data;
    data.roundTimes = {4.0f, 6.0f};
    EXPECT_EQ(data.GetRoundTime(1), 4.0f);
    EXPECT_EQ(data.GetRoundTime(2), 6.0f);
    EXPECT_EQ(data.GetRoundTime(0), 0.0f);
    EXPECT_EQ(data.GetRoundTime(3), 0.0f);
}

TEST(CPGameData, AnAbsentTextIsEnteredEmpty)
{
    CPGameData data;
    data.texts["gun"] = "Machine gun";
    EXPECT_EQ(data.GetText("gun"), "Machine gun");
    EXPECT_EQ(data.GetText("gun_desc"), "");
    // Reading an absent key returns an empty string and also inserts that key into texts.
    EXPECT_EQ(data.texts.count("gun_desc"), 1u);
}

// Levels 1 to 10 map to bestTimes[level-1]; any other level, negatives included, yields nullptr.
TEST(CPGameData, BestTimesBelongToLevelsOneToTen)
{
    CPGameData data;
    EXPECT_EQ(data.GetBestTime(0), nullptr);
    EXPECT_EQ(data.GetBestTime(1), &data.bestTimes[0]);
    EXPECT_EQ(data.GetBestTime(10), &data.bestTimes[9]);
    EXPECT_EQ(data.GetBestTime(11), nullptr);
    EXPECT_EQ(data.GetBestTime(-1), nullptr);
}

// Same comma join as Joined, over entry names, so a table's order compares as one string.
std::string Names(const std::vector<ScoreEntry>& table)
{
    std::string text;
    for (const ScoreEntry& entry : table) text += (text.empty() ? "" : ",") + entry.name;
    return text;
}

// Seven results in no order of time; the slowest is "g".
class SevenResults : public ::testing::Test {
protected:
    SevenResults()
    {
        // Fields are name, minutes, seconds, hundredths: d at 1:10.50 is slower than b at 1:10.00,
        // and e at 0:59.99 is fastest, so by time they run e,b,d,f,a,c,g.
        const ScoreEntry results[] = {
            {"a", 1, 30, 0}, {"b", 1, 10, 0}, {"c", 2, 0, 0},  {"d", 1, 10, 50},
            {"e", 0, 59, 99}, {"f", 1, 20, 0}, {"g", 3, 0, 0},
        };
        // Each of the seven fits while the table has room, so every call reports it entered.
        for (const ScoreEntry& result : results) {
            EXPECT_TRUE(data.CheckPlayerRecords(kRace, result));
        }
    }

    static const int kRace = 3;
    CPGameData data;
};

TEST_F(SevenResults, AreKeptInTheOrderEntered)
{
    // Tables for races 1 to kRace exist after the first result for race 3, indexed by race minus
    // one.
    ASSERT_EQ(data.scoreTables.size(), 3u) << "the race's table is made on first use";
    EXPECT_EQ(Names(data.scoreTables[kRace - 1]), "a,b,c,d,e,f,g");
}

TEST_F(SevenResults, AnEighthEntersOnlyByBeatingOne)
{
    struct Case {
        ScoreEntry result;
        bool entered;
        const char* table;
    };
    // Seven entries fill the table: a newcomer enters only if strictly faster than the slowest,
    // which it displaces, and lands in time order, so 1:10.49 goes between b's 1:10.00 and d's
    // 1:10.50. A tie with g's 3:00.00 is refused, yet even a refused result leaves the full table
    // sorted by time.
    const Case cases[] = {
        {{"slow", 3, 0, 1}, false, "e,b,d,f,a,c,g"},
        {{"hundredth", 1, 10, 49}, true, "e,b,hundredth,d,f,a,c"},
        {{"equal to the slowest", 3, 0, 0}, false, "e,b,d,f,a,c,g"},
        {{"best", 0, 0, 1}, true, "best,e,b,d,f,a,c"},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, so every case starts from the same seven in entry order.
        CPGameData copy = data;
        EXPECT_EQ(copy.CheckPlayerRecords(kRace, c.result), c.entered) << c.result.name;
        EXPECT_EQ(Names(copy.scoreTables[kRace - 1]), c.table) << c.result.name;
    }
}

// Each result the score file could not give back, entered into a table
// with room and into a full one, where it would beat every entry or none.
TEST_F(SevenResults, AResultTheScoreFileCannotHoldIsRefusedWithRoomOrWithout)
{
    // Minutes must be at least 0, seconds 0 to 59, hundredths 0 to 99, and the name free of a zero
    // byte; that name is built with an explicit length of nine so the zero byte stays in the
    // string.
    const ScoreEntry refused[] = {
        {"negative minutes", -1, 2, 3},    {"negative seconds", 1, -1, 3},
        {"sixty seconds", 1, 60, 3},       {"negative hundredths", 1, 2, -1},
        {"a hundred hundredths", 1, 2, 100}, {std::string("zero\0byte", 9), 0, 1, 2},
    };
    for (const ScoreEntry& result : refused) {
        CPGameData empty;
        EXPECT_FALSE(empty.CheckPlayerRecords(kRace, result)) << result.name;
        // A refused result makes no table, unlike an accepted one for the same race.
        EXPECT_TRUE(empty.scoreTables.empty()) << result.name;
        CPGameData full = data;
        EXPECT_FALSE(full.CheckPlayerRecords(kRace, result)) << result.name;
        // The full table is not re-sorted either, so refusal comes before any comparison with its
        // entries.
        EXPECT_EQ(Names(full.scoreTables[kRace - 1]), "a,b,c,d,e,f,g") << result.name;
    }
    // An empty name with 0:59.99 is accepted, and minutes have no upper limit short of INT32_MAX.
    CPGameData edge;
    EXPECT_TRUE(edge.CheckPlayerRecords(kRace, ScoreEntry("", 0, 59, 99)));
    EXPECT_TRUE(edge.CheckPlayerRecords(kRace, ScoreEntry("long", INT32_MAX, 0, 0)));
}

TEST(CPGameData, ResultsOutsideRacesOneToHundredAreRefused)
{
    CPGameData data;
    const ScoreEntry result("x", 1, 2, 3);
    // Races outside 1 to 100 are refused before any table is made; race 100 is accepted and grows
    // scoreTables to 100, one per race up to it.
    EXPECT_FALSE(data.CheckPlayerRecords(0, result));
    EXPECT_FALSE(data.CheckPlayerRecords(101, result));
    EXPECT_TRUE(data.scoreTables.empty());
    EXPECT_TRUE(data.CheckPlayerRecords(100, result));
    EXPECT_EQ(data.scoreTables.size(), 100u);
}

} // namespace
