/*
 * Replaces Lua's pcall, xpcall, load, coroutine.resume and coroutine.wrap with versions that catch
 * errors in the usual way. The difference is that an error caught while IsUnwinding holds is
 * raised again through RaiseGameEnds, so a script cannot swallow the game's end. Each keeps the
 * usual result layout: a leading boolean followed by the results or the message, or nil and the
 * message for load. The two coroutine functions share Resume, which judges the coroutine's state
 * with StatusOf before moving arguments and results between the two stacks.
 */
#include "script/CatchingFunctions.h"

#include "script/ScriptArguments.h"
#include "script/ScriptUnwinding.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

namespace {

// What coroutine.status answers, in the order of CoroutineStatus.
enum CoroutineStatus { kRunning, kSuspended, kNormal, kDead };
// Indexed by CoroutineStatus to build the "cannot resume" message.
const char* const kStatusNames[] = {"running", "suspended", "normal", "dead"};
// -1 can never be a count of results, so Resume answers either with a single int.
const int kResumeFailed = -1;
const int kNoErrorHandler = 0;
const int kReaderSlots = 2;
// load's stack: the reader, the chunk name and a slot that keeps the piece
// last read alive while the parser reads it.
const int kReader = 1;
const int kPieceSlot = 3;

// A caught error stands unless the game has ended.
void RaiseIfUnwinding(lua_State* state, int status)
{
    if (status != 0 && IsUnwinding(state)) RaiseGameEnds(state);
}

int ProtectedCall(lua_State* state)
{
    luaL_checkany(state, 1);
    // Every argument after the function is passed to it, and its results stay on the stack after
    // it.
    const int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, kNoErrorHandler);
    RaiseIfUnwinding(state, status);
    lua_pushboolean(state, status == 0);
    // Putting the boolean below the results gives true, results... or false, message.
    lua_insert(state, 1);
    return lua_gettop(state);
}

int ProtectedCallWithHandler(lua_State* state)
{
    luaL_checkany(state, 2);
    lua_settop(state, 2);
    // Only the function and the handler are kept. The handler moves to slot 1 to serve as the
    // error handler index, and the boolean later replaces it there.
    lua_insert(state, 1);
    const int status = lua_pcall(state, 0, LUA_MULTRET, 1);
    RaiseIfUnwinding(state, status);
    lua_pushboolean(state, status == 0);
    lua_replace(state, 1);
    return lua_gettop(state);
}

const char* ReadFromFunction(lua_State* state, void*, size_t* size)
{
    // Two slots: one for the copy of the reader and one for its result.
    luaL_checkstack(state, kReaderSlots, "too many nested functions");
    lua_pushvalue(state, kReader);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1)) luaL_error(state, "reader function must return a string");
    // The piece moves to slot 3 so it is not collected while the parser reads the returned
    // pointer; the next piece replaces it.
    lua_replace(state, kPieceSlot);
    return lua_tolstring(state, kPieceSlot, size);
}

int LoadFromReader(lua_State* state)
{
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    luaL_checktype(state, kReader, LUA_TFUNCTION);
    // Drops any extra arguments and creates slot 3 as nil.
    lua_settop(state, kPieceSlot);
    const int status = lua_load(state, ReadFromFunction, nullptr, chunkName);
    if (status == 0) return 1;
    // An error raised inside the reader comes back as a load status, so it is checked the same way
    // as a pcall's.
    RaiseIfUnwinding(state, status);
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

CoroutineStatus StatusOf(lua_State* state, lua_State* coroutine)
{
    if (state == coroutine) return kRunning;
    switch (lua_status(coroutine)) {
    case LUA_YIELD:
        return kSuspended;
    case 0: {
        lua_Debug frame;
        // Not the running thread but holding a frame: it has resumed another coroutine. Without a
        // frame, an empty stack means it finished, and a stack holding only its function means it
        // has not started.
        if (lua_getstack(coroutine, 0, &frame) > 0) return kNormal;
        return lua_gettop(coroutine) == 0 ? kDead : kSuspended;
    }
    default:
        return kDead;
    }
}

// Moves what the coroutine yields or returns onto the caller's stack and
// answers how many, or leaves its error there and answers kResumeFailed.
int Resume(lua_State* state, lua_State* coroutine, int arguments)
{
    const CoroutineStatus status = StatusOf(state, coroutine);
    if (!lua_checkstack(coroutine, arguments)) luaL_error(state, "too many arguments to resume");
    if (status != kSuspended) {
        lua_pushfstring(state, "cannot resume %s coroutine", kStatusNames[status]);
        return kResumeFailed;
    }
    lua_xmove(state, coroutine, arguments);
    // lua_setlevel carries the caller's C call depth over to the coroutine before it resumes.
    lua_setlevel(state, coroutine);
    const int result = lua_resume(coroutine, arguments);
    if (result != 0 && result != LUA_YIELD) {
        RaiseIfUnwinding(state, result);
        lua_xmove(coroutine, state, 1);
        return kResumeFailed;
    }
    const int results = lua_gettop(coroutine);
    // One slot more for the boolean that ResumeCoroutine pushes.
    if (!lua_checkstack(state, results + 1)) luaL_error(state, "too many results to resume");
    lua_xmove(coroutine, state, results);
    return results;
}

int ResumeCoroutine(lua_State* state)
{
    lua_State* coroutine = lua_tothread(state, 1);
    luaL_argcheck(state, coroutine, 1, "coroutine expected");
    const int results = Resume(state, coroutine, lua_gettop(state) - 1);
    if (results == kResumeFailed) {
        lua_pushboolean(state, 0);
        lua_insert(state, -2);
        return 2;
    }
    lua_pushboolean(state, 1);
    // Index -(results + 1) places true below all the results.
    lua_insert(state, -(results + 1));
    return results + 1;
}

// The function coroutine.wrap answers: an error of the coroutine goes on to
// the caller with the caller's place before it.
int ResumeWrapped(lua_State* state)
{
    lua_State* coroutine = lua_tothread(state, lua_upvalueindex(1));
    const int results = Resume(state, coroutine, lua_gettop(state));
    if (results != kResumeFailed) return results;
    if (lua_isstring(state, -1)) {
        // luaL_where at level 1 names the position of the wrapped function's caller.
        luaL_where(state, 1);
        lua_insert(state, -2);
        lua_concat(state, 2);
    }
    return lua_error(state);
}

int WrapCoroutine(lua_State* state)
{
    lua_State* coroutine = lua_newthread(state);
    // The new thread sits above argument 1 and becomes the closure's only upvalue.
    luaL_argcheck(state, lua_isfunction(state, 1) && !lua_iscfunction(state, 1), 1, "Lua function expected");
    lua_pushvalue(state, 1);
    lua_xmove(state, coroutine, 1);
    lua_pushcclosure(state, ResumeWrapped, 1);
    return 1;
}

const luaL_Reg kGlobalCatchers[] = {
    {"pcall", ProtectedCall}, {"xpcall", ProtectedCallWithHandler}, {"load", LoadFromReader}, {nullptr, nullptr}};
const luaL_Reg kCoroutineCatchers[] = {{"resume", ResumeCoroutine}, {"wrap", WrapCoroutine}, {nullptr, nullptr}};

} // namespace

void InstallCatchingFunctions(lua_State* state)
{
    luaL_register(state, "_G", kGlobalCatchers);
    luaL_register(state, LUA_COLIBNAME, kCoroutineCatchers);
    // Each luaL_register leaves its table on the stack.
    lua_pop(state, 2);
}
