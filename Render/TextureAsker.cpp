#include "Render/TextureAsker.h"

namespace {

const TextureAsker* g_innermost = nullptr;

} // namespace

TextureAsker::TextureAsker(const std::string& file) : m_file(file), m_outer(g_innermost)
{
    g_innermost = this;
}

TextureAsker::~TextureAsker()
{
    g_innermost = m_outer;
}

const std::string& TextureAsker::CurrentFile()
{
    static const std::string kNoFile;
    return g_innermost ? g_innermost->m_file : kNoFile;
}
