#pragma once

// The player's readme, beside the programs in their working folder: the
// start dialog's "Readme.txt" button opens it, and the demo-data writer
// writes it.
constexpr char kReadmeFile[] = "Hollowmere.txt";
