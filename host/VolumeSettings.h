#pragma once

// Keeps a volume setting between 0, silent, and 1, full: "config.cfg" may
// hold any number, and the volume curve is even about 1, so 1.5 would play
// as quietly as 0.5 and 2 as silence. A volume outside is taken as the
// nearer end, with one line in the log naming the setting. Answers whether
// it moved the volume.
bool KeepVolumeInRange(float& volume, const char* setting);
