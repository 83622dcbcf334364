/*
 * Holds the PROCESS_INFORMATION of one kervio.exe run. start and adopt both call kill first, so at
 * most one process is held at a time. kill terminates a running process, waits for it, closes its
 * handles and zeroes the struct, which every other member then reads as "no process". running,
 * waitForExit and waitForMainWindow all work from the stored handle and id.
 */
#include "driver/kervio_process.h"

#include <vector>

#include "driver/windows.h"

KervioProcess::~KervioProcess() {
  kill();
}

bool KervioProcess::start(const std::string& exePath, const std::string& arguments) {
  kill();
  std::string commandLine = "\"" + exePath + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  // CreateProcessA may write into the command line, so it gets a writable copy ending in a zero.
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // With the path quoted in the command line, spaces in it do not split the first argument.
  return CreateProcessA(exePath.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info_) != 0;
}

bool KervioProcess::adopt(HANDLE process) {
  kill();
  if (!process) return false;
  // An adopted process has no thread handle; kill closes hThread only when it is set.
  info_.hProcess = process;
  info_.dwProcessId = GetProcessId(process);
  // GetProcessId gives 0 for an unusable handle; the handle is kept and closed by the next kill.
  return info_.dwProcessId != 0;
}

bool KervioProcess::running() const {
  return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool KervioProcess::waitForExit(unsigned timeoutMs, DWORD* exitCode) {
  if (!info_.hProcess) return false;
  // A timeout and a failed wait both give false.
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(info_.hProcess, exitCode);
  return true;
}

void KervioProcess::kill() {
  if (!info_.hProcess) return;
  if (running()) {
    // Exit code 99 marks a forced end, apart from the 0 that closeKervio expects by default.
    TerminateProcess(info_.hProcess, 99);
    // Waits up to 10 s so the process is gone before its handles are closed.
    WaitForSingleObject(info_.hProcess, 10000);
  }
  if (info_.hThread) CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
  // The zeroed struct marks the object as holding no process.
  info_ = PROCESS_INFORMATION{};
}

HWND KervioProcess::waitForMainWindow(unsigned timeoutMs) {
  return waitForTopLevel(info_.dwProcessId, "RPYVIEW", nullptr, timeoutMs);
}
