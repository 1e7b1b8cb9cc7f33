/*
 * Reads, builds and writes font description files kept as ".fnt" files in Data\Fonts. A file holds
 * a texture name on its first line, a line height on its second, then one glyph per line: a code,
 * four texture coordinates and an advance. ReadFontFile turns the text into FontFileContents and
 * reports problems through InterfaceFileReader. MakeFont turns those contents into a CPFont with a
 * material, and LoadFontFile chains the two. LoadFontFolder loads every matching file into a
 * CPFontManager, and WriteFontFile writes contents back in the same layout.
 */
#include "interface/FontFile.h"

#include "interface/InterfaceFields.h"
#include "interface/InterfaceFileReader.h"
#include "interface/PFontManager.h"

#include "Render/TextureAsker.h"
#include "core/DataLines.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/ProblemLog.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

const char* const kFontFolder = "Data\\Fonts";

namespace {

const int kFontMaterialType = 200;
const char* const kFontEffect = "interface.fx";
const char* const kFontExtension = ".fnt";
// Code, left, top, right, bottom and advance; fields past the sixth are ignored.
const size_t kGlyphFields = 6;

bool ReadGlyphLine(const std::string& line, FontFileGlyph& glyph)
{
    std::vector<std::string> fields = SplitTokens(line, " ");
    // Repeated spaces yield empty tokens, and dropping them keeps "65  0 0 1 1 8" at six fields.
    fields.erase(std::remove(fields.begin(), fields.end(), std::string()), fields.end());
    if (fields.size() < kGlyphFields) return false;
    // The parses stop at the first failure. The code must lie in 0..kGlyphCount-1 because MakeFont
    // uses it as an index into the glyph arrays.
    return ParseIntField(fields[0], glyph.code) && ParseFloatField(fields[1], glyph.rectangle.uLeft) &&
           ParseFloatField(fields[2], glyph.rectangle.vTop) && ParseFloatField(fields[3], glyph.rectangle.uRight) &&
           ParseFloatField(fields[4], glyph.rectangle.vBottom) && ParseFloatField(fields[5], glyph.advance) &&
           glyph.code >= 0 && glyph.code < CPFont::kGlyphCount;
}

} // namespace

std::string FontPath(const std::string& name)
{
    // For example, "title" gives "Data\Fonts\title.fnt".
    return std::string(kFontFolder) + "\\" + name + kFontExtension;
}

bool ReadFontFile(const std::string& path, FontFileContents& contents)
{
    CPDataFile file(path, false);
    const bool read = SUCCEEDED(file.Load());
    // The reader is built even when loading failed, so the failure report can still name the path.
    InterfaceFileReader reader(path, file.GetData(), file.GetDataSize());
    if (!read) {
        reader.ReportFile("cannot be read");
        return false;
    }
    std::string heightLine;
    // At the end of the file, Report names the last line read, or the whole file when nothing was
    // read.
    if (!reader.ReadLine(contents.texture) || !reader.ReadLine(heightLine)) {
        reader.Report("the texture or line height line is missing at the end of the file; the font is refused");
        return false;
    }
    if (!ParseFloatField(heightLine, contents.lineHeight)) {
        reader.Report("the line height %s is not a decimal number; the font is refused",
                      QuotedName(heightLine).c_str());
        return false;
    }
    // Cleared so that reading into reused contents does not keep an earlier font's glyphs. A
    // rejected glyph line is reported and skipped, and the font is still accepted.
    contents.glyphs.clear();
    std::string line;
    while (reader.ReadLine(line)) {
        FontFileGlyph glyph = {};
        if (ReadGlyphLine(line, glyph)) {
            contents.glyphs.push_back(glyph);
        } else {
            reader.Report("the glyph line is not a code of 0 to 255 and five decimal numbers; left out");
        }
    }
    return true;
}

std::unique_ptr<CPFont> MakeFont(const FontFileContents& contents)
{
    std::unique_ptr<CPFont> font(new CPFont());
    font->lineHeight = contents.lineHeight;
    // A code that appears twice keeps its later line, since each glyph overwrites the slot for its
    // code.
    for (const FontFileGlyph& glyph : contents.glyphs) {
        font->glyphs[glyph.code] = glyph.rectangle;
        font->advance[glyph.code] = glyph.advance;
    }
    // Without a material manager, the font still gets its glyphs and line height, but no material
    // is created.
    if (GetMaterialManager()) {
        GetMaterialManager()->CreateMaterial(font->material, kFontMaterialType, kFontEffect,
                                             std::vector<std::string>(1, contents.texture));
    }
    return font;
}

std::unique_ptr<CPFont> LoadFontFile(const std::string& path)
{
    // The asker lives for both the read and the build, until this function returns.
    const TextureAsker asker(path);
    FontFileContents contents;
    // A refused file yields an empty pointer, which ReadFontFile has already reported.
    if (!ReadFontFile(path, contents)) return std::unique_ptr<CPFont>();
    return MakeFont(contents);
}

bool WriteFontFile(const std::string& path, const FontFileContents& contents)
{
    std::string text = contents.texture + "\r\n";
    char line[256];
    // "%.9g" gives nine significant digits, enough for a float to read back as the same value.
    // Lines end in CRLF, like the files this module reads.
    std::snprintf(line, sizeof(line), "%.9g\r\n", contents.lineHeight);
    text += line;
    for (const FontFileGlyph& glyph : contents.glyphs) {
        std::snprintf(line, sizeof(line), "%d %.9g %.9g %.9g %.9g %.9g\r\n", glyph.code, glyph.rectangle.uLeft,
                      glyph.rectangle.vTop, glyph.rectangle.uRight, glyph.rectangle.vBottom, glyph.advance);
        text += line;
    }
    CPDataFileWriter writer(path, false);
    writer.Write(text.data(), text.size());
    // Success depends only on the save result.
    return SUCCEEDED(writer.Save());
}

// Returns how many fonts were added, and 0 when the folder or any matching file is missing.
int LoadFontFolder(CPFontManager& manager)
{
    WIN32_FIND_DATAA found;
    const std::string pattern = std::string(kFontFolder) + "\\*" + kFontExtension;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int loaded = 0;
    do {
        const std::string fileName = found.cFileName;
        const size_t dot = fileName.rfind('.');
        // A file that fails to load is skipped, and the search goes on with the next one.
        std::unique_ptr<CPFont> font = LoadFontFile(std::string(kFontFolder) + "\\" + fileName);
        if (font) {
            // A font is registered under the file name cut at its last dot, so "title.fnt" becomes
            // "title".
            manager.AddFont(fileName.substr(0, dot), std::move(font));
            ++loaded;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return loaded;
}
