/*
 * Keeps a stack of living askers in one file-scope pointer, each asker linking to the one it
 * covers, so that problem reports name the innermost file.
 */
#include "Render/TextureAsker.h"

#include "core/ProblemLog.h"

const char* const TextureAsker::kDoesNotOpen = "does not open";
const char* const TextureAsker::kNoImage = "is no image the game can read";
const char* const TextureAsker::kOutsideFolders = "names a file outside the game's folders";

namespace {

const TextureAsker* g_innermost = nullptr;

} // namespace

TextureAsker::TextureAsker(const std::string& file) : m_file(file), m_outer(g_innermost)
{
    g_innermost = this;
}

TextureAsker::~TextureAsker()
{
    // Restores the outer asker, so askers must end in the reverse order of their start, as nested
    // scopes give.
    g_innermost = m_outer;
}

const std::string& TextureAsker::CurrentFile()
{
    static const std::string kNoFile;
    return g_innermost ? g_innermost->m_file : kNoFile;
}

void TextureAsker::TellNotLoaded(ProblemLog& log, const std::string& name, const char* why, const char* instead)
{
    const std::string& asker = CurrentFile();
    const std::string place = asker.empty() ? std::string() : asker + ": ";
    log.Report("%stexture %s %s; %s", place.c_str(), QuotedName(name).c_str(), why, instead);
}
