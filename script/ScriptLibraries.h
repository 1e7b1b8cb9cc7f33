#pragma once

struct lua_State;

// Opens the libraries the game gives its scripts: Lua's standard libraries
// as luaL_openlibs opens them, in its order, but for io, and then the
// game's own io library in its place (ScriptFileLibrary.h). Answers the
// metatable of that library's files.
const void* OpenScriptLibraries(lua_State* state);
