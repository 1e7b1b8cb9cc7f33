#include "script/tests/FencedHeap.h"

namespace {

// Room for every block a small state takes in a test, each on whole pages
// with a page after it.
const size_t kReservedBytes = size_t(256) << 20;
// Lua aligns nothing beyond a double or a pointer; a block rounded up to
// more would leave room after its end that no fence covers.
const size_t kBlockAlignment = 8;

} // namespace

FencedHeap* FencedHeap::s_watched = nullptr;

FencedHeap::FencedHeap()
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

FencedHeap::~FencedHeap()
{
    RemoveVectoredExceptionHandler(m_handler);
    s_watched = nullptr;
    VirtualFree(m_base, 0, MEM_RELEASE);
}

lua_State* FencedHeap::NewState()
{
    return m_base ? lua_newstate(Allocate, this) : nullptr;
}

void* FencedHeap::Allocate(void* heap, void* block, size_t oldSize, size_t newSize)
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

// The page after the block's pages is committed without access, so that a
// touch of it is an access violation the handler can count and open.
char* FencedHeap::Take(size_t size)
{
    const size_t rounded = (size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    const size_t bytes = (rounded + m_pageSize - 1) / m_pageSize * m_pageSize;
    if (!m_base || bytes + m_pageSize > kReservedBytes - m_used) return nullptr;
    char* first = m_base + m_used;
    if (!VirtualAlloc(first, bytes, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
    if (!VirtualAlloc(first + bytes, m_pageSize, MEM_COMMIT, PAGE_NOACCESS)) return nullptr;
    m_used += bytes + m_pageSize;
    char* block = first + bytes - rounded;
    m_blockPages[block] = Pages{first, bytes};
    return block;
}

void FencedHeap::Free(char* block)
{
    const Pages& pages = m_blockPages[block];
    DWORD before = 0;
    VirtualProtect(pages.first, pages.bytes, PAGE_NOACCESS, &before);
    m_freed.insert(block);
}

// A touch of a fenced page opens that page again, so that the program goes
// on and a later touch of the same page is not counted twice; a page that
// cannot be opened again is a crash as it would be without the fence.
LONG CALLBACK FencedHeap::CountTouch(EXCEPTION_POINTERS* exception)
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
