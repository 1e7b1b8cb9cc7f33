#include "core/DataLines.h"

#include "core/StringUtils.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const char kFieldSeparator = ',';

bool IsBlank(const std::string& text)
{
    for (char c : text) {
        if (!IsWhiteSpaceChar(c)) return false;
    }
    return true;
}

// Moves past the digits at the position; answers how many there were.
size_t SkipDigits(const std::string& text, size_t& at)
{
    const size_t start = at;
    while (at < text.size() && IsDigitChar(text[at])) ++at;
    return at - start;
}

void SkipSign(const std::string& text, size_t& at)
{
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
}

// An optional sign and digits, and nothing else.
bool IsDecimalInteger(const std::string& text)
{
    size_t at = 0;
    SkipSign(text, at);
    return SkipDigits(text, at) > 0 && at == text.size();
}

// An optional sign, digits with an optional fraction (a digit on at least
// one side of the point), an optional exponent, and nothing else. The C
// library's readers also take blanks, hexadecimal, "inf" and "nan", and
// stop quietly at the first character they cannot use.
bool IsDecimalReal(const std::string& text)
{
    size_t at = 0;
    SkipSign(text, at);
    size_t digits = SkipDigits(text, at);
    if (at < text.size() && text[at] == '.') digits += SkipDigits(text, ++at);
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        SkipSign(text, ++at);
        if (SkipDigits(text, at) == 0) return false;
    }
    return at == text.size();
}

} // namespace

std::vector<DataLine> SplitDataLines(const void* data, size_t size)
{
    std::vector<DataLine> lines;
    const char* bytes = static_cast<const char*>(data);
    int number = 1;
    const char* const last = bytes + size;
    const char* start = bytes;
    while (start != last) {
        const char* end = start;
        while (end != last && LineEndLength(end, last) == 0) ++end;
        std::string text(start, end);
        if (!IsBlank(text)) lines.push_back(DataLine{number, text});
        ++number;
        start = end + LineEndLength(end, last);
    }
    return lines;
}

std::vector<std::string> SplitCommaFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(kFieldSeparator, start);
        std::string field = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        fields.push_back(TrimString(field));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

bool ParseInt64Field(const std::string& field, int64_t& value)
{
    if (!IsDecimalInteger(field)) return false;
    errno = 0;
    const long long parsed = std::strtoll(field.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    value = parsed;
    return true;
}

bool ParseIntField(const std::string& field, int& value)
{
    int64_t parsed = 0;
    if (!ParseInt64Field(field, parsed) || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Read straight as a float, so that a text rounds once, to the nearest
// float: the printed largest float, a little above it as a decimal, still
// reads back as itself, and only a text that rounds past it overflows.
bool ParseFloatField(const std::string& field, float& value)
{
    if (!IsDecimalReal(field)) return false;
    const float parsed = std::strtof(field.c_str(), nullptr);
    if (!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

std::string FloatField(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}
