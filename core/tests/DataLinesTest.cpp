#include "core/DataLines.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct LineEndCase {
    const char* name;
    std::string text;
    std::vector<int> numbers;
    std::vector<std::string> lines;
};

class DataLinesFixture : public testing::TestWithParam<LineEndCase> {};

// Lines end as the text reader ends them: a line feed, a carriage return
// alone, or the pair of them counted once; no line end stays in a line.
TEST_P(DataLinesFixture, EndsLinesAtLfCrLfOrCrAlone)
{
    const LineEndCase& row = GetParam();
    std::vector<int> numbers;
    std::vector<std::string> lines;
    for (const DataLine& line : SplitDataLines(row.text.data(), row.text.size())) {
        numbers.push_back(line.number);
        lines.push_back(line.text);
    }
    EXPECT_EQ(numbers, row.numbers);
    EXPECT_EQ(lines, row.lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, DataLinesFixture,
    testing::Values(
        LineEndCase{"Lf", "a\nb\n", {1, 2}, {"a", "b"}},
        LineEndCase{"CrLf", "a\r\nb\r\n", {1, 2}, {"a", "b"}},
        LineEndCase{"CrOnly", "a\rb\rc", {1, 2, 3}, {"a", "b", "c"}},
        LineEndCase{"Mixed", "a\rb\r\nc\n\rd", {1, 2, 3, 5}, {"a", "b", "c", "d"}},
        LineEndCase{"CrBeforeCrLf", "a\r\r\nb", {1, 3}, {"a", "b"}},
        LineEndCase{"LastCrEndsTheText", "a\tx\r", {1}, {"a\tx"}},
        LineEndCase{"BlanksCounted", "\r\n \r\t\nz", {4}, {"z"}}),
    [](const testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

template <class Number>
struct NumberRow {
    std::string text;
    bool read;
    Number value; // when read
};

// Each row read by parse: whether it reads and, when it does, its value; a
// refused text leaves the value alone.
template <class Number>
void ExpectFieldsRead(bool (*parse)(const std::string&, Number&), const std::vector<NumberRow<Number>>& rows)
{
    const Number untouched = -99;
    for (const NumberRow<Number>& row : rows) {
        Number value = untouched;
        EXPECT_EQ(parse(row.text, value), row.read) << row.text;
        EXPECT_EQ(value, row.read ? row.value : untouched) << row.text;
    }
}

// A field is a number only when all of it is one, written in decimal: the
// C library would read each refused row as a number or as 0.
TEST(DataLines, IntFieldsReadOnlyWholeDecimalIntegersAnIntCanHold)
{
    ExpectFieldsRead<int>(ParseIntField, {
        {"42", true, 42},        {"-7", true, -7},
        {"+5", true, 5},         {"007", true, 7},
        {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0}, {"-2147483649", false, 0},
        {"99999999999999999999", false, 0}, {"", false, 0},
        {"+", false, 0},         {"-", false, 0},
        {"0x10", false, 0},      {" 5", false, 0},
        {"5 ", false, 0},        {"5x", false, 0},
        {"1.0", false, 0},       {"1e3", false, 0},
        {"--1", false, 0},       {std::string("5\0", 2), false, 0},
    });
}

TEST(DataLines, Int64FieldsReadWholeDecimalIntegersBeyondThirtyTwoBits)
{
    ExpectFieldsRead<int64_t>(ParseInt64Field, {
        {"99999999999", true, 99999999999LL},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"0x10", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
    });
}

// The largest float printed to nine digits lies a little above it as a
// decimal and still reads back as itself; 3.4028236e38 is the first such
// text that rounds past it.
TEST(DataLines, FloatFieldsReadOnlyWholeDecimalNumbersThatRoundToAFiniteFloat)
{
    ExpectFieldsRead<float>(ParseFloatField, {
        {"25.5", true, 25.5f},   {"-0.25", true, -0.25f},
        {"+3", true, 3.0f},      {".5", true, 0.5f},
        {"7.", true, 7.0f},      {"1.5e-3", true, 1.5e-3f},
        {"2E2", true, 200.0f},   {"-4e+1", true, -40.0f},
        {FloatField(FLT_MAX), true, FLT_MAX}, {"3.4028235e38", true, FLT_MAX},
        {"-3.4028235e38", true, -FLT_MAX},   {"3.4028236e38", false, 0.0f},
        {"-3.4028236e38", false, 0.0f},      {"1e39", false, 0.0f},
        {"nan", false, 0.0f},    {"inf", false, 0.0f},
        {"-infinity", false, 0.0f}, {"abc", false, 0.0f},
        {"", false, 0.0f},       {"5x", false, 0.0f},
        {"0x10", false, 0.0f},   {"0x1p3", false, 0.0f},
        {" 5", false, 0.0f},     {"5 ", false, 0.0f},
        {".", false, 0.0f},      {"-.", false, 0.0f},
        {"e5", false, 0.0f},     {"1e", false, 0.0f},
        {"1e+", false, 0.0f},    {"1.2.3", false, 0.0f},
        {"1,5", false, 0.0f},    {"--1", false, 0.0f},
        {std::string("5\0", 2), false, 0.0f},
    });
}

} // namespace
