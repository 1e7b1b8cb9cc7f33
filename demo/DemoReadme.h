#pragma once

#include <string>

// Writes the player's readme into the working folder, beside the programs,
// where the launcher's "Readme.txt" button opens it: what the demo game is,
// how to start and end it, its keys and where the game keeps its log, the
// profile and the scores. False, naming the file, when it could not be
// written.
bool WriteDemoReadme(std::string& error);
