// The test program that stands for every other one in the check of the rule
// by which CTest passes a test program (tools/tests/test-rule-sees-failures.sh).
// Unarmed it passes. The environment variable HM_TEST_RULE_PROBE arms it to
// fail the way a real test program can:
//   "fail"                 one test fails;
//   "crash-after-summary"  every test passes, and after GoogleTest's summary
//                          the program crashes in a global destructor;
//   "abort-after-summary"  the same, but a global destructor aborts the
//                          program, as a failed assertion does;
//   "exit-before-summary"  the program ends with exit code 0 in the middle
//                          of a test, before any summary;
//   "skip"                 one test skips itself.
// Armed or not, it must start in an empty scratch folder, and it leaves a
// file there, as tests that write files do.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool ArmedTo(const char* failure)
{
    const char* arm = std::getenv("HM_TEST_RULE_PROBE");
    return arm && std::string(arm) == failure;
}

// Destroyed after main has returned, as every global of a program is.
class FailOnDestruction {
public:
    ~FailOnDestruction()
    {
        if (ArmedTo("crash-after-summary")) *m_nowhere = 1;
        if (ArmedTo("abort-after-summary")) std::abort();
    }

private:
    // Read at the crash, so the compiler cannot tell that it is null.
    int* volatile m_nowhere = nullptr;
};

FailOnDestruction g_failAfterMain;

// The names in the working folder, "." and ".." left out.
std::vector<std::string> NamesInWorkingFolder()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA("*", &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

} // namespace

TEST(TestRuleProbe, StartsInAnEmptyScratchFolderAndLeavesAFileThere)
{
    EXPECT_EQ(NamesInWorkingFolder(), std::vector<std::string>{});
    std::ofstream("left-by-test-rule-probe.txt") << "a file an earlier run left behind\n";
}

TEST(TestRuleProbe, FailsWhenArmedTo)
{
    EXPECT_FALSE(ArmedTo("fail")) << "armed to fail";
}

TEST(TestRuleProbe, EndsTheProgramWithExitCodeZeroWhenArmedTo)
{
    if (ArmedTo("exit-before-summary")) {
        std::fflush(stdout);
        std::_Exit(0);
    }
}

TEST(TestRuleProbe, SkipsWhenArmedTo)
{
    if (ArmedTo("skip")) GTEST_SKIP() << "armed to skip";
}
