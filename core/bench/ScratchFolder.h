#pragma once

#include <string>

// The folder a benchmark program works in: a fresh, empty folder under the
// system's temporary folder, made and entered when this is made, and, when
// this ends, left for the working folder the program started in and removed
// with everything written into it. Wherever the program is started, its
// files (data folders, logs, saves) never land there, and however main
// returns, nothing is left behind. A fresh folder also holds no "Data" of
// the game's, so what a benchmark loads is only what it wrote itself.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False, with the reason on stderr and the working folder unchanged,
    // when no folder could be made or entered.
    bool IsEntered() const { return m_entered; }
    // The folder's full path; empty when none was made.
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_startFolder;
    std::string m_path;
    bool m_entered = false;
};

// Removes a folder with all its files and folders, the innermost first. A
// link, the folder given or a folder or file inside it, is removed as a
// link or not at all, never followed: what it points at is not the
// caller's to remove. Wine opens every link as what it points at, so there
// such links stay. False when the folder is still there.
bool RemoveFolderTree(const std::string& folder);
