#include "script/GameLog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadLogFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

// Another program holds the file, sharing nothing, as the game starts: the
// clearing and the lines meanwhile are lost, and the log takes its lines
// again once the file is free.
TEST(GameLog, TakesItsLinesOnceTheFileCanBeOpened)
{
    const char* const kPath = "held.log";
    std::ofstream(kPath, std::ios::binary) << "before\n";
    const HANDLE holder = CreateFileA(kPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    GameLog log(kPath);
    log.Clear();
    log.WriteLine("lost");
    CloseHandle(holder);
    log.WriteLine("kept");
    EXPECT_EQ(ReadLogFile(kPath), "before\nkept\n");
}

// Every line lands at the file's end, whoever wrote last.
TEST(GameLog, TwoLogsOfOneFileKeepEachOthersLines)
{
    const char* const kPath = "shared.log";
    GameLog first(kPath);
    GameLog second(kPath);
    first.Clear();
    first.WriteLine("first 1");
    second.WriteLine("second 1");
    first.WriteLine("first 2");
    EXPECT_EQ(ReadLogFile(kPath), "first 1\nsecond 1\nfirst 2\n");
}
