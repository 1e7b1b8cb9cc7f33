#include "script/ScriptUnwinding.h"

#include "script/ScriptLibraries.h"
#include "script/tests/FencedHeap.h"

// The test steps the collector to a given place in its sweep and reads
// which objects it still lists; these are the internals of the Lua the
// program is built with.
#include <lauxlib.h>
#include <lgc.h>
#include <lstate.h>
#include <lualib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const void* g_fileMetatable = nullptr;

// What os.exit does once the host has taken the code.
int EndTheGame(lua_State* state)
{
    UnwindEveryScript(state, g_fileMetatable);
    return 0;
}

// Objects the sweep has not reached yet and will free.
struct AwaitingTheSweep {
    std::vector<lua_State*> threads;
    // Userdata whose metatable the sweep has freed already.
    int userdataWithoutTheirMetatable = 0;
};

AwaitingTheSweep ListedButDead(lua_State* state, const FencedHeap& heap)
{
    global_State* global = G(state);
    AwaitingTheSweep dead;
    if (global->gcstate != GCSsweep) return dead;
    for (GCObject* object = *global->sweepgc; object; object = object->gch.next) {
        if (!isdead(global, object)) continue;
        if (object->gch.tt == LUA_TTHREAD) dead.threads.push_back(gco2th(object));
        if (object->gch.tt == LUA_TUSERDATA && heap.IsFreed(rawgco2u(object)->uv.metatable)) {
            ++dead.userdataWithoutTheirMetatable;
        }
    }
    return dead;
}

// Dead coroutines first, then dead userdata with metatables of their own:
// the collector lists the newest first and userdata after every other
// object, so its sweep frees the metatables first, then the coroutines,
// then the userdata. The game ends between: the walk of the lists must
// neither read a freed metatable nor hook a coroutine about to be freed,
// and still hooks the coroutine that lives on.
TEST(ScriptUnwinding, PassesOverWhatTheCollectorsSweepWillFreeAndTouchesNoFreedBlock)
{
    FencedHeap heap;
    lua_State* state = heap.NewState();
    ASSERT_NE(state, nullptr);
    g_fileMetatable = OpenScriptLibraries(state);
    lua_gc(state, LUA_GCSTOP, 0);
    ASSERT_EQ(luaL_dostring(state, "living = coroutine.create(function() end)\n"
                                   "for i = 1, 60 do coroutine.create(function() return i end) end\n"
                                   "for i = 1, 300 do getmetatable(newproxy(true)).__index = i end\n"),
              0)
        << lua_tostring(state, -1);
    lua_getglobal(state, "living");
    lua_State* living = lua_tothread(state, -1);
    lua_pop(state, 1);
    lua_pushcfunction(state, EndTheGame);
    // One piece of work a step, so that the game can end inside the sweep.
    lua_gc(state, LUA_GCSETSTEPMUL, 1);
    AwaitingTheSweep dead;
    const int kMostSteps = 100000;
    for (int step = 0; step < kMostSteps; ++step) {
        lua_gc(state, LUA_GCSTEP, 0);
        dead = ListedButDead(state, heap);
        if (dead.userdataWithoutTheirMetatable > 0 && !dead.threads.empty()) break;
    }
    ASSERT_GT(dead.userdataWithoutTheirMetatable, 0);
    ASSERT_FALSE(dead.threads.empty());
    lua_gc(state, LUA_GCSTOP, 0);

    EXPECT_NE(lua_pcall(state, 0, 0, 0), 0);
    EXPECT_EQ(heap.GetTouches(), 0);
    const auto hooked = [](lua_State* thread) { return lua_gethook(thread) != nullptr; };
    EXPECT_EQ(std::count_if(dead.threads.begin(), dead.threads.end(), hooked), 0);
    EXPECT_NE(lua_gethook(living), nullptr);
    lua_close(state);
    EXPECT_EQ(heap.GetTouches(), 0);
}

// A userdata that a script gave the files' metatable holds no file, and the
// end of the game reads nothing past its block.
TEST(ScriptUnwinding, ReadsNoFileOutOfAUserdataThatOnlyCarriesTheFilesMetatable)
{
    FencedHeap heap;
    lua_State* state = heap.NewState();
    ASSERT_NE(state, nullptr);
    g_fileMetatable = OpenScriptLibraries(state);
    ASSERT_EQ(luaL_dostring(state, "fake = newproxy()\ndebug.setmetatable(fake, getmetatable(io.stdout))\n"), 0)
        << lua_tostring(state, -1);
    lua_pushcfunction(state, EndTheGame);

    EXPECT_NE(lua_pcall(state, 0, 0, 0), 0);
    EXPECT_EQ(heap.GetTouches(), 0);
    lua_close(state);
}

} // namespace
