/*
 * Checks the compiled-in script reference page against the three registration tables. EntriesOf
 * splits the page into lines and keeps, through ReadEntry, those that start an entry, with their
 * backticked call names and whether the rest has the entry's form. CheckPage sets those entries
 * against Registered(), the map from name to native functions, and fills the PageProblems lists
 * that the three page tests report through Listed. FunctionsPageCheck tests the checker itself: it
 * builds PageOfEveryName, swaps the GetMoney line for a faulty one with Replaced and compares
 * every list with the expected one.
 */
#include "script/ScriptTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// docs/functions.md, the script writer's reference, compiled in by the build.
extern const char* const kFunctionsPageText;

namespace {

// An entry starts a line with "- `Name(" ...; names that share the entry
// follow as ", `Name(...)`"; then come " → answers: " or ": " and, on the
// same line, the start of what the function does.
const char* const kEntryStart = "- `";
// Separators are matched at exact positions by StartsAt, so one missing or extra space makes an
// entry malformed.
const char* const kNextName = ", `";
const char* const kAnswers = " \xE2\x86\x92 ";
const char* const kWhatItDoes = ": ";

// One entry line as read: the call names in the order they head the line, and wellFormed only when
// a separator and some text follow them. names stays empty when the first call's backticks do not
// close after a ')'.
struct PageEntry {
    std::string line;
    std::vector<std::string> names;
    bool wellFormed;
};

// What a page gets wrong against the registration tables: names in
// alphabetical order, entries in the page's order.
struct PageProblems {
    // Registered names that no entry mentions.
    std::vector<std::string> missing;
    // Entry names that no table registers.
    std::vector<std::string> unknown;
    // Names counted more than once, whether in two entries or twice in one.
    std::vector<std::string> repeated;
    // Entry lines not of the entry's form.
    std::vector<std::string> malformed;
    // The names of entries that stand for more than one native function.
    std::vector<std::string> mixed;
};

// Only ASCII letters, digits and '_' count, so a name with any other character yields no call
// name.
bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// std::string::compare clips the part at the text's end, so a part running past it simply does not
// match; at must not pass the text's end, where compare throws std::out_of_range.
bool StartsAt(const std::string& text, size_t at, const std::string& part)
{
    return text.compare(at, part.size(), part) == 0;
}

// The name of a call in backticks that starts at the line's position, or
// "" when none does.
std::string CallNameAt(const std::string& line, size_t at)
{
    size_t end = at;
    while (end < line.size() && IsNameChar(line[end])) ++end;
    // The run counts as a call only if it is non-empty and '(' follows it directly: after "- `" in
    // "- `GetMoney()`" it gives "GetMoney", while "- `Get Money(" stops at the space and gives "".
    return end > at && end < line.size() && line[end] == '(' ? line.substr(at, end - at) : std::string();
}

// Reads the calls at the head of an entry line and whether the rest has the
// entry's form; false when the line is no entry.
bool ReadEntry(const std::string& line, PageEntry& entry)
{
    const size_t kFirstName = std::string(kEntryStart).size();
    // A line that does not open with the entry marker followed at once by a call name is no entry,
    // so prose and ordinary list items are passed over.
    if (!StartsAt(line, 0, kEntryStart) || CallNameAt(line, kFirstName).empty()) return false;
    // From here the line counts as an entry even if malformed; the reused entry is reset so
    // nothing carries over from the previous line.
    entry = PageEntry{line, {}, false};
    size_t nameAt = kFirstName;
    size_t after = 0;
    for (;;) {
        const std::string name = CallNameAt(line, nameAt);
        const size_t close = line.find('`', nameAt);
        // A name whose closing backtick does not follow a ')' ends the reading with the names read
        // so far. For the first name that is none, which is why the unclosed cases also report
        // GetMoney as missing.
        if (name.empty() || close == std::string::npos || line[close - 1] != ')') return true;
        entry.names.push_back(name);
        after = close + 1;
        // Another name follows only after exactly ", `"; otherwise after stays just past the last
        // closing backtick.
        if (!StartsAt(line, after, kNextName)) break;
        nameAt = after + std::string(kNextName).size();
    }
    const bool answers = StartsAt(line, after, kAnswers);
    // With the answers separator the colon may come anywhere later on the line; without it the
    // colon must sit right at after.
    const size_t colon = answers ? line.find(kWhatItDoes, after + std::string(kAnswers).size()) : after;
    // Text must follow the colon: "- `GetMoney()` → number: " fails because the colon and its
    // space end the line.
    entry.wellFormed = (answers || StartsAt(line, after, kWhatItDoes)) && colon != std::string::npos &&
                       colon + std::string(kWhatItDoes).size() < line.size();
    return true;
}

std::vector<PageEntry> EntriesOf(const std::string& page)
{
    std::vector<PageEntry> entries;
    std::istringstream lines(page);
    std::string line;
    // One PageEntry is reused for every line and copied into the list, in page order.
    PageEntry entry;
    while (std::getline(lines, line)) {
        if (ReadEntry(line, entry)) entries.push_back(entry);
    }
    return entries;
}

// A name may appear in several tables; the set keeps each distinct native function behind it.
typedef std::map<std::string, std::set<lua_CFunction>> RegisteredFunctions;

// Every registered name with the native functions it stands for, in
// whichever table.
RegisteredFunctions Registered()
{
    RegisteredFunctions functions;
    for (const ScriptFunctionEntry* table : {MainScriptTable, GameInterfaceScriptTable, ObjectScriptTable}) {
        // Each table is read up to its first entry with a null name.
        for (const ScriptFunctionEntry* entry = table; entry->name; ++entry) functions[entry->name].insert(entry->func);
    }
    return functions;
}

std::string Listed(const std::vector<std::string>& items, const char* separator = ", ")
{
    std::string text;
    // An empty list reads "none", so a failure message never shows a blank.
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text.empty() ? "none" : text;
}

PageProblems CheckPage(const std::string& page)
{
    const RegisteredFunctions registered = Registered();
    PageProblems problems;
    std::map<std::string, int> entriesOfName;
    for (const PageEntry& entry : EntriesOf(page)) {
        if (!entry.wellFormed) problems.malformed.push_back(entry.line);
        // Gathers the native functions behind all names of this entry; a name no table knows adds
        // none and so never makes an entry mixed.
        std::set<lua_CFunction> functions;
        for (const std::string& name : entry.names) {
            ++entriesOfName[name];
            const auto found = registered.find(name);
            if (found != registered.end()) functions.insert(found->second.begin(), found->second.end());
        }
        // Two or more distinct functions mean the names do different things: "- `GetMoney()`,
        // `SetMoney(amount)`" is reported as "GetMoney, SetMoney".
        if (functions.size() > 1) problems.mixed.push_back(Listed(entry.names));
    }
    // Both loops walk std::map in key order, so missing, unknown and repeated come out
    // alphabetical, as the expected lists assume.
    for (const auto& name : registered) {
        if (entriesOfName.count(name.first) == 0) problems.missing.push_back(name.first);
    }
    for (const auto& name : entriesOfName) {
        if (registered.count(name.first) == 0) problems.unknown.push_back(name.first);
        if (name.second > 1) problems.repeated.push_back(name.first);
    }
    return problems;
}

// A page with an entry of its own for every registered name.
std::string PageOfEveryName()
{
    std::string page = "# Functions\n\n";
    // Every line is well formed and has one name, so the page has no problems of its own, as the
    // "none" case checks.
    for (const auto& name : Registered()) page += "- `" + name.first + "()`: does it.\n";
    return page;
}

std::string Replaced(std::string page, const std::string& line, const std::string& replacement)
{
    const size_t at = page.find(line);
    // Only the first occurrence is replaced, and a line that is not found leaves the page
    // unchanged. An empty replacement removes the entry's text but keeps its newline.
    if (at != std::string::npos) page.replace(at, line.size(), replacement);
    return page;
}

} // namespace

TEST(FunctionsPage, HasOneEntryForEveryRegisteredFunctionAndNoOther)
{
    const PageProblems problems = CheckPage(kFunctionsPageText);
    EXPECT_TRUE(problems.missing.empty() && problems.unknown.empty() && problems.repeated.empty())
        << "registered without an entry: " << Listed(problems.missing)
        << "\nentries of no registered function: " << Listed(problems.unknown)
        << "\nnames with more than one entry: " << Listed(problems.repeated);
}

TEST(FunctionsPage, WritesEveryEntryAsCallsThenAnswersThenWhatTheyDo)
{
    const PageProblems problems = CheckPage(kFunctionsPageText);
    EXPECT_TRUE(problems.malformed.empty())
        << "entries not of the form \"- `Name(arguments)` \xE2\x86\x92 answers: what it does\""
           " or \"- `Name(arguments)`: what it does\", all on the entry's first line:\n"
        << Listed(problems.malformed, "\n");
}

TEST(FunctionsPage, SharesAnEntryOnlyAmongNamesOfOneNativeFunction)
{
    const PageProblems problems = CheckPage(kFunctionsPageText);
    EXPECT_TRUE(problems.mixed.empty()) << "entries whose names stand for different functions: "
                                        << Listed(problems.mixed, "; ");
}

// The check itself, on pages that each carry one fault in one entry.
struct PageFault {
    // Becomes the test's name through the name generator.
    const char* fault;
    std::string replacement;
    PageProblems expected;
};

class FunctionsPageCheck : public testing::TestWithParam<PageFault> {};

// Must match PageOfEveryName's GetMoney line character for character, or Replaced changes nothing
// and the case checks an untouched page.
const char* const kMoneyEntry = "- `GetMoney()`: does it.";

TEST_P(FunctionsPageCheck, FindsTheFaultOfThePage)
{
    const PageProblems found = CheckPage(Replaced(PageOfEveryName(), kMoneyEntry, GetParam().replacement));
    const PageProblems& expected = GetParam().expected;
    EXPECT_EQ(found.missing, expected.missing);
    EXPECT_EQ(found.unknown, expected.unknown);
    EXPECT_EQ(found.repeated, expected.repeated);
    EXPECT_EQ(found.malformed, expected.malformed);
    EXPECT_EQ(found.mixed, expected.mixed);
}

// Expected lists follow the field order missing, unknown, repeated, malformed, mixed. In "shared"
// both names already have entries of their own, so sharing one is not mixed but makes both
// repeated.
INSTANTIATE_TEST_SUITE_P(
    Faults, FunctionsPageCheck,
    testing::Values(
        PageFault{"none", kMoneyEntry, {}},
        PageFault{"answers", "- `GetMoney()` \xE2\x86\x92 number: the money.", {}},
        PageFault{"shared",
                  "- `GetMoney()`: x\n- `GetCurrentMission()`, `GetCurrentRace()` \xE2\x86\x92 number: the race.",
                  {{}, {}, {"GetCurrentMission", "GetCurrentRace"}, {}, {}}},
        PageFault{"dropped", "", {{"GetMoney"}, {}, {}, {}, {}}},
        PageFault{"unknown", "- `GetMoney()`: x\n- `GetMoneys()`: x", {{}, {"GetMoneys"}, {}, {}, {}}},
        PageFault{"repeated", "- `GetMoney()`: x\n- `GetMoney()`: y", {{}, {}, {"GetMoney"}, {}, {}}},
        PageFault{"noColon", "- `GetMoney()` \xE2\x86\x92 number, the money.",
                  {{}, {}, {}, {"- `GetMoney()` \xE2\x86\x92 number, the money."}, {}}},
        PageFault{"nothingAfter", "- `GetMoney()` \xE2\x86\x92 number: ",
                  {{}, {}, {}, {"- `GetMoney()` \xE2\x86\x92 number: "}, {}}},
        PageFault{"noSeparator", "- `GetMoney()` the money: x", {{}, {}, {}, {"- `GetMoney()` the money: x"}, {}}},
        PageFault{"unclosed", "- `GetMoney(: x", {{"GetMoney"}, {}, {}, {"- `GetMoney(: x"}, {}}},
        PageFault{"unclosedCall", "- `GetMoney(`: x", {{"GetMoney"}, {}, {}, {"- `GetMoney(`: x"}, {}}},
        PageFault{"mixed", "- `GetMoney()`, `SetMoney(amount)`: x",
                  {{}, {}, {"SetMoney"}, {}, {"GetMoney, SetMoney"}}}),
    [](const testing::TestParamInfo<PageFault>& info) { return std::string(info.param.fault); });
