#pragma once

#include "game/GameDataRecords.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPDataFile;
class CPDataFileWriter;

// The start of a save: whose profile it is, the player's car and when it
// was written.
struct SaveHeader {
    SaveHeader() : savedAt() {}

    std::string profileName;
    std::string carKey;
    SYSTEMTIME savedAt;
};

// Everything a save slot holds, apart from the game data it is copied
// from and into.
struct SaveRecord {
    static const int kLevelCount = 10;

    SaveRecord() : racesPassed(0), points(0) {}

    SaveHeader header;
    int32_t racesPassed;
    int32_t points;
    // The best run of level k + 1 at index k.
    BestTimeRecord bestTimes[kLevelCount];
};

// What WriteSaveRecord left out of a record because ReadSaveRecord would
// refuse it: best times written as none (0) and ghost samples not written.
struct LeftOutValues {
    LeftOutValues() : bestTimes(0), samples(0) {}

    size_t bestTimes;
    size_t samples;
};

// A save file: little-endian, without header or padding; strings as a
// 32-bit length and their bytes. The header's two strings and its time as
// the eight 16-bit fields of SYSTEMTIME, races passed, points, then per
// level its best time, record value and sample count, and only when the
// count is above 0 the car model and the samples, 32 bytes each.
// A race may hold a best time or ghost samples that the reader refuses (see
// IsSavedRaceTime and IsSavedGhostSample): such a best time is written as
// none and such samples are left out, the rest of the run kept, so that a
// save written reads back whole. Answers what was left out.
LeftOutValues WriteSaveRecord(CPDataFileWriter& writer, const SaveRecord& record);

// The one rule for what a save holds, which the writer keeps to and the
// reader checks. A best time or a sample's race time: a finite number of
// seconds, 0 or more.
bool IsSavedRaceTime(float seconds);
// A ghost sample: a finite place and rotation at a saved race time.
bool IsSavedGhostSample(const GhostSample& sample);

// The names a read dropped from a save because they could name a file
// outside the game's folders (IsNameInsideFolder): the car key, read as
// none, so the level drives its default car, and the car models of best
// runs, each read as none, so that run shows no ghost. Earlier versions
// wrote names the check now refuses ("com0", "lpt0.x", a name holding a
// TAB): the profile around such a name is the player's all the same.
struct DroppedNames {
    DroppedNames() : carKey(false) {}

    bool Any() const { return carKey || !ghostModelLevels.empty(); }

    bool carKey;
    // Level numbers, 1 to 10, of the runs whose car model was dropped.
    std::vector<int> ghostModelLevels;
};

// Reads a whole save from the start of a loaded file into record, in two
// passes over its bytes, a check and a copy: a file opened on disk would be
// read from the disk twice, and another program could change it between
// the two. False, with record left as it was, when any field is cut, a
// length is negative, a count promises more samples than the bytes left,
// or a best time is not a finite number of 0 or more: all that is checked
// before record is touched. A car key or car model that could name a file
// outside the game's folders is dropped, the rest read (see DroppedNames).
// The ghost samples are checked as they are read into record, each a finite
// place and rotation at a finite race time of 0 or more: a save refused for
// them leaves record no use. A level stored with no samples reads with no
// car model either. The samples go into the record's own vectors, which
// keep their memory when it is large enough.
bool ReadSaveRecord(CPDataFile& file, SaveRecord& record, DroppedNames& dropped);

// Reads the header of a save alone from the start of a loaded or opened
// file: true when the profile name, the car key and the time read, whatever
// follows them.
bool ReadSaveHeader(CPDataFile& file, SaveHeader& header);

// Reads only the header of a save from the start of a loaded or opened
// file, but only when the whole save would read with ReadSaveRecord: every
// field after it is checked the same way, the samples where they lie,
// without being kept.
bool ReadWholeSaveHeader(CPDataFile& file, SaveHeader& header);
