#pragma once

#include "game/PActionsManager.h"

#include <string>

// Tells the scripts, once a frame, what the held keys and mouse buttons of
// the key-binding manager did since the last frame. While actions are on,
// a bound key or button that went down or up sends "action_down" or
// "action_up" with its action to the receivers of "actions"; what changed
// while they were off is sent once they are on again. Every "action_down"
// is followed by its "action_up": a key or button goes up with the action
// it went down with, even when a reading of the bindings took that action
// from it or gave it another while it was held. In key-assignment mode the
// next named key sends "key_assigned" with its name instead and ends the
// mode; that key sends no action until it has been released.
class KeyActionSender {
public:
    KeyActionSender();

    void SendChanges();

private:
    void AssignKey(CPActionsManager& actions);
    void SendKeyActions(const CPActionsManager& actions, bool assigning);
    void SendButtonActions(const CPActionsManager& actions);

    // The action the scripts were told each key or button went down with,
    // empty while they know it up. Kept as a copy: a reading replaces the
    // slot it came from.
    std::string m_keyActionsDown[CPActionsManager::kKeySlots];
    std::string m_buttonActionsDown[CPActionsManager::kMouseButtons];
    // The keys held at the last frame, for what went down since.
    bool m_keysBefore[CPActionsManager::kKeySlots];
    // Keys that served an assignment, silent until released.
    bool m_keysSilenced[CPActionsManager::kKeySlots];
};
