/*
 * Clamps a volume setting to the 0..1 range and logs a line only when the value had to be moved.
 */
#include "host/VolumeSettings.h"

#include "host/HostLog.h"

#include <sstream>

namespace {

const float kSilent = 0.0f;
const float kFull = 1.0f;

} // namespace

bool KeepVolumeInRange(float& volume, const char* setting)
{
    if (volume >= kSilent && volume <= kFull) return false;
    // A NaN fails both comparisons above and is not below 0, so it becomes full volume.
    const float kept = volume < kSilent ? kSilent : kFull;
    std::ostringstream line;
    line << setting << " " << volume << " is outside 0..1, using " << kept;
    LogHostLine(line.str());
    volume = kept;
    return true;
}
