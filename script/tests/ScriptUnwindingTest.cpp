#include "script/ScriptUnwinding.h"

// The test steps the collector to a given place in its sweep and reads
// which objects it still lists; these are the internals of the Lua the
// program is built with.
#include <lauxlib.h>
#include <lgc.h>
#include <lstate.h>
#include <lualib.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// A heap for a script state that gives every block pages of its own and
// never gives an address twice. A freed block's pages turn inaccessible,
// and a touch of one is counted and then let through, so that a test reads
// it as a count instead of dying of it.
class FencedHeap {
public:
    FencedHeap()
        : m_base(static_cast<char*>(VirtualAlloc(nullptr, kReservedBytes, MEM_RESERVE, PAGE_NOACCESS))),
          m_pageSize(0),
          m_used(0),
          m_touches(0),
          m_handler(nullptr)
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        m_pageSize = system.dwPageSize;
        s_watched = this;
        m_handler = AddVectoredExceptionHandler(1, CountTouch);
    }
    ~FencedHeap()
    {
        RemoveVectoredExceptionHandler(m_handler);
        s_watched = nullptr;
        VirtualFree(m_base, 0, MEM_RELEASE);
    }
    FencedHeap(const FencedHeap&) = delete;
    FencedHeap& operator=(const FencedHeap&) = delete;

    // Lua's allocator: a block that grows or shrinks moves to pages of its own.
    static void* Allocate(void* heap, void* block, size_t oldSize, size_t newSize)
    {
        FencedHeap* fenced = static_cast<FencedHeap*>(heap);
        char* moved = nullptr;
        if (newSize > 0) {
            moved = fenced->Take(newSize);
            if (!moved) return nullptr;
            if (block) CopyMemory(moved, block, oldSize < newSize ? oldSize : newSize);
        }
        if (block) fenced->Free(static_cast<char*>(block));
        return moved;
    }

    bool IsFreed(const void* block) const { return m_freed.count(static_cast<const char*>(block)) > 0; }
    bool HasBlocks() const { return m_base != nullptr; }
    int GetTouches() const { return m_touches; }

private:
    // Room for every block a small state takes in the test, each on whole pages.
    static const size_t kReservedBytes = size_t(256) << 20;

    char* Take(size_t size)
    {
        const size_t bytes = (size + m_pageSize - 1) / m_pageSize * m_pageSize;
        if (!m_base || bytes > kReservedBytes - m_used) return nullptr;
        char* block = m_base + m_used;
        if (!VirtualAlloc(block, bytes, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
        m_used += bytes;
        m_blockBytes[block] = bytes;
        return block;
    }
    void Free(char* block)
    {
        DWORD before = 0;
        VirtualProtect(block, m_blockBytes[block], PAGE_NOACCESS, &before);
        m_freed.insert(block);
    }
    // A touch of a freed page opens that page again, so that the program
    // goes on and a later touch of the same page is not counted twice; a
    // page that cannot be opened again is a crash as it would be without
    // the fence.
    static LONG CALLBACK CountTouch(EXCEPTION_POINTERS* exception)
    {
        const EXCEPTION_RECORD* record = exception->ExceptionRecord;
        FencedHeap* heap = s_watched;
        if (!heap || record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
        char* address = reinterpret_cast<char*>(record->ExceptionInformation[1]);
        if (address < heap->m_base || address >= heap->m_base + heap->m_used) return EXCEPTION_CONTINUE_SEARCH;
        char* page = heap->m_base + (address - heap->m_base) / heap->m_pageSize * heap->m_pageSize;
        DWORD before = 0;
        if (!VirtualProtect(page, heap->m_pageSize, PAGE_READWRITE, &before)) return EXCEPTION_CONTINUE_SEARCH;
        ++heap->m_touches;
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    static FencedHeap* s_watched;
    char* m_base;
    size_t m_pageSize;
    size_t m_used;
    int m_touches;
    void* m_handler;
    std::map<const char*, size_t> m_blockBytes;
    std::set<const char*> m_freed;
};

FencedHeap* FencedHeap::s_watched = nullptr;

FileClosing g_files = {};

// What os.exit does once the host has taken the code.
int EndTheGame(lua_State* state)
{
    UnwindEveryScript(state, g_files);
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
    ASSERT_TRUE(heap.HasBlocks());
    lua_State* state = lua_newstate(FencedHeap::Allocate, &heap);
    ASSERT_NE(state, nullptr);
    luaL_openlibs(state);
    g_files = FileClosingOf(state);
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

} // namespace
