#include "interface/PLensFlareInterface.h"

#include "interface/InterfaceFields.h"
#include "interface/InterfaceFileReader.h"

#include "Render/TextureAsker.h"
#include "core/DataLines.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/Settings.h"

#include <mmsystem.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

const char* const kInterfaceFolder = "Data\\Interface";
const char* const kFlareEffect = "lensflare.fx";
const size_t kElementFields = 9;
// File sizes are for a 1024 x 768 screen, shown 2.4 times as large.
const double kWidthScale = 0.00234375;
const double kHeightScale = 0.003125;
const float kTextureWidthFactor = 1.2f;
const float kTextureHeightFactor = 1.6f;
const float kFadePerTick = 0.05f;
const float kOpaque = 255.0f;
const int64_t kPercent = 100;
const uint32_t kColourWithoutAlpha = 0x00FFFFFF;
const int kAlphaShift = 24;
// The fade adds the clock's whole reading, so on any machine up for more
// than this long the flare switches fully at the first update; the clock
// never reads less, so the flare behaves the same right after boot.
const DWORD kFullFadeTicks = 5100;

// Truncates toward zero into the integer range; a value beyond it is
// clamped and noted in clamped.
int ClampedToInt(double value, bool& clamped)
{
    if (value > INT_MAX || value < INT_MIN) {
        clamped = true;
        return value > 0.0 ? INT_MAX : INT_MIN;
    }
    return static_cast<int>(value);
}

// A whole file size times the screen, worked out in double so that no
// product wraps around.
int ScaledToScreen(int64_t size, int screenSize, double scale, bool& clamped)
{
    return ClampedToInt(static_cast<double>(size) * screenSize * scale, clamped);
}

// Every number of an element line, each a whole field in decimal. A scale
// that is not finite as a float would make every size and texture
// coordinate of its element meaningless.
bool ReadElementNumbers(const std::vector<std::string>& fields, LensFlareElement& element, bool& clamped)
{
    int64_t colour = 0, width = 0, height = 0, texX = 0, texY = 0;
    if (!ParseIntField(fields[1], element.percent) || !ParseFloatField(fields[2], element.scaleX) ||
        !ParseFloatField(fields[3], element.scaleY) || !ParseInt64Field(fields[4], colour) ||
        !ParseInt64Field(fields[5], width) || !ParseInt64Field(fields[6], height) ||
        !ParseInt64Field(fields[7], texX) || !ParseInt64Field(fields[8], texY)) {
        return false;
    }
    // Colours above 0x7FFFFFFF are written as large decimals.
    element.colour = static_cast<uint32_t>(colour);
    element.width = ScaledToScreen(width, g_screenWidth, kWidthScale, clamped);
    element.height = ScaledToScreen(height, g_screenHeight, kHeightScale, clamped);
    element.texX = ScaledToScreen(texX, g_screenWidth, kWidthScale, clamped);
    element.texY = ScaledToScreen(texY, g_screenHeight, kHeightScale, clamped);
    return true;
}

// Where an element's window starts along one axis: percent of the way from
// the source toward the screen centre, truncated toward zero, less half
// the element. Worked out in 64 bits, where any percent a file holds times
// any distance on the screen fits: in 32 bits a percent above about 4.2
// million wrapped around and put the element a billion pixels off.
float PlaceAlongLine(int percent, int source, int centre, int halfSize)
{
    const int64_t towardCentre = static_cast<int64_t>(centre) - source;
    return static_cast<float>(percent * towardCentre / kPercent - halfSize + source);
}

} // namespace

CPLensFlareInterface::CPLensFlareInterface()
    : m_shining(false), m_sourceX(0), m_sourceY(0), m_alpha(0.0f), m_clock(SystemClock)
{
}

DWORD CPLensFlareInterface::SystemClock()
{
    return std::max(timeGetTime(), kFullFadeTicks);
}

void CPLensFlareInterface::SetSourcePosition(int x, int y)
{
    m_sourceX = x;
    m_sourceY = y;
}

void CPLensFlareInterface::Load(const std::string& name, int number)
{
    UpdateTransform();
    SetScriptHandler(nullptr);
    const std::string path = std::string(kInterfaceFolder) + "\\" + name + ".int";
    const TextureAsker asker(path);
    CPDataFile file(path, false);
    const bool read = SUCCEEDED(file.Load());
    InterfaceFileReader reader(path, file.GetData(), file.GetDataSize());
    if (!read) reader.ReportFile("cannot be read");
    // Each element's window is made while its line is the one reports name.
    std::string line;
    while (reader.ReadLine(line)) {
        LensFlareElement element = {};
        if (!ReadElement(reader, line, element)) continue;
        MakeElementWindow(reader, static_cast<int>(m_flareElements.size()), element);
        m_flareElements.push_back(element);
    }
    // Without an element there is no texture to ask a material for.
    if (!m_flareElements.empty()) {
        RequestMaterial(number + kMaterialTypeBase, kFlareEffect, m_flareElements.front().textureName);
    } else {
        reader.ReportFile("has no elements");
    }
    UpdateBuffers();
}

bool CPLensFlareInterface::ReadElement(const InterfaceFileReader& reader, const std::string& line,
                                       LensFlareElement& element)
{
    const std::vector<std::string> fields = SplitTokens(line, "\t", false);
    if (fields.size() < kElementFields) {
        reader.Report("the line has %d of its 9 fields; left out", static_cast<int>(fields.size()));
        return false;
    }
    bool clamped = false;
    if (!ReadElementNumbers(fields, element, clamped)) {
        reader.Report("the line has a field that is not a finite decimal number; left out");
        return false;
    }
    element.textureName = fields[0];
    if (clamped) reader.Report("the line has sizes beyond the integer range; clamped");
    return true;
}

void CPLensFlareInterface::MakeElementWindow(const InterfaceFileReader& reader, int index,
                                             LensFlareElement& element)
{
    bool clamped = false;
    const int w = ClampedToInt(static_cast<double>(element.width) * element.scaleX, clamped);
    const int h = ClampedToInt(static_cast<double>(element.height) * element.scaleY, clamped);
    const int tx = ClampedToInt(static_cast<double>(element.texX) * element.scaleX, clamped);
    const int ty = ClampedToInt(static_cast<double>(element.texY) * element.scaleY, clamped);
    if (clamped) reader.Report("the element is scaled beyond the integer range; clamped");
    element.halfWidth = w / 2;
    element.halfHeight = h / 2;
    const float textureWidth = static_cast<float>(g_screenWidth) * element.scaleX * kTextureWidthFactor;
    const float textureHeight = static_cast<float>(g_screenHeight) * element.scaleY * kTextureHeightFactor;
    if (!(textureWidth > 0.0f) || !(textureHeight > 0.0f)) {
        reader.Report("the element has no size to divide by; its texture coordinates are 0");
    }

    char name[16];
    std::snprintf(name, sizeof(name), "%d", index);
    CPWindow* window = Own(new CPWindow(this));
    window->Set(name, textureWidth, textureHeight, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h),
                static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(w), static_cast<float>(h));
    window->x = 0.0f;
    window->y = 0.0f;
    window->ApplyColour(element.colour);
    AddElement(window);
}

void CPLensFlareInterface::Fade()
{
    const float step = static_cast<float>(m_clock()) * kFadePerTick;
    m_alpha = m_shining ? std::min(m_alpha + step, kOpaque) : std::max(m_alpha - step, 0.0f);
}

void CPLensFlareInterface::Update()
{
    Fade();
    const int centreX = g_screenWidth / 2;
    const int centreY = g_screenHeight / 2;
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(m_alpha)) << kAlphaShift;
    ElementList::iterator window = GetDrawList().begin();
    for (const LensFlareElement& element : m_flareElements) {
        if (window == GetDrawList().end()) break;
        (*window)->x = PlaceAlongLine(element.percent, m_sourceX, centreX, element.halfWidth);
        (*window)->y = PlaceAlongLine(element.percent, m_sourceY, centreY, element.halfHeight);
        (*window)->ApplyColour(((*window)->colour & kColourWithoutAlpha) | alpha);
        ++window;
    }
    UpdateBuffers();
    CPInterface::Update();
}

bool WriteLensFlareFile(const std::string& path, const std::vector<LensFlareElement>& elements)
{
    std::string text;
    char line[512];
    for (const LensFlareElement& element : elements) {
        std::snprintf(line, sizeof(line), "%s\t%d\t%.9g\t%.9g\t%lu\t%d\t%d\t%d\t%d\r\n", element.textureName.c_str(),
                      element.percent, element.scaleX, element.scaleY, static_cast<unsigned long>(element.colour),
                      element.width, element.height, element.texX, element.texY);
        text += line;
    }
    CPDataFileWriter writer(path, false);
    writer.Write(text.data(), text.size());
    return SUCCEEDED(writer.Save());
}
