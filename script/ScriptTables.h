#pragma once

#include <lauxlib.h>
#include <lua.h>

// One script-visible name and the native function behind it, in the form
// that luaL_openlib installs; a table ends with a pair of nulls.
typedef luaL_Reg ScriptFunctionEntry;

const int kMainScriptTableSize = 230;
const int kGameInterfaceScriptTableSize = 51;
const int kObjectScriptTableSize = 30;

// The game, level, interface, sound, shop, mission, save, profile, camera,
// object, spline, lightning and race-state functions.
extern const ScriptFunctionEntry MainScriptTable[kMainScriptTableSize + 1];
// The in-race display, weapons, damage, scores, video and the timer.
extern const ScriptFunctionEntry GameInterfaceScriptTable[kGameInterfaceScriptTableSize + 1];
// Commands, handles and game objects.
extern const ScriptFunctionEntry ObjectScriptTable[kObjectScriptTableSize + 1];

// The three tables under the names scripts know them by, in the order the
// game installs them: the game-interface table goes in first so that the
// main table's SetCursor and GetWindowPosition are the ones a script
// reaches by the bare name.
struct NamedScriptTable {
    const char* name;
    const ScriptFunctionEntry* functions;
};
const int kScriptTableCount = 3;
extern const NamedScriptTable NamedScriptTables[kScriptTableCount];
