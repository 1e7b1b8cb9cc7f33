#pragma once

#include <lua.h>

#include <windows.h>

#include <cstddef>
#include <map>
#include <set>

// A heap for a script state that gives every block pages of its own, ends
// the block at the end of its last page with an inaccessible page after it,
// and never gives an address twice. A touch of the page after a block, or
// of a freed block's pages, is counted and then let through, so that a test
// reads a read outside a block, or of a freed one, as a count instead of
// dying of it.
class FencedHeap {
public:
    FencedHeap();
    ~FencedHeap();
    FencedHeap(const FencedHeap&) = delete;
    FencedHeap& operator=(const FencedHeap&) = delete;

    // A script state whose every block comes from this heap; null when the
    // heap has no room.
    lua_State* NewState();

    bool IsFreed(const void* block) const { return m_freed.count(static_cast<const char*>(block)) > 0; }
    int GetTouches() const { return m_touches; }

private:
    struct Pages {
        char* first;
        size_t bytes;
    };

    // Lua's allocator: a block that grows or shrinks moves to pages of its own.
    static void* Allocate(void* heap, void* block, size_t oldSize, size_t newSize);
    char* Take(size_t size);
    void Free(char* block);
    static LONG CALLBACK CountTouch(EXCEPTION_POINTERS* exception);

    static FencedHeap* s_watched;
    char* m_base;
    size_t m_pageSize;
    size_t m_used;
    int m_touches;
    void* m_handler;
    std::map<const char*, Pages> m_blockPages;
    std::set<const char*> m_freed;
};
