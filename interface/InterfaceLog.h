#pragma once

#include <string>
#include <vector>

// Where the interface reports what it found wrong: the readers of screen,
// lens-flare and font files through InterfaceFileReader, which names the
// file and the line, and the screens and fonts as they draw. Each report is
// one line, kept in memory (the newest few) and handed on as every problem
// log's lines are (ProblemLog): the game writes them to its log with
// "interface: " before them; nothing stops on it.
void LogInterfaceProblem(const char* format, ...);

// The lines reported so far, oldest first, and a way to forget them.
const std::vector<std::string>& GetInterfaceLog();
void ClearInterfaceLog();
