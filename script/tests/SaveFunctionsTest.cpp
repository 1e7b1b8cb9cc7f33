/*
 * Exercises the script save functions SaveGame, LoadGame, DeleteSave, NewPlayer, SetPlayerName and
 * GetSaves against slot files under DATA\Saves. The fixture swaps in a fixed local clock, removes
 * every slot file and the folder, and writes a sentinel file beside the folder. It also fills a
 * CPGameData that it installs as g_pGameData, and its destructor undoes each of these steps. Saves
 * and DescribeSamples turn script listings and ghost samples into text, so whole listings and runs
 * compare as strings.
 */
#include "script/tests/ScriptTest.h"

#include "core/ProblemLog.h"
#include "game/GameLog.h"
#include "game/LocalClock.h"
#include "game/PGameData.h"
#include "game/SaveGames.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

const char* const kSaves = "DATA\\Saves";
const char* const kSentinel = "DATA\\sentinel.cfg";
const char* const kSentinelText = "keep me";

// Zeroes every field, then sets only year, month and day, so every reading of the local clock
// during the tests gives the same date.
void FixedClock(SYSTEMTIME* time)
{
    *time = SYSTEMTIME();
    time->wYear = 2026;
    time->wMonth = 12;
    time->wDay = 11;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    // A file that cannot be opened reads as "(missing)", which tells a missing file apart from an
    // empty one.
    if (!file) return "(missing)";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string SlotPath(int slot)
{
    return std::string(kSaves) + "\\" + SaveSlotFileName(slot);
}

void RemoveSaves()
{
    // RemoveDirectoryA removes only an empty folder, so the slot files go first.
    for (int slot = 0; slot < kSaveSlotCount; ++slot) DeleteFileA(SlotPath(slot).c_str());
    RemoveDirectoryA(kSaves);
}

class SaveFunctions : public ScriptTest {
protected:
    // Swaps in the fixed clock at once and keeps the previous one for the destructor.
    SaveFunctions() : m_previousClock(SetLocalClock(FixedClock))
    {
        RemoveSaves();
        CreateDirectoryA("DATA", nullptr);
        // The sentinel sits one level above the save folder, which is where a name reaching out of
        // that folder would land.
        std::ofstream(kSentinel, std::ios::binary) << kSentinelText;
        data.profileName = "Ann";
        data.carKey = "Bob";
        data.points = 300;
        data.bestTimes[1].bestTime = 75.5f;
        data.bestTimes[1].carModel = "Rex";
        // One ghost sample in race 1 lets the loading tests check that samples come back.
        data.bestTimes[1].ghostSamples = {GhostSample{1.0f, 2.0f, 3.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f}};
        g_pGameData = &data;
    }
    ~SaveFunctions() override
    {
        g_pGameData = nullptr;
        SetLocalClock(m_previousClock);
        RemoveSaves();
        DeleteFileA(kSentinel);
    }

    // The slot count and the six names GetSaves answers, as one text.
    std::string Saves()
    {
        const std::vector<std::string> results =
            Results("local count, names = GetSaves() "
                    "return count .. ':' .. table.concat(names, ',', 1, 6)");
        // Returns empty text when the chunk answered nothing.
        return results.empty() ? std::string() : results[0];
    }

    CPGameData data;

private:
    LocalClockFunction m_previousClock;
};

TEST_F(SaveFunctions, ListSixEmptySlotsWithoutASavesFolder)
{
    // With no folder, each of the six slots lists as an empty name.
    EXPECT_EQ(Saves(), "6:,,,,,");
}

TEST_F(SaveFunctions, SaveIntoTheFirstFreeSlotAndListItsProfile)
{
    // A slot of -1 asks SaveGame for the first free slot: 0 for the first save, then 1 for the
    // next.
    data.saveSlot = -1;
    Results("SaveGame()");
    EXPECT_EQ(data.saveSlot, 0);
    data.profileName = "Cy";
    data.saveSlot = -1;
    Results("SaveGame()");
    EXPECT_EQ(data.saveSlot, 1);
    EXPECT_EQ(Saves(), "6:Ann,Cy,,,,");
    // Deleting slot 0 empties its name without moving Cy.
    Results("DeleteSave('save0.sav')");
    EXPECT_EQ(Saves(), "6:,Cy,,,,");
}

TEST_F(SaveFunctions, LoadAnotherProfilesSaveIntoTheGameData)
{
    data.saveSlot = 4;
    Results("SaveGame()");
    CPGameData loaded;
    loaded.profileName = "Other";
    loaded.points = 5;
    g_pGameData = &loaded;
    // Loading overwrites the profile in use with the saved one and takes the slot from the file
    // name, here 4.
    Results("LoadGame('save4.sav')");
    EXPECT_EQ(loaded.profileName, "Ann");
    EXPECT_EQ(loaded.carKey, "Bob");
    EXPECT_EQ(loaded.saveSlot, 4);
    EXPECT_EQ(loaded.points, 300);
    EXPECT_EQ(loaded.bestTimes[1].carModel, "Rex");
    ASSERT_EQ(loaded.bestTimes[1].ghostSamples.size(), 1u);
}

TEST_F(SaveFunctions, NewPlayerNamesTheCarAndWritesTheFirstSlotKeepingTheProfilesSlot)
{
    data.saveSlot = 3;
    // NewPlayer writes slot 0 while the profile's slot stays 3, and the listing shows the profile
    // name Ann there rather than the car key.
    Results("NewPlayer('Dot')");
    EXPECT_EQ(data.carKey, "Dot");
    EXPECT_EQ(data.saveSlot, 3);
    EXPECT_EQ(Saves(), "6:Ann,,,,,");
}

std::string DescribeSamples(const std::vector<GhostSample>& samples)
{
    std::string text;
    for (const GhostSample& s : samples) {
        // Writes the fields in a fixed order, each through to_string, so that NaN fields compare
        // as equal text.
        const float fields[] = {s.x, s.y, s.z, s.rotationX, s.rotationY, s.rotationZ, s.rotationW, s.time};
        for (float field : fields) text += std::to_string(field) + ",";
        text += "|";
    }
    return text;
}

// A race may hold what no save reads back: ghost samples that are not finite
// or are timed before the start, best times that are not finite or below 0.
// The save leaves them out, one game-log line for each kind, and loads back
// whole; the rest of each run stays.
TEST_F(SaveFunctions, SaveLeavesOutWhatTheLoadWouldRefuseAndLoadsBackWhole)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    const GhostSample first = {1.0f, -2.0f, 3.5f, 0.1f, 0.2f, 0.3f, 0.9f, 0.0f};
    const GhostSample last = {4.0f, 5.0f, -6.0f, 0.4f, -0.5f, 0.6f, 0.7f, 0.3f};
    // Five samples, each refused for one reason: a NaN position, an infinite position, an infinite
    // rotation, a time below 0 and a NaN time.
    const GhostSample refused[] = {
        {kNaN, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.05f},      {1.0f, 2.0f, -kInfinity, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f},
        {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, kInfinity, 0.15f}, {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, -0.25f},
        {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, kNaN},
    };
    data.bestTimes[1].ghostSamples.assign({first});
    data.bestTimes[1].ghostSamples.insert(data.bestTimes[1].ghostSamples.end(), std::begin(refused), std::end(refused));
    data.bestTimes[1].ghostSamples.push_back(last);
    // Races 4, 6 and 8 hold the three refused best times, while race 4 keeps its car model and its
    // sample.
    data.bestTimes[4].bestTime = -0.5f;
    data.bestTimes[4].carModel = "Jeep";
    data.bestTimes[4].ghostSamples = {last};
    data.bestTimes[6].bestTime = kNaN;
    data.bestTimes[8].bestTime = kInfinity;
    data.saveSlot = 2;
    GetGameLog().Clear();
    EXPECT_EQ(Joined("return SaveGame()"), "true");
    EXPECT_EQ(GetGameLog().GetLines(),
              (std::vector<std::string>{
                  "DATA\\Saves\\save2.sav: best times not finite or below 0, saved as none: 3",
                  "DATA\\Saves\\save2.sav: ghost samples not finite or timed before the start, left out: 5"}));
    EXPECT_EQ(Saves(), "6:,,Ann,,,");

    CPGameData loaded;
    g_pGameData = &loaded;
    Results("LoadGame('save2.sav')");
    EXPECT_EQ(loaded.profileName, "Ann");
    EXPECT_EQ(loaded.bestTimes[1].bestTime, 75.5f);
    EXPECT_EQ(DescribeSamples(loaded.bestTimes[1].ghostSamples), DescribeSamples({first, last}));
    // Each refused best time loads back as 0.
    EXPECT_EQ(loaded.bestTimes[4].bestTime, 0.0f);
    EXPECT_EQ(loaded.bestTimes[4].carModel, "Jeep");
    EXPECT_EQ(DescribeSamples(loaded.bestTimes[4].ghostSamples), DescribeSamples({last}));
    EXPECT_EQ(loaded.bestTimes[6].bestTime, 0.0f);
    EXPECT_EQ(loaded.bestTimes[8].bestTime, 0.0f);

    // A second save counts only what the loaded data now holds: one best time and one sample.
    loaded.bestTimes[3].bestTime = -kInfinity;
    loaded.bestTimes[3].ghostSamples = {refused[3], last};
    GetGameLog().Clear();
    Results("SaveGame()");
    EXPECT_EQ(GetGameLog().GetLines(),
              (std::vector<std::string>{
                  "DATA\\Saves\\save2.sav: best times not finite or below 0, saved as none: 1",
                  "DATA\\Saves\\save2.sav: ghost samples not finite or timed before the start, left out: 1"}));
}

// The car key is saved and read back as a file name: one that could reach
// outside the game's folders is refused where it is set, with its line in
// the game log, so the profile saved afterwards still loads.
TEST_F(SaveFunctions, PlayerNamesOutsideTheGameFoldersKeepTheCarKeyAndTheSavedProfileLoads)
{
    data.saveSlot = 2;
    GetGameLog().Clear();
    // In the script source each doubled backslash stands for one, so the first name reaches two
    // folders up.
    const char* const refused[] = {"SetPlayerName('..\\\\..\\\\outside')", "SetPlayerName('C:jeep')",
                                   "NewPlayer('cars\\\\..\\\\..\\\\x')", "NewPlayer('con.txt')"};
    for (const char* call : refused) {
        // SetPlayerName answers nothing when it refuses a name; NewPlayer answers false.
        EXPECT_EQ(Joined("return " + std::string(call)), call[0] == 'N' ? "false" : "") << call;
        EXPECT_EQ(data.carKey, "Bob") << call;
    }
    EXPECT_EQ(GetGameLog().GetLines().size(), 4u);
    // A refused NewPlayer writes no slot.
    EXPECT_EQ(ReadFile(SlotPath(0)), "(missing)");
    Results("SetPlayerName('cars\\\\jeep') SaveGame()");
    CPGameData loaded;
    g_pGameData = &loaded;
    Results("LoadGame('save2.sav')");
    EXPECT_EQ(loaded.profileName + "|" + loaded.carKey, "Ann|cars\\jeep");
}

TEST_F(SaveFunctions, RefuseNamesThatAreNotPlainSaveNames)
{
    data.saveSlot = 0;
    Results("SaveGame()");
    const std::string saved = ReadFile(SlotPath(0));
    const CPGameData before = data;
    data.profileName = "Zed";
    for (const char* call : {"DeleteSave", "LoadGame"}) {
        // Names with folders, a drive, empty text, nil and a string of 1048576 characters are each
        // passed to both calls.
        for (const char* name : {"'..\\\\sentinel.cfg'", "'a\\\\b.sav'", "'C:x'", "''", "nil", "string.rep('x', 1048576)"}) {
            Results(std::string(call) + "(" + name + ")");
            EXPECT_EQ(ReadFile(kSentinel), kSentinelText) << call << " " << name;
            EXPECT_EQ(ReadFile(SlotPath(0)), saved) << call << " " << name;
            EXPECT_EQ(data.profileName, "Zed") << call << " " << name;
        }
    }
    // The slot is compared with a copy taken before the calls, since a load would have set it.
    EXPECT_EQ(data.saveSlot, before.saveSlot);
}

TEST_F(SaveFunctions, DoNothingWithoutGameData)
{
    g_pGameData = nullptr;
    // Without game data none of the three calls writes a slot.
    Results("SaveGame() NewPlayer('Dot') LoadGame('save0.sav')");
    EXPECT_EQ(Saves(), "6:,,,,,");
}

} // namespace
