/*
 * Reads the game's text data files line by line: a car's fitted items, four coefficients, mission
 * records up to a "sources" line, then enemy source points, and weighted name lists. A number that
 * does not parse is logged with its file and line and replaced by a fallback, so one bad field
 * never stops a text read. Score tables are binary records of a table index, a name, and minutes,
 * seconds and hundredths. WriteScores emits these records, and ReadScores rejects the whole file
 * at the first record that is damaged or out of order.
 */
#include "game/GameDataFiles.h"

#include "core/DataLines.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/ProblemLog.h"
#include "game/GameLog.h"
#include "game/TextFields.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace {

const char* const kDataFolder = "Data";
// A slot line of "none" reads as an empty key.
const char* const kEmptySlot = "none";
const char* const kSourcesLine = "sources";
const char* const kFieldSeparator = " ";
const char* const kListSeparator = ";";
const char* const kWeightSeparator = ",";
// Only the exact text "0" marks a source as inactive; any other text, such as "no", counts as
// active.
const char* const kInactive = "0";

// Lines of a checkpoint record: value, three numbers, enemies, bonus chance, bonuses.
const size_t kRecordFields = 7;
// Lines of a source: point, source, active, value, enemies.
const size_t kSourceFields = 5;

std::string ReadLineOrEmpty(CPTextReader& reader)
{
    // The line starts empty, and the result of ReadLine is not checked, so a missing line yields
    // whatever the reader left in it.
    std::string line;
    reader.ReadLine(line);
    return line;
}

std::string ReadItemKey(CPTextReader& reader)
{
    const std::string line = ReadLineOrEmpty(reader);
    return line == kEmptySlot ? std::string() : line;
}

// A decimal number of a field, or the fallback, logged with the file and
// line, when the field holds anything else.
float ReadFiniteNumber(const std::string& text, const std::string& path, const CPTextReader& reader,
                       float fallback)
{
    float value = fallback;
    if (ParseFloatField(text, value)) return value;
    GetGameLog().Report("%s line %d: \"%s\" is not a finite number; %g is used", path.c_str(),
                        reader.GetLineNumber(), text.c_str(), fallback);
    return fallback;
}

// A decimal integer of a field, or 0, logged with the file and line, when
// the field holds anything else.
int ReadWholeNumber(const std::string& text, const std::string& path, const CPTextReader& reader)
{
    int value = 0;
    if (ParseIntField(text, value)) return value;
    GetGameLog().Report("%s line %d: \"%s\" is not a whole number; 0 is used", path.c_str(),
                        reader.GetLineNumber(), text.c_str());
    return 0;
}

void ReadCoefficient(CPTextReader& reader, const std::string& path, float& coefficient)
{
    std::string line;
    // With no line left the coefficient keeps its value, and a bad line keeps it too, because that
    // value is the fallback.
    if (reader.ReadLine(line)) coefficient = ReadFiniteNumber(line, path, reader, coefficient);
}

EnemySourceRecord ParseMissionRecord(const std::vector<std::string>& fields, const std::string& path,
                                     const CPTextReader& reader)
{
    EnemySourceRecord record;
    record.value = ReadFiniteNumber(fields[0], path, reader, 0.0f);
    for (int i = 0; i < EnemySourceRecord::kWholeNumbers; ++i) {
        // The whole numbers come from fields 1 onward; the enemy list is always read from field 4.
        record.numbers[i] = ReadWholeNumber(fields[1 + i], path, reader);
    }
    record.enemyKinds = ParseWeightedList(fields[4], path, reader);
    record.bonusChance = ReadWholeNumber(fields[5], path, reader);
    record.bonusKinds = ParseWeightedList(fields[6], path, reader);
    return record;
}

const int32_t kSecondsPerMinute = 60;
const int32_t kHundredthsPerSecond = 100;

// The name as stored, all its bytes: ReadString would end it at a zero
// byte and so hide one.
bool ReadScoreName(CPDataFile& file, std::string& name)
{
    const int32_t length = file.ReadInt();
    // The length is read as a signed value, so a negative count fails here. Take returns null when
    // it cannot give that many bytes.
    if (length < 0) return false;
    const unsigned char* bytes = file.Take(static_cast<size_t>(length));
    if (!bytes) return false;
    name.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    return true;
}

bool ReadScoreEntry(CPDataFile& file, ScoreEntry& entry)
{
    if (!ReadScoreName(file, entry.name)) return false;
    entry.minutes = file.ReadInt();
    entry.seconds = file.ReadInt();
    entry.hundredths = file.ReadInt();
    // An entry fails on a read error or on any value outside what IsStorableScore allows.
    return !file.HasReadError() && IsStorableScore(entry);
}

bool ReadScoreRecords(CPDataFile& file, size_t tableCount, size_t tableSize,
                      std::vector<std::vector<ScoreEntry>>& tables)
{
    // Starting at 0 rejects a negative first index. Later indexes may repeat but never fall, so 0,
    // 0, 1 passes while 1 then 0 fails.
    int32_t lastIndex = 0;
    while (file.GetBytesLeft() > 0) {
        const int32_t index = file.ReadInt();
        ScoreEntry entry;
        // One bad record fails the whole read, and tables may already hold the entries read before
        // it.
        if (!ReadScoreEntry(file, entry) || index < lastIndex || static_cast<size_t>(index) >= tableCount) return false;
        const size_t table = static_cast<size_t>(index);
        // Tables grow only up to the highest index seen. Records for index 2 alone give three
        // tables, the first two empty.
        if (tables.size() <= table) tables.resize(table + 1);
        // A record past tableSize entries in its table fails the file rather than being dropped.
        if (tables[table].size() >= tableSize) return false;
        tables[table].push_back(entry);
        lastIndex = index;
    }
    return true;
}

EnemySourcePoint ParseSourcePoint(const std::vector<std::string>& fields, const D3DXVECTOR3& at,
                                  const std::string& path, const CPTextReader& reader)
{
    EnemySourcePoint point;
    point.x = at.x;
    point.y = at.y;
    point.z = at.z;
    point.active = fields[2] != kInactive;
    point.value = ReadFiniteNumber(fields[3], path, reader, 0.0f);
    point.enemyKinds = ParseWeightedList(fields[4], path, reader);
    return point;
}

} // namespace

std::vector<WeightedName> ParseWeightedList(const std::string& text, const std::string& path,
                                            const CPTextReader& reader)
{
    std::vector<WeightedName> list;
    CPTokenizer items(text, kListSeparator, false);
    std::string item;
    int32_t sum = 0;
    // Each entry covers the range from low up to high of the running weight sum. For example,
    // "a,2;b,3" gives a 0 to 2 and b 2 to 5.
    while (items.NextToken(item)) {
        const std::vector<std::string> parts = SplitFields(item, kWeightSeparator, 2, false);
        WeightedName entry;
        entry.name = parts[0];
        entry.low = sum;
        // A negative weight counts as 0, which gives its entry an empty range. The sum is capped
        // at INT_MAX rather than overflowing.
        const int weight = std::max(ReadWholeNumber(parts[1], path, reader), 0);
        sum = static_cast<int32_t>(std::min<long long>(INT_MAX, static_cast<long long>(sum) + weight));
        entry.high = sum;
        list.push_back(entry);
    }
    return list;
}

CarSettings ReadPlayerData(CPTextReader& reader, const std::string& path)
{
    CarSettings settings;
    // The lines come in this order: each weapon slot, mine, armor, bumper, engine, super weapon,
    // its count, then each equipment slot.
    for (std::string& weapon : settings.weapons) weapon = ReadItemKey(reader);
    settings.mine = ReadItemKey(reader);
    settings.armor = ReadItemKey(reader);
    settings.bumper = ReadItemKey(reader);
    settings.engine = ReadItemKey(reader);
    settings.superWeapon = ReadItemKey(reader);
    std::string count;
    // A missing count line leaves the default count in place.
    if (reader.ReadLine(count)) settings.superWeaponCount = ReadWholeNumber(count, path, reader);
    for (std::string& item : settings.equipment) item = ReadItemKey(reader);
    return settings;
}

void ReadCoefficients(CPTextReader& reader, const std::string& path, float& coeffA, float& coeffB,
                      float& coeffC, float& coeffD)
{
    // The file stores the coefficients in the order A, C, B, D, so the reads follow that order
    // rather than the order of the parameters.
    ReadCoefficient(reader, path, coeffA);
    ReadCoefficient(reader, path, coeffC);
    ReadCoefficient(reader, path, coeffB);
    ReadCoefficient(reader, path, coeffD);
}

std::vector<EnemySourceRecord> ReadMissionRecords(CPTextReader& reader, const std::string& path)
{
    std::vector<EnemySourceRecord> records;
    std::string line;
    // Reading stops at end of input or at the "sources" line, which is consumed so that
    // ReadSourcePoints starts on the line after it.
    while (reader.ReadLine(line) && line != kSourcesLine) {
        records.push_back(
            ParseMissionRecord(SplitFields(line, kFieldSeparator, kRecordFields, false), path, reader));
    }
    return records;
}

void ReadSourcePoints(CPTextReader& reader, const std::string& path,
                      const std::unordered_map<std::string, D3DXVECTOR3>& points,
                      std::unordered_map<std::string, std::vector<EnemySourcePoint>>& sources)
{
    std::string line;
    while (reader.ReadLine(line)) {
        const std::vector<std::string> fields = SplitFields(line, kFieldSeparator, kSourceFields, false);
        auto point = points.find(fields[0]);
        // A line naming an unknown point is skipped without any log entry.
        if (point == points.end()) continue;
        // Sources are grouped by the name in field 1, in the order their lines appear.
        sources[fields[1]].push_back(ParseSourcePoint(fields, point->second, path, reader));
    }
}

void WriteScores(CPDataFileWriter& writer, const std::vector<std::vector<ScoreEntry>>& tables)
{
    for (size_t index = 0; index < tables.size(); ++index) {
        for (const ScoreEntry& entry : tables[index]) {
            // Writing the tables in order keeps the indexes from decreasing, as ReadScoreRecords
            // requires; an empty table writes nothing.
            writer.WriteInt(static_cast<int32_t>(index));
            writer.WriteString(entry.name);
            writer.WriteInt(entry.minutes);
            writer.WriteInt(entry.seconds);
            writer.WriteInt(entry.hundredths);
        }
    }
}

// The scripts hand over names as C strings: a zero byte in a stored name
// can only be damage.
bool IsStorableScore(const ScoreEntry& entry)
{
    // Minutes may be any value from 0 up; seconds must be 0 to 59 and hundredths 0 to 99.
    return entry.name.find('\0') == std::string::npos && entry.minutes >= 0 && entry.seconds >= 0 &&
           entry.seconds < kSecondsPerMinute && entry.hundredths >= 0 && entry.hundredths < kHundredthsPerSecond;
}

void MakeDataFolder()
{
    // Any failure to create the folder, such as the folder already existing, is ignored.
    CreateDirectoryA(kDataFolder, nullptr);
}

bool ReadScores(CPDataFile& file, size_t tableCount, size_t tableSize, std::vector<std::vector<ScoreEntry>>& tables)
{
    // Clearing first stops entries from an earlier read from mixing with this file's entries.
    tables.clear();
    return ReadScoreRecords(file, tableCount, tableSize, tables);
}
