#include "interface/InterfaceFields.h"

#include "interface/InterfaceLog.h"

#include "core/DataLines.h"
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

template <class Number>
Number ReadField(const std::vector<std::string>& fields, size_t index, const std::string& where,
                 bool (*parse)(const std::string&, Number&))
{
    Number value = 0;
    if (index >= fields.size() || parse(fields[index], value)) return value;
    LogInterfaceProblem("%s: \"%s\" is not a decimal number; it reads as 0", where.c_str(), fields[index].c_str());
    return 0;
}

} // namespace

float ReadFieldNumber(const std::vector<std::string>& fields, size_t index, const std::string& where)
{
    return ReadField<float>(fields, index, where, ParseFloatField);
}

int ReadFieldInteger(const std::vector<std::string>& fields, size_t index, const std::string& where)
{
    return ReadField<int>(fields, index, where, ParseIntField);
}
