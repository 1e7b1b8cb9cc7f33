/*
 * Tests the core string and geometry helpers with table-driven gtest cases: trimming, number-shape
 * checks, the two file-name checks, ASCII case conversion, ray-plane distance, point-in-triangle
 * and clamped arc functions. Each table row pairs one input with every expected answer. The row's
 * text is streamed into the failure message, so a failing row names itself. Together the file-name
 * tests fix which names both checks refuse: parent steps, colons, rooted or server paths, device
 * names and control characters.
 */
#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(StringUtils, TrimRemovesOnlyOuterWhiteSpace)
{
    // Only space, tab, CR and LF count as white space; the form-feed and vertical-tab case below
    // shows that other characters isspace accepts are kept.
    std::string blank = " \t\r\n ";
    EXPECT_EQ(TrimString(blank), "");
    std::string padded = "\t a b \r\n";
    EXPECT_EQ(TrimString(padded), "a b");
    std::string formFeed = "\fa\v";
    EXPECT_EQ(TrimString(formFeed), "\fa\v");
}

TEST(StringUtils, NumberShapeTestsCheckCharactersOnly)
{
    // Each row gives the expected answer of both checks, so the two are compared on the same text.
    struct Row {
        const char* text;
        bool number;
        bool integer;
    };
    // The checks look only at which characters appear. The empty string passes both, and "1-2" and
    // "1.2.3" pass although they are not well-formed numbers. A plus sign or an exponent letter
    // fails, and only a dot separates integer from number.
    const Row rows[] = {
        {"", true, true},     {"12", true, true},    {"-3", true, true},  {"1.5", true, false},
        {"1-2", true, true},  {"1.2.3", true, false}, {"+1", false, false}, {"1e5", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsNumberString(row.text), row.number) << row.text;
        EXPECT_EQ(IsIntegerString(row.text), row.integer) << row.text;
    }
}

TEST(StringUtils, FileNamesStayInsideTheirFolder)
{
    struct Row {
        std::string name;
        bool insideFolder;
        bool plainFile;
    };
    // insideFolder allows subfolders with either separator, while plainFile allows no separator at
    // all. An empty name is inside but not plain, and a plain name may be 255 characters but not
    // 256. Any "..", even inside "a..b", any colon, and a leading separator fail both checks.
    const Row rows[] = {
        {"jeep.rdf", true, true},
        {"cars\\jeep", true, false},
        {"cars/jeep.rdf", true, false},
        {"a.b.c", true, true},
        {"", true, false},
        {std::string(255, 'a'), true, true},
        {std::string(256, 'a'), true, false},
        {"..", false, false},
        {"..\\..\\..\\somewhere\\name", false, false},
        {"cars\\..\\..\\x", false, false},
        {"cars/..", false, false},
        {"a..b", false, false},
        {"C:x", false, false},
        {"c:\\windows\\x", false, false},
        {"x.wav:stream", false, false},
        {"\\x.rdf", false, false},
        {"/x.rdf", false, false},
        {"\\\\server\\share\\x", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsNameInsideFolder(row.name), row.insideFolder) << row.name;
        EXPECT_EQ(IsPlainFileName(row.name), row.plainFile) << row.name;
    }
}

// Windows opens a device for these names in every folder, whatever follows
// the first dot.
TEST(StringUtils, DeviceNamesInAnyPartCaseOrExtensionAreOutsideEveryFolder)
{
    // Every entry must fail both checks whether the device is the whole name, a folder part or the
    // last part. This holds in any letter case, with an extension, with a blank before the dot,
    // and with digit zero after com or lpt.
    const char* const devices[] = {
        "con",          "NUL",         "Aux",           "prn.txt",    "com1",         "COM9.dat",
        "lpt1",         "lpt9",        "conin$",        "CONOUT$",    "clock$.x",     "nul.tar.gz",
        "cars\\con",    "com1\\x.rdf", "a/b/LpT5.wav",  "con .txt",   "aux.",         "x\\prn\\y\\z.lvl",
        "com0",         "LPT0.wav",    "cars\\Com0\\x",
        // Superscript one, two and three in code page 1252 count as digits.
        "com\xB9",     "LPT\xB2.txt",  "cars\\Com\xB3", "lpt\xB9",
    };
    for (const char* name : devices) {
        EXPECT_FALSE(IsNameInsideFolder(name)) << name;
        EXPECT_FALSE(IsPlainFileName(name)) << name;
    }
    // Names that only resemble devices stay inside the folder, and the plain-file answer then
    // depends only on whether a backslash appears; "cars\\icon.tga" is inside but not plain.
    const char* const nearMisses[] = {
        "con2", "com10", "lpt00", "console", "nullx", "xcon", "auxiliary.rdf", "prn_", "clock",
        "conin", "a.con", "cars\\icon.tga", "com", "lpt", "com\xB4", "lpt\xB0", "com\xBC", "com\xB9\xB2",
    };
    for (const char* name : nearMisses) {
        EXPECT_TRUE(IsNameInsideFolder(name)) << name;
        EXPECT_EQ(IsPlainFileName(name), std::string(name).find('\\') == std::string::npos) << name;
    }
}

// A name is opened only up to its first NUL, so a device before a NUL is
// the device, whatever follows; a plain name before a NUL stays a name.
TEST(StringUtils, ADeviceNameEndedByANulIsOutsideEveryFolder)
{
    // The explicit lengths keep the embedded NUL in each string; the failure message uses c_str,
    // which prints only up to that NUL.
    const std::string devices[] = {
        std::string("nul\0.wav", 8),
        std::string("cars\\COM4\0x\\jeep.rdf", 20),
        std::string("con \0", 5),
    };
    for (const std::string& name : devices) {
        EXPECT_FALSE(IsNameInsideFolder(name)) << name.c_str();
        EXPECT_FALSE(IsPlainFileName(name)) << name.c_str();
    }
    // The text before the NUL here is "null", "com4x" or bare "com", none of them a device, so
    // these names stay inside.
    EXPECT_TRUE(IsNameInsideFolder(std::string("null\0.wav", 9)));
    EXPECT_TRUE(IsNameInsideFolder(std::string("cars\\com4x\0\\jeep.rdf", 20)));
    EXPECT_TRUE(IsNameInsideFolder(std::string("com\0", 4)));
}

// No Windows file name holds a control character, so a name with one, in
// any part, cannot be the file it names.
TEST(StringUtils, NamesHoldingAControlCharacterAreOutsideEveryFolder)
{
    // Bytes 1 to 31 are each placed mid-name; substr(5) drops "cars\\" so the plain check sees the
    // same byte in a name without a folder.
    for (int byte = 1; byte <= 31; ++byte) {
        const std::string name = "cars\\je" + std::string(1, static_cast<char>(byte)) + "ep.rdf";
        EXPECT_FALSE(IsNameInsideFolder(name)) << byte;
        EXPECT_FALSE(IsPlainFileName(name.substr(5))) << byte;
    }
    // A control character at the end, at the start or in place of the separator also fails.
    for (const char* name : {"jeep.rdf\r", "\tjeep.rdf", "levels\nlevel1.lvl"}) {
        EXPECT_FALSE(IsNameInsideFolder(name)) << name;
    }
    // Blanks, DEL and bytes above 127 are file name characters.
    for (const char* name : {"my jeep.rdf", "jeep\x7F.rdf", "jeep\xE9\xA0.rdf", "jeep\xFF.rdf"}) {
        EXPECT_TRUE(IsNameInsideFolder(name)) << name;
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    }
}

TEST(StringUtils, CaseConversionLeavesBytesAbove127Alone)
{
    // Only ASCII letters change case; the byte 0xE9 is kept unchanged by both conversions.
    std::string text = "Data\\Mixed\xE9.TGA";
    EXPECT_EQ(StringToLower(text), "data\\mixed\xE9.tga");
    EXPECT_EQ(StringToUpper(text), "DATA\\MIXED\xE9.TGA");
}

TEST(StringUtils, RayPlaneIntersection)
{
    // The plane is z = 0 with normal (0, 0, 1). A ray running against the normal gets its signed
    // distance, -5 for the origin below the plane. A ray that does not run against the normal,
    // upward or sideways here, gets -1.
    const float plane[4] = {0, 0, 1, 0};
    const float origin[3] = {0, 0, 5};
    const float down[3] = {0, 0, -1};
    const float up[3] = {0, 0, 1};
    const float sideways[3] = {1, 0, 0};
    const float below[3] = {0, 0, -5};
    EXPECT_FLOAT_EQ(IntersectRayPlane(origin, down, plane), 5.0f);
    EXPECT_FLOAT_EQ(IntersectRayPlane(origin, up, plane), -1.0f);
    EXPECT_FLOAT_EQ(IntersectRayPlane(origin, sideways, plane), -1.0f);
    EXPECT_FLOAT_EQ(IntersectRayPlane(below, down, plane), -5.0f);
}

TEST(StringUtils, PointInTriangleInEachProjection)
{
    // The triangle lies in z = 0; the point (1, 1) is beyond the hypotenuse x + y = 1.
    const float a[3] = {0, 0, 0};
    const float b[3] = {1, 0, 0};
    const float c[3] = {0, 1, 0};
    const float inside[3] = {0.25f, 0.25f, 0};
    const float outside[3] = {1, 1, 0};
    EXPECT_TRUE(PointInTriangle(inside, a, b, c));
    EXPECT_FALSE(PointInTriangle(outside, a, b, c));

    // This triangle lies in the plane x = 0, so the point must be tested in y and z; (1.5, 1.5)
    // has y + z = 3, beyond the edge y + z = 2.
    const float wallA[3] = {0, 0, 0};
    const float wallB[3] = {0, 2, 0};
    const float wallC[3] = {0, 0, 2};
    const float onWall[3] = {0, 0.5f, 0.5f};
    const float offWall[3] = {0, 1.5f, 1.5f};
    EXPECT_TRUE(PointInTriangle(onWall, wallA, wallB, wallC));
    EXPECT_FALSE(PointInTriangle(offWall, wallA, wallB, wallC));

    // A point exactly on the edge x + y = 1 counts as inside. A NaN coordinate, for which every
    // comparison is false, must give outside.
    const float onTheLongEdge[3] = {0.5f, 0.5f, 0};
    const float nowhere[3] = {std::numeric_limits<float>::quiet_NaN(), 0.25f, 0};
    EXPECT_TRUE(PointInTriangle(onTheLongEdge, a, b, c));
    EXPECT_FALSE(PointInTriangle(nowhere, a, b, c));
}

TEST(StringUtils, ClampedArcFunctions)
{
    // Inputs just above 1 or below -1 are clamped instead of giving NaN. NaN maps to the value for
    // -1: π for acos and -π/2 for asin.
    const float pi = 3.14159265f;
    EXPECT_FLOAT_EQ(ClampedAcos(1.0000001f), 0.0f);
    EXPECT_FLOAT_EQ(ClampedAcos(-2.0f), pi);
    EXPECT_FLOAT_EQ(ClampedAcos(std::numeric_limits<float>::quiet_NaN()), pi);
    EXPECT_FLOAT_EQ(ClampedAsin(std::numeric_limits<float>::quiet_NaN()), -pi / 2);
    EXPECT_FLOAT_EQ(ClampedAsin(3.0f), pi / 2);
}

} // namespace
