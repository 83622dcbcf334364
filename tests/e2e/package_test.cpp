// The zip to hand out, unpacked by run.sh into "C:\Program Files\Kervio Ø": what it holds, and
// that both programs run from a folder whose path holds a space and a letter outside ASCII.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/windows.h"
#include "version.h"

namespace {

// "%ProgramFiles%\Kervio Ø", without a trailing backslash.
std::wstring packageFolder() {
  // GetEnvironmentVariableW returns 0 when the variable is unset and the needed size when the
  // buffer is too small; both give an empty folder, so the later isFile checks fail.
  wchar_t programFiles[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  return std::wstring(programFiles) + L"\\Kervio \u00D8";
}

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Binary mode keeps "\r\n" intact, so the line-end checks see the file's real bytes; an unreadable
// file gives an empty string.
std::string readFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a console program with `arguments` and returns what it wrote on standard output.
bool runConsole(const std::wstring& exe, const std::wstring& arguments, std::string& out, DWORD& exitCode) {
  // The handles are created inheritable, then the read end is made non-inheritable so the child
  // holds only the write end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  // The path is quoted because it holds a space.
  std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process) != 0;
  // The parent's write end must be closed before reading: while any write handle stays open,
  // ReadFile never sees the end of the pipe and the loop below would block.
  CloseHandle(writeEnd);
  if (started) {
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    // The wait is bounded; if the child is still running, GetExitCodeProcess reports STILL_ACTIVE,
    // which fails the exit-code check.
    WaitForSingleObject(process.hProcess, kWindowWaitMs);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return started;
}

using Package = KervioTest;

TEST_F(Package, HoldsBothProgramsTheGuideAndTheLicences) {
  const std::wstring folder = packageFolder();
  ASSERT_TRUE(isFile(folder + L"\\kervio.exe")) << "no unpacked package (tests/e2e/run.sh makes it with cpack)";
  EXPECT_TRUE(isFile(folder + L"\\kervio-results.exe"));
  const std::string readme = readFile(folder + L"\\README.txt");
  EXPECT_NE(readme.find("select path to Zem"), std::string::npos);
  EXPECT_NE(readme.find("Load Replay..."), std::string::npos);
  // A blank line written with Windows line ends is "\r\n\r\n", which holds no "\n\n"; a bare
  // "\n\n" means a carriage return was dropped.
  EXPECT_NE(readme.find("Installing\r\n"), std::string::npos) << "README.txt without Windows line ends";
  EXPECT_EQ(readme.find("\n\n"), std::string::npos) << "a line end without its carriage return";
  const std::string licences = readFile(folder + L"\\LICENSES.txt");
  EXPECT_NE(licences.find("Copyright (c) 2013-2022 Niels Lohmann"), std::string::npos);
  EXPECT_NE(licences.find("Permission is hereby granted, free of charge"), std::string::npos);
}

TEST_F(Package, RunsFromAFolderWithASpaceAndALetterOutsideAscii) {
  const std::wstring folder = packageFolder();
  const std::wstring exe = folder + L"\\kervio.exe";
  ASSERT_TRUE(isFile(exe)) << "no unpacked package (tests/e2e/run.sh makes it with cpack)";
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());

  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process))
      << GetLastError();
  CloseHandle(process.hThread);
  // The fixture takes over the process handle to wait for and close the program; the thread handle
  // is not needed.
  ASSERT_TRUE(kervio_.adopt(process.hProcess));
  mainWindow_ = kervio_.waitForMainWindow(kWindowWaitMs);
  ASSERT_NE(mainWindow_, nullptr) << "no main window of the unpacked kervio.exe";
  EXPECT_EQ(windowText(mainWindow_), "Kervio");
  for (HWND dialog : dialogs(kervio_.processId())) ADD_FAILURE() << "a dialog opened: " << describeWindowTree(dialog);
  // The program knows where it runs from: links start this copy.
  wchar_t command[1024] = {};
  // The size is in bytes and leaves room for one terminating wide character; it is reset before
  // each try because RegGetValueW overwrites it.
  DWORD size = sizeof command - sizeof command[0];
  EXPECT_TRUE(waitFor(
      [&] {
        size = sizeof command - sizeof command[0];
        // The expected command is the quoted program path then a quoted "%1"; TRUE makes the
        // comparison ignore case.
        return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Classes\\Kervo\\shell\\open\\command", nullptr, RRF_RT_REG_SZ,
                            nullptr, command, &size) == ERROR_SUCCESS &&
               CompareStringOrdinal(command, -1, (L"\"" + exe + L"\" \"%1\"").c_str(), -1, TRUE) == CSTR_EQUAL;
      },
      kWindowWaitMs))
      << "the link scheme does not name the unpacked program";
  EXPECT_TRUE(closeKervio(0));

  std::string out;
  // Starts at 1 so a check that never got a real exit code fails.
  DWORD exitCode = 1;
  ASSERT_TRUE(runConsole(folder + L"\\kervio-results.exe", L"--version", out, exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(out, std::string("kervio-results ") + KERVIO_VERSION + "\r\n");  // a console's text mode
}

}  // namespace
