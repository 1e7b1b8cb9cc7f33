/*
 * Tests the table of keyboard key names and the reading, writing and rebinding of the actions
 * file. Each fixture test publishes its own CPActionsManager as g_pActionsManager, because
 * LoadActionsFile, SaveActionsFile and SaveAndReloadActionsFile are free functions whose effects
 * the tests read back from that manager. A file line reads "action;caption;key;flag": a "false"
 * line binds a key slot at the code of its named key, and a "true" line binds the code slot at its
 * number. The tests also check that the actions map keeps the last line for each name, that
 * actionNames keeps every line in file order, and that saving writes one line per line read.
 */
#include "game/PActionsManager.h"

#include "core/ProblemLog.h"
#include "core/tests/FileTestSupport.h"
#include "game/GameLog.h"
#include "game/KeyNames.h"
#include "game/tests/GameFileFixtures.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The file SaveActionsFile writes, whatever file was loaded; the tests read it back under this
// name, and the fixture deletes it after each test.
const char* const kActions = "Actions.cfg";

// The key each action holds, as the options screen reads it.
std::map<std::string, std::string> KeysOfActions(const CPActionsManager& manager)
{
    // The actions map is keyed by name, so an action listed on two lines appears once here,
    // holding its last line's key.
    std::map<std::string, std::string> keys;
    for (const auto& action : manager.actions) keys[action.first] = action.second.key;
    return keys;
}

TEST(KeyNames, NameTheKeyboardCodes)
{
    // Counts the codes that have a real name; 118 must agree with the size of the named list in
    // SpellEveryCode.
    int named = 0;
    for (int code = 0; code < kKeyNameCount; ++code) {
        if (std::string(KeyNames[code]) != "undefined key") ++named;
    }
    EXPECT_EQ(named, 118);
    struct Case {
        int code;
        const char* name;
    };
    // Samples the edges: code 0, the gaps at 84 and 206, and the table's mixed spellings "NumPad"
    // and "Numpad", which the test pins exactly as they are stored.
    const Case cases[] = {
        {0, "undefined key"}, {1, "Esc"},        {29, "LCtrl"},       {43, "\\"},
        {57, "Space"},        {83, "NumPad ."},  {84, "undefined key"}, {141, "Numpad ="},
        {156, "NumPad Enter"}, {179, "Numpad ,"}, {206, "undefined key"}, {211, "Del"},
    };
    for (const Case& c : cases) EXPECT_STREQ(KeyNames[c.code], c.name) << c.code;
    EXPECT_EQ(FindKeyCode("Space"), 57);
    // Many codes share "undefined key", yet lookup answers 0, the lowest of them.
    EXPECT_EQ(FindKeyCode("undefined key"), 0);
    // Lookup is exact and case-sensitive, and returns -1 when nothing matches.
    EXPECT_EQ(FindKeyCode("space"), -1) << "case matters";
    EXPECT_EQ(FindKeyCode(""), -1);
}

// Every code's name, each typed here apart from the table under test: the
// codes without a key by ranges, then the named keys.
TEST(KeyNames, SpellEveryCode)
{
    // Every entry starts empty; any code that neither the ranges nor the named list fills stays ""
    // and fails the comparison below.
    std::vector<std::string> expected(kKeyNameCount);
    // Inclusive ranges of codes that have no name.
    const int unnamedRanges[][2] = {{0, 0},     {84, 86},   {89, 99},   {103, 111}, {113, 120}, {122, 122},
                                    {124, 124}, {126, 140}, {142, 143}, {152, 155}, {158, 178}, {180, 180},
                                    {182, 182}, {185, 196}, {198, 198}, {202, 202}, {204, 204}, {206, 206}};
    for (const auto& range : unnamedRanges) {
        for (int code = range[0]; code <= range[1]; ++code) expected[code] = "undefined key";
    }
    const std::vector<std::pair<int, const char*>> named = {
        {1, "Esc"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"},
        {11, "0"}, {12, "-"}, {13, "="}, {14, "Backspace"}, {15, "Tab"}, {16, "Q"}, {17, "W"}, {18, "E"},
        {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"}, {26, "["}, {27, "]"},
        {28, "Enter"}, {29, "LCtrl"}, {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"},
        {36, "J"}, {37, "K"}, {38, "L"}, {39, ";"}, {40, "'"}, {41, "`"}, {42, "LShift"}, {43, "\\"},
        {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"}, {51, ","}, {52, "."},
        {53, "/"}, {54, "RShift"}, {55, "*"}, {56, "LAlt"}, {57, "Space"}, {58, "CapsLock"}, {59, "F1"},
        {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"},
        {68, "F10"}, {69, "NumLock"}, {70, "ScrollLock"}, {71, "NumPad 7"}, {72, "NumPad 8"}, {73, "NumPad 9"},
        {74, "NumPad -"}, {75, "NumPad 4"}, {76, "NumPad 5"}, {77, "NumPad 6"}, {78, "NumPad +"},
        {79, "NumPad 1"}, {80, "NumPad 2"}, {81, "NumPad 3"}, {82, "NumPad 0"}, {83, "NumPad ."}, {87, "F11"},
        {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"}, {112, "Kana"}, {121, "Convert"},
        {123, "NoConvert"}, {125, "Yen"}, {141, "Numpad ="}, {144, "CircumFlex"}, {145, "@"}, {146, ":"},
        {147, "_"}, {148, "Kanji"}, {149, "Stop"}, {150, "Ax"}, {151, "Unlabeled"}, {156, "NumPad Enter"},
        {157, "RCtrl"}, {179, "Numpad ,"}, {181, "Numpad /"}, {183, "SysRq"}, {184, "RAlt"}, {197, "Pause"},
        {199, "Home"}, {200, "Up"}, {201, "PgUp"}, {203, "Left"}, {205, "Right"}, {207, "End"}, {208, "Down"},
        {209, "PgDn"}, {210, "Ins"}, {211, "Del"},
    };
    // Keeps this list in step with the count of 118 checked in NameTheKeyboardCodes.
    ASSERT_EQ(named.size(), 118u);
    for (const auto& key : named) {
        // Catches a named code that a range, or an earlier entry, has already filled.
        EXPECT_EQ(expected[key.first], "") << key.first << " typed twice";
        expected[key.first] = key.second;
    }
    for (int code = 0; code < kKeyNameCount; ++code) {
        EXPECT_EQ(KeyNames[code], expected[code]) << code;
        // Only named codes round-trip; "undefined key" always looks up as 0, not as each code that
        // carries it.
        if (expected[code] != "undefined key") {
            EXPECT_EQ(FindKeyCode(expected[code]), code);
        }
    }
}

// A manager of its own published for each test, and no bindings file left
// behind.
class ActionsFile : public ::testing::Test {
protected:
    // Saves the published manager so the destructor can put it back.
    ActionsFile() : m_previous(g_pActionsManager) { g_pActionsManager = &manager; }
    ~ActionsFile() override
    {
        g_pActionsManager = m_previous;
        // Removes any saved bindings so that no test reads another's file.
        DeleteFileA(kActions);
    }

    // Loads the bytes as "Actions.cfg" and answers what saving writes.
    std::string LoadAndSave(const std::string& bytes)
    {
        WriteFileBytes(kActions, bytes);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_EQ(LoadActionsFile(kActions), 0);
        // Deleted before saving, so the bytes returned come only from what SaveActionsFile writes,
        // never from leftover input.
        DeleteFileA(kActions);
        EXPECT_TRUE(SaveActionsFile());
        return ReadFileBytes(kActions);
    }

    // Loop tests reset this by assigning a fresh CPActionsManager between cases.
    CPActionsManager manager;

private:
    CPActionsManager* m_previous;
};

// The lines of "fire" and "jump" bind keys by name: LCtrl goes to key slot 29 and Space to 57. The
// "look" line gives the number 3 and binds code slot 3.
const char* const kBindings = "fire;Fire;LCtrl;false\r\n"
                              "look;Look;3;true\r\n"
                              "jump;Jump;Space;false\r\n";

TEST_F(ActionsFile, LoadsAndSavesTheSameBytes)
{
    EXPECT_EQ(LoadAndSave(kBindings), kBindings);
    EXPECT_EQ(manager.keySlots[29].text, "fire");
    EXPECT_EQ(manager.keySlots[29].code, 29);
    EXPECT_EQ(manager.keySlots[29].key, "LCtrl");
    EXPECT_FALSE(manager.keySlots[29].byCode);
    EXPECT_EQ(manager.codeSlots[3].text, "look");
    // A code slot keeps no key name, though the action's entry keeps "3" as its key.
    EXPECT_EQ(manager.codeSlots[3].key, "");
    EXPECT_TRUE(manager.codeSlots[3].byCode);
    EXPECT_EQ(manager.actions["look"].key, "3");
    EXPECT_EQ(manager.actions["look"].text, "Look");
    // Holds the names in file order, one per line.
    EXPECT_EQ(manager.actionNames, (std::vector<std::string>{"fire", "look", "jump"}));
}

TEST_F(ActionsFile, GeneratedBindingsAndCommentsRoundTrip)
{
    const std::string generated = ActionsText({{"left", "Turn left", "Left", false},
                                               {"nitro", "Nitro", "127", true},
                                               {"pause", "Pause", "Pause", false}});
    // The comment line and the blank line are not written back, so the saved file equals the
    // generated text alone.
    EXPECT_EQ(LoadAndSave("// bindings\r\n\r\n" + generated), generated);
    EXPECT_EQ(manager.codeSlots[127].text, "nitro");
    EXPECT_EQ(manager.keySlots[203].text, "left");
}

TEST_F(ActionsFile, ReadsDamagedLinesWithoutLosingBindings)
{
    // A 2 KB action name checks that a long line is neither cut short nor split.
    const std::string longAction(2048, 'a');
    struct Case {
        const char* what;
        std::string bytes;
        std::string saved;
        std::vector<int> keySlots;
        int codeSlot;
    };
    // Traced behaviour: missing fields are written back empty, with the flag "false"; an empty or
    // unknown key name still fills key slot 0; a number that is not plain decimal, with at most
    // one "+", is saved as 0 and binds code slot 0; -1, 128, 300 and numbers beyond 64 bits are
    // kept as written but bind no code slot; a NUL and a lone CR each end a line, and saving
    // writes CRLF; "[]" lines and lines without an action name are dropped.
    const Case cases[] = {
        {"empty", "", "", {}, -1},
        {"cut mid-line", "fire;Fi", "fire;Fi;;false\r\n", {0}, -1},
        {"short line", "fire;Fire;LCtrl\r\n", "fire;Fire;LCtrl;false\r\n", {29}, -1},
        {"no action name", ";Fire;LCtrl;false\r\n", "", {}, -1},
        {"unknown key name", "fire;Fire;Nope;false\r\n", "fire;Fire;Nope;false\r\n", {0}, -1},
        {"number not a number", "look;Look;abc;true\r\n", "look;Look;0;true\r\n", {}, 0},
        {"number with trailing text", "look;Look;5x;true\r\n", "look;Look;0;true\r\n", {}, 0},
        {"number with a fraction", "look;Look;2.9;true\r\n", "look;Look;0;true\r\n", {}, 0},
        {"number with a sign", "look;Look;+5;true\r\n", "look;Look;5;true\r\n", {}, 5},
        {"number with two signs", "look;Look;--5;true\r\n", "look;Look;0;true\r\n", {}, 0},
        {"number -1", "look;Look;-1;true\r\n", "look;Look;-1;true\r\n", {}, -1},
        {"number 128", "look;Look;128;true\r\n", "look;Look;128;true\r\n", {}, -1},
        {"number 300", "look;Look;300;true\r\n", "look;Look;300;true\r\n", {}, -1},
        {"number beyond 64 bits", "look;Look;99999999999999999999;true\r\n",
         "look;Look;99999999999999999999;true\r\n", {}, -1},
        {"number below 64 bits", "look;Look;-99999999999999999999;true\r\n",
         "look;Look;-99999999999999999999;true\r\n", {}, -1},
        {"NUL bytes", Bytes("fire;Fire;LCtrl;false\0junk\r\n"),
         "fire;Fire;LCtrl;false\r\njunk;;;false\r\n", {0, 29}, -1},
        {"2 KB line", longAction + ";A;Q;false\r\n", longAction + ";A;Q;false\r\n", {16}, -1},
        {"CR-only ends", "a;A;Q;false\rb;B;W;false\r", "a;A;Q;false\r\nb;B;W;false\r\n", {16, 17}, -1},
        {"a section line without a name", "a;A;Q;false\r\n[]\r\nb;B;W;false\r\n",
         "a;A;Q;false\r\nb;B;W;false\r\n", {16, 17}, -1},
    };
    for (const Case& c : cases) {
        manager = CPActionsManager();
        EXPECT_EQ(LoadAndSave(c.bytes), c.saved) << c.what;
        // Checks every slot, so a stray binding anywhere fails the case, not only a missing one.
        for (int code = 0; code < CPActionsManager::kKeySlots; ++code) {
            const bool listed = std::find(c.keySlots.begin(), c.keySlots.end(), code) != c.keySlots.end();
            EXPECT_EQ(manager.keySlots[code].bound, listed) << c.what << " key " << code;
        }
        for (int code = 0; code < CPActionsManager::kCodeSlots; ++code) {
            EXPECT_EQ(manager.codeSlots[code].bound, code == c.codeSlot) << c.what << " code " << code;
        }
    }
}

// The line is told with its file and number, as a line that binds nothing;
// the action keeps the keys of its other lines, the other lines bind as
// they say, and the unknown name is written back as it was read.
TEST_F(ActionsFile, AKeyNameTheGameDoesNotKnowIsToldInTheGameLogWithItsLine)
{
    // A file name of its own shows that the log names the file it was given.
    const char* const kFile = "modded.cfg";
    const std::string bytes = "// a modder's bindings\r\n"
                              "fire;Fire;LCtrl;false\r\n"
                              "nitro;Nitro;Space;false\r\n"
                              "nitro;Nitro;Bogus;false\r\n"
                              "look;Look;3;true\r\n";
    WriteFileBytes(kFile, bytes);
    GetGameLog().Clear();
    ASSERT_EQ(LoadActionsFile(kFile), 0);
    DeleteFileA(kFile);
    EXPECT_EQ(GetGameLog().GetLines(),
              std::vector<std::string>{"modded.cfg line 4: \"Bogus\" is not a key name; the line binds no key to "
                                       "\"nitro\", which keeps the keys of its other lines"});
    EXPECT_EQ(manager.keySlots[29].text, "fire");
    EXPECT_EQ(manager.codeSlots[3].text, "look");
    // Starts at 1: slot 0 is where the damaged-lines cases put an unknown name, and it is not
    // checked here.
    for (int code = 1; code < CPActionsManager::kKeySlots; ++code) {
        EXPECT_EQ(manager.keySlots[code].text == "nitro", code == 57) << code;
    }
    ASSERT_TRUE(SaveActionsFile());
    // The comment is dropped, but the "Bogus" line is written back unchanged.
    EXPECT_EQ(ReadFileBytes(kActions), bytes.substr(bytes.find("fire")));
}

// Names are matched exactly; "undefined key", which a key taken away
// leaves, is a name the game knows, and a "true" line names no key.
TEST_F(ActionsFile, OnlyKeyNamesOutsideTheTableAreTold)
{
    const struct {
        const char* line;
        bool told;
    } cases[] = {
        {"a;A;Space;false", false}, {"a;A;undefined key;false", false}, {"a;A;7;true", false},
        {"a;A;space;false", true},  {"a;A;Space ;false", false},        {"a;A;;false", true},
        {"a;A;Bogus;true", false},
    };
    for (const auto& c : cases) {
        manager = CPActionsManager();
        GetGameLog().Clear();
        WriteFileBytes(kActions, std::string(c.line) + "\r\n");
        ASSERT_EQ(LoadActionsFile(kActions), 0);
        EXPECT_EQ(GetGameLog().GetLines().size(), c.told ? 1u : 0u) << c.line;
    }
}

// A field that would not read back as itself unquoted (it holds the
// separator, a quote, or blanks at its edges) is written quoted, its quotes
// doubled.
TEST_F(ActionsFile, FieldsThatNeedQuotesAreWrittenQuoted)
{
    struct Case {
        const char* line;
        const char* caption;
        int keySlot;
        const char* action;
    };
    // The key named ";" is code 39 and is written quoted; an action name holding the separator is
    // quoted too.
    const Case cases[] = {
        {"fire;\"Fire; main\";LCtrl;false\r\n", "Fire; main", 29, "fire"},
        {"semi;Semi;\";\";false\r\n", "Semi", 39, "semi"},
        {"talk;\"Say \"\"hi\"\"\";T;false\r\n", "Say \"hi\"", 20, "talk"},
        {"blank;\" \";Q;false\r\n", " ", 16, "blank"},
        {"\"a;b\";AB;W;false\r\n", "AB", 17, "a;b"},
    };
    for (const Case& c : cases) {
        manager = CPActionsManager();
        EXPECT_EQ(LoadAndSave(c.line), c.line);
        EXPECT_EQ(manager.keySlots[c.keySlot].text, c.action) << c.line;
        EXPECT_EQ(manager.actions[c.action].text, c.caption) << c.line;
    }
}

// A number without a code slot binds nothing, and keeps binding nothing
// however often the bindings are saved and read back.
TEST_F(ActionsFile, AnOutOfRangeNumberStaysInertAfterSaveAndReload)
{
    // 300 and -129 lie outside the code slots.
    WriteFileBytes(kActions, "look;Look;300;true\r\nback;Back;-129;true\r\n");
    ASSERT_EQ(LoadActionsFile(kActions), 0);
    // Two rounds show that an inert number is neither dropped nor turned into 0 by saving.
    for (int round = 0; round < 2; ++round) ASSERT_EQ(SaveAndReloadActionsFile(), 0);
    EXPECT_EQ(ReadFileBytes(kActions), "look;Look;300;true\r\nback;Back;-129;true\r\n");
    for (int code = 0; code < CPActionsManager::kCodeSlots; ++code) EXPECT_FALSE(manager.codeSlots[code].bound) << code;
    // Rebinding switches the line to a key by name, so it is written with the flag "false".
    manager.SetAction("look", "Z");
    ASSERT_TRUE(SaveActionsFile());
    EXPECT_EQ(ReadFileBytes(kActions), "look;Look;Z;false\r\nback;Back;-129;true\r\n")
        << "a rebound key is written by its name";
}

// Each line is written back with the binding it made, so that both keys
// still do the action after the next reading; by name the action is what
// its last line made it.
TEST_F(ActionsFile, AnActionNamedTwiceIsWrittenBackLineByLine)
{
    EXPECT_EQ(LoadAndSave("fire;Fire;LCtrl;false\r\nfire;Shoot;Space;false\r\n"),
              "fire;Fire;LCtrl;false\r\nfire;Shoot;Space;false\r\n");
    EXPECT_EQ(manager.keySlots[29].text, "fire");
    EXPECT_EQ(manager.keySlots[57].text, "fire");
    // By name, the last line wins for both key and caption, while each key slot keeps its own
    // line's binding.
    EXPECT_EQ(manager.actions["fire"].key, "Space");
    EXPECT_EQ(manager.actions["fire"].text, "Shoot");
    EXPECT_EQ(manager.actionNames, (std::vector<std::string>{"fire", "fire"}));
}

// Every slot a reading fills, as text to compare.
std::vector<std::string> FilledSlots(const CPActionsManager& manager)
{
    std::vector<std::string> filled;
    // Only bound slots are listed, each with every field, key slots first and then code slots, so
    // equal lists mean identical bindings.
    const auto describe = [&](const char* kind, int index, const ActionBinding& slot) {
        if (!slot.bound) return;
        filled.push_back(std::string(kind) + " " + std::to_string(index) + ": " + slot.text + " " +
                         std::to_string(slot.code) + " \"" + slot.key + "\" " + (slot.byCode ? "true" : "false"));
    };
    for (int code = 0; code < CPActionsManager::kKeySlots; ++code) describe("key", code, manager.keySlots[code]);
    for (int code = 0; code < CPActionsManager::kCodeSlots; ++code) describe("code", code, manager.codeSlots[code]);
    return filled;
}

// A file read, written and read again on the next start fills the same
// slots, whatever an action repeats.
TEST_F(ActionsFile, WhatIsWrittenReadsBackAsTheSameBindings)
{
    const struct {
        const char* what;
        const char* file;
        const char* lastKey;
        size_t slots;
    } cases[] = {
        {"by name", "a;A;Up;false\r\na;A;Down;false\r\n", "Down", 2},
        {"by number", "a;A;3;true\r\na;A;5;true\r\n", "5", 2},
        {"by name, then by number", "a;A;Up;false\r\na;A;7;true\r\n", "7", 2},
        {"by number, then by name, another action between",
         "a;A;7;true\r\nb;B;Left;false\r\na;A;Up;false\r\n", "Up", 3},
        {"each line its caption", "a;Turn;Up;false\r\na;Steer;Down;false\r\n", "Down", 2},
        {"one key on two actions", "a;A;Up;false\r\nb;B;Up;false\r\na;A;Down;false\r\n", "Down", 2},
    };
    for (const auto& c : cases) {
        manager = CPActionsManager();
        WriteFileBytes(kActions, c.file);
        ASSERT_EQ(LoadActionsFile(kActions), 0) << c.what;
        const std::vector<std::string> read = FilledSlots(manager);
        EXPECT_EQ(read.size(), c.slots) << c.what;
        EXPECT_EQ(manager.actions["a"].key, c.lastKey) << c.what;
        ASSERT_TRUE(SaveActionsFile());
        EXPECT_EQ(ReadFileBytes(kActions), c.file) << c.what;
        // A fresh manager stands for the next start, so nothing from the first reading carries
        // over.
        manager = CPActionsManager();
        ASSERT_EQ(LoadActionsFile(kActions), 0) << c.what;
        EXPECT_EQ(FilledSlots(manager), read) << c.what;
    }
}

// Rebinding an action listed twice moves every line of it to the key; the
// key leaves every line that held it, whatever action's last binding is.
TEST_F(ActionsFile, SetActionRebindsEveryLineOfAnActionListedTwice)
{
    // Action "a" is bound by name on its first line and by number on its third, with "b" between
    // them.
    const char* const kTwice = "a;A;Up;false\r\nb;B;Left;false\r\na;A;7;true\r\n";
    struct Case {
        const char* action;
        const char* key;
        const char* saved;
        int keySlot;
        const char* holder;
    };
    const Case cases[] = {
        {"a", "Left", "a;A;Left;false\r\nb;B;undefined key;false\r\na;A;Left;false\r\n", 203, "a"},
        {"b", "Up", "a;A;undefined key;false\r\nb;B;Up;false\r\na;A;7;true\r\n", 200, "b"},
        {"a", "Nope", kTwice, 200, "a"},
    };
    for (const Case& c : cases) {
        manager = CPActionsManager();
        WriteFileBytes(kActions, kTwice);
        ASSERT_EQ(LoadActionsFile(kActions), 0);
        manager.SetAction(c.action, c.key);
        ASSERT_TRUE(SaveActionsFile());
        EXPECT_EQ(ReadFileBytes(kActions), c.saved) << c.action << " to " << c.key;
        ASSERT_EQ(LoadActionsFile(kActions), 0);
        EXPECT_EQ(manager.keySlots[c.keySlot].text, c.holder) << c.action << " to " << c.key;
    }
}

// An action no line has, misspelt or empty, moves nothing and takes no key
// from its holder; game.log names it as given.
TEST_F(ActionsFile, SetActionMovesAKeyFromActionToAction)
{
    struct Case {
        const char* what;
        const char* action;
        const char* key;
        const char* saved;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"the key's holder loses it", "jump", "LCtrl",
         "fire;Fire;undefined key;false\r\nlook;Look;3;true\r\njump;Jump;LCtrl;false\r\n", {}},
        {"a key given by number becomes a key by name", "look", "Q",
         "fire;Fire;LCtrl;false\r\nlook;Look;Q;false\r\njump;Jump;Space;false\r\n", {}},
        {"an unknown key name changes nothing", "jump", "Nope", kBindings,
         {"SetAction: no key is named \"Nope\"; no key is moved"}},
        {"a misspelt action takes no key", "jmup", "Space", kBindings,
         {"SetAction: no action is named \"jmup\"; no key is moved"}},
        {"an empty action name takes no key", "", "LCtrl", kBindings,
         {"SetAction: no action is named \"\"; no key is moved"}},
        {"a digit key takes nothing from a code slot of its number", "jump", "3",
         "fire;Fire;LCtrl;false\r\nlook;Look;3;true\r\njump;Jump;3;false\r\n", {}},
    };
    for (const Case& c : cases) {
        manager = CPActionsManager();
        WriteFileBytes(kActions, kBindings);
        ASSERT_EQ(LoadActionsFile(kActions), 0);
        GetGameLog().Clear();
        // Taken before SetAction, so that cases which log a message can prove that no action's key
        // changed.
        const std::map<std::string, std::string> keysBefore = KeysOfActions(manager);
        manager.SetAction(c.action, c.key);
        EXPECT_EQ(GetGameLog().GetLines(), c.told) << c.what;
        if (!c.told.empty()) {
            EXPECT_EQ(KeysOfActions(manager), keysBefore) << c.what;
        }
        // SetAction changes only the lines and actions; the slots change on the next reading.
        EXPECT_EQ(manager.keySlots[29].text, "fire") << "slots follow only after a reload";
        ASSERT_TRUE(SaveActionsFile());
        EXPECT_EQ(ReadFileBytes(kActions), c.saved) << c.what;
    }
}

// A mouse button's action moved to a key is bound by the key's name from
// then on: written as a number, the key's code would name a code slot that
// no button reads, and the action would have no input at all.
TEST_F(ActionsFile, AMouseButtonsActionMovedToAKeyIsBoundByTheKeysName)
{
    // Numbers 0 to 2 here are mouse button code slots.
    WriteFileBytes(kActions, "fire;Fire;0;true\r\nlook;Look;2;true\r\nfire;Shoot;1;true\r\n");
    ASSERT_EQ(LoadActionsFile(kActions), 0);
    manager.SetAction("fire", "Space");
    ASSERT_EQ(SaveAndReloadActionsFile(), 0);
    // Both lines of "fire" become Space by name; look's button line is kept as it was.
    EXPECT_EQ(ReadFileBytes(kActions), "fire;Fire;Space;false\r\nlook;Look;2;true\r\nfire;Shoot;Space;false\r\n");
    EXPECT_EQ(manager.keySlots[57].text, "fire");
    EXPECT_EQ(manager.actions["fire"].key, "Space");
    EXPECT_FALSE(manager.actions["fire"].byCode);
    EXPECT_EQ(manager.codeSlots[2].text, "look");
}

TEST_F(ActionsFile, SaveAndReloadMovesTheSlots)
{
    WriteFileBytes(kActions, kBindings);
    ASSERT_EQ(LoadActionsFile(kActions), 0);
    manager.SetAction("jump", "LCtrl");
    EXPECT_EQ(SaveAndReloadActionsFile(), 0);
    EXPECT_EQ(manager.keySlots[29].text, "jump");
    // After the move, fire's key is "undefined key", which reads back into key slot 0.
    EXPECT_EQ(manager.keySlots[0].text, "fire");
    // Jump has left Space, so that key slot is empty.
    EXPECT_FALSE(manager.keySlots[57].bound);

    // The separator itself as a key name, which saving must quote to read back.
    manager.SetAction("jump", ";");
    EXPECT_EQ(SaveAndReloadActionsFile(), 0);
    EXPECT_EQ(manager.keySlots[39].text, "jump") << "the key named by the separator";
    EXPECT_EQ(manager.actions["jump"].key, ";");
}

// The mouse buttons do what the file read last says, as the keys do: a
// button that the file no longer names does nothing.
TEST_F(ActionsFile, AReadingMakesTheMouseButtonSlotsWhatTheFileSays)
{
    const struct {
        const char* second;
        const char* buttons[CPActionsManager::kMouseButtons];
    } cases[] = {
        {"shoot;Shoot;Space;false\r\n", {"", "", ""}},
        {"look;Look;1;true\r\n", {"", "look", ""}},
        {"shoot;Shoot;2;true\r\nzoom;Zoom;0;true\r\n", {"zoom", "", "shoot"}},
    };
    for (const auto& c : cases) {
        manager = CPActionsManager();
        // Fills all three button slots first, so each case shows which of them the second reading
        // clears.
        WriteFileBytes(kActions, "shoot;Shoot;0;true\r\nlook;Look;2;true\r\naim;Aim;1;true\r\n");
        ASSERT_EQ(LoadActionsFile(kActions), 0);
        WriteFileBytes(kActions, c.second);
        ASSERT_EQ(LoadActionsFile(kActions), 0);
        for (int button = 0; button < CPActionsManager::kMouseButtons; ++button) {
            // An empty expected name means the button slot was reset to unbound, not left holding
            // the first reading's action.
            EXPECT_EQ(manager.codeSlots[button].text, c.buttons[button]) << c.second << " button " << button;
            EXPECT_EQ(manager.codeSlots[button].bound, *c.buttons[button] != '\0') << c.second << " button " << button;
        }
    }
}

// The code slots past the mouse buttons, which nothing reads, are left as
// they were; the key slots and the actions are read anew.
TEST_F(ActionsFile, ReadingAnotherFileReplacesTheActionsAndKeySlots)
{
    WriteFileBytes(kActions, kBindings);
    ASSERT_EQ(LoadActionsFile(kActions), 0);
    WriteFileBytes(kActions, "jump;Leap;Space;false\r\n");
    ASSERT_EQ(LoadActionsFile(kActions), 0);
    EXPECT_EQ(manager.actionNames, std::vector<std::string>({"jump"}));
    EXPECT_EQ(manager.actions.size(), 1u);
    EXPECT_EQ(manager.actions["jump"].text, "Leap");
    // The key slots are cleared on each reading, so fire no longer holds LCtrl.
    EXPECT_FALSE(manager.keySlots[29].bound);
    EXPECT_EQ(manager.keySlots[57].text, "jump");
    // Code slot 3 lies past the mouse buttons and keeps "look" from the first reading.
    EXPECT_EQ(manager.codeSlots[3].text, "look");
    ASSERT_TRUE(SaveActionsFile());
    // Only the new file's actions are written.
    EXPECT_EQ(ReadFileBytes(kActions), "jump;Leap;Space;false\r\n");
}

// The two lists of lines grow together; one that a caller lengthened by
// hand is read no further than the other, whichever it is.
TEST_F(ActionsFile, ALineListLengthenedByHandIsReadNoFurtherThanTheOther)
{
    for (const bool lengthenNames : {true, false}) {
        manager = CPActionsManager();
        WriteFileBytes(kActions, kBindings);
        ASSERT_EQ(LoadActionsFile(kActions), 0);
        if (lengthenNames) {
            manager.actionNames.push_back("crouch");
        } else {
            // Appends one binding to lineBindings alone, leaving actionNames at three entries.
            manager.lineBindings.push_back(ActionBinding(46, "C", "Crouch", false));
        }
        // The line count is that of the shorter list, so either lengthened list is still read as
        // three lines.
        EXPECT_EQ(manager.GetLineCount(), 3u) << lengthenNames;
        ASSERT_TRUE(SaveActionsFile());
        EXPECT_EQ(ReadFileBytes(kActions), kBindings) << lengthenNames;
    }
}

TEST_F(ActionsFile, AMissingFileChangesNothing)
{
    WriteFileBytes(kActions, kBindings);
    ASSERT_EQ(LoadActionsFile(kActions), 0);
    // A missing file gives a negative result and leaves the loaded bindings as they were.
    EXPECT_LT(LoadActionsFile("missing.cfg"), 0);
    EXPECT_EQ(manager.actionNames.size(), 3u);
    EXPECT_EQ(manager.keySlots[29].text, "fire");
}

TEST_F(ActionsFile, AFolderInTheFilesPlaceFailsTheSaveAndKeepsTheBindings)
{
    WriteFileBytes("bindings.cfg", kBindings);
    ASSERT_EQ(LoadActionsFile("bindings.cfg"), 0);
    DeleteFileA("bindings.cfg");
    manager.SetAction("jump", "LCtrl");
    // A folder named Actions.cfg makes writing the file fail.
    ASSERT_TRUE(CreateDirectoryA(kActions, nullptr));
    EXPECT_FALSE(SaveActionsFile());
    // The reload is not reached after a failed save, so the manager keeps its unsaved changes.
    EXPECT_LT(SaveAndReloadActionsFile(), 0);
    RemoveDirectoryA(kActions);
    EXPECT_EQ(manager.actions["jump"].key, "LCtrl");
    // SetAction already took LCtrl from fire, but the slots still hold the last reading.
    EXPECT_EQ(manager.actions["fire"].key, "undefined key");
    EXPECT_EQ(manager.keySlots[29].text, "fire");
}

TEST_F(ActionsFile, MousePositionIsTruncated)
{
    manager.mouseX = 12.9f;
    manager.mouseY = -3.7f;
    int x = 0;
    int y = 0;
    GetMousePosition(x, y);
    // Truncation toward zero: 12.9 gives 12, and -3.7 gives -3 rather than -4.
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -3);
}

} // namespace
