/*
 * Splits interface file lines into fields and reads numeric fields, reporting a malformed field
 * through the line's reader and using 0 in its place.
 */
#include "interface/InterfaceFields.h"

#include "interface/InterfaceFileReader.h"

#include "core/DataLines.h"
#include "core/ProblemLog.h"
#include "core/PTokenizer.h"

std::vector<std::string> SplitTokens(const std::string& text, const char* separator, bool quotes)
{
    std::vector<std::string> tokens;
    CPTokenizer tokenizer(text, separator, quotes);
    std::string token;
    while (tokenizer.NextToken(token)) tokens.push_back(token);
    return tokens;
}

namespace {

// Shared by the float and integer readers, with the parser passed in.
template <class Number>
Number ReadField(const std::vector<std::string>& fields, size_t index, const InterfaceFileReader& reader,
                 bool (*parse)(const std::string&, Number&))
{
    Number value = 0;
    // A missing field returns 0 silently, because the caller reports a short line its own way.
    if (index >= fields.size() || parse(fields[index], value)) return value;
    reader.Report("%s is not a decimal number; it reads as 0", QuotedName(fields[index]).c_str());
    // The result is 0 rather than value, since a failed parse may have left a partial value there.
    return 0;
}

} // namespace

float ReadFieldNumber(const std::vector<std::string>& fields, size_t index, const InterfaceFileReader& reader)
{
    return ReadField<float>(fields, index, reader, ParseFloatField);
}

int ReadFieldInteger(const std::vector<std::string>& fields, size_t index, const InterfaceFileReader& reader)
{
    return ReadField<int>(fields, index, reader, ParseIntField);
}
