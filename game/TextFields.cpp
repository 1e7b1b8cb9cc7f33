/*
 * Splits a line into a fixed number of fields through the tokenizer, and writes a field back
 * quoted only when it holds the separator, a quote or edge white space.
 */
#include "game/TextFields.h"

#include "core/PTokenizer.h"
#include "core/StringUtils.h"

std::vector<std::string> SplitFields(const std::string& line, const char* separator, size_t count,
                                     bool quotes)
{
    std::vector<std::string> fields;
    CPTokenizer tokenizer(line, separator, quotes);
    std::string field;
    while (fields.size() < count && tokenizer.NextToken(field)) fields.push_back(field);
    // Pads a short line's missing fields with empty strings.
    fields.resize(count);
    return fields;
}

namespace {

const char kQuote = '"';

bool NeedsQuotes(const std::string& field, const char* separator)
{
    if (field.empty()) return false;
    return field.find(separator) != std::string::npos || field.find(kQuote) != std::string::npos ||
           IsWhiteSpaceChar(static_cast<unsigned char>(field.front())) ||
           IsWhiteSpaceChar(static_cast<unsigned char>(field.back()));
}

} // namespace

std::string QuoteField(const std::string& field, const char* separator)
{
    if (!NeedsQuotes(field, separator)) return field;
    std::string quoted(1, kQuote);
    for (char c : field) {
        // Each quote is doubled: a"b becomes "a""b".
        if (c == kQuote) quoted += kQuote;
        quoted += c;
    }
    quoted += kQuote;
    return quoted;
}
