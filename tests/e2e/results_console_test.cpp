// kervio-results.exe in a Windows console: a driver's name in Windows-1252 shows with its own
// characters whatever the console's code page, because the tool writes the console in UTF-16.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "driver/options.h"
#include "driver/temp_folder.h"

namespace {

constexpr DWORD kToolWaitMs = 20000;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// kervio-results.exe sits beside kervio.exe in the cross build.
std::string resultsTool() {
  const std::string kervio = e2eOptions().kervioPath;
  return kervio.substr(0, kervio.find_last_of('\\') + 1) + "kervio-results.exe";
}

// A console of the driver's own for the time of a test, cleared; the tool started with it as its
// standard output writes there, and what it shows is read back character by character.
class OwnConsole {
 public:
  OwnConsole() {
    FreeConsole();
    if (!AllocConsole()) return;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    output_ = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output_ == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output_, &info)) return;
    const DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterW(output_, L' ', cells, COORD{0, 0}, &written);
    SetConsoleCursorPosition(output_, COORD{0, 0});
    ok_ = true;
  }
  ~OwnConsole() {
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
    FreeConsole();
  }
  bool ok() const { return ok_; }
  HANDLE output() const { return output_; }
  // Everything the console's buffer holds, row after row.
  std::wstring shown() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return std::wstring();
    std::wstring text(size_t(info.dwSize.X) * size_t(info.dwSize.Y), L' ');
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(output_, text.data(), DWORD(text.size()), COORD{0, 0}, &read)) return std::wstring();
    text.resize(read);
    return text;
  }

 private:
  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool ok_ = false;
};

// Runs the tool with `arguments`, its output and errors on `output`: the exit code, or -1.
int runTool(const std::string& arguments, HANDLE output) {
  std::string commandLine = "\"";
  commandLine += resultsTool();
  commandLine += "\" ";
  commandLine += arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  DWORD code = DWORD(-1);
  if (WaitForSingleObject(process.hProcess, kToolWaitMs) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return int(code);
}

TEST(ResultsConsole, TheConsoleShowsTheNamesOwnCharacters) {
  // The meeting of the fixtures with one driver renamed "Müller" (0xFC in Windows-1252).
  std::string bytes = readFile(e2eOptions().fixturesDir + "\\replays\\meeting.rpy");
  const size_t at = bytes.find("Lindqvist");
  ASSERT_NE(at, std::string::npos) << "the fixture's meeting has no Lindqvist";
  bytes.replace(at, 9, std::string("M\xFCller\0\0\0", 9));
  TempFolder folder("results_console");
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.writeFile("mueller.rpy", bytes));

  OwnConsole console;
  ASSERT_TRUE(console.ok()) << "no console";
  ASSERT_EQ(runTool("\"" + folder.path() + "\\mueller.rpy\" --session race", console.output()), 0);
  const std::wstring shown = console.shown();
  EXPECT_NE(shown.find(L"race,"), std::wstring::npos) << "the results are not in the console";
  EXPECT_NE(shown.find(L"M\u00FCller"), std::wstring::npos) << "no \"Müller\" in the console";
  EXPECT_EQ(shown.find(L"M\u251C\u255Dller"), std::wstring::npos);  // the UTF-8 bytes read as code page 437
}

}  // namespace
