/*
 * Checks ParseHostOptions, which fills a HostOptions from a list of command-line words and signals
 * a refusal through its return value and a non-empty error string. One test reads every option at
 * once, then the edge values that are still accepted. The other test runs a table of word lists
 * that must each be refused, each with a fresh HostOptions and error string.
 */
#include "host/HostOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(HostOptions, ReadsEveryOption)
{
    HostOptions options;
    std::string error;
    // --frame-times takes no value: the word after it, --reset-at, is still read as an option, and
    // it gives resetAt 5.
    ASSERT_TRUE(ParseHostOptions({"--frames", "30", "--fixed-dt", "0.02", "--screenshot", "shot.bmp", "--frame-times",
                                  "--reset-at", "5"},
                                 options, error));
    EXPECT_EQ(options.frames, 30);
    EXPECT_FLOAT_EQ(options.fixedDeltaTime, 0.02f);
    EXPECT_EQ(options.screenshot, "shot.bmp");
    EXPECT_TRUE(options.frameTimes);
    EXPECT_EQ(options.resetAt, 5);

    HostOptions one;
    EXPECT_TRUE(ParseHostOptions({"--frames", "1", "--screenshot", "shot.bmp"}, one, error)) << error;
    HostOptions noFrames;
    // Zero frames on its own is accepted. It is refused only together with --screenshot, as the
    // table in the next test shows.
    EXPECT_TRUE(ParseHostOptions({"--frames", "0"}, noFrames, error)) << error;
    HostOptions longestFrame;
    // 0.25 is the longest step accepted; 0.2500001 is refused below.
    EXPECT_TRUE(ParseHostOptions({"--fixed-dt", "0.25"}, longestFrame, error)) << error;
    EXPECT_EQ(longestFrame.fixedDeltaTime, 0.25f);

    HostOptions none;
    ASSERT_TRUE(ParseHostOptions({}, none, error));
    EXPECT_FALSE(none.HasFrameLimit());
    EXPECT_FALSE(none.HasFixedDeltaTime());
}

TEST(HostOptions, RefusesWhatItCannotRead)
{
    // Each list is refused for one reason: an unknown option, a missing or unreadable value, a
    // negative, non-finite or out-of-float-range number, a step above 0.25, an empty value, or a
    // screenshot with no frame to save.
    const std::vector<std::vector<std::string>> refused = {
        {"--fullscreen"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"}, {"--frames", "3x"},
        {"--fixed-dt", "-0.1"}, {"--fixed-dt", "nan"}, {"--fixed-dt", "inf"}, {"--fixed-dt", "infinity"},
        {"--fixed-dt", "1e39"}, {"--fixed-dt", "0.2500001"}, {"--fixed-dt", "1000000"}, {"--reset-at", ""},
        {"--screenshot", ""},
        // No frame is drawn that could be saved.
        {"--frames", "0", "--screenshot", "shot.bmp"}, {"--screenshot", "shot.bmp", "--frames", "0"},
        // A run without a frame limit never ends, so its last frame never comes.
        {"--screenshot", "shot.bmp"}, {"--fixed-dt", "0.05", "--screenshot", "shot.bmp", "--frame-times"},
    };
    for (const auto& arguments : refused) {
        // A fresh options object and error string for each list, so that nothing left from one
        // refusal hides another.
        HostOptions options;
        std::string error;
        EXPECT_FALSE(ParseHostOptions(arguments, options, error)) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
