/*
 * Wraps the text line reader to track which line a report concerns. Each report is formatted into
 * one interface log line, "path:line: what" or "path: what" for the whole file. The line number
 * only changes when a read succeeds.
 */
#include "interface/InterfaceFileReader.h"

#include "interface/InterfaceLog.h"

#include <cstdarg>
#include <cstdio>

namespace {

// A line number of 0 means the whole file, so Tell omits the number. The reader starts here, so
// reports made before any read take the file form.
const int kWholeFile = 0;
// The problem log cuts its lines at 512 characters anyway.
const size_t kWhatLength = 512;

} // namespace

InterfaceFileReader::InterfaceFileReader(const std::string& path, const void* data, size_t size)
    : m_path(path), m_reader(data, size), m_lineNumber(kWholeFile)
{
}

bool InterfaceFileReader::ReadLine(std::string& line)
{
    if (!m_reader.ReadLine(line)) return false;
    // Updated only on success, so after the end of the file reports still name the last real line.
    m_lineNumber = m_reader.GetLineNumber();
    return true;
}

void InterfaceFileReader::Report(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    Tell(m_lineNumber, format, arguments);
    va_end(arguments);
}

void InterfaceFileReader::ReportFile(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    Tell(kWholeFile, format, arguments);
    va_end(arguments);
}

void InterfaceFileReader::Tell(int lineNumber, const char* format, va_list arguments) const
{
    char what[kWhatLength];
    // Text longer than the buffer is cut at 511 characters plus the terminator.
    std::vsnprintf(what, sizeof(what), format, arguments);
    if (lineNumber == kWholeFile) {
        LogInterfaceProblem("%s: %s", m_path.c_str(), what);
    } else {
        LogInterfaceProblem("%s:%d: %s", m_path.c_str(), lineNumber, what);
    }
}
