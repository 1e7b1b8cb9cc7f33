#include "game/SaveFile.h"

#include "core/PDataFile.h"
#include "core/FiniteNumbers.h"
#include "core/PDataFileWriter.h"
#include "core/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const size_t kSampleBytes = 32;
const size_t kTimeFields = 8;
const size_t kFieldBytes = 4;
// Best time, record value and sample count.
const size_t kBestTimeFieldBytes = 3 * kFieldBytes;
// A level without a best run has the time 0.
const float kNoBestTime = 0.0f;

// Samples move to and from the file as whole blocks: the file's layout is
// the record's own on a little-endian machine.
static_assert(sizeof(GhostSample) == kSampleBytes, "a ghost sample is eight packed floats");
static_assert(sizeof(SYSTEMTIME) == kTimeFields * sizeof(WORD), "the time is eight 16-bit fields");

void WriteFloat(CPDataFileWriter& writer, float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    writer.WriteInt(bits);
}

void WriteTime(CPDataFileWriter& writer, const SYSTEMTIME& time)
{
    const WORD fields[kTimeFields] = {time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                                      time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
    for (WORD field : fields) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(field), static_cast<unsigned char>(field >> 8)};
        writer.Write(bytes, sizeof(bytes));
    }
}

size_t StringBytes(const std::string& text)
{
    return kFieldBytes + text.size();
}

size_t CountSavedSamples(const std::vector<GhostSample>& samples)
{
    return static_cast<size_t>(std::count_if(samples.begin(), samples.end(), IsSavedGhostSample));
}

// The bytes WriteSaveRecord writes for the record, so the writer can take
// them in one block.
size_t StoredSize(const SaveRecord& record)
{
    size_t size = StringBytes(record.header.profileName) + StringBytes(record.header.carKey) + sizeof(SYSTEMTIME) +
                  2 * kFieldBytes;
    for (const BestTimeRecord& bestTime : record.bestTimes) {
        size += kBestTimeFieldBytes;
        const size_t count = CountSavedSamples(bestTime.ghostSamples);
        if (count == 0) continue;
        size += StringBytes(bestTime.carModel) + count * kSampleBytes;
    }
    return size;
}

// A run whose samples all save goes in one block, as most do.
void WriteSavedSamples(CPDataFileWriter& writer, const std::vector<GhostSample>& samples, size_t savedCount)
{
    if (savedCount == samples.size()) {
        writer.Write(samples.data(), savedCount * kSampleBytes);
        return;
    }
    for (const GhostSample& sample : samples) {
        if (IsSavedGhostSample(sample)) writer.Write(&sample, kSampleBytes);
    }
}

void WriteBestTime(CPDataFileWriter& writer, const BestTimeRecord& record, LeftOutValues& leftOut)
{
    const bool timeSaved = IsSavedRaceTime(record.bestTime);
    if (!timeSaved) ++leftOut.bestTimes;
    WriteFloat(writer, timeSaved ? record.bestTime : kNoBestTime);
    writer.WriteInt(record.recordValue);
    const size_t count = CountSavedSamples(record.ghostSamples);
    leftOut.samples += record.ghostSamples.size() - count;
    writer.WriteInt(static_cast<int32_t>(count));
    if (count == 0) return;
    writer.WriteString(record.carModel);
    WriteSavedSamples(writer, record.ghostSamples, count);
}

void ReadTime(CPDataFile& file, SYSTEMTIME& time)
{
    unsigned char bytes[kTimeFields * 2];
    file.Read(bytes, sizeof(bytes));
    WORD fields[kTimeFields];
    for (size_t i = 0; i < kTimeFields; ++i) fields[i] = static_cast<WORD>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    time.wYear = fields[0];
    time.wMonth = fields[1];
    time.wDayOfWeek = fields[2];
    time.wDay = fields[3];
    time.wHour = fields[4];
    time.wMinute = fields[5];
    time.wSecond = fields[6];
    time.wMilliseconds = fields[7];
}

// Samples where they lie in the file's bytes, which need not be aligned.
bool AreSavedSampleBytes(const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        GhostSample sample;
        std::memcpy(&sample, bytes + i * kSampleBytes, kSampleBytes);
        if (!IsSavedGhostSample(sample)) return false;
    }
    return true;
}

// Whether a read keeps the samples it passes (checked once they are in the
// record), checks them where they lie, or only steps over them.
enum class Samples { Copy, Check, Skip };

// The count is checked against the bytes left before anything is sized by
// it, by division, so no count can overflow the product.
bool ReadBestTime(CPDataFile& file, BestTimeRecord& record, Samples samples)
{
    record.bestTime = file.ReadFloat();
    record.recordValue = file.ReadInt();
    const int32_t count = file.ReadInt();
    record.carModel.clear();
    if (file.HasReadError() || count < 0 || !IsSavedRaceTime(record.bestTime)) return false;
    if (count == 0) {
        record.ghostSamples.clear();
        return true;
    }
    file.ReadString(record.carModel);
    if (file.HasReadError()) return false;
    if (static_cast<size_t>(count) > file.GetBytesLeft() / kSampleBytes) return false;
    const size_t bytes = static_cast<size_t>(count) * kSampleBytes;
    if (samples == Samples::Skip) return file.Skip(bytes);
    if (samples == Samples::Check) {
        const unsigned char* taken = file.Take(bytes);
        return taken && AreSavedSampleBytes(taken, static_cast<size_t>(count));
    }
    // The samples already there are overwritten in place, so only those
    // beyond them are zeroed first, and memory is taken only when the
    // vector's own is too small.
    record.ghostSamples.resize(static_cast<size_t>(count));
    return SUCCEEDED(file.Read(record.ghostSamples.data(), bytes)) &&
           std::all_of(record.ghostSamples.begin(), record.ghostSamples.end(), IsSavedGhostSample);
}

bool ReadHeaderFields(CPDataFile& file, SaveHeader& header)
{
    file.ReadString(header.profileName);
    file.ReadString(header.carKey);
    ReadTime(file, header.savedAt);
    return !file.HasReadError();
}

// Empties a name that could reach outside the game's folders; true when it
// did.
bool DropOutsideName(std::string& name)
{
    if (IsNameInsideFolder(name)) return false;
    name.clear();
    return true;
}

// The car key and the best runs' models name the descriptions that the
// player's car and the ghost are built from. Dropped says what this read
// dropped, whatever it held before.
bool ReadSave(CPDataFile& file, SaveRecord& record, Samples samples, DroppedNames& dropped)
{
    dropped = DroppedNames();
    if (!ReadHeaderFields(file, record.header)) return false;
    dropped.carKey = DropOutsideName(record.header.carKey);
    record.racesPassed = file.ReadInt();
    record.points = file.ReadInt();
    if (file.HasReadError()) return false;
    for (int level = 0; level < SaveRecord::kLevelCount; ++level) {
        BestTimeRecord& bestTime = record.bestTimes[level];
        if (!ReadBestTime(file, bestTime, samples)) return false;
        if (DropOutsideName(bestTime.carModel)) dropped.ghostModelLevels.push_back(level + 1);
    }
    return true;
}

} // namespace

bool IsSavedRaceTime(float seconds)
{
    return std::isfinite(seconds) && seconds >= 0.0f;
}

bool IsSavedGhostSample(const GhostSample& sample)
{
    return AllFinite({sample.x, sample.y, sample.z, sample.rotationX, sample.rotationY, sample.rotationZ,
                      sample.rotationW}) &&
           IsSavedRaceTime(sample.time);
}

LeftOutValues WriteSaveRecord(CPDataFileWriter& writer, const SaveRecord& record)
{
    writer.Reserve(StoredSize(record));
    writer.WriteString(record.header.profileName);
    writer.WriteString(record.header.carKey);
    WriteTime(writer, record.header.savedAt);
    writer.WriteInt(record.racesPassed);
    writer.WriteInt(record.points);
    LeftOutValues leftOut;
    for (const BestTimeRecord& bestTime : record.bestTimes) WriteBestTime(writer, bestTime, leftOut);
    return leftOut;
}

// The samples are copied once, into the record, and checked there; the
// check before steps over them.
bool ReadSaveRecord(CPDataFile& file, SaveRecord& record, DroppedNames& dropped)
{
    SaveRecord checked;
    file.Rewind();
    if (!ReadSave(file, checked, Samples::Skip, dropped)) return false;
    file.Rewind();
    return ReadSave(file, record, Samples::Copy, dropped);
}

bool ReadWholeSaveHeader(CPDataFile& file, SaveHeader& header)
{
    SaveRecord record;
    DroppedNames dropped;
    file.Rewind();
    if (!ReadSave(file, record, Samples::Check, dropped)) return false;
    header = std::move(record.header);
    return true;
}

bool ReadSaveHeader(CPDataFile& file, SaveHeader& header)
{
    file.Rewind();
    return ReadHeaderFields(file, header);
}
