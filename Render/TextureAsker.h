#pragma once

#include <string>

class ProblemLog;

// Names the file that asks for textures while one lives: a texture that
// does not load is reported with the file that names it, so a modder finds
// the line to mend. A description or screen file holds one while it is
// read; askers nest, and the innermost names the file.
class TextureAsker {
public:
    // Why a texture does not load, as the game log says it after the
    // texture's name.
    static const char* const kDoesNotOpen;
    static const char* const kNoImage;
    static const char* const kOutsideFolders;

    explicit TextureAsker(const std::string& file);
    ~TextureAsker();
    TextureAsker(const TextureAsker&) = delete;
    TextureAsker& operator=(const TextureAsker&) = delete;

    // The file of the innermost living asker; empty while none lives.
    static const std::string& CurrentFile();
    // Reports a texture that does not load in one line of the log, after
    // the file of the innermost living asker when one lives:
    // "<file>: texture "<name>" <why>; <what is drawn instead>".
    static void TellNotLoaded(ProblemLog& log, const std::string& name, const char* why, const char* instead);

private:
    std::string m_file;
    const TextureAsker* m_outer;
};
