/*
 * Opens each standard library by calling its opener with the library's name, then opens the game's
 * own io library and answers that library's file metatable.
 */
#include "script/ScriptLibraries.h"

#include "script/ScriptFileLibrary.h"

#include <lauxlib.h>
#include <lualib.h>

namespace {

const luaL_Reg kStandardLibraries[] = {
    {"", luaopen_base},          {LUA_LOADLIBNAME, luaopen_package}, {LUA_TABLIBNAME, luaopen_table},
    {LUA_OSLIBNAME, luaopen_os}, {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},
    {LUA_DBLIBNAME, luaopen_debug},
};

} // namespace

const void* OpenScriptLibraries(lua_State* state)
{
    for (const luaL_Reg& library : kStandardLibraries) {
        // The opener runs through lua_call rather than directly, so it gets a frame of its own
        // with the name as its one argument.
        lua_pushcfunction(state, library.func);
        lua_pushstring(state, library.name);
        lua_call(state, 1, 0);
    }
    return OpenScriptFileLibrary(state);
}
