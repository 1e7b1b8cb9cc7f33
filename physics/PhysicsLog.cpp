#include "physics/PhysicsLog.h"

#include "core/ProblemLog.h"

#include <cstring>
#include <string>

namespace {

ProblemLog& Log()
{
    static ProblemLog log("physics");
    return log;
}

} // namespace

// The simulator ends its texts with a line break, as for a console; the
// log ends each line itself.
void LogPhysicsProblem(const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '\n') --length;
    Log().Report("%s", std::string(text, length).c_str());
}

const std::vector<std::string>& GetPhysicsLog()
{
    return Log().GetLines();
}

void ClearPhysicsLog()
{
    Log().Clear();
}
