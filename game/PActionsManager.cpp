#include "game/PActionsManager.h"

#include "core/DataLines.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/ProblemLog.h"
#include "core/PTextReader.h"
#include "game/GameLog.h"
#include "game/KeyNames.h"
#include "game/TextFields.h"

#include <windows.h>

#include <algorithm>

CPActionsManager* g_pActionsManager = nullptr;

CPActionsManager* GetActionsManager()
{
    return g_pActionsManager;
}

namespace {

const char* const kActionsPath = "Actions.cfg";
const char* const kFieldSeparator = ";";
const char* const kByCode = "true";
const char* const kByName = "false";
const char* const kLineEnd = "\r\n";
const char* const kUnboundKey = "undefined key";
const size_t kLineFields = 4;
const int64_t kBeyondEverySlot = -1;

bool HasCodeSlot(int64_t number)
{
    return number >= 0 && number < CPActionsManager::kCodeSlots;
}

// Whether the key is a whole decimal number, signed or not, too long for
// 64 bits to hold.
bool IsOverlongWholeNumber(const std::string& key)
{
    const size_t digits = key.find_first_not_of("+-");
    return digits <= 1 && key.find_first_not_of("0123456789", digits) == std::string::npos;
}

// The number of a "true" line's key, a whole field in decimal. Text that is
// none counts as 0, as a word always has; the C library would take "5x" as 5.
// A whole number too long to read lies beyond every slot, as any other
// number past the last slot does.
int64_t KeyNumber(const std::string& key)
{
    int64_t number = 0;
    if (ParseInt64Field(key, number)) return number;
    return IsOverlongWholeNumber(key) ? kBeyondEverySlot : 0;
}

// A key name the game does not know makes the line bind no key: it takes
// the slot of code 0, which no key has, and the action's other lines keep
// their keys. The line is reported, with its file and number, and written
// back as it was read.
uint8_t KeyCodeOfLine(const std::string& key, const std::string& action, const std::string& path, int lineNumber)
{
    const int found = FindKeyCode(key);
    if (found >= 0) return static_cast<uint8_t>(found);
    GetGameLog().Report("%s line %d: \"%s\" is not a key name; the line binds no key to \"%s\", which keeps the keys "
                        "of its other lines",
                        path.c_str(), lineNumber, key.c_str(), action.c_str());
    return 0;
}

void BindLine(CPActionsManager& manager, const std::vector<std::string>& fields, const std::string& path,
              int lineNumber)
{
    const std::string& action = fields[0];
    const std::string& caption = fields[1];
    const std::string& key = fields[2];
    ActionBinding binding;
    if (fields[3] == kByCode) {
        const int64_t number = KeyNumber(key);
        const uint8_t code = static_cast<uint8_t>(number);
        if (HasCodeSlot(number)) {
            manager.codeSlots[number] = ActionBinding(code, "", action, true);
        }
        binding = ActionBinding(code, key, caption, true);
    } else {
        const uint8_t code = KeyCodeOfLine(key, action, path, lineNumber);
        manager.keySlots[code] = ActionBinding(code, key, action, false);
        binding = ActionBinding(code, key, caption, false);
    }
    manager.actions[action] = binding;
    manager.actionNames.push_back(action);
    manager.lineBindings.push_back(binding);
}

// The keys and the mouse buttons do what the file says and nothing else:
// a button left bound from the reading before would still do its old
// action though the file no longer names it.
void ClearInputSlots(CPActionsManager& manager)
{
    for (ActionBinding& slot : manager.keySlots) slot = ActionBinding();
    for (int button = 0; button < CPActionsManager::kMouseButtons; ++button) manager.codeSlots[button] = ActionBinding();
}

void ReadBindings(CPActionsManager& manager, CPTextReader& reader, const std::string& path)
{
    ClearInputSlots(manager);
    manager.actions.clear();
    manager.actionNames.clear();
    manager.lineBindings.clear();
    std::string line;
    while (reader.ReadLine(line)) {
        const std::vector<std::string> fields = SplitFields(line, kFieldSeparator, kLineFields, true);
        if (!fields[0].empty()) BindLine(manager, fields, path, reader.GetLineNumber());
    }
}

// A number without a code slot binds nothing; it is written back as it was
// read, since its low byte could name a live slot after the next reading.
std::string CodeText(const ActionBinding& binding)
{
    if (!HasCodeSlot(KeyNumber(binding.key))) return binding.key;
    return std::to_string(binding.code);
}

std::string BindingLine(const std::string& action, const ActionBinding& binding)
{
    const std::string key = binding.byCode ? CodeText(binding) : binding.key;
    return QuoteField(action, kFieldSeparator) + kFieldSeparator + QuoteField(binding.text, kFieldSeparator) +
           kFieldSeparator + QuoteField(key, kFieldSeparator) + kFieldSeparator + (binding.byCode ? kByCode : kByName) +
           kLineEnd;
}

// A binding that holds the key loses it, keeping its caption or action. A
// binding by number holds a code slot, a mouse button, whose number may
// read like a digit key's name: the key "1" takes nothing from slot 1.
void TakeKeyAway(ActionBinding& binding, const std::string& keyName)
{
    if (!binding.byCode && binding.key == keyName) binding = ActionBinding(0, kUnboundKey, binding.text, false);
}

// A binding moved to a named key is bound by that name from then on, even
// one that was given by number: written as a number, the key's code would
// name a code slot, which only the mouse buttons have.
void MoveToKey(ActionBinding& binding, const std::string& keyName, int code)
{
    binding.key = keyName;
    binding.code = static_cast<uint8_t>(code);
    binding.byCode = false;
}

} // namespace

CPActionsManager::CPActionsManager()
    : mouseX(0.0f), mouseY(0.0f), actionsEnabled(false), assignKeyMode(false), keysDown(), buttonsDown()
{
}

// actionNames and lineBindings grow together; a list that a caller changed
// by hand is read no further than the other one.
size_t CPActionsManager::GetLineCount() const
{
    return std::min(actionNames.size(), lineBindings.size());
}

// The action and the key are looked up before any key moves: a misspelt
// name of either would otherwise take the key from its holder and give it
// to no one.
void CPActionsManager::SetAction(const std::string& actionName, const std::string& keyName)
{
    auto action = actions.find(actionName);
    if (action == actions.end()) {
        GetGameLog().Report("SetAction: no action is named \"%s\"; no key is moved", actionName.c_str());
        return;
    }
    const int code = FindKeyCode(keyName);
    if (code < 0) {
        GetGameLog().Report("SetAction: no key is named \"%s\"; no key is moved", keyName.c_str());
        return;
    }
    for (auto& entry : actions) TakeKeyAway(entry.second, keyName);
    for (ActionBinding& binding : lineBindings) TakeKeyAway(binding, keyName);
    MoveToKey(action->second, keyName, code);
    for (size_t line = 0; line < GetLineCount(); ++line) {
        if (actionNames[line] == actionName) MoveToKey(lineBindings[line], keyName, code);
    }
}

int LoadActionsFile(const std::string& path)
{
    CPActionsManager* manager = GetActionsManager();
    if (!manager) return E_FAIL;
    CPDataFile file(path, false);
    const HRESULT loaded = file.Load();
    if (FAILED(loaded)) return loaded;
    CPTextReader reader(file.GetData(), file.GetDataSize());
    ReadBindings(*manager, reader, path);
    return 0;
}

bool SaveActionsFile()
{
    CPActionsManager* manager = GetActionsManager();
    if (!manager) return false;
    std::string text;
    for (size_t line = 0; line < manager->GetLineCount(); ++line) {
        text += BindingLine(manager->actionNames[line], manager->lineBindings[line]);
    }
    CPDataFileWriter writer(kActionsPath, false);
    writer.Write(text.data(), text.size());
    return SaveOrReport(writer, kActionsPath);
}

int SaveAndReloadActionsFile()
{
    if (!SaveActionsFile()) return E_FAIL;
    return LoadActionsFile(kActionsPath);
}

void GetMousePosition(int& x, int& y)
{
    const CPActionsManager* manager = GetActionsManager();
    x = manager ? static_cast<int>(manager->mouseX) : 0;
    y = manager ? static_cast<int>(manager->mouseY) : 0;
}
