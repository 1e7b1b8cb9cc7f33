/*
 * Reads sky description text files, where each line is a label followed by space-separated values,
 * and writes such files back. Open loads every line with its file line number, and each Read call
 * then takes the next line through NextValues. The first problem is logged with the path and
 * current line, and puts the reader into a failed state. After that, every read returns zero or
 * empty values, so a caller can read straight through. Writing builds text with AppendLine and the
 * formatters, and Save stores it.
 */
#include "DynamicSky/SkyTextFile.h"

#include "DynamicSky/SkyLog.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/StringUtils.h"

#include <windows.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kSkyFolder = "Data\\Clouds\\";
const char* const kValueSeparator = " ";

// The values of a line: every token after the label.
std::vector<std::string> LineValues(const std::string& line)
{
    std::vector<std::string> values;
    CPTokenizer tokenizer(line, kValueSeparator, true);
    std::string token;
    bool label = true;
    while (tokenizer.NextToken(token)) {
        if (!label) values.push_back(token);
        label = false;
    }
    return values;
}

} // namespace

std::string SkyFilePath(const std::string& name)
{
    return kSkyFolder + name;
}

// Open resets all reading state, so one reader can be reopened on another file.
bool SkyTextFile::Open(const std::string& path)
{
    m_path = path;
    m_lines.clear();
    m_next = 0;
    m_failed = false;
    CPDataFile file(path, false);
    if (FAILED(file.Load())) {
        m_failed = true;
        return false;
    }
    CPTextReader reader(file.GetData(), file.GetDataSize());
    std::string text;
    int number = 0;
    while (reader.ReadLine(text)) {
        // A last line without a line feed is not counted by the reader.
        number = std::max(number + 1, reader.GetLineCount());
        m_lines.push_back(Line{number, LineValues(text)});
    }
    return true;
}

// m_next counts lines handed out, so this is the last handed-out line's number. Before any read it
// is 1, and after running off the end it is one past the last line.
int SkyTextFile::CurrentLineNumber() const
{
    if (m_next == 0) return 1;
    if (m_next <= m_lines.size()) return m_lines[m_next - 1].number;
    return m_lines.empty() ? 1 : m_lines.back().number + 1;
}

void SkyTextFile::Refuse(const std::string& fault)
{
    // Only the first problem is reported.
    if (m_failed) return;
    m_failed = true;
    GetSkyLog().Report("%s(%d): %s", m_path.c_str(), CurrentLineNumber(), fault.c_str());
}

const std::vector<std::string>* SkyTextFile::NextValues(size_t wanted)
{
    if (m_failed) return nullptr;
    if (m_next >= m_lines.size()) {
        // m_next is moved past the end, so the report names the line after the last.
        m_next = m_lines.size() + 1;
        Refuse("missing line");
        return nullptr;
    }
    const Line& line = m_lines[m_next++];
    // Extra values on a line are ignored.
    if (line.values.size() < wanted) {
        Refuse("missing value");
        return nullptr;
    }
    return &line.values;
}

int SkyTextFile::ReadInt()
{
    const std::vector<std::string>* values = NextValues(1);
    // Text that is no number reads as 0 through atoi, without a report.
    return values ? std::atoi((*values)[0].c_str()) : 0;
}

// A value that a float cannot hold (such as 1e39) or that is no number at
// all is a fault: it would reach the colours and angles as infinity or NaN.
float SkyTextFile::RealValue(const std::string& text)
{
    const double value = std::atof(text.c_str());
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        Refuse("value " + text + " is not a finite number");
        return 0.0f;
    }
    return static_cast<float>(value);
}

float SkyTextFile::ReadReal()
{
    const std::vector<std::string>* values = NextValues(1);
    return values ? RealValue((*values)[0]) : 0.0f;
}

D3DXVECTOR3 SkyTextFile::ReadTriple()
{
    const std::vector<std::string>* values = NextValues(3);
    if (!values) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(RealValue((*values)[0]), RealValue((*values)[1]), RealValue((*values)[2]));
}

void SkyTextFile::ReadIntPair(int& first, int& second)
{
    const std::vector<std::string>* values = NextValues(2);
    first = values ? std::atoi((*values)[0].c_str()) : 0;
    second = values ? std::atoi((*values)[1].c_str()) : 0;
}

void SkyTextFile::ReadRealPair(float& first, float& second)
{
    const std::vector<std::string>* values = NextValues(2);
    first = values ? RealValue((*values)[0]) : 0.0f;
    second = values ? RealValue((*values)[1]) : 0.0f;
}

std::string SkyTextFile::ReadName()
{
    const std::vector<std::string>* values = NextValues(1);
    if (!values) return std::string();
    const std::string& name = (*values)[0];
    // A refused name comes back empty and fails the reader.
    if (!IsNameInsideFolder(name)) {
        Refuse("file name \"" + name + "\" outside the game's folders");
        return std::string();
    }
    return name;
}

// Checks that a count read from the file fits the unread lines, less those that must follow. For
// example, with 20 lines, 5 read and 3 trailing, 12 are left; at 4 lines each, a count of 3 passes
// and 4 or a negative count fails.
bool SkyTextFile::CheckCount(int count, size_t linesEach, const char* what, size_t trailingLines)
{
    if (m_failed) return false;
    const size_t read = std::min(m_next, m_lines.size());
    const size_t left = m_lines.size() - std::min(m_lines.size(), read + trailingLines);
    // A linesEach of 0 counts as 1.
    if (count >= 0 && static_cast<size_t>(count) <= left / std::max<size_t>(linesEach, 1)) {
        return true;
    }
    Refuse(std::string(what) + " count " + std::to_string(count) + " beyond the lines left");
    return false;
}

void SkyTextFile::AppendLine(std::string& text, const char* label,
                             std::initializer_list<std::string> values)
{
    text += label;
    for (const std::string& value : values) text += " " + value;
    // Lines end with a carriage return and line feed.
    text += "\r\n";
}

// Nine significant digits read back as the same 32-bit float.
std::string SkyTextFile::Real(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

std::string SkyTextFile::Name(const std::string& name)
{
    // Empty names and names with spaces are written inside quotes.
    const bool quoted = name.empty() || name.find(' ') != std::string::npos;
    return quoted ? "\"" + name + "\"" : name;
}

std::string SkyTextFile::Triple(const D3DXVECTOR3& value)
{
    return Real(value.x) + " " + Real(value.y) + " " + Real(value.z);
}

HRESULT SkyTextFile::Save(const std::string& path, const std::string& text)
{
    CPDataFileWriter writer(path, false);
    writer.Write(text.data(), text.size());
    // Returns the writer's result, so a failed write reaches the caller.
    return writer.Save();
}
