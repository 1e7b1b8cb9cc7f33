#pragma once

#include "core/ProblemLog.h"

#include <string>
#include <vector>

// Collects every problem log's lines for as long as it lives, none of them
// held from before it, and puts the sink before it back afterwards.
class ProblemSinkCapture {
public:
    ProblemSinkCapture()
    {
        ProblemLog::DropHeldLines();
        m_previous = ProblemLog::SetSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~ProblemSinkCapture() { ProblemLog::SetSink(m_previous); }
    ProblemSinkCapture(const ProblemSinkCapture&) = delete;
    ProblemSinkCapture& operator=(const ProblemSinkCapture&) = delete;

    std::vector<std::string> lines;

private:
    ProblemLog::Sink m_previous;
};
