/*
 * Builds the player's readme from a fixed table of lines and saves it through the demo's shared
 * file writer. ReadmeText joins the lines, ending each with CRLF, and WriteDemoReadme hands the
 * text and kReadmeFile's path to WriteDemoFile, whose answer and error message it passes on.
 */
#include "demo/DemoReadme.h"

#include "demo/DemoData.h"
#include "launcher/ReadmeFile.h"

namespace {

// The shell opens the readme as a Windows text file.
const char* const kLineEnd = "\r\n";

// The keys are the ones the demo's "Actions.cfg" binds, and Escape, which
// the game's window answers itself.
const char* const kReadmeLines[] = {
    "Hollowmere",
    "==========",
    "",
    "Hollowmere is a 3D car action game. The demo that comes with it is a race",
    "of two laps round the ring road \"level1\" against three computer-driven",
    "cars, ending in the score table with the best laps of every run.",
    "",
    "Starting",
    "--------",
    "Start Hollowmere.exe and press \"Start Game\", or start _Hollowmere.exe",
    "itself. The game opens its window with the menu. Click START in the menu,",
    "or wait: after three seconds the race starts by itself.",
    "",
    "Keys",
    "----",
    "Up arrow      drive forward",
    "Down arrow    brake, then drive backward",
    "Left arrow    steer left",
    "Right arrow   steer right",
    "Space         fire the nitro",
    "Escape        end the game",
    "",
    "With no drive key held an autopilot drives the car, so a race left alone",
    "still finishes. The clock of the race display counts down the ten minutes",
    "a race has: a race not finished when it reaches 00:00 is lost.",
    "",
    "Ending",
    "------",
    "Press Escape or close the game's window.",
    "",
    "Files",
    "-----",
    "The game writes these files in its own folder:",
    "",
    "game.log              the race's messages, the standings, the best lap,",
    "                      script errors and what was wrong in the data files",
    "Data\\Saves\\save0.sav  your profile, saved at the end of each race",
    "Data\\scores.dat       the score table; a won race enters its best lap",
};

// Every line, the last included, gets the line end, so the file ends with a line break; the
// table's escaped backslashes become single ones in the text.
std::string ReadmeText()
{
    std::string text;
    for (const char* line : kReadmeLines) text += std::string(line) + kLineEnd;
    return text;
}

} // namespace

// Returns WriteDemoFile's answer unchanged, so on failure error names the readme file.
bool WriteDemoReadme(std::string& error)
{
    return WriteDemoFile(kReadmeFile, ReadmeText(), error);
}
