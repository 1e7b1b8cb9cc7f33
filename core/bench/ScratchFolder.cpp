#include "core/bench/ScratchFolder.h"

#include <windows.h>

#include <cstdio>

namespace {

// A folder's name is the program's process number and a count after this,
// so programs running at once, and folders one after another in one
// program, never share a folder.
const char* const kNamePrefix = "hm-bench-";
// Names already taken (left by a program that was killed) are passed over;
// a system that refuses this many names in a row refuses folders altogether.
const unsigned kMostNamesTried = 1000;

unsigned g_nextNumber = 0;

std::string CurrentFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

std::string TemporaryFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, path);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

// Makes a folder of a name no folder has under parent (which ends in a
// separator) and answers its path; empty when none could be made.
std::string MakeUniqueFolder(const std::string& parent)
{
    const std::string stem = parent + kNamePrefix + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned tried = 0; tried < kMostNamesTried; ++tried) {
        const std::string path = stem + std::to_string(g_nextNumber++);
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::string();
}

bool IsLink(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether the system opens the link at path as the link itself, not as
// what it points at. Windows does; Wine follows every link it opens, so
// there whatever removes the link removes what it points at instead.
bool OpensAsLink(const std::string& path)
{
    const HANDLE link = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (link == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION opened;
    const bool itself = GetFileInformationByHandle(link, &opened) && IsLink(opened.dwFileAttributes);
    CloseHandle(link);
    return itself;
}

// Removes a link to a folder, never the folder: a link that cannot be
// removed without following it stays where it is.
bool RemoveFolderLink(const std::string& path)
{
    return OpensAsLink(path) && RemoveDirectoryA(path.c_str()) != 0;
}

// GetFinalPathNameByHandleA, which systems before Vista lack; looked up so
// that the program still starts there.
using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
const DWORD kNormalizedName = 0;

FinalPathFunction FindFinalPathFunction()
{
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return nullptr;
    // Through the plain function type, which converts to any other without
    // a warning.
    const auto found = reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetFinalPathNameByHandleA"));
    return reinterpret_cast<FinalPathFunction>(found);
}

// The path of what the system opens at path, every link followed; empty
// when it cannot tell.
std::string FinalPath(const std::string& path)
{
    static const FinalPathFunction finalPathOf = FindFinalPathFunction();
    if (!finalPathOf) return std::string();
    const HANDLE opened = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return std::string();
    char buffer[MAX_PATH];
    const DWORD length = finalPathOf(opened, buffer, MAX_PATH, kNormalizedName);
    CloseHandle(opened);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

// Whether deleting the file name in folder (whose own final path is
// folderOpened) deletes that entry, not what a link there points at.
// Windows marks a link to a file and deletes the link; Wine shows such a
// link as the file it points at and deletes that file, so there only the
// path the system opens tells a link apart.
bool DeletesItself(const std::string& folder, const std::string& folderOpened, const std::string& name,
                   DWORD attributes)
{
    const std::string path = folder + "\\" + name;
    if (IsLink(attributes)) return OpensAsLink(path);
    const std::string opened = FinalPath(path);
    if (opened.empty() || folderOpened.empty()) return true;
    return lstrcmpiA(opened.c_str(), (folderOpened + "\\" + name).c_str()) == 0;
}

} // namespace

bool RemoveFolderTree(const std::string& folder)
{
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (IsLink(attributes)) return RemoveFolderLink(folder);
    const std::string folderOpened = FinalPath(folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            // A link inside, to a folder or a file, goes as a link or stays.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) RemoveFolderTree(path);
            else if (DeletesItself(folder, folderOpened, name, found.dwFileAttributes)) DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryA(folder.c_str()) != 0;
}

ScratchFolder::ScratchFolder()
    : m_startFolder(CurrentFolder())
{
    const std::string temporary = TemporaryFolder();
    const std::string made = m_startFolder.empty() || temporary.empty() ? std::string() : MakeUniqueFolder(temporary);
    if (made.empty() || !SetCurrentDirectoryA(made.c_str())) {
        if (!made.empty()) RemoveDirectoryA(made.c_str());
        std::fprintf(stderr, "no scratch folder could be made and entered under \"%s\"\n", temporary.c_str());
        return;
    }
    m_path = made;
    m_entered = true;
}

ScratchFolder::~ScratchFolder()
{
    if (!m_entered) return;
    // A folder that is some program's working folder cannot be removed, and
    // a temporary folder named relative to the start folder is found from
    // there again.
    SetCurrentDirectoryA(m_startFolder.c_str());
    if (!RemoveFolderTree(m_path)) std::fprintf(stderr, "the scratch folder \"%s\" could not be removed\n", m_path.c_str());
}
