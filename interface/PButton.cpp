/*
 * A button is a window that owns three separate windows, one per look. The current state picks
 * which of them supplies the vertices and indices to draw, while hit testing always uses the
 * normal look. Mouse events move the state between normal, hover and pressed. Hovering, leaving
 * and a completed click send commands through the command manager by the button's name. Setting
 * visibility or enabled state resets the look to normal.
 */
#include "interface/PButton.h"

#include "interface/PInterface.h"

#include "core/PCommandManager.h"

CPButton::CPButton(CPInterface* owner) : CPWindow(owner), m_state(kNormal)
{
    // Creating the looks here lets GetVertices and GetIndices work even before Load.
    for (std::unique_ptr<CPWindow>& window : m_stateWindows) window.reset(new CPWindow(owner));
}

void CPButton::SetEnabled(bool value)
{
    m_state = kNormal;
    // The owner rebuilds its buffers because the drawn look may change with the reset state.
    if (m_owner) m_owner->UpdateBuffers();
    enabled = value;
}

bool CPButton::HitTest(float px, float py)
{
    return m_stateWindows[kNormal]->HitTest(px, py);
}

bool CPButton::Load(InterfaceFileReader& reader, float textureWidth, float textureHeight)
{
    m_state = kNormal;
    for (std::unique_ptr<CPWindow>& window : m_stateWindows) {
        // Each load replaces the looks. A failure returns at once, leaving only the looks read so
        // far replaced.
        window.reset(new CPWindow(m_owner));
        if (!window->Load(reader, textureWidth, textureHeight)) return false;
    }
    const CPWindow& normal = *m_stateWindows[kNormal];
    // Visibility, name and position come from the normal look, the first of the three lines.
    SetVisible(normal.visible);
    name = normal.name;
    x = normal.x;
    y = normal.y;
    return true;
}

const Vertex48* CPButton::GetVertices()
{
    return m_stateWindows[m_state]->GetVertices();
}

const uint16_t* CPButton::GetIndices()
{
    return m_stateWindows[m_state]->GetIndices();
}

void CPButton::SetVisible(bool value)
{
    m_state = kNormal;
    visible = value;
}

bool CPButton::OnMouseOver(float, float)
{
    m_state = kHover;
    // Sent only when a command manager exists; the state changes regardless.
    if (GetCommandManager()) GetCommandManager()->SendCommandByCategory("interface", "mouse_button_over", name);
    return true;
}

bool CPButton::OnMouseOut(float, float)
{
    m_state = kNormal;
    if (GetCommandManager()) GetCommandManager()->SendCommandByCategory("interface", "mouse_button_out", name);
    return true;
}

bool CPButton::OnMouseDown(int mouseButton, float, float)
{
    // Buttons other than the left one are not handled, so the press is left to others.
    if (mouseButton != kLeftButton) return false;
    m_state = kPressed;
    return true;
}

bool CPButton::OnClick(int mouseButton, float px, float py)
{
    if (mouseButton != kLeftButton) return false;
    // Releasing the button outside the normal look's area cancels the click without a command, yet
    // it still counts as handled.
    if (!HitTest(px, py)) {
        m_state = kNormal;
        return true;
    }
    // The pointer is still over the button, so the look returns to hover rather than normal.
    m_state = kHover;
    if (GetCommandManager() && m_owner) {
        GetCommandManager()->SendCommandByObject(m_owner->GetScriptHandler(), "button", name);
    }
    return true;
}
