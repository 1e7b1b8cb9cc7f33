#pragma once

#include "core/PTextReader.h"

#include <cstdarg>
#include <cstddef>
#include <string>

// Reads a screen, lens-flare or font file line by line, as the line reader
// gives them, and reports what is wrong in it the way the data folder's
// text lists are reported: each report is one line in the interface log
// naming the file and the line, "<file>:<line>: <what>". The bytes are not copied:
// whoever holds them must outlive the reader.
class InterfaceFileReader {
public:
    InterfaceFileReader(const std::string& path, const void* data, size_t size);

    // The next line; false at the end of the file, where the last line read
    // stays the one reports name.
    bool ReadLine(std::string& line);
    // Reports about the last line read: what a line lacks is told at that
    // line, and what the end of the file lacks at the last line there was.
    // Before any line is read, the report is about the file as a whole.
    void Report(const char* format, ...) const;
    // Reports about the file as a whole, "<file>: <what>".
    void ReportFile(const char* format, ...) const;

private:
    void Tell(int lineNumber, const char* format, va_list arguments) const;

    std::string m_path;
    CPTextReader m_reader;
    int m_lineNumber;
};
