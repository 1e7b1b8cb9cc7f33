#pragma once

struct lua_State;

// Puts the game's own pcall, xpcall, load and coroutine.resume and
// coroutine.wrap in place of Lua's. While the game goes on they are Lua
// 5.1's own, written out here with the same results, messages and stack
// levels; once the game has ended, whatever they catch they raise the end
// again instead of answering. Lua's own would answer, and a script's debug
// hook, where hooks are off, would run on after them.
void InstallCatchingFunctions(lua_State* state);
