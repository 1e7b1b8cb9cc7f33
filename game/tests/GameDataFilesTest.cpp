/*
 * Exercises CPGameData's loading of the player, coefficient and mission text files, and its saving
 * and loading of the scrambled binary score tables, against fixture files written under the
 * current directory. Most tests are table-driven: place a fixture or delete it when it is marked
 * missing, clear the game log, run one loader on a fresh CPGameData seeded with sentinel values,
 * then compare a flattened description and the file-and-line prefixes of the logged refusals.
 * Score tests also cover pack archives, damaged files kept beside new scores, and read or write
 * failures injected through ScopedFileSystem. Every path is relative, so tests that change
 * directory clean up before asserting.
 */
#include "game/PGameData.h"
#include "game/PLevel.h"

#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PackArchiveFile.h"
#include "core/ProblemLog.h"
#include "core/Settings.h"
#include "core/tests/FileTestSupport.h"
#include "game/GameLog.h"
#include "game/tests/GameFileFixtures.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The expected log lines quote these spellings, so "DATA" and "Data" must stay as written for the
// strings to match.
const char* const kPlayerData = "DATA\\player.dat";
const char* const kCoefficients = "DATA\\coeff.dat";
// LoadMissionInfo is given only this bare name, while the fixture lies at kMission, and its log
// lines name the full path.
const char* const kMissionName = "mission1.txt";
const char* const kMission = "Data\\Levels\\mission1.txt";
const char* const kScores = "Data\\scores.dat";

// A fresh game folder, entered while this lives; on leaving, its "Data"
// folder and the game folder are removed, once the test has deleted the
// files it made there.
class EnteredGameFolder {
public:
    // A failed CreateDirectoryA, for example when the folder already exists, is ignored; only the
    // directory change decides Entered(), which each test asserts before going on.
    explicit EnteredGameFolder(const char* name) : m_name(name), m_entered(false)
    {
        CreateDirectoryA(name, nullptr);
        m_entered = SetCurrentDirectoryA(name) != FALSE;
    }
    // Does nothing if the folder was never entered, so it cannot climb out of or remove folders
    // from the wrong directory. RemoveDirectoryA only removes empty folders, so any file the test
    // left behind makes both removals fail quietly. "Data" goes first, and the game folder is
    // removed only after leaving it, because it cannot be removed while it is current.
    ~EnteredGameFolder()
    {
        if (!m_entered) return;
        RemoveDirectoryA("Data");
        SetCurrentDirectoryA("..");
        RemoveDirectoryA(m_name);
    }
    // A copy would run the destructor twice and step up two directories.
    EnteredGameFolder(const EnteredGameFolder&) = delete;
    EnteredGameFolder& operator=(const EnteredGameFolder&) = delete;

    bool Entered() const { return m_entered; }

private:
    // Only the pointer is held, so the name must outlive this object; the tests pass string
    // literals.
    const char* m_name;
    bool m_entered;
};

// A fixture file's bytes; a missing one is not written at all.
struct FileBytes {
    // Both constructors are implicit, so case tables can give a literal or a std::string wherever
    // a FileBytes is wanted.
    FileBytes(const char* text) : present(true), bytes(text) {}
    FileBytes(std::string text) : present(true), bytes(std::move(text)) {}
    // The bytes of a missing file stay empty and are never written.
    static FileBytes Missing()
    {
        FileBytes file("");
        file.present = false;
        return file;
    }

    bool present;
    std::string bytes;
};

// Deleting first matters for missing cases: without it the file from the previous case would still
// be read. Deleting a file that is not there fails harmlessly.
void PlaceFixture(const char* path, const FileBytes& file)
{
    DeleteFileA(path);
    if (file.present) WriteFixture(path, file.bytes);
}

std::vector<std::string> LoggedPlaces()
{
    std::vector<std::string> places;
    for (const std::string& line : GetGameLog().GetLines()) places.push_back(line.substr(0, line.find(':')));
    return places;
}

TEST(PlayerDataFile, FillsBothSetupsAndFallsBackToEmptySlots)
{
    CarSettings generated;
    generated.weapons[0] = "gun";
    generated.weapons[2] = "rocket";
    generated.equipment[0] = "shield";
    generated.bumper = "bump";
    generated.engine = "eng";
    generated.armor = "arm";
    generated.superWeapon = "super";
    generated.superWeaponCount = 2;
    // Every slot blank and the count 0. Going by the expected strings, the layout is weapons,
    // equipment, bumper, engine, armor, super weapon*count, then mine.
    const std::string empty = ",,|,||||*0|";
    // Shows that a line longer than a typical fixed buffer is read whole, not cut.
    const std::string longKey(2048, 'k');
    // The count's line, refused when it is there and holds no number; a
    // file that ends before it has none to refuse.
    const std::vector<std::string> countRefused = {"DATA\\player.dat line 9"};
    struct Case {
        const char* what;
        FileBytes file;
        std::string setup;
        std::vector<std::string> logged;
    };
    // Traced from the cases, the file's lines are three weapons, mine, armor, bumper, engine,
    // super weapon, its count, then two equipment slots. "none" on the mine line reads as empty.
    // Blank lines are skipped ("a\n\nb\n" gives weapons a,b,), while NUL and a bare CR each end a
    // line. A missing and an empty file both leave every slot blank and log nothing.
    const Case cases[] = {
        {"generated", PlayerDataText(generated), "gun,,rocket|shield,|bump|eng|arm|super*2|", {}},
        {"none", "a\nb\nc\nnone\narm\nbump\neng\nsup\nnone\ne1\ne2\n", "a,b,c|e1,e2|bump|eng|arm|sup*0|",
         countRefused},
        {"missing", FileBytes::Missing(), empty, {}},
        {"empty", "", empty, {}},
        {"cut mid-line", "a\nb\nc\nm\nar", "a,b,c|,|||ar|*0|m", {}},
        {"short", "a\n\nb\n", "a,b,|,||||*0|", {}},
        {"count not a number", "a\nb\nc\nm\nr\nu\ne\ns\nx7\nq1\nq2\n", "a,b,c|q1,q2|u|e|r|s*0|m", countRefused},
        {"count with trailing text", "a\nb\nc\nm\nr\nu\ne\ns\n7x\nq1\nq2\n", "a,b,c|q1,q2|u|e|r|s*0|m",
         countRefused},
        {"count in hexadecimal", "a\nb\nc\nm\nr\nu\ne\ns\n0x7\nq1\nq2\n", "a,b,c|q1,q2|u|e|r|s*0|m",
         countRefused},
        {"NUL bytes", Bytes("a\0b\nc\n"), "a,b,c|,||||*0|", {}},
        {"2 KB line", longKey + "\nb\n", longKey + ",b,|,||||*0|", {}},
        {"CR-only ends", "a\rb\rc\r", "a,b,c|,||||*0|", {}},
    };
    // Each case gets a fresh CPGameData and a cleared log, so expectations never see an earlier
    // case's state.
    for (const Case& c : cases) {
        PlaceFixture(kPlayerData, c.file);
        GetGameLog().Clear();
        CPGameData data;
        // Seeding "old" into both setups proves that loading clears slots the file does not fill
        // rather than leaving them as they were.
        data.editedSetup.weapons[0] = "old";
        data.activeSetup.mine = "old";
        data.LoadPlayerData();
        // Both setups must come out the same from one load.
        EXPECT_EQ(Describe(data.editedSetup), c.setup) << c.what;
        EXPECT_EQ(Describe(data.activeSetup), c.setup) << c.what;
        EXPECT_EQ(LoggedPlaces(), c.logged) << c.what;
    }
    DeleteFileA(kPlayerData);
}

// Default stream formatting prints 9.0f as "9" and 0.5f as "0.5", which the expected strings rely
// on.
std::string Coefficients(const CPGameData& data)
{
    std::ostringstream out;
    out << data.coeffA << "," << data.coeffB << "," << data.coeffC << "," << data.coeffD;
    return out.str();
}

// "1\n2\n3\n4\n" giving "1,3,2,4" shows that the lines fill coeffA, coeffC, coeffB, coeffD in that
// order. All four become 1 only when g_cam_speed is 1 and difficultyFlag is set; either alone
// still reads the file.
TEST(CoefficientsFile, LoadsInFileOrderOrAllOneOnTheDifficultSetting)
{
    struct Case {
        const char* what;
        FileBytes file;
        int camSpeed;
        bool difficult;
        const char* coefficients;
    };
    // Without a newline inside its 2048 bytes, this line is read as one field that is no number,
    // so coeffA keeps its preset 9.
    const std::string longLine(2048, 'x');
    const Case cases[] = {
        {"stored a, c, b, d", "1\n2\n3\n4\n", 0, false, "1,3,2,4"},
        {"generated", CoefficientsText(0.5f, 1.5f, 2.5f, 3.5f), 0, false, "0.5,1.5,2.5,3.5"},
        {"difficult setting", "1\n2\n3\n4\n", 1, true, "1,1,1,1"},
        {"cam_speed alone", "1\n2\n3\n4\n", 1, false, "1,3,2,4"},
        {"difficulty flag alone", "1\n2\n3\n4\n", 0, true, "1,3,2,4"},
        {"missing", FileBytes::Missing(), 0, false, "9,9,9,9"},
        {"empty", "", 0, false, "9,9,9,9"},
        {"short", "1\n2\n", 0, false, "1,9,2,9"},
        {"not a number", "x\n2\n3\n4\n", 0, false, "9,3,2,4"},
        {"cut mid-line", "1\n2\n3\n4", 0, false, "1,3,2,4"},
        {"NUL bytes", Bytes("1\0002\n3\n4\n"), 0, false, "1,3,2,4"},
        {"2 KB line", longLine + "\n2\n3\n4\n", 0, false, "9,3,2,4"},
        {"CR-only ends", "1\r2\r3\r4\r", 0, false, "1,3,2,4"},
    };
    // g_cam_speed is a global that the difficult case changes, so it is saved here and restored
    // after the loop for later tests.
    const int camSpeed = g_cam_speed;
    for (const Case& c : cases) {
        PlaceFixture(kCoefficients, c.file);
        CPGameData data;
        // Presetting 9 makes any field the loader leaves alone show as "9", e.g. "short" gives
        // "1,9,2,9": only a and c were read.
        data.coeffA = data.coeffB = data.coeffC = data.coeffD = 9.0f;
        g_cam_speed = c.camSpeed;
        data.difficultyFlag = c.difficult;
        data.LoadCoefficients();
        EXPECT_EQ(Coefficients(data), c.coefficients) << c.what;
    }
    g_cam_speed = camSpeed;
    DeleteFileA(kCoefficients);
}

// The game log's lines, each cut to the file and line it names.
// Lines are a, c, b and d; the C library would read "0x3" as 3 and "4x"
// as 4.
TEST(CoefficientsFile, RefusesTextThatIsNoFiniteDecimalNumberWithFileAndLine)
{
    const struct {
        const char* file;
        const char* coefficients;
        std::vector<std::string> logged;
    } cases[] = {
        {"nan\n2\n\n-inf\n1e39\n", "9,9,2,9",
         {"DATA\\coeff.dat line 1", "DATA\\coeff.dat line 4", "DATA\\coeff.dat line 5"}},
        {"0x3\n2\n4x\n\n1.5e0\n", "9,9,2,1.5", {"DATA\\coeff.dat line 1", "DATA\\coeff.dat line 3"}},
    };
    for (const auto& c : cases) {
        PlaceFixture(kCoefficients, c.file);
        GetGameLog().Clear();
        CPGameData data;
        data.coeffA = data.coeffB = data.coeffC = data.coeffD = 9.0f;
        data.LoadCoefficients();
        EXPECT_EQ(Coefficients(data), c.coefficients) << c.file;
        EXPECT_EQ(LoggedPlaces(), c.logged) << c.file;
    }
    DeleteFileA(kCoefficients);
}

// Gives each name a cumulative range; {a,30},{b,70} becomes a 0-30 and b 30-100, as Describe
// prints them.
std::vector<WeightedName> Weighted(std::vector<std::pair<const char*, int>> entries)
{
    std::vector<WeightedName> list;
    int sum = 0;
    for (const auto& entry : entries) {
        WeightedName name;
        name.name = entry.first;
        name.low = sum;
        sum += entry.second;
        name.high = sum;
        list.push_back(name);
    }
    return list;
}

EnemySourceRecord Record(float value, int a, int b, int c, std::vector<WeightedName> enemies,
                         int chance, std::vector<WeightedName> bonuses)
{
    EnemySourceRecord record;
    record.value = value;
    record.numbers[0] = a;
    record.numbers[1] = b;
    record.numbers[2] = c;
    record.enemyKinds = enemies;
    record.bonusChance = chance;
    record.bonusKinds = bonuses;
    return record;
}

TEST(MissionFile, ReadsCheckpointRecordsAndSourcesAtTheLevelsPoints)
{
    // The second record has no enemy kinds, which checks that an empty list survives the round
    // trip.
    const std::vector<EnemySourceRecord> records = {
        Record(1.5f, 2, 3, 4, Weighted({{"a", 30}, {"b", 70}}), 25, Weighted({{"h", 100}})),
        Record(0.0f, 0, 0, 0, {}, 10, Weighted({{"x", 5}})),
    };
    // Per entry: source point, source name, on flag, value and weights. "p9" is not among the
    // level's points and is dropped; "yes" reads as on.
    const std::vector<MissionSourceLine> sources = {
        {"p1", "s1", "1", 0.5f, Weighted({{"z", 100}})},
        {"p2", "s1", "0", 2.0f, Weighted({{"z", 50}, {"y", 50}})},
        {"p9", "s2", "1", 1.0f, {}},
        {"p2", "s2", "yes", 1.0f, {}},
    };
    // Records are joined by " / " in the form value|three numbers|enemy ranges|bonus chance|bonus
    // ranges.
    const std::string generatedRecords = "1.5|2,3,4|a:0-30;b:30-100|25|h:0-100 / 0|0,0,0||10|x:0-5";
    const std::string generatedSources =
        "s1=1,2,3,on,0.5,z:0-100 / s1=4,5,6,off,2,z:0-50;y:50-100 / s2=4,5,6,on,1,";
    // The seeded "old" source at a default point. A missing file leaves it in place while still
    // clearing the seeded record, whereas an empty file clears both.
    const std::string oldSources = "old=0,0,0,off,0,";
    const std::string longName(2048, 'n');
    struct Case {
        const char* what;
        FileBytes file;
        bool withLevel;
        std::string records;
        std::string sources;
    };
    // Record lines are space-separated: value, three whole numbers, enemy list, chance, bonus
    // list; list items are name,weight joined by ';'. A negative or absent weight counts as 0, a
    // sum past 2147483647 stops there, and a field that is no number reads as 0. NUL or a bare CR
    // ends a line before the "sources" header.
    const Case cases[] = {
        {"generated", MissionText(records, sources, true), true, generatedRecords, generatedSources},
        {"no level", MissionText(records, sources, true), false, generatedRecords, ""},
        {"no sources line", MissionText(records, sources, false), true, generatedRecords, ""},
        {"missing", FileBytes::Missing(), true, "", oldSources},
        {"empty", "", true, "", ""},
        {"short line", "1 2\n", true, "1|2,0,0||0|", ""},
        {"negative and missing weights", "1 2 3 4 a,-5;b,10 50 c\n", true,
         "1|2,3,4|a:0-0;b:0-10|50|c:0-0", ""},
        {"weights beyond 32 bits", "1 2 3 4 a,2000000000;b,2000000000 0 c,1\n", true,
         "1|2,3,4|a:0-2000000000;b:2000000000-2147483647|0|c:0-1", ""},
        {"not numbers", "x y z w a,q 5x b,1\n", true, "0|0,0,0|a:0-0|0|b:0-1", ""},
        {"cut mid-line", "1 2 3 4 a,30;b,7", true, "1|2,3,4|a:0-30;b:30-37|0|", ""},
        {"NUL bytes", Bytes("1 2 3 4 a,10 5 b,1\0sources\np1 s 1 1 z,1\n"), true,
         "1|2,3,4|a:0-10|5|b:0-1", "s=1,2,3,on,1,z:0-1"},
        {"2 KB line", "1 2 3 4 " + longName + ",5 0 b,1\n", true, "1|2,3,4|" + longName + ":0-5|0|b:0-1",
         ""},
        {"CR-only ends", "1 2 3 4 a,10 5 b,1\rsources\rp1 s 1 1 z,1\r", true,
         "1|2,3,4|a:0-10|5|b:0-1", "s=1,2,3,on,1,z:0-1"},
    };
    for (const Case& c : cases) {
        PlaceFixture(kMission, c.file);
        CPGameData data;
        // Seeds a record and a source so the expectations show what loading clears and what it
        // keeps.
        data.missionRecords.push_back(EnemySourceRecord());
        data.enemySources["old"].push_back(EnemySourcePoint());
        // The level is never passed to LoadMissionInfo; whether one exists during the call still
        // decides if sources are read, as the "no level" case shows. It is deleted right after
        // loading, so it never outlives a case.
        CPLevel* level = c.withLevel ? new CPLevel : nullptr;
        if (level) {
            level->sourcePoints["p1"] = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
            level->sourcePoints["p2"] = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
        }
        data.LoadMissionInfo(kMissionName);
        delete level;
        EXPECT_EQ(Describe(data.missionRecords), c.records) << c.what;
        EXPECT_EQ(Describe(data.enemySources), c.sources) << c.what;
    }
    DeleteFileA(kMission);
}

// Each refused field is logged once, weights and whole numbers included.
TEST(MissionFile, RefusesTextThatIsNoFiniteDecimalNumberWithFileAndLine)
{
    const struct {
        const char* file;
        const char* records;
        const char* sources;
        std::vector<std::string> logged;
    } cases[] = {
        {"nan 1 2 3 a,1 5 b,1\n// note\nsources\np1 s 1 inf z,1\n", "0|1,2,3|a:0-1|5|b:0-1", "s=1,2,3,on,0,z:0-1",
         {"Data\\Levels\\mission1.txt line 1", "Data\\Levels\\mission1.txt line 4"}},
        {"2.5 0x2 -4 3 a,1x 5 b,+2\nsources\np1 s 1 4x z,0x1\n", "2.5|0,-4,3|a:0-0|5|b:0-2", "s=1,2,3,on,0,z:0-0",
         {"Data\\Levels\\mission1.txt line 1", "Data\\Levels\\mission1.txt line 1",
          "Data\\Levels\\mission1.txt line 3", "Data\\Levels\\mission1.txt line 3"}},
    };
    for (const auto& c : cases) {
        PlaceFixture(kMission, c.file);
        GetGameLog().Clear();
        // A level on the stack, with only p1, is alive for the whole load.
        CPLevel level;
        level.sourcePoints["p1"] = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        CPGameData data;
        data.LoadMissionInfo(kMissionName);
        EXPECT_EQ(Describe(data.missionRecords), c.records) << c.file;
        EXPECT_EQ(Describe(data.enemySources), c.sources) << c.file;
        EXPECT_EQ(LoggedPlaces(), c.logged) << c.file;
    }
    DeleteFileA(kMission);
}

TEST(ScoresFile, HoldsEveryEntryAsTableIndexNameAndTime)
{
    CPGameData data;
    // The race number is one-based and the table index zero-based: race 2 fills table 1, and race
    // 1 fills table 0.
    data.CheckPlayerRecords(2, ScoreEntry("Al", 1, 2, 3));
    data.CheckPlayerRecords(1, ScoreEntry("Bea", 0, 59, 7));
    data.CheckPlayerRecords(2, ScoreEntry("", 4, 5, 6));
    // In the current directory, so the file lands next to the other fixtures.
    CreateDirectoryA("Data", nullptr);
    ASSERT_TRUE(data.SaveScores());

    std::vector<std::vector<ScoreEntry>> tables;
    ASSERT_TRUE(ReadScoresFile(kScores, tables));
    ASSERT_EQ(tables.size(), 2u);
    ASSERT_EQ(tables[0].size(), 1u);
    ASSERT_EQ(tables[1].size(), 2u);
    EXPECT_EQ(tables[0][0].name, "Bea");
    EXPECT_EQ(tables[1][0].name, "Al");
    EXPECT_EQ(tables[1][0].hundredths, 3);
    EXPECT_EQ(tables[1][1].name, "");
    EXPECT_EQ(tables[1][1].minutes, 4);

    CPDataFile file(kScores, true);
    ASSERT_EQ(file.Load(), S_OK);
    const unsigned char first[] = {0, 0, 0, 0, 3, 0, 0, 0, 'B', 'e', 'a', 0, 0, 0, 0,
                                   59, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    // One record is 4 bytes each for table index and name length, then the name, then 12 bytes of
    // time: "Bea" makes 23, "Al" 22 and the empty name 20.
    ASSERT_EQ(file.GetDataSize(), 23u + 22u + 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), sizeof(first)),
              std::string(reinterpret_cast<const char*>(first), sizeof(first)));
    // CPDataFile opened with true yields the plain bytes above, while the raw file on disk must
    // differ from them.
    EXPECT_NE(ReadFileBytes(kScores).substr(0, 8), std::string("\0\0\0\0\3\0\0\0", 8))
        << "the file is stored scrambled";
}

// A game whose data is only in a pack archive has no "Data" folder to write
// its scores into: saving them makes it.
TEST(ScoresFile, AreSavedWhereNoDataFolderExists)
{
    // In a new empty folder there is no "Data" folder, so SaveScores must create it.
    const EnteredGameFolder folder("scores-without-data");
    ASSERT_TRUE(folder.Entered());
    CPGameData data;
    data.CheckPlayerRecords(1, ScoreEntry("Al", 1, 2, 3));
    const bool saved = data.SaveScores();
    std::vector<std::vector<ScoreEntry>> tables;
    const bool read = ReadScoresFile(kScores, tables);
    // Deleted before any assertion so a failure cannot leave the file behind and stop the folder
    // from being removed.
    DeleteFileA(kScores);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(read);
    EXPECT_EQ(tables.at(0).at(0).name, "Al");
}

// A number of the score file: 4 bytes, little-endian.
std::string ScoreInt(int32_t value)
{
    // Converting to unsigned makes the shifts well defined for negatives; ScoreInt(-1) gives four
    // 0xFF bytes.
    const uint32_t bits = static_cast<uint32_t>(value);
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
    return bytes;
}

// One record as the format lays it out: table index, name length, name
// bytes, minutes, seconds, hundredths.
std::string ScoreRecord(int32_t table, const std::string& name, int32_t minutes = 1, int32_t seconds = 2,
                        int32_t hundredths = 3)
{
    // E.g. ScoreRecord(0, "Bea", 0, 59, 7) is 4 + 4 + 3 + 12 = 23 bytes.
    return ScoreInt(table) + ScoreInt(static_cast<int32_t>(name.size())) + name + ScoreInt(minutes) +
           ScoreInt(seconds) + ScoreInt(hundredths);
}

std::string Repeated(const std::string& bytes, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) all += bytes;
    return all;
}

// "table:name m.s.h,..." for every table that holds entries, joined by "|".
std::string DescribeTables(const std::vector<std::vector<ScoreEntry>>& tables)
{
    std::string text;
    for (size_t table = 0; table < tables.size(); ++table) {
        if (tables[table].empty()) continue;
        if (!text.empty()) text += "|";
        text += std::to_string(table) + ":";
        for (const ScoreEntry& entry : tables[table]) {
            // A table's text ends in ':' only before its first entry, so a comma goes before every
            // later one.
            if (text.back() != ':') text += ",";
            text += entry.name + " " + std::to_string(entry.minutes) + "." + std::to_string(entry.seconds) + "." +
                    std::to_string(entry.hundredths);
        }
    }
    return text;
}

// The pack tool packs files as they lie on disk, so the score file goes in
// with its own scrambling under the archive's.
TEST(ScoresFile, ReadFromAPackArchiveAsFromTheDataFolder)
{
    const EnteredGameFolder folder("scores-in-pack");
    ASSERT_TRUE(folder.Entered());
    CPGameData written;
    written.CheckPlayerRecords(3, ScoreEntry("Al", 1, 2, 3));
    written.CheckPlayerRecords(1, ScoreEntry("Bea", 0, 59, 7));
    written.CheckPlayerRecords(3, ScoreEntry("Cy", 4, 0, 98));
    const bool saved = written.SaveScores();
    PackArchiveWriter archive;
    std::vector<std::string> unreadable;
    // Only the score file is in "Data", so exactly one file should be packed.
    const int packed = archive.AddFolder("Data", unreadable);
    const HRESULT archived = archive.Save("data.pak");
    // The loose file and folder are removed so LoadScores can only find the scores through the
    // registered archive.
    DeleteFileA(kScores);
    RemoveDirectoryA("Data");
    const bool registered = RegisterPackArchiveFile("data.pak");
    CPGameData read;
    const bool loaded = read.LoadScores();
    // Emptying the archive list keeps later tests from reading through a pack that is about to be
    // deleted.
    GetPackArchiveList().clear();
    DeleteFileA("data.pak");

    ASSERT_TRUE(saved);
    EXPECT_EQ(packed, 1);
    ASSERT_EQ(archived, S_OK);
    ASSERT_TRUE(registered);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(DescribeTables(read.scoreTables), "0:Bea 0.59.7|2:Al 1.2.3,Cy 4.0.98");
}

// A damaged file keeps the whole records before the damage.
TEST(ScoresFile, ReadBackWhatTheFormatHoldsAndOfADamagedFileTheRecordsBeforeTheDamage)
{
    const std::string bea = ScoreRecord(0, "Bea", 0, 59, 7);
    // The expected string for a full table lists seven entries, so that is the table size these
    // cases assume.
    const std::string full = Repeated(ScoreRecord(4, "x"), CPGameData::kScoreTableSize);
    struct Case {
        const char* what;
        FileBytes file;
        bool read;
        std::string tables;
    };
    // Missing and empty files both read as success with no entries. A read fails on a table index
    // outside 0 to kScoredRaces-1, a lower index after a higher one, a table over its size,
    // leftover or cut bytes, a name length past the end or below zero, a zero byte in a name, or
    // times outside minutes >= 0, seconds 0-59 and hundredths 0-99; the whole records before the
    // fault are kept.
    const Case cases[] = {
        {"missing", FileBytes::Missing(), true, ""},
        {"empty", "", true, ""},
        {"two tables", bea + ScoreRecord(1, "Al") + ScoreRecord(1, "", 4, 5, 6), true,
         "0:Bea 0.59.7|1:Al 1.2.3, 4.5.6"},
        {"the last table", ScoreRecord(CPGameData::kScoredRaces - 1, "Al"), true, "99:Al 1.2.3"},
        {"a full table", full, true, "4:x 1.2.3,x 1.2.3,x 1.2.3,x 1.2.3,x 1.2.3,x 1.2.3,x 1.2.3"},
        {"one past the last table", bea + ScoreRecord(CPGameData::kScoredRaces, "Al"), false, "0:Bea 0.59.7"},
        {"a negative table", "\xFF\xFF\xFF\xFF" + bea.substr(4), false, ""},
        {"tables out of order", ScoreRecord(1, "Al") + bea, false, "1:Al 1.2.3"},
        {"one entry too many", full + ScoreRecord(4, "y"), false,
         "4:x 1.2.3,x 1.2.3,x 1.2.3,x 1.2.3,x 1.2.3,x 1.2.3,x 1.2.3"},
        {"cut by a byte", bea + ScoreRecord(2, "Al") + bea.substr(0, bea.size() - 1), false,
         "0:Bea 0.59.7|2:Al 1.2.3"},
        {"a stray byte after a record", bea + "\x01", false, "0:Bea 0.59.7"},
        {"a name past the end", bea + ScoreInt(0) + ScoreInt(40) + "Bea" + Repeated(ScoreInt(0), 3), false,
         "0:Bea 0.59.7"},
        {"a negative name length", ScoreInt(0) + "\xFE\xFF\xFF\xFF" + Repeated(ScoreInt(0), 3), false, ""},
        // Times and names that WriteScores never leaves.
        {"the last second and hundredth", ScoreRecord(7, "Al", 0, 59, 99), true, "7:Al 0.59.99"},
        {"negative minutes", bea + ScoreRecord(1, "Al", -1, 2, 3), false, "0:Bea 0.59.7"},
        {"negative seconds", bea + ScoreRecord(1, "Al", 1, -1, 3), false, "0:Bea 0.59.7"},
        {"sixty seconds", bea + ScoreRecord(1, "Al", 1, 60, 3), false, "0:Bea 0.59.7"},
        {"negative hundredths", bea + ScoreRecord(1, "Al", 1, 2, -1), false, "0:Bea 0.59.7"},
        {"a hundred hundredths", bea + ScoreRecord(1, "Al", 1, 2, 100), false, "0:Bea 0.59.7"},
        {"a name holding a zero byte", bea + ScoreRecord(1, Bytes("A\0l")), false, "0:Bea 0.59.7"},
    };
    CreateDirectoryA("Data", nullptr);
    for (const Case& c : cases) {
        DeleteFileA(kScores);
        // Written scrambled, as SaveScores leaves files, so LoadScores decodes the case's plain
        // bytes.
        if (c.file.present) {
            CPDataFileWriter scrambled(kScores, true);
            scrambled.Write(c.file.bytes.data(), c.file.bytes.size());
            ASSERT_EQ(scrambled.Save(), S_OK);
        }
        CPGameData data;
        // The entry held before loading is absent from every expected result, so loading replaces
        // the tables even when it fails.
        data.CheckPlayerRecords(3, ScoreEntry("held", 9, 9, 9));
        EXPECT_EQ(data.LoadScores(), c.read) << c.what;
        EXPECT_EQ(DescribeTables(data.scoreTables), c.tables) << c.what;
    }
    DeleteFileA(kScores);
}

// Scores read from a file cut inside its fourth record: the three whole
// records are held, and the file is the only copy of the rest.
class DamagedScoresFile : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA("Data", nullptr);
        // Three whole records of 22, 23 and 22 bytes, then the first 20 of Dee's 23 bytes, which
        // cuts into its last number.
        damaged = ScoreRecord(0, "Al", 2, 3, 4) + ScoreRecord(0, "Bea", 1, 5, 9) + ScoreRecord(5, "Cy", 0, 48, 1);
        damaged += ScoreRecord(5, "Dee", 3, 1, 2).substr(0, 20);
        WriteScrambled(kScores, damaged);
        GetGameLog().Clear();
    }
    void TearDown() override
    {
        // The "Data" folder is left in place for the other score tests.
        for (const char* path : {kScores, kKept, kKeptSecond}) DeleteFileA(path);
    }

    static void WriteScrambled(const char* path, const std::string& bytes)
    {
        CPDataFileWriter writer(path, true);
        writer.Write(bytes.data(), bytes.size());
        ASSERT_EQ(writer.Save(), S_OK);
    }

    // The file as it was stored lies beside the new one, and the game log
    // names both.
    static void ExpectKeptBesideAndLogged(const std::string& stored)
    {
        // Compares raw bytes, so the copy must be the stored file unchanged, still scrambled.
        EXPECT_EQ(ReadFileBytes(kKept), stored);
        ASSERT_EQ(GetGameLog().GetLines().size(), 1u);
        EXPECT_EQ(GetGameLog().GetLines()[0],
                  "Data\\scores.dat: read as damaged; kept as Data\\scores.dat.damaged before it is written over");
    }

    // The name of the copy-th file kept beside the damaged one.
    static std::string KeptCopy(int copy) { return kKept + (copy == 1 ? std::string() : std::to_string(copy)); }

    static const char* const kKept;
    static const char* const kKeptSecond;
    std::string damaged;
};

const char* const DamagedScoresFile::kKept = "Data\\scores.dat.damaged";
const char* const DamagedScoresFile::kKeptSecond = "Data\\scores.dat.damaged2";

TEST_F(DamagedScoresFile, IsLeftAsItIsWhenNoNewScoreIsSaved)
{
    const std::string stored = ReadFileBytes(kScores);
    CPGameData data;
    EXPECT_FALSE(data.LoadScores());
    // The three whole records survive the failed read.
    EXPECT_EQ(DescribeTables(data.scoreTables), "0:Al 2.3.4,Bea 1.5.9|5:Cy 0.48.1");
    // With no new score there is nothing to write, yet saving still reports success and leaves the
    // file and no copy.
    EXPECT_TRUE(data.SaveScores());
    EXPECT_EQ(ReadFileBytes(kScores), stored);
    EXPECT_EQ(GetFileAttributesA(kKept), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DamagedScoresFile, IsKeptBesideTheNewScoresWithTheGameLogNamingBoth)
{
    const std::string stored = ReadFileBytes(kScores);
    CPGameData data;
    data.LoadScores();
    ASSERT_TRUE(data.CheckPlayerRecords(1, ScoreEntry("Eve", 0, 59, 99)));
    ASSERT_TRUE(data.SaveScores());
    ExpectKeptBesideAndLogged(stored);
    std::vector<std::vector<ScoreEntry>> tables;
    ASSERT_TRUE(ReadScoresFile(kScores, tables));
    EXPECT_EQ(DescribeTables(tables), "0:Al 2.3.4,Bea 1.5.9,Eve 0.59.99|5:Cy 0.48.1");

    // After the first save the file on disk is whole, so this second save must neither log again
    // nor make a second copy.
    ASSERT_TRUE(data.CheckPlayerRecords(1, ScoreEntry("Fay", 0, 58, 0)));
    ASSERT_TRUE(data.SaveScores());
    EXPECT_EQ(GetGameLog().GetLines().size(), 1u) << "the file written is whole";
    EXPECT_EQ(GetFileAttributesA(kKeptSecond), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DamagedScoresFile, TakesTheNextFreeNameBesideAnEarlierKeptOne)
{
    WriteFixture(kKept, "earlier");
    const std::string stored = ReadFileBytes(kScores);
    CPGameData data;
    data.LoadScores();
    ASSERT_TRUE(data.CheckPlayerRecords(1, ScoreEntry("Eve", 0, 59, 99)));
    ASSERT_TRUE(data.SaveScores());
    EXPECT_EQ(ReadFileBytes(kKept), "earlier");
    EXPECT_EQ(ReadFileBytes(kKeptSecond), stored);
    ASSERT_EQ(GetGameLog().GetLines().size(), 1u);
    // The trailing space ensures the name is exactly ".damaged2", not a longer one that starts
    // with it.
    EXPECT_NE(GetGameLog().GetLines()[0].find("kept as Data\\scores.dat.damaged2 "), std::string::npos);
}

// Copies ".damaged", ".damaged2" and on up to ".damaged99" beside the file:
// with 98 of them the 99th is kept; with 99 nothing is written and the
// damaged file stays.
TEST_F(DamagedScoresFile, IsKeptAsTheNinetyNinthCopyButNotPastIt)
{
    const std::string stored = ReadFileBytes(kScores);
    struct Case {
        int earlierCopies;
        bool saved;
        const char* logged;
    };
    const Case cases[] = {
        {98, true, "Data\\scores.dat: read as damaged; kept as Data\\scores.dat.damaged99 before it is written over"},
        {99, false, "Data\\scores.dat: read as damaged and no copy of it could be kept; not written over"},
    };
    for (const Case& c : cases) {
        // Fills copies 1 to earlierCopies so the loader has to search past them for a free name.
        for (int copy = 1; copy <= c.earlierCopies; ++copy) WriteFixture(KeptCopy(copy), "earlier");
        GetGameLog().Clear();
        CPGameData data;
        data.LoadScores();
        ASSERT_TRUE(data.CheckPlayerRecords(1, ScoreEntry("Eve", 0, 59, 99)));
        EXPECT_EQ(data.SaveScores(), c.saved) << c.earlierCopies;
        EXPECT_EQ(GetGameLog().GetLines(), std::vector<std::string>{c.logged}) << c.earlierCopies;
        // With 98 earlier copies the stored file becomes copy 99; with 99 the old copy 99 is left
        // untouched and no copy 100 appears.
        EXPECT_EQ(ReadFileBytes(KeptCopy(99)), c.saved ? stored : "earlier") << c.earlierCopies;
        EXPECT_EQ(GetFileAttributesA(KeptCopy(100).c_str()), INVALID_FILE_ATTRIBUTES) << c.earlierCopies;
        EXPECT_EQ(ReadFileBytes(kScores) == stored, !c.saved) << c.earlierCopies;
        // Removes all copies and rewrites the damaged file so the next case starts from the same
        // state.
        for (int copy = 1; copy <= 100; ++copy) DeleteFileA(KeptCopy(copy).c_str());
        WriteScrambled(kScores, damaged);
    }
}

// Results entered before the file is read went into tables that reading
// replaces: they are no new score to write over it.
TEST_F(DamagedScoresFile, IsLeftAsItIsWhenResultsWereEnteredOnlyBeforeItWasRead)
{
    const std::string stored = ReadFileBytes(kScores);
    CPGameData data;
    // Entered before the load, so the load's replacement of the tables discards it.
    ASSERT_TRUE(data.CheckPlayerRecords(1, ScoreEntry("Eve", 0, 59, 99)));
    EXPECT_FALSE(data.LoadScores());
    EXPECT_TRUE(data.SaveScores());
    EXPECT_EQ(ReadFileBytes(kScores), stored);
    EXPECT_EQ(GetFileAttributesA(kKept), INVALID_FILE_ATTRIBUTES);
}

// A result that takes a place in a full table changes the scores as one
// entered into a table with room does; one that enters nowhere does not.
TEST_F(DamagedScoresFile, IsKeptWhenANewResultTakesAPlaceInAFullTable)
{
    // Seven whole Al records fill table 0, then 9 bytes of a Bea record stop inside its name.
    damaged = Repeated(ScoreRecord(0, "Al", 2, 3, 4), CPGameData::kScoreTableSize) + ScoreRecord(0, "Bea").substr(0, 9);
    WriteScrambled(kScores, damaged);
    const std::string stored = ReadFileBytes(kScores);
    CPGameData data;
    EXPECT_FALSE(data.LoadScores());
    // A time equal to the slowest entry takes no place, so nothing has changed and saving leaves
    // the file as it is.
    EXPECT_FALSE(data.CheckPlayerRecords(1, ScoreEntry("Slow", 2, 3, 4)));
    EXPECT_TRUE(data.SaveScores());
    EXPECT_EQ(ReadFileBytes(kScores), stored);
    // A faster time takes first place and pushes the last Al out, keeping seven entries.
    ASSERT_TRUE(data.CheckPlayerRecords(1, ScoreEntry("Eve", 2, 3, 3)));
    ASSERT_TRUE(data.SaveScores());
    EXPECT_EQ(ReadFileBytes(kKept), stored);
    std::vector<std::vector<ScoreEntry>> tables;
    ASSERT_TRUE(ReadScoresFile(kScores, tables));
    EXPECT_EQ(DescribeTables(tables), "0:Eve 2.3.3,Al 2.3.4,Al 2.3.4,Al 2.3.4,Al 2.3.4,Al 2.3.4,Al 2.3.4");
}

// Where no copy can be made the damaged file is not written over.
TEST_F(DamagedScoresFile, StaysWhenItCannotBeKept)
{
    const std::string stored = ReadFileBytes(kScores);
    CPGameData data;
    data.LoadScores();
    ASSERT_TRUE(data.CheckPlayerRecords(1, ScoreEntry("Eve", 0, 59, 99)));
    {
        // Declared before the scope guard, so the guard is destroyed first and restores the file
        // system while the failing one still exists.
        FailingFileSystem failing(FailingCall::Write);
        ScopedFileSystem scoped(failing);
        EXPECT_FALSE(data.SaveScores());
    }
    EXPECT_EQ(ReadFileBytes(kScores), stored);
    EXPECT_EQ(GetFileAttributesA(kKept), INVALID_FILE_ATTRIBUTES);
    // Once the failure is gone the same data saves, keeping the copy this time.
    ASSERT_TRUE(data.SaveScores());
    EXPECT_EQ(ReadFileBytes(kKept), stored);
}

// A file there that cannot be read whole may hold every score: it is
// damaged, not missing, and is kept before new scores go over it.
TEST_F(DamagedScoresFile, ThatCannotBeReadWholeIsKeptBeforeTheNewScoresGoOverIt)
{
    const std::string stored = ReadFileBytes(kScores);
    CPGameData data;
    bool loaded = true;
    {
        FailingFileSystem failing(FailingCall::Read);
        ScopedFileSystem scoped(failing);
        // A failed read of a file that exists counts as damage rather than as a missing file.
        loaded = data.LoadScores();
    }
    EXPECT_FALSE(loaded);
    ASSERT_TRUE(data.CheckPlayerRecords(1, ScoreEntry("Eve", 0, 59, 99)));
    ASSERT_TRUE(data.SaveScores());
    ExpectKeptBesideAndLogged(stored);
}

// A game whose damaged scores lie only in a pack archive: the copy goes
// into the "Data" folder that the new scores make.
TEST_F(DamagedScoresFile, OnlyInAPackArchiveIsKeptInTheDataFolderTheScoresMake)
{
    // Read in the original directory from the fixture's file, before entering the new folder.
    const std::string stored = ReadFileBytes(kScores);
    const EnteredGameFolder folder("damaged-scores-in-pack");
    ASSERT_TRUE(folder.Entered());
    PackArchiveWriter archive;
    archive.AddEntry(kScores, std::vector<unsigned char>(stored.begin(), stored.end()));
    const HRESULT archived = archive.Save("data.pak");
    const bool registered = RegisterPackArchiveFile("data.pak");
    CPGameData data;
    const bool loaded = data.LoadScores();
    data.CheckPlayerRecords(1, ScoreEntry("Eve", 0, 59, 99));
    const bool saved = data.SaveScores();
    const std::string kept = ReadFileBytes(kKept);
    GetPackArchiveList().clear();
    // Cleanup comes before the assertions so a failure cannot leave files that block the folder's
    // removal. The folder is left before TearDown runs, so TearDown deletes the fixture's own
    // files.
    for (const char* path : {kScores, kKept, "data.pak"}) DeleteFileA(path);

    ASSERT_EQ(archived, S_OK);
    ASSERT_TRUE(registered);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(saved);
    EXPECT_EQ(kept, stored);
}

TEST(ScoresFile, AFailedSaveKeepsTheOldFile)
{
    CreateDirectoryA("Data", nullptr);
    // Plain unscrambled bytes; they are never loaded, only checked to be untouched.
    WriteFileBytes(kScores, "old scores");
    CPGameData data;
    data.CheckPlayerRecords(1, ScoreEntry("Al", 1, 2, 3));
    // Outlives the scope guard, which is destroyed at the closing brace before the file is
    // checked.
    FailingFileSystem failing(FailingCall::Write);
    {
        ScopedFileSystem scoped(failing);
        EXPECT_FALSE(data.SaveScores());
    }
    EXPECT_EQ(ReadFileBytes(kScores), "old scores");
    DeleteFileA(kScores);
}

} // namespace
