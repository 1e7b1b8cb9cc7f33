/*
 * Starts the game program as a child process in a chosen folder. The child shares this process's
 * standard output, and its standard error goes to a file. The object can then wait for the child's
 * exit code, find its window, or read back what it wrote to standard error. The destructor ends a
 * child still running. Free helpers read a whole file and pick 24-bit colours out of BMP pixel
 * data, comparing them with a tolerance.
 */
#include "host/tests/GameProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The file is made in the current folder and truncated each time a program is started.
const char* const kErrorFile = "game-errors.txt";

} // namespace

GameProgram::GameProgram(const std::string& arguments, const char* folder)
{
    // The handle is made inheritable, and CreateProcessA is called with inheritance on, so the
    // child can write its standard error into it.
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    m_errors = CreateFileA(kErrorFile, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = m_errors;
    // The program path is quoted so a path with spaces stays one argument. CreateProcessA is given
    // a writable buffer for the command line.
    std::string commandLine = std::string("\"") + HM_GAME_PROGRAM + "\" " + arguments;
    m_started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, folder, &startup,
                               &m_process) != 0;
}

GameProgram::~GameProgram()
{
    if (m_errors != INVALID_HANDLE_VALUE) CloseHandle(m_errors);
    if (!m_started) return;
    // A child still running when the object goes is ended with code 99, so it does not outlive the
    // test.
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 99);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

std::string GameProgram::ErrorOutput()
{
    if (m_errors != INVALID_HANDLE_VALUE) CloseHandle(m_errors);
    // The handle is marked closed so the destructor does not close it again.
    m_errors = INVALID_HANDLE_VALUE;
    const std::vector<char> bytes = ReadWholeFile(kErrorFile);
    return std::string(bytes.begin(), bytes.end());
}

DWORD GameProgram::ExitCode(DWORD wait)
{
    // A timeout answers STILL_ACTIVE, the same value a running process's exit code reads as.
    if (WaitForSingleObject(m_process.hProcess, wait) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

HWND GameProgram::WaitForWindow()
{
    // Polls every kWindowPoll until kProgramWait has passed. Only a window of the game's class
    // owned by this child counts, so another copy's window is not taken.
    for (DWORD waited = 0; waited < kProgramWait; waited += kWindowPoll) {
        HWND window = FindWindowA("HollowmereGame", nullptr);
        DWORD owner = 0;
        if (window) GetWindowThreadProcessId(window, &owner);
        if (window && owner == m_process.dwProcessId) return window;
        Sleep(kWindowPoll);
    }
    return nullptr;
}

std::vector<char> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

uint32_t ReadUint32(const std::vector<char>& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t index = 0; index < 4; ++index) {
        // Four bytes, least significant first. offset + 3 must lie inside bytes.
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + index])) << (8 * index);
    }
    return value;
}

uint32_t BmpPixel(const std::vector<char>& bytes, int x, int y)
{
    const size_t kDataOffsetAt = 10, kWidthAt = 18, kHeightAt = 22, kBitsAt = 28;
    // The BMP header keeps the data offset at 10, the width at 18, the height at 22 and the bits
    // per pixel in the low half of the value at 28.
    const size_t bytesPerPixel = (ReadUint32(bytes, kBitsAt) & 0xFFFF) / 8;
    const size_t width = ReadUint32(bytes, kWidthAt);
    const size_t height = ReadUint32(bytes, kHeightAt);
    // Rows are padded to 4 bytes. For example, 3 pixels of 3 bytes fill 9 bytes and take a stride
    // of 12.
    const size_t stride = (width * bytesPerPixel + 3) & ~static_cast<size_t>(3);
    // Rows are stored bottom up, so row y is counted from the last row.
    const size_t at = ReadUint32(bytes, kDataOffsetAt) + (height - 1 - y) * stride + x * bytesPerPixel;
    // Pixel bytes run blue, green, red, so the low 24 bits compare directly with a D3DCOLOR's red,
    // green and blue.
    return ReadUint32(bytes, at) & 0xFFFFFF;
}

bool IsColourNear(uint32_t actual, D3DCOLOR expected)
{
    const int kTolerance = 8;
    // Only the three colour channels are compared, each allowed to differ by up to 8. Alpha is
    // ignored.
    for (int shift : {0, 8, 16}) {
        const int channel = static_cast<int>((actual >> shift) & 0xFF);
        if (std::abs(channel - static_cast<int>((expected >> shift) & 0xFF)) > kTolerance) return false;
    }
    return true;
}

void ExpectColourNear(uint32_t actual, D3DCOLOR expected, const char* what)
{
    EXPECT_TRUE(IsColourNear(actual, expected)) << what << std::hex << ": 0x" << actual << ", not near 0x" << expected;
}
