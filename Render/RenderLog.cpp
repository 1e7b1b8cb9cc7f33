/*
 * Gives the renderer one problem log, created on first use, and reports through it any file name
 * that leaves its folder.
 */
#include "Render/RenderLog.h"

#include "core/StringUtils.h"

ProblemLog& GetRenderLog()
{
    static ProblemLog log("render");
    return log;
}

bool CheckNameInsideFolder(const std::string& givenBy, const std::string& name)
{
    if (IsNameInsideFolder(name)) return true;
    GetRenderLog().Report("%s", OutsideFolderLine(givenBy, name).c_str());
    return false;
}

std::string OutsideFolderLine(const std::string& givenBy, const std::string& name)
{
    return givenBy + " " + QuotedName(name) + " names a file outside the game's folders; not read";
}
