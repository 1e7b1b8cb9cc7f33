#pragma once

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Where a subsystem's readers report what they found wrong in a file. Each
// report is one line, kept in memory (the newest few) and handed, with the
// subsystem's name before it, to the debugger's output and to the one sink
// that every problem log shares; nothing stops on it. A control character
// inside a report (a line break among them) is written as an escape
// ("\n"), so that a report never splits into lines of its own.
class ProblemLog {
public:
    // Takes each reported line, the subsystem's name before it.
    typedef std::function<void(const std::string& line)> Sink;

    // The sink holds the first this many lines reported while none is set;
    // of the rest it counts only how many there were.
    static const size_t kHeldLines = 256;

    explicit ProblemLog(const char* subsystem);

    // Sets the sink of every problem log: the game sets its log file's
    // writer once the file is open, so that a player or modder sees every
    // subsystem's lines there. Lines reported while no sink is set are held
    // and handed to the next sink set, oldest first, with one line telling
    // how many more were not kept. An empty sink holds lines again. Answers
    // the sink set before.
    static Sink SetSink(Sink sink);
    // Forgets the held lines and the count of those not kept.
    static void DropHeldLines();

    void Report(const char* format, ...);
    void ReportArguments(const char* format, va_list arguments);

    // The lines reported so far, oldest first, and a way to forget them.
    const std::vector<std::string>& GetLines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

private:
    std::string m_subsystem;
    std::vector<std::string> m_lines;
};

// A name read from a file or a script, made fit for a report: its control
// characters written as escapes, as in every report, and a name longer
// than kShownNameBytes cut there, with "..." and its length in bytes after
// it, so that the fault that follows the name stays inside the log's line.
const size_t kShownNameBytes = 64;
std::string ShownName(const std::string& name);
// The same between double quotes, as reports quote names.
std::string QuotedName(const std::string& name);
