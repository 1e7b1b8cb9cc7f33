/*
 * Turns one interface-file line, or values given directly, into a window: a textured rectangle of
 * four vertices placed on the screen in pixels, which answers pointer events by sending script
 * commands. Load and Set both end in BuildQuad, which fills the corners in the order top-left,
 * top-right, bottom-right, bottom-left that HitTest and SetSize read back. BuildQuad resets every
 * corner to opaque white without touching the colour field, so a colour must be applied with
 * ApplyColour after the quad is built. Load shifts the position by half a pixel, then either
 * stretches the size to the screen or moves the position through ApplyAnchor, as the layout field
 * says.
 */
#include "interface/PWindow.h"

#include "interface/InterfaceFields.h"
#include "interface/InterfaceFileReader.h"
#include "interface/PInterface.h"

#include "core/PCommandManager.h"
#include "core/Settings.h"

#include <cstdio>
#include <vector>

namespace {

// The design screen that file positions are laid out for; anchoring moves a position by the
// difference between this size, or its half, and the real screen's.
const float kDesignWidth = 1024.0f;
const float kDesignHeight = 768.0f;
const float kHalfDesignWidth = 512.0f;
const float kHalfDesignHeight = 384.0f;
// Applied to a window's size alone: a width of 100 on a screen 1280 wide becomes 1280 * 100 *
// 0.0009765625 = 125.
const float kStretchX = 0.0009765625f;
const float kStretchY = 0.0013020834f;
// Window lines give the top-left pixel's centre; the quad's corner lies
// half a pixel before it.
const float kPixelCentre = 0.5f;
// Indices into the comma-separated values after the name: eight numbers, then the visibility as
// the ninth value and the layout as the tenth.
const size_t kNumberCount = 8;
const size_t kVisibilityToken = 8;
const size_t kLayoutToken = 9;
const D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;

// A texture size that is not positive gives texture coordinates of 0.
float TextureUnits(float pixels, float textureSize)
{
    // A NaN size also fails the test and gives 0.
    return textureSize > 0.0f ? pixels / textureSize : 0.0f;
}

} // namespace

// Every target is worked out from the incoming position before any branch assigns. With a 1280 x
// 1024 screen, "rd" moves (1000, 700) to (1000 - 1024 + 1280, 700 - 768 + 1024) = (1256, 956);
// "lu" matches no branch and keeps the position.
void ApplyAnchor(const std::string& anchor, float& x, float& y)
{
    const float width = static_cast<float>(g_screenWidth);
    const float height = static_cast<float>(g_screenHeight);
    const float centreX = x - kHalfDesignWidth + width / 2.0f;
    const float rightX = x - kDesignWidth + width;
    const float middleY = y - kHalfDesignHeight + height / 2.0f;
    const float bottomY = y - kDesignHeight + height;
    if (anchor == "center") {
        x = centreX;
        y = middleY;
    } else if (anchor == "ld") {
        y = bottomY;
    } else if (anchor == "ru") {
        x = rightX;
    } else if (anchor == "rd") {
        x = rightX;
        y = bottomY;
    } else if (anchor == "cu") {
        x = centreX;
    } else if (anchor == "cd") {
        x = centreX;
        y = bottomY;
    }
}

CPWindow::CPWindow(CPInterface* owner)
    : visible(true),
      enabled(true),
      x(0.0f),
      y(0.0f),
      colour(kOpaqueWhite),
      stretchedWidth(0.0f),
      stretchedHeight(0.0f),
      m_owner(owner),
      m_vertices(),
      m_indices()
{
}

void CPWindow::SetEnabled(bool value)
{
    enabled = value;
}

bool CPWindow::HitTest(float px, float py)
{
    // Left edge from corner 0, right from corner 1, bottom from corner 2, each offset by the
    // window's position, so the answer holds only after BuildQuad has filled the vertices.
    return x + m_vertices[0].position.x <= px && px <= x + m_vertices[1].position.x &&
           y + m_vertices[0].position.y <= py && py <= y + m_vertices[2].position.y;
}

void CPWindow::SetSize(float width, float height)
{
    // Corner 0 stays at the origin and no texture coordinate changes, so the same piece of the
    // texture is drawn stretched or squeezed to the new size.
    m_vertices[1].position.x = width;
    m_vertices[2].position.x = width;
    m_vertices[2].position.y = height;
    m_vertices[3].position.y = height;
}

void CPWindow::Set(const std::string& windowName, float textureWidth, float textureHeight, float left, float top,
                   float w, float h, float tx, float ty, float tw, float th)
{
    name = windowName;
    // A left of 10 gives x = 9.5.
    x = left - kPixelCentre;
    y = top - kPixelCentre;
    SetVisible(true);
    BuildQuad(w, h, TextureUnits(tx, textureWidth), TextureUnits(ty, textureHeight), TextureUnits(tw, textureWidth),
              TextureUnits(th, textureHeight));
}

bool CPWindow::Load(InterfaceFileReader& reader, float textureWidth, float textureHeight)
{
    std::string line;
    // Returning before any member is assigned leaves the window unchanged when the file has ended.
    if (!reader.ReadLine(line)) {
        reader.Report("a window's definition line is missing at the end of the file");
        return false;
    }
    const std::vector<std::string> parts = SplitTokens(line, " ");
    // The numbers come from the second space-separated token alone; a line without a space gives
    // no values, so all eight numbers stay 0 and the count is reported as 0.
    const std::vector<std::string> values = parts.size() > 1 ? SplitTokens(parts[1], ",") : std::vector<std::string>();
    if (values.size() < kNumberCount) {
        reader.Report("the window line has %d of its 8 numbers; the rest read as 0", static_cast<int>(values.size()));
    }
    float numbers[kNumberCount] = {};
    // The array starts zeroed, and each number goes through ReadFieldNumber with the reader, so a
    // field that is not a number is reported against this line.
    for (size_t i = 0; i < kNumberCount; ++i) numbers[i] = ReadFieldNumber(values, i, reader);
    name = parts.empty() ? std::string() : parts[0];
    x = numbers[0] - kPixelCentre;
    y = numbers[1] - kPixelCentre;
    float width = numbers[2];
    float height = numbers[3];
    // Without a ninth value the window keeps its current visibility. Any text but exactly "false"
    // shows it, so "False" or "0" leaves it visible.
    if (values.size() > kVisibilityToken) {
        SetVisible(values[kVisibilityToken] != "false");
        if (values.size() > kLayoutToken) {
            const std::string& layout = values[kLayoutToken];
            if (layout == "stretch") {
                // Only the size is stretched; the position stays in design pixels and gets no
                // anchor.
                width = static_cast<float>(g_screenWidth) * width * kStretchX;
                height = static_cast<float>(g_screenHeight) * height * kStretchY;
                stretchedWidth = width;
                stretchedHeight = height;
            } else {
                // Any other layout goes to ApplyAnchor after the half-pixel shift, so the shifted
                // position is what gets anchored.
                ApplyAnchor(layout, x, y);
            }
        }
    }
    // Texture pixels become fractions of the texture: a tx of 32 on a texture 256 wide gives
    // 0.125.
    BuildQuad(width, height, TextureUnits(numbers[4], textureWidth), TextureUnits(numbers[5], textureHeight),
              TextureUnits(numbers[6], textureWidth), TextureUnits(numbers[7], textureHeight));
    return true;
}

void CPWindow::BuildQuad(float width, float height, float uMin, float vMin, float uSize, float vSize)
{
    // Each row is x, y, u, v; HitTest and SetSize depend on this corner order.
    const float corners[kVertexCount][4] = {
        {0.0f, 0.0f, uMin, vMin},
        {width, 0.0f, uMin + uSize, vMin},
        {width, height, uMin + uSize, vMin + vSize},
        {0.0f, height, uMin, vMin + vSize},
    };
    for (int i = 0; i < kVertexCount; ++i) {
        Vertex48 vertex = {};
        vertex.position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
        // The colour field keeps its old value here, so the vertices and the field disagree until
        // ApplyColour runs again.
        vertex.diffuse = kOpaqueWhite;
        vertex.tex0 = D3DXVECTOR2(corners[i][2], corners[i][3]);
        m_vertices[i] = vertex;
    }
    for (int i = 0; i < kIndexCount; ++i) m_indices[i] = kQuadIndices[i];
}

const Vertex48* CPWindow::GetVertices()
{
    return m_vertices;
}

const uint16_t* CPWindow::GetIndices()
{
    return m_indices;
}

void CPWindow::SetVisible(bool value)
{
    visible = value;
}

void CPWindow::ApplyColour(uint32_t argb)
{
    colour = argb;
    for (Vertex48& vertex : m_vertices) vertex.diffuse = argb;
}

bool CPWindow::OnMouseOver(float, float)
{
    // Nothing is sent without a command manager; false marks a plain window rather than one that
    // stays current while hovered.
    if (GetCommandManager()) GetCommandManager()->SendCommandByCategory("interface", "mouse_window_over", name);
    return false;
}

bool CPWindow::OnMouseOut(float, float)
{
    if (GetCommandManager()) GetCommandManager()->SendCommandByCategory("interface", "mouse_window_out", name);
    return false;
}

bool CPWindow::OnMouseDown(int, float, float)
{
    return false;
}

bool CPWindow::OnClick(int, float px, float py)
{
    // Only the hit is tested, not visible or enabled. The command text is the name followed by the
    // point to two decimals, such as "start,12.50,8.00", sent to the owner's script handler.
    if (!HitTest(px, py) || !GetCommandManager() || !m_owner) return false;
    char point[64];
    std::snprintf(point, sizeof(point), ",%.2f,%.2f", px, py);
    GetCommandManager()->SendCommandByObject(m_owner->GetScriptHandler(), "window", name + point);
    return false;
}
