/*
 * Writes the demo's interface data, each step stopping at its first failure. First comes one
 * texture of four coloured squares shared by every screen. Next is a bitmap font, drawn from a dot
 * table into its own texture, with a font file giving each glyph's texture rectangle. Last come
 * three screen descriptions, menu, race and scores, that place windows, buttons and texts on that
 * texture. Window maps a Square to its texel rectangle and GlyphLine maps a font cell to texture
 * coordinates. Both use the same size constants as the image builders, so changing a size changes
 * images and descriptions together.
 */
#include "demo/DemoScreens.h"

#include "demo/DemoData.h"

#include "Render/TgaImage.h"
#include "game/PGameData.h"
#include "interface/FontFile.h"
#include "interface/InterfaceFileWriter.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

// The screens' texture: four 32-pixel squares, the panel's colour and the
// button's three states.
const char* const kScreenTexture = "screens.tga";
// The texture holds 2 × 2 squares of kSquare texels; kSquareColours is indexed by Square, so the
// enum and the colour table must stay in the same order.
const int kScreenTextureSize = 64;
const int kSquare = 32;
const uint32_t kSquareColours[] = {0xE0182838, 0xFF2F6FB0, 0xFF4F9FE0, 0xFF1F4F80};
enum Square { kPanel, kButtonNormal, kButtonHover, kButtonPressed };

// Glyphs of 5 × 7 dots, each dot 2 texels square, in 16-texel cells of a
// texture 16 cells wide; small letters draw as capitals.
const char* const kFontName = "main";
const char* const kFontTexture = "font.tga";
const int kDotRows = 7;
const int kDotColumns = 5;
const int kDotSize = 2;
const int kCell = 16;
const int kCellsAcross = 16;
// The font texture is 16 × 16 = 256 texels wide and 4 × 16 = 64 high, so at most 64 glyphs fit.
// Each 5 × 7 glyph of 2-texel dots takes 10 × 14 texels of its cell.
const int kCellsDown = 4;
const float kAdvance = 14.0f;
const float kLineHeight = 16.0f;
const uint32_t kInk = 0xFFFFFFFF;
const uint32_t kClear = 0x00000000;

// One entry per character, rows top to bottom; only the low five bits of each row byte hold dots.
struct GlyphDots {
    char character;
    uint8_t rows[kDotRows]; // bit 4 is the leftmost dot
};

// Table order decides the cell: the nth entry is drawn in cell n, counted left to right, then
// down, so the table must stay within 64 entries.
const GlyphDots kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'$', {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
};

// The font and screen files name textures by bare name; only the path written to disk gets the
// folder.
std::string TexturePath(const std::string& name)
{
    return "Data\\Textures\\" + name;
}

std::string ScreenTexture()
{
    std::vector<uint32_t> pixels(kScreenTextureSize * kScreenTextureSize);
    for (int y = 0; y < kScreenTextureSize; ++y) {
        for (int x = 0; x < kScreenTextureSize; ++x) {
            // Square index is the row of squares times squares per row, plus the column; with 64 /
            // 32 = 2, texel (40, 10) is row 0, column 1, square 1, kButtonNormal's colour.
            const int square = (y / kSquare) * (kScreenTextureSize / kSquare) + x / kSquare;
            pixels[y * kScreenTextureSize + x] = kSquareColours[square];
        }
    }
    return TgaImage(kScreenTextureSize, kScreenTextureSize, pixels);
}

void DrawGlyph(std::vector<uint32_t>& pixels, int cell, const GlyphDots& glyph)
{
    // Cell n starts at column (n % 16) × 16 and row (n / 16) × 16, plus a one-texel margin; cell
    // 17 starts at (17, 17). The 10 × 14 glyph stays within its 16-texel cell.
    const int width = kCell * kCellsAcross;
    const int left = (cell % kCellsAcross) * kCell + 1, top = (cell / kCellsAcross) * kCell + 1;
    for (int row = 0; row < kDotRows; ++row) {
        for (int column = 0; column < kDotColumns; ++column) {
            // Column 0 tests 0x10 and column 4 tests 0x01.
            if (!(glyph.rows[row] & (0x10 >> column))) continue;
            for (int dy = 0; dy < kDotSize; ++dy) {
                for (int dx = 0; dx < kDotSize; ++dx) {
                    // Each set dot fills a kDotSize square; every other texel keeps the kClear
                    // WriteFont filled it with.
                    pixels[(top + row * kDotSize + dy) * width + left + column * kDotSize + dx] = kInk;
                }
            }
        }
    }
}

FontFileGlyph GlyphLine(int code, int cell)
{
    // Coordinates are fractions of the whole font texture and cover the full cell, margin
    // included. Cell 17 gives left 16 / 256 = 0.0625, top 16 / 64 = 0.25, right 0.125 and bottom
    // 0.5.
    const float width = static_cast<float>(kCell * kCellsAcross), height = static_cast<float>(kCell * kCellsDown);
    const float left = static_cast<float>((cell % kCellsAcross) * kCell);
    const float top = static_cast<float>((cell / kCellsAcross) * kCell);
    return FontFileGlyph{code, CPFont::Glyph{left / width, top / height, (left + kCell) / width, (top + kCell) / height},
                         kAdvance};
}

bool WriteFont(std::string& error)
{
    std::vector<uint32_t> pixels(kCell * kCellsAcross * kCell * kCellsDown, kClear);
    FontFileContents font{kFontTexture, kLineHeight, {}};
    int cell = 0;
    for (const GlyphDots& glyph : kGlyphs) {
        DrawGlyph(pixels, cell, glyph);
        // The unsigned cast keeps codes of bytes above 127 from going negative.
        const unsigned char character = static_cast<unsigned char>(glyph.character);
        font.glyphs.push_back(GlyphLine(character, cell));
        // Each capital gets a second glyph line for its small letter, pointing at the same cell.
        // This is how small letters draw as capitals, and it gives the font file 26 more entries
        // than the table has rows.
        if (character >= 'A' && character <= 'Z') font.glyphs.push_back(GlyphLine(character - 'A' + 'a', cell));
        ++cell;
    }
    if (!WriteDemoFile(TexturePath(kFontTexture), TgaImage(kCell * kCellsAcross, kCell * kCellsDown, pixels), error)) {
        return false;
    }
    // A folder that is there already is fine here; whether it could be made shows only through
    // WriteFontFile's answer.
    CreateDirectoryA(kFontFolder, nullptr);
    if (WriteFontFile(FontPath(kFontName), font)) return true;
    error = FontPath(kFontName) + " could not be written";
    return false;
}

WindowLine Window(const std::string& name, float x, float y, float w, float h, Square square)
{
    // Texel origin from the square index: column square % 2, row square / 2, so kButtonHover (2)
    // maps to (0, 32); each window takes one whole 32-texel square.
    const float tx = static_cast<float>((square % 2) * kSquare), ty = static_cast<float>((square / 2) * kSquare);
    return WindowLine{name, x, y, w, h, tx, ty, static_cast<float>(kSquare), static_cast<float>(kSquare), "", ""};
}

InterfaceFileWriter MenuScreen()
{
    // The screen's own name, given first, differs from the file name passed to WriteScreen
    // ("menu").
    InterfaceFileWriter screen("main", kScreenTexture, kScreenTextureSize, kScreenTextureSize);
    screen.AddWindow(Window("panel", 170, 120, 300, 240, kPanel));
    screen.AddText("title", kFontName, 250, 160, "menu_title", "");
    // The three windows share one name and rectangle and differ only in square, one each for the
    // normal, hover and pressed states.
    screen.AddButton(Window("start", 240, 260, 160, 48, kButtonNormal), Window("start", 240, 260, 160, 48, kButtonHover),
                     Window("start", 240, 260, 160, 48, kButtonPressed));
    screen.AddText("start_caption", kFontName, 285, 276, "menu_start", "");
    return screen;
}

InterfaceFileWriter RaceScreen()
{
    InterfaceFileWriter screen("gamemenu", kScreenTexture, kScreenTextureSize, kScreenTextureSize);
    screen.AddWindow(Window("panel", 8, 8, 200, 104, kPanel));
    const char* const kTexts[] = {"place", "lap", "time", "life", "money"};
    float y = 12;
    for (const char* text : kTexts) {
        screen.AddText(text, kFontName, 16, y, "race_" + std::string(text), "");
        y += 19;
    }
    return screen;
}

// A line for every entry the score table keeps, all within the panel.
const int kScoreLines = CPGameData::kScoreTableSize;
const float kScoreLineSpacing = 28.0f;

InterfaceFileWriter ScoreScreen()
{
    InterfaceFileWriter screen("jeep", kScreenTexture, kScreenTextureSize, kScreenTextureSize);
    screen.AddWindow(Window("panel", 120, 100, 400, 280, kPanel));
    screen.AddText("title", kFontName, 250, 120, "scores_title", "");
    for (int line = 1; line <= kScoreLines; ++line) {
        screen.AddText("score" + std::to_string(line), kFontName, 160, 140 + kScoreLineSpacing * line, "scores_empty",
                       "");
    }
    return screen;
}

bool WriteScreen(const std::string& name, const InterfaceFileWriter& screen, std::string& error)
{
    // The screen's file path comes from InterfaceFilePath, so only the bare name is given here.
    return WriteDemoFile(InterfaceFilePath(name), screen.GetText(), error);
}

} // namespace

bool WriteDemoScreens(std::string& error)
{
    // The shared texture is written first, then the font, then each screen; && stops at the first
    // failure and leaves that step's error.
    return WriteDemoFile(TexturePath(kScreenTexture), ScreenTexture(), error) && WriteFont(error) &&
           WriteScreen("menu", MenuScreen(), error) && WriteScreen("race", RaceScreen(), error) &&
           WriteScreen("scores", ScoreScreen(), error);
}
