#include "script/GameLog.h"

#include <windows.h>

const char* const GameLog::kDefaultPath = "game.log";

namespace {

const DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A NUL byte is written as "\0": readers of a text file take a NUL for its
// end.
std::string WithNulsWritten(const std::string& line)
{
    std::string text;
    for (char c : line) {
        if (c == '\0') {
            text += "\\0";
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

GameLog::GameLog(const std::string& path) : m_path(path), m_file(nullptr) {}

GameLog::~GameLog()
{
    Close();
}

// Opened for appending only, every line lands at the file's end. A player
// or a test reads the log while the game runs, and may remove it.
bool GameLog::Open()
{
    if (m_file) return true;
    const HANDLE file = CreateFileA(m_path.c_str(), FILE_APPEND_DATA, kSharing, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    m_file = file;
    return true;
}

void GameLog::Close()
{
    if (m_file) CloseHandle(static_cast<HANDLE>(m_file));
    m_file = nullptr;
}

void GameLog::Clear()
{
    Close();
    const HANDLE emptied = CreateFileA(m_path.c_str(), GENERIC_WRITE, kSharing, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (emptied != INVALID_HANDLE_VALUE) CloseHandle(emptied);
    Open();
}

// The whole line goes in one write, so a line is never split by another
// writer's.
void GameLog::WriteLine(const std::string& line)
{
    if (!Open()) return;
    const std::string text = WithNulsWritten(line) + '\n';
    DWORD written = 0;
    WriteFile(static_cast<HANDLE>(m_file), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
