#pragma once

#include <string>

// The game's own log file: what scripts print, their errors and every
// subsystem's report lines, one line each, written at once so that nothing
// is lost when the game stops. The file stays open from its first line to
// the log's end, through a system handle rather than a C runtime stream: a
// script may hold every stream the runtime has, and the log must still take
// its lines. Others may read the file while it is open, or remove it.
class GameLog {
public:
    static const char* const kDefaultPath;

    explicit GameLog(const std::string& path = kDefaultPath);
    ~GameLog();
    GameLog(const GameLog&) = delete;
    GameLog& operator=(const GameLog&) = delete;

    // Empties the file; the game does this once at start.
    void Clear();
    // Appends the line; a NUL byte in it is written as "\0".
    void WriteLine(const std::string& line);

    const std::string& GetPath() const { return m_path; }

private:
    // Opens the file when it is not open yet; false when it cannot be, and
    // the next line tries again.
    bool Open();
    void Close();

    std::string m_path;
    // The system's file handle, kept as a pointer so the header needs no
    // windows.h; null while the file is not open.
    void* m_file;
};
