#include "core/ShellOpen.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

namespace {

void OpenThroughShell(const char* target)
{
    ShellExecuteA(nullptr, "open", target, "", "", SW_SHOWNORMAL);
}

ShellOpenFunction g_shellOpen = OpenThroughShell;

// The longest text the system's expansion of %NAME% variables takes: it
// faults on a longer one, and never returns from one of a megabyte.
const size_t kLongestExpandable = 32766;

} // namespace

void ShellOpen(const char* target)
{
    g_shellOpen(target);
}

size_t ShellTargetLength(const char* target)
{
    const size_t plain = std::strlen(target);
    if (plain > kLongestExpandable) return plain;
    // The size asked for counts the closing null as well.
    const DWORD expanded = ExpandEnvironmentStringsA(target, nullptr, 0);
    return expanded > 0 ? expanded - 1 : plain;
}

ShellOpenFunction SetShellOpenFunction(ShellOpenFunction function)
{
    ShellOpenFunction previous = g_shellOpen;
    g_shellOpen = function ? function : OpenThroughShell;
    return previous;
}
