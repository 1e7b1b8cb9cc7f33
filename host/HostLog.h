#pragma once

#include <string>
#include <vector>

// The game program's log: one line for each thing at start-up or in the
// frame loop that the player would want to know of (a damaged setting, a
// missing data folder). Each line is kept in memory (the newest few) and
// handed on as every problem log's lines are (ProblemLog): the game writes
// it to its log with "Hollowmere: " before it, those of the start-up before
// the log opens first.
void LogHostLine(const std::string& line);

// The lines logged so far, oldest first, and a way to forget them.
const std::vector<std::string>& GetHostLog();
void ClearHostLog();
