/*
 * Each report is formatted into a fixed buffer, escaped, kept in the log's own list of recent
 * lines, and prefixed with the subsystem's name. The prefixed line goes to the debugger output and
 * then to the single process-wide sink. While no sink is set, lines wait in a capped list. SetSink
 * hands that list to each non-empty sink it installs.
 */
#include "core/ProblemLog.h"

#include <windows.h>

#include <cstdio>
#include <utility>

namespace {

const size_t kKeptLines = 64;
const size_t kLineLength = 512;

// The sink all problem logs share, and what was reported while there was
// none: the game's log opens only once the window and the devices exist,
// and a damaged "config.cfg" is read before that.
struct SharedSink {
    ProblemLog::Sink sink;
    std::vector<std::string> held;
    size_t notKept = 0;
};

SharedSink& Shared()
{
    // A function-local static is built on first use, so a log can report whatever order other
    // files' statics are built in.
    static SharedSink shared;
    return shared;
}

void Hold(SharedSink& shared, const std::string& line)
{
    // The first kHeldLines (256) lines are held; from the 257th on, only the count grows.
    if (shared.held.size() < ProblemLog::kHeldLines) {
        shared.held.push_back(line);
    } else {
        ++shared.notKept;
    }
}

void HandHeldLinesOver(SharedSink& shared)
{
    std::vector<std::string> held;
    // The held lines are swapped out before the walk, so a sink that reports or drops lines while
    // being fed never touches the list being walked.
    held.swap(shared.held);
    const size_t notKept = shared.notKept;
    shared.notKept = 0;
    for (const std::string& line : held) shared.sink(line);
    if (notKept > 0) {
        shared.sink("log: " + std::to_string(notKept) + " more lines were reported before this log opened; not kept");
    }
}

const char kDelete = 0x7F;

bool IsControlCharacter(char character)
{
    return static_cast<unsigned char>(character) < 0x20 || character == kDelete;
}

std::string Escaped(char character)
{
    switch (character) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\0': return "\\0";
    default: {
        const unsigned code = static_cast<unsigned char>(character);
        // This holds five bytes: "\xHH" plus its null. Any byte reaching this branch is 0x01 to
        // 0x1F or 0x7F, so two hex digits always fit.
        char escape[sizeof("\\x7F")];
        std::snprintf(escape, sizeof(escape), "\\x%02X", code);
        return escape;
    }
    }
}

std::string EscapeControlCharacters(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char character : text) {
        if (IsControlCharacter(character)) {
            escaped += Escaped(character);
        } else {
            escaped += character;
        }
    }
    return escaped;
}

} // namespace

std::string ShownName(const std::string& name)
{
    // A 100-byte name becomes its first 64 bytes, escaped, then "... (100 bytes)". The cut comes
    // before escaping, so escapes can make the result longer than 64 bytes.
    if (name.size() <= kShownNameBytes) return EscapeControlCharacters(name);
    return EscapeControlCharacters(name.substr(0, kShownNameBytes)) + "... (" + std::to_string(name.size()) +
           " bytes)";
}

std::string QuotedName(const std::string& name)
{
    return "\"" + ShownName(name) + "\"";
}

ProblemLog::ProblemLog(const char* subsystem) : m_subsystem(subsystem)
{
}

ProblemLog::Sink ProblemLog::SetSink(Sink sink)
{
    SharedSink& shared = Shared();
    Sink previous = std::move(shared.sink);
    shared.sink = std::move(sink);
    if (shared.sink) HandHeldLinesOver(shared);
    return previous;
}

void ProblemLog::DropHeldLines()
{
    Shared().held.clear();
    Shared().notKept = 0;
}

void ProblemLog::Report(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ReportArguments(format, arguments);
    va_end(arguments);
}

void ProblemLog::ReportArguments(const char* format, va_list arguments)
{
    char line[kLineLength];
    // A formatted report longer than 511 bytes is cut there.
    std::vsnprintf(line, sizeof(line), format, arguments);
    // Dropping the oldest line first keeps the newest 64.
    if (m_lines.size() >= kKeptLines) m_lines.erase(m_lines.begin());
    m_lines.push_back(EscapeControlCharacters(line));
    const std::string told = m_subsystem + ": " + m_lines.back();
    OutputDebugStringA((told + "\n").c_str());
    SharedSink& shared = Shared();
    if (shared.sink) {
        shared.sink(told);
    } else {
        Hold(shared, told);
    }
}
