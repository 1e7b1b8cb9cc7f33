#include "host/KeyActionSender.h"

#include "core/PCommandManager.h"
#include "game/KeyNames.h"

#include <cstring>

namespace {

const char* const kActionsCategory = "actions";
const char* const kActionDown = "action_down";
const char* const kActionUp = "action_up";
const char* const kKeyAssigned = "key_assigned";
const char* const kUnnamedKey = "undefined key";

bool HasKeyName(int code)
{
    return code < kKeyNameCount && std::strcmp(KeyNames[code], kUnnamedKey) != 0;
}

bool IsBound(const ActionBinding& binding)
{
    return binding.bound && !binding.text.empty();
}

void SendAction(const char* command, const std::string& action)
{
    GetCommandManager()->SendCommandByCategory(kActionsCategory, command, action);
}

// Sends the change of one key or button. It goes down with the action its
// binding names now, if any, and up with the action it went down with,
// whatever its binding names by then; actionDown holds that action, empty
// while the scripts know the input up.
void ReportChange(const ActionBinding& binding, bool down, std::string& actionDown)
{
    if (down && actionDown.empty() && IsBound(binding)) {
        actionDown = binding.text;
        SendAction(kActionDown, actionDown);
    } else if (!down && !actionDown.empty()) {
        std::string action;
        action.swap(actionDown);
        SendAction(kActionUp, action);
    }
}

} // namespace

KeyActionSender::KeyActionSender()
    : m_keysBefore(), m_keysSilenced()
{
}

void KeyActionSender::SendChanges()
{
    CPActionsManager* actions = GetActionsManager();
    if (!actions || !GetCommandManager()) return;
    const bool assigning = actions->assignKeyMode;
    if (assigning) AssignKey(*actions);
    if (actions->actionsEnabled) {
        SendKeyActions(*actions, assigning);
        SendButtonActions(*actions);
    }
    for (int code = 0; code < CPActionsManager::kKeySlots; ++code) {
        m_keysBefore[code] = actions->keysDown[code];
        if (!actions->keysDown[code]) m_keysSilenced[code] = false;
    }
}

void KeyActionSender::AssignKey(CPActionsManager& actions)
{
    for (int code = 0; code < CPActionsManager::kKeySlots; ++code) {
        if (!actions.keysDown[code] || m_keysBefore[code] || !HasKeyName(code)) continue;
        m_keysSilenced[code] = true;
        actions.assignKeyMode = false;
        GetCommandManager()->SendCommandByCategory(kActionsCategory, kKeyAssigned, KeyNames[code]);
        return;
    }
}

// While a key is being assigned no key goes down for the scripts; keys
// already down may still go up. A code without a key name does nothing,
// though a bindings line naming no key the game knows fills its slot 0.
void KeyActionSender::SendKeyActions(const CPActionsManager& actions, bool assigning)
{
    for (int code = 0; code < CPActionsManager::kKeySlots; ++code) {
        const bool down = actions.keysDown[code];
        if (down == !m_keyActionsDown[code].empty() || !HasKeyName(code)) continue;
        if (down && (assigning || m_keysSilenced[code])) continue;
        ReportChange(actions.keySlots[code], down, m_keyActionsDown[code]);
    }
}

void KeyActionSender::SendButtonActions(const CPActionsManager& actions)
{
    for (int button = 0; button < CPActionsManager::kMouseButtons; ++button) {
        ReportChange(actions.codeSlots[button], actions.buttonsDown[button], m_buttonActionsDown[button]);
    }
}
