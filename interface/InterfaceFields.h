#pragma once

#include <cstddef>
#include <string>
#include <vector>

class InterfaceFileReader;

// Every field of a screen, lens-flare or font file line, split at the
// separator (with double quotes keeping a field whole when quotes is set).
std::vector<std::string> SplitTokens(const std::string& text, const char* separator, bool quotes = true);

// The number in the field at index, read whole in decimal: 0 for a field
// the line lacks (its reader reports a short line its own way), and 0,
// reported at the reader's last line, for a field that holds anything else.
float ReadFieldNumber(const std::vector<std::string>& fields, size_t index, const InterfaceFileReader& reader);
int ReadFieldInteger(const std::vector<std::string>& fields, size_t index, const InterfaceFileReader& reader);
