/*
 * Loads screen, lens-flare and font files, most with one slip in them, and checks that each slip
 * is reported once, naming its file and the line it sits on, counted from 1. Each Slip case gives
 * a file kind and its text; Read passes that text through the matching loader, and the test
 * compares the whole interface log with the case's list, so a missing, doubled or extra report
 * fails it. The fixture sets a 1024 x 768 screen and adds the font "small" first, since the
 * screens' text entries name it.
 */
#include "interface/tests/InterfaceTest.h"

#include "interface/FontFile.h"
#include "interface/PLensFlareInterface.h"

#include <ostream>

namespace {

// A screen's header with a comment and a blank line among its lines, so a
// report that counts only the lines read, or counts from 0, names the
// wrong line. The entries start at line 6.
const std::string kScreenTop = "// the main menu\nmenu\n\nmenu.tga,256,128\nlight,off\n";
// Every kind of entry once, with the button keyword in capitals and a comment among them; it must
// load without a single report, so these forms count as accepted.
const std::string kWholeScreen = kScreenTop +
                                 "[Window]\nback 0,0,64,64,0,0,32,32\n"
                                 "// the start button\n"
                                 "BUTTON\nstart 10,10,32,16,0,0,32,16\nstart_h 0,0,32,16,0,16,32,16\n"
                                 "start_p 0,0,32,16,32,0,32,16\n"
                                 "text\ntitle small,10,20,key\n"
                                 "textedit\nname 10,40,small,8\n";
// One valid element: nine tab-separated fields, percent 0 and scale 1.
const std::string kFlareLine = "f.tga\t0\t1\t1\t0\t10\t10\t0\t0\n";

// The kind picks the loader in Read.
enum FileKind { kScreen, kLensFlare, kFont };

// what names the case both in gtest's output and in the message streamed with a failed
// expectation.
struct Slip {
    const char* what;
    FileKind kind;
    std::string text;
    // The one line told, none for a file without a slip.
    std::vector<std::string> told;
};

// Lets gtest print a case by its description rather than as the bytes of the struct.
void PrintTo(const Slip& slip, std::ostream* out)
{
    *out << slip.what;
}

// gtest builds a new fixture for each case, so the font and screen size are set afresh every time.
class FileProblemLines : public InterfaceTest, public testing::WithParamInterface<Slip> {
protected:
    FileProblemLines()
    {
        SetScreenSize(1024, 768);
        AddTestFont("small");
    }

    // Screens load from text directly; flare and font text is first written to disk, because those
    // loaders read their files by path.
    void Read(FileKind kind, const std::string& text)
    {
        if (kind == kScreen) {
            LoadScreenText(text);
        } else if (kind == kLensFlare) {
            // Written where Load builds its path from the name "flare".
            WriteFile("Data\\Interface\\flare.int", text);
            screens.emplace_back(new CPLensFlareInterface());
            // Load takes the name without folder or extension; the number only picks the material,
            // offset by kMaterialTypeBase.
            screens.back()->Load("flare", 198);
        } else {
            // FontPath("hand") must name the file just written for the font loader to read it.
            WriteFile("Data\\Fonts\\hand.fnt", text);
            LoadFontFile(FontPath("hand"));
        }
    }
};

TEST_P(FileProblemLines, TellEachSlipOnceNamingItsFileAndLine)
{
    Read(GetParam().kind, GetParam().text);
    // Equality on the whole log, so both the order and the count of reports matter.
    EXPECT_EQ(GetInterfaceLog(), GetParam().told) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Slips, FileProblemLines,
    testing::Values(
        Slip{"a whole screen", kScreen, kWholeScreen, {}},
        Slip{"a window number with a letter O", kScreen,
             kScreenTop + "window\nback 0,0,64,64,0,0,32,32\nwindow\npanel 170,120,3OO,240,0,0,32,32\n",
             {"Data\\Interface\\menu1024.int:9: \"3OO\" is not a decimal number; it reads as 0"}},
        Slip{"a misspelt keyword before its definition lines", kScreen,
             kScreenTop + "window\nback 0,0,64,64,0,0,32,32\nbuton\nstart 10,10,32,16,0,0,32,16\n"
                          "start_h 0,0,32,16,0,16,32,16\nstart_p 0,0,32,16,32,0,32,16\nwindow\nfront 0,0,8,8,0,0,8,8\n",
             {"Data\\Interface\\menu1024.int:8: \"buton\" is no keyword; it is passed over with the lines after it up "
              "to the next keyword"}},
        Slip{"two misspelt keywords with an entry between", kScreen,
             kScreenTop + "buton\nstart 10,10,32,16,0,0,32,16\nwindow\nback 0,0,64,64,0,0,32,32\ntxet\n"
                          "title small,10,20,key\n",
             {"Data\\Interface\\menu1024.int:6: \"buton\" is no keyword; it is passed over with the lines after it up "
              "to the next keyword",
              "Data\\Interface\\menu1024.int:10: \"txet\" is no keyword; it is passed over with the lines after it up "
              "to the next keyword"}},
        Slip{"a window line where a keyword belongs", kScreen,
             kScreenTop + "window\nback 0,0,64,64,0,0,32,32\nfront 0,0,8,8,0,0,8,8\n",
             {"Data\\Interface\\menu1024.int:8: \"front 0,0,8,8,0,0,8,8\" is no keyword; it is passed over with the "
              "lines after it up to the next keyword"}},
        Slip{"a misspelt keyword right after a window line too many", kScreen,
             kScreenTop + "window\nback 0,0,64,64,0,0,32,32\nfront 0,0,8,8,0,0,8,8\nbuton\n"
                          "start 10,10,32,16,0,0,32,16\nstart_h 0,0,32,16,0,16,32,16\nstart_p 0,0,32,16,32,0,32,16\n",
             {"Data\\Interface\\menu1024.int:8: \"front 0,0,8,8,0,0,8,8\" is no keyword; it is passed over with the "
              "lines after it up to the next keyword",
              "Data\\Interface\\menu1024.int:9: \"buton\" is no keyword; it is passed over with the lines after it up "
              "to the next keyword"}},
        Slip{"a keyword with the name after it, right after a window line too many", kScreen,
             kScreenTop + "window\nback 0,0,64,64,0,0,32,32\nfront 0,0,8,8,0,0,8,8\nwindow panel\n"
                          "panel 170,120,300,240,0,0,32,32\n",
             {"Data\\Interface\\menu1024.int:8: \"front 0,0,8,8,0,0,8,8\" is no keyword; it is passed over with the "
              "lines after it up to the next keyword",
              "Data\\Interface\\menu1024.int:9: \"window panel\" is no keyword; it is passed over with the lines "
              "after it up to the next keyword"}},
        Slip{"a keyword with a comma after it, right after a window line too many", kScreen,
             kScreenTop + "window\nback 0,0,64,64,0,0,32,32\nfront 0,0,8,8,0,0,8,8\nbuton,\n"
                          "start 10,10,32,16,0,0,32,16\nbutton,\nstart_h 0,0,32,16,0,16,32,16\n",
             {"Data\\Interface\\menu1024.int:8: \"front 0,0,8,8,0,0,8,8\" is no keyword; it is passed over with the "
              "lines after it up to the next keyword",
              "Data\\Interface\\menu1024.int:9: \"buton,\" is no keyword; it is passed over with the lines after it up "
              "to the next keyword",
              "Data\\Interface\\menu1024.int:11: \"button,\" is no keyword; it is passed over with the lines after it "
              "up to the next keyword"}},
        Slip{"a misspelt keyword in capitals, quoted as written", kScreen,
             kScreenTop + "BUTON\nstart 10,10,32,16,0,0,32,16\nBack 0,0,64,64,0,0,32,32\n",
             {"Data\\Interface\\menu1024.int:6: \"BUTON\" is no keyword; it is passed over with the lines after it up "
              "to the next keyword"}},
        Slip{"a misspelt keyword of 600 bytes, cut to its first 64 with its length", kScreen,
             kScreenTop + std::string(600, 'B') + "\nstart 10,10,32,16,0,0,32,16\n",
             {"Data\\Interface\\menu1024.int:6: \"" + std::string(64, 'B') +
              "... (600 bytes)\" is no keyword; it is passed over with the lines after it up to the next keyword"}},
        Slip{"a light number", kScreen, "// the main menu\nmenu\n\nmenu.tga,256,128\nlight,on,0,0,-1,1,abc,1\n",
             {"Data\\Interface\\menu1024.int:5: \"abc\" is not a decimal number; it reads as 0"}},
        Slip{"a text without its key", kScreen, kScreenTop + "text\ntitle small,10,20\n",
             {"Data\\Interface\\menu1024.int:7: text title lacks font, position or key; left out"}},
        Slip{"a window keyword at the end", kScreen,
             kScreenTop + "window\nback 0,0,64,64,0,0,32,32\nwindow\n// the end\n",
             {"Data\\Interface\\menu1024.int:8: a window's definition line is missing at the end of the file"}},
        Slip{"a whole lens flare", kLensFlare, kFlareLine + "\ng.tga\t50\t1\t1\t0\t10\t10\t0\t0\n", {}},
        Slip{"a lens-flare number in words", kLensFlare, kFlareLine + "\ng.tga\t50\t1\t1\t0\t10\tten\t0\t0\n",
             {"Data\\Interface\\flare.int:3: the line has a field that is not a finite decimal number; left out"}},
        Slip{"a lens-flare scale beyond the range", kLensFlare,
             kFlareLine + "// far\ng.tga\t0\t1e30\t1\t0\t1000\t10\t10\t10\n",
             {"Data\\Interface\\flare.int:3: the element is scaled beyond the integer range; clamped"}},
        Slip{"a lens-flare scale beyond the range before another element", kLensFlare,
             "// far\ng.tga\t0\t1e30\t1\t0\t1000\t10\t10\t10\n" + kFlareLine,
             {"Data\\Interface\\flare.int:2: the element is scaled beyond the integer range; clamped"}},
        Slip{"a lens-flare element of scale 0 before another element", kLensFlare,
             "g.tga\t0\t0\t1\t0\t10\t10\t0\t0\n" + kFlareLine,
             {"Data\\Interface\\flare.int:1: the element has no size to divide by; its texture coordinates are 0"}},
        Slip{"a lens flare of one element line that is short", kLensFlare, "// a short flare\nf.tga\t0\t1\n",
             {"Data\\Interface\\flare.int:2: the line has 3 of its 9 fields; left out",
              "Data\\Interface\\flare.int: has no elements"}},
        Slip{"a whole font", kFont, "// a hand-written font\nhand.tga\n16\n65 0 0 1 1 5\n", {}},
        Slip{"a short glyph line", kFont, "hand.tga\n16\n65 0 0 1 1 5\n\n66 0 0 1\n",
             {"Data\\Fonts\\hand.fnt:5: the glyph line is not a code of 0 to 255 and five decimal numbers; "
              "left out"}},
        Slip{"a line height in words on the last line, without a line end", kFont,
             "// a hand-written font\nhand.tga\nsixteen",
             {"Data\\Fonts\\hand.fnt:3: the line height \"sixteen\" is not a decimal number; the font is refused"}}));

} // namespace
