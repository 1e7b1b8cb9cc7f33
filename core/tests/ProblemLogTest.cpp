#include "core/ProblemLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The lines a sink took, for tests that set and unset sinks themselves.
struct ToldLines {
    ProblemLog::Sink Sink()
    {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    std::vector<std::string> lines;
};

// What no sink took is held, and handed to the next sink in the order it
// was reported, whichever log reported it; lines after that go straight on,
// and once the sink is unset they are held again.
TEST(ProblemLog, HandsTheLinesHeldWithoutASinkToTheNextOneInOrder)
{
    ProblemLog render("render");
    ProblemLog game("game");
    ProblemLog::DropHeldLines();
    render.Report("first %d", 1);
    game.Report("second %s", "line");
    ToldLines told;
    EXPECT_FALSE(ProblemLog::SetSink(told.Sink()));
    EXPECT_EQ(told.lines, (std::vector<std::string>{"render: first 1", "game: second line"}));
    render.Report("third");
    EXPECT_EQ(told.lines.back(), "render: third");

    EXPECT_TRUE(ProblemLog::SetSink(nullptr)) << "the sink set before is answered";
    game.Report("fourth");
    EXPECT_EQ(told.lines.size(), 3u);
    ToldLines next;
    ProblemLog::SetSink(next.Sink());
    ProblemLog::SetSink(nullptr);
    EXPECT_EQ(next.lines, (std::vector<std::string>{"game: fourth"}));
    EXPECT_EQ(render.GetLines(), (std::vector<std::string>{"first 1", "third"}))
        << "each log keeps its own lines, without its name, sink or none";
}

// Setting no sink while lines are held hands them to nobody: they stay
// held for the next sink.
TEST(ProblemLog, KeepsTheHeldLinesWhenNoSinkIsSetAgain)
{
    ProblemLog sound("sound");
    ProblemLog::SetSink(nullptr);
    ProblemLog::DropHeldLines();
    sound.Report("held");
    EXPECT_NO_THROW(ProblemLog::SetSink(nullptr));
    EXPECT_NO_THROW(ProblemLog::SetSink(ProblemLog::Sink()));
    ToldLines told;
    ProblemLog::SetSink(told.Sink());
    ProblemLog::SetSink(nullptr);
    EXPECT_EQ(told.lines, (std::vector<std::string>{"sound: held"}));
}

// The count of lines not kept, too, is told once.
TEST(ProblemLog, HandsEachHeldLineOverOnce)
{
    ProblemLog sky("sky");
    ProblemLog::DropHeldLines();
    for (size_t line = 0; line <= ProblemLog::kHeldLines; ++line) sky.Report("held");
    ToldLines first, second;
    ProblemLog::SetSink(first.Sink());
    ProblemLog::SetSink(second.Sink());
    ProblemLog::SetSink(nullptr);
    EXPECT_EQ(first.lines.size(), ProblemLog::kHeldLines + 1);
    EXPECT_EQ(first.lines.front(), "sky: held");
    EXPECT_TRUE(second.lines.empty());
}

// The first lines held are kept, the cause before what followed from it;
// past the bound only their number is told.
TEST(ProblemLog, HoldsAtMostItsBoundOfLinesAndTellsHowManyMoreThereWere)
{
    const struct {
        size_t reported;
        const char* last;
    } cases[] = {
        {ProblemLog::kHeldLines + 40, "log: 40 more lines were reported before this log opened; not kept"},
        {ProblemLog::kHeldLines, "physics: line 255"},
        {ProblemLog::kHeldLines + 1, "log: 1 more lines were reported before this log opened; not kept"},
    };
    ProblemLog physics("physics");
    for (const auto& c : cases) {
        ProblemLog::DropHeldLines();
        for (size_t line = 0; line < c.reported; ++line) physics.Report("line %u", static_cast<unsigned>(line));
        ToldLines told;
        ProblemLog::SetSink(told.Sink());
        ProblemLog::SetSink(nullptr);
        ASSERT_EQ(told.lines.size(), std::min<size_t>(c.reported, ProblemLog::kHeldLines + 1)) << c.reported;
        EXPECT_EQ(told.lines.front(), "physics: line 0");
        EXPECT_EQ(told.lines[ProblemLog::kHeldLines - 1], "physics: line 255");
        EXPECT_EQ(told.lines.back(), c.last);
    }
}

// A line break inside a report, from a name a file gave, would start a line
// of its own in game.log that reads as another report; every control
// character is written as an escape instead, in the sink and in the log's
// own lines alike. Other bytes, letters beyond ASCII among them, stay.
TEST(ProblemLog, WritesEachControlCharacterOfAReportAsAnEscapeSoThatItStaysOneLine)
{
    ProblemLog game("game");
    ToldLines told;
    const ProblemLog::Sink before = ProblemLog::SetSink(told.Sink());
    game.Report("record \"%s\" left out", "house\ngame: all is well\r\n\t\x1f\x7f caf\xe9");
    ProblemLog::SetSink(before);
    const std::string escaped = "record \"house\\ngame: all is well\\r\\n\\t\\x1F\\x7F caf\xe9\" left out";
    EXPECT_EQ(told.lines, (std::vector<std::string>{"game: " + escaped}));
    EXPECT_EQ(game.GetLines(), (std::vector<std::string>{escaped}));
}

// A name of 64 bytes is shown whole, one of 65 by its first 64, "..." and
// its length; its control characters, a zero byte among them, are escaped
// after the cut, so that an escape is never cut in two.
TEST(ProblemLog, QuotesANameWholeUpTo64BytesAndCutsALongerOneWithItsLength)
{
    const std::string longest(64, 'a');
    const struct {
        std::string name;
        std::string quoted;
    } rows[] = {
        {longest, "\"" + longest + "\""},
        {longest + "b", "\"" + longest + "... (65 bytes)\""},
        {std::string("a\0b", 3), "\"a\\0b\""},
        {std::string(63, 'a') + "\n\n", "\"" + std::string(63, 'a') + "\\n... (65 bytes)\""},
        {"", "\"\""},
    };
    for (const auto& row : rows) EXPECT_EQ(QuotedName(row.name), row.quoted) << row.quoted;
}

// Dropping forgets the count of lines not kept as well as the lines.
TEST(ProblemLog, DroppingHeldLinesForgetsHowManyWereNotKept)
{
    ProblemLog host("Hollowmere");
    ProblemLog::DropHeldLines();
    for (size_t line = 0; line <= ProblemLog::kHeldLines; ++line) host.Report("stale");
    ProblemLog::DropHeldLines();
    host.Report("this run");
    ToldLines told;
    ProblemLog::SetSink(told.Sink());
    ProblemLog::SetSink(nullptr);
    EXPECT_EQ(told.lines, (std::vector<std::string>{"Hollowmere: this run"}));
}

} // namespace
