/*
 * Tests the host's input path. KeyCodeOf turns a key message's parameter into a code.
 * FeedKeyMessage records held keys and buttons in the global actions manager.
 * KeyActionSender::SendChanges turns what changed since its last call into action_down, action_up
 * and key_assigned commands for the actions category of the global command manager. The fixtures
 * install their own actions manager and command bus and put the previous globals back when they
 * are destroyed, so each test starts fresh. The last two tests post real messages to an EngineHost
 * window and let one frame deliver them.
 */
#include "host/KeyInput.h"

#include "host/EngineHost.h"
#include "host/KeyActionSender.h"

#include "core/tests/FileTestSupport.h"
#include "core/tests/GameObjectTestSupport.h"
#include "game/PActionsManager.h"

#include <gtest/gtest.h>

namespace {

// Builds a key message's lParam: a repeat count of 1 in the low bits, the scan code in bits 16 to
// 23, and bit 24 for an extended key. For example, 0x48 extended gives 1 | 0x480000 | 0x1000000.
LPARAM KeyParameter(int scanCode, bool extended)
{
    return static_cast<LPARAM>(1 | (scanCode << 16) | (extended ? 1 << 24 : 0));
}

TEST(KeyCodes, AreScanCodesWithExtendedKeysAbove128)
{
    // The code is the scan code, plus 128 when the extended bit is set: 0x1D gives 29, extended
    // 0x1D gives 157, and extended 0x48 gives 72 + 128 = 200.
    const struct {
        int scanCode;
        bool extended;
        int code;
    } keys[] = {{0x1D, false, 29}, {0x1D, true, 157}, {0x48, true, 200}, {0x48, false, 72}, {0x39, false, 57}};
    for (const auto& key : keys) {
        EXPECT_EQ(KeyCodeOf(KeyParameter(key.scanCode, key.extended)), key.code) << key.scanCode;
    }
}

class HeldKeys : public testing::Test {
protected:
    // Points the global at this fixture's manager so that FeedKeyMessage writes into actions; the
    // destructor restores the saved pointer.
    HeldKeys() : m_previous(g_pActionsManager) { g_pActionsManager = &actions; }
    ~HeldKeys() override { g_pActionsManager = m_previous; }

    CPActionsManager actions;

private:
    CPActionsManager* m_previous;
};

TEST_F(HeldKeys, FollowPressesAndReleasesAndAllGoWithTheKeyboardFocus)
{
    FeedKeyMessage(WM_KEYDOWN, KeyParameter(0x1D, false));
    // Alt arrives as WM_SYSKEYDOWN and is still recorded; extended 0x38 is 56 + 128 = 184.
    FeedKeyMessage(WM_SYSKEYDOWN, KeyParameter(0x38, true));
    FeedKeyMessage(WM_KEYDOWN, KeyParameter(0x39, false));
    EXPECT_TRUE(actions.keysDown[29]);
    EXPECT_TRUE(actions.keysDown[184]) << "right Alt";
    FeedKeyMessage(WM_KEYUP, KeyParameter(0x1D, false));
    EXPECT_FALSE(actions.keysDown[29]);
    EXPECT_TRUE(actions.keysDown[57]);
    // The lParam carries Space's scan code, so only the message type keeps keysDown[57] from
    // changing.
    FeedKeyMessage(WM_MOUSEMOVE, KeyParameter(0x39, false));
    EXPECT_TRUE(actions.keysDown[57]) << "other messages change nothing";
    // Losing focus clears every held key at once, with no key-up message for any of them.
    FeedKeyMessage(WM_KILLFOCUS, 0);
    EXPECT_FALSE(actions.keysDown[57]);
    EXPECT_FALSE(actions.keysDown[184]);
}

// Scan codes. The up arrow and the left Windows key are sent with the extended bit, which gives
// codes 200 and 219.
const int kSpace = 0x39;
const int kUpArrow = 0x48;
const int kKeyA = 0x1E;
const int kLeftWindows = 0x5B;
const int kUnnamedKey = 0x54;

using Commands = std::vector<std::string>;

// Space and the up arrow (an extended key) bound, the key A not; the left
// and middle mouse buttons bound through code slots 0 and 2, the right not.
void BindKeys(CPActionsManager& actions)
{
    // keySlots is indexed by the code from KeyCodeOf, so the extended up arrow sits at 200, not
    // 72.
    actions.keySlots[57] = ActionBinding(57, "Space", "fire", false);
    actions.keySlots[200] = ActionBinding(200, "Up", "accelerate", false);
    // Mouse buttons use codeSlots: the left button maps to slot 0 and the middle button to slot 2,
    // as the next test shows. The right button's slot 1 stays empty.
    actions.codeSlots[0] = ActionBinding(0, "", "shoot", true);
    actions.codeSlots[2] = ActionBinding(2, "", "look", true);
    // While actionsEnabled is false the sender holds every change back.
    actions.actionsEnabled = true;
}

void PressKey(int scanCode, bool down, bool extended = false)
{
    FeedKeyMessage(down ? WM_KEYDOWN : WM_KEYUP, KeyParameter(scanCode, extended));
}

class KeyActions : public HeldKeys {
protected:
    // Saves the global bus before replacing it. The receiver is started and joined to the actions
    // category before any Sweep, so that it collects what the sender sends.
    KeyActions() : m_previousBus(g_pCommandManager)
    {
        g_pCommandManager = &bus;
        receiver.Start();
        bus.AddToCategory("actions", &receiver);
        BindKeys(actions);
    }
    ~KeyActions() override { g_pCommandManager = m_previousBus; }

    // The sender sends every change since the previous sweep, and the receiver hands back what it
    // got and forgets it, so each call sees only new commands.
    Commands Sweep()
    {
        sender.SendChanges();
        return receiver.TakeCommands();
    }

    CPCommandManager bus;
    gameobject_test::Receiver receiver;
    KeyActionSender sender;

private:
    CPCommandManager* m_previousBus;
};

TEST_F(KeyActions, BoundKeysAndButtonsThatWentDownOrUpSendTheirActions)
{
    PressKey(kSpace, true);
    PressKey(kKeyA, true);
    PressKey(kUpArrow, true, true);
    FeedKeyMessage(WM_MBUTTONDOWN, 0);
    FeedKeyMessage(WM_RBUTTONDOWN, 0);
    FeedKeyMessage(WM_LBUTTONDOWN, 0);
    // The buttons come in slot order, shoot before look, even though the middle button went down
    // first. A and the right button have no binding and send nothing.
    EXPECT_EQ(Sweep(), (Commands{"action_down:fire", "action_down:accelerate", "action_down:shoot",
                                 "action_down:look"}));
    EXPECT_EQ(Sweep(), Commands()) << "held keys send nothing more";
    PressKey(kSpace, false);
    FeedKeyMessage(WM_LBUTTONUP, 0);
    FeedKeyMessage(WM_MBUTTONUP, 0);
    EXPECT_EQ(Sweep(), (Commands{"action_up:fire", "action_up:shoot", "action_up:look"}));
}

// A bindings line naming a key the game does not know, or "undefined key",
// fills the slot of code 0; a key message that carries no scan code must
// not do that line's action.
TEST_F(KeyActions, AKeyWithoutANameSendsNoActionThoughItsSlotIsFilled)
{
    // Slot 0 is where a binding naming an unknown key lands. A message with scan code 0 maps to
    // code 0 and must still not fire nitro.
    actions.keySlots[0] = ActionBinding(0, "Bogus", "nitro", false);
    // 0x54 has no key name and is bound through the literal "undefined key"; pressing it sends
    // nothing either.
    actions.keySlots[kUnnamedKey] = ActionBinding(kUnnamedKey, "undefined key", "horn", false);
    PressKey(0, true);
    PressKey(kUnnamedKey, true);
    PressKey(kSpace, true);
    EXPECT_EQ(Sweep(), Commands{"action_down:fire"});
}

TEST_F(KeyActions, WhatChangedWhileActionsWereOffIsSentOnceTheyAreOn)
{
    PressKey(kSpace, true);
    EXPECT_EQ(Sweep(), Commands{"action_down:fire"});
    // While actions are off, the held state keeps changing but nothing is sent. Once they are back
    // on, the difference from what was last sent goes out in one sweep.
    actions.actionsEnabled = false;
    PressKey(kSpace, false);
    PressKey(kUpArrow, true, true);
    FeedKeyMessage(WM_LBUTTONDOWN, 0);
    EXPECT_EQ(Sweep(), Commands());
    actions.actionsEnabled = true;
    EXPECT_EQ(Sweep(), (Commands{"action_up:fire", "action_down:accelerate", "action_down:shoot"}));
    // Focus loss releases keys and mouse buttons alike, so both inputs still held go up.
    FeedKeyMessage(WM_KILLFOCUS, 0);
    EXPECT_EQ(Sweep(), (Commands{"action_up:accelerate", "action_up:shoot"}));
}

TEST_F(KeyActions, AssignmentTakesTheNextNamedKeyWhichThenStaysSilentUntilReleased)
{
    // A is pressed and swept before assignment starts, so it is already held and cannot be the
    // next key.
    PressKey(kKeyA, true);
    Sweep();
    actions.assignKeyMode = true;
    EXPECT_EQ(Sweep(), Commands()) << "a key held before is not the next key";
    // Left Windows (code 219) and 0x54 have no key name, so assignment keeps waiting.
    PressKey(kLeftWindows, true, true);
    PressKey(kUnnamedKey, true);
    EXPECT_EQ(Sweep(), Commands()) << "keys without a name are not taken";
    EXPECT_TRUE(actions.assignKeyMode);
    PressKey(kSpace, true);
    // The first named key pressed answers key_assigned with its name instead of action_down, and
    // assignment mode ends.
    EXPECT_EQ(Sweep(), Commands{"key_assigned:Space"});
    EXPECT_FALSE(actions.assignKeyMode);
    EXPECT_EQ(Sweep(), Commands());
    // Releasing the assigned key sends nothing; only a fresh press fires its binding.
    PressKey(kSpace, false);
    EXPECT_EQ(Sweep(), Commands());
    PressKey(kSpace, true);
    EXPECT_EQ(Sweep(), Commands{"action_down:fire"});
}

// A reading of the bindings while a key and a mouse button are held, one
// that takes their actions away or gives them others: each goes up with the
// action it went down with, and the action it holds now has not gone down.
TEST_F(KeyActions, AnInputHeldThroughAReadingGoesUpWithTheActionItWentDownWith)
{
    const char* const kHeldFile = "held.cfg";
    // Both cases first load a file that binds Space to fire and mouse code 0 to shoot. The fourth
    // field, true, marks the mouse binding. The test holds both inputs, then rereads a file that
    // binds neither of them, or that binds Space to nitro and code 0 to zoom.
    const struct {
        const char* what;
        const char* reread;
        Commands pressedAgain;
        Commands releasedAgain;
    } cases[] = {
        {"actions taken away", "horn;Horn;H;false\r\n", Commands(), Commands()},
        {"other actions given", "horn;Horn;H;false\r\nnitro;Nitro;Space;false\r\nzoom;Zoom;0;true\r\n",
         Commands{"action_down:nitro", "action_down:zoom"}, Commands{"action_up:nitro", "action_up:zoom"}},
    };
    for (const auto& c : cases) {
        WriteFileBytes(kHeldFile, "fire;Fire;Space;false\r\nshoot;Shoot;0;true\r\n");
        ASSERT_EQ(LoadActionsFile(kHeldFile), 0);
        PressKey(kSpace, true);
        FeedKeyMessage(WM_LBUTTONDOWN, 0);
        EXPECT_EQ(Sweep(), (Commands{"action_down:fire", "action_down:shoot"})) << c.what;
        WriteFileBytes(kHeldFile, c.reread);
        ASSERT_EQ(LoadActionsFile(kHeldFile), 0);
        // The reread alone sends nothing: inputs held through it are not treated as pressed under
        // their new actions.
        EXPECT_EQ(Sweep(), Commands()) << c.what << ": held through the reading";
        PressKey(kSpace, false);
        FeedKeyMessage(WM_LBUTTONUP, 0);
        // The release goes out under the actions remembered from the press, fire and shoot, not
        // under the reread ones.
        EXPECT_EQ(Sweep(), (Commands{"action_up:fire", "action_up:shoot"})) << c.what;
        PressKey(kSpace, true);
        FeedKeyMessage(WM_LBUTTONDOWN, 0);
        // Only a new press uses the reread bindings: nothing in the first case, nitro and zoom in
        // the second.
        EXPECT_EQ(Sweep(), c.pressedAgain) << c.what << ": pressed again";
        PressKey(kSpace, false);
        FeedKeyMessage(WM_LBUTTONUP, 0);
        EXPECT_EQ(Sweep(), c.releasedAgain) << c.what << ": released again";
    }
    // One file serves both cases and is rewritten at the start of each.
    DeleteFileA(kHeldFile);
}

TEST(KeyActionsInTheGame, KeysAndButtonsPostedToTheGameWindowReachTheActionsReceivers)
{
    // After Start, the test uses the globals g_pCommandManager and g_pActionsManager as the host
    // leaves them. The receiver is removed from the bus before Shutdown.
    EngineHost host{HostOptions()};
    std::string error;
    ASSERT_TRUE(host.Start(GetModuleHandleA(nullptr), error)) << error;
    gameobject_test::Receiver receiver;
    receiver.Start();
    g_pCommandManager->AddToCategory("actions", &receiver);
    BindKeys(*g_pActionsManager);
    PostMessageA(host.GetWindow(), WM_KEYDOWN, VK_SPACE, KeyParameter(kSpace, false));
    PostMessageA(host.GetWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    // Posted messages are pumped by hand to the window procedure; the commands are checked only
    // after one RunFrame.
    MSG message;
    while (PeekMessageA(&message, host.GetWindow(), 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    host.RunFrame(0.02f);
    EXPECT_EQ(receiver.TakeCommands(), (Commands{"action_down:fire", "action_down:shoot"}));
    g_pCommandManager->RemoveReceiver(&receiver);
    host.Shutdown();
}

TEST(KeyActionsInTheGame, CharactersPostedToTheGameWindowReachTheInterfaceAsSignedBytes)
{
    EngineHost host{HostOptions()};
    std::string error;
    ASSERT_TRUE(host.Start(GetModuleHandleA(nullptr), error)) << error;
    gameobject_test::Receiver receiver;
    receiver.Start();
    g_pCommandManager->AddToCategory("interface", &receiver);
    // 0xA8 is above 127, so as a signed byte it arrives as 0xA8 - 256 = -88. 'a' and 0x7F keep
    // their values.
    for (WPARAM code : {WPARAM('a'), WPARAM(0x7F), WPARAM(0xA8)}) PostMessageA(host.GetWindow(), WM_CHAR, code, 0);
    MSG message;
    while (PeekMessageA(&message, host.GetWindow(), 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    host.RunFrame(0.02f);
    // The pointer's own moves reach the same receiver.
    Commands characters;
    for (const std::string& command : receiver.TakeCommands()) {
        // Keeps only the key_char commands by comparing the first 9 characters.
        if (command.compare(0, 9, "key_char:") == 0) characters.push_back(command);
    }
    EXPECT_EQ(characters, (Commands{"key_char:97", "key_char:127", "key_char:-88"}));
    g_pCommandManager->RemoveReceiver(&receiver);
    host.Shutdown();
}

} // namespace
