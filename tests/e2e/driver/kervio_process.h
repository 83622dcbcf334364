// One run of kervio.exe, started with an exact command line through CreateProcess. The
// destructor ends a program that is still running, so a failed test cannot leave it behind.
#pragma once

#include <windows.h>

#include <string>

class KervioProcess {
 public:
  KervioProcess() = default;
  KervioProcess(const KervioProcess&) = delete;
  KervioProcess& operator=(const KervioProcess&) = delete;
  ~KervioProcess();

  // Starts `exePath` with the command line "\"exePath\"" followed by " arguments" when given.
  bool start(const std::string& exePath, const std::string& arguments = std::string());
  // Takes over a kervio.exe that another program started (the shell, for a link); the handle
  // becomes this object's.
  bool adopt(HANDLE process);
  bool running() const;
  // Waits for the program to end by itself; false after the timeout.
  bool waitForExit(unsigned timeoutMs, DWORD* exitCode = nullptr);
  // Ends the program now (TerminateProcess) and waits for it.
  void kill();

  DWORD processId() const { return info_.dwProcessId; }
  HANDLE handle() const { return info_.hProcess; }
  // The visible main window (class "RPYVIEW"), polled for; null after the timeout.
  HWND waitForMainWindow(unsigned timeoutMs);

 private:
  PROCESS_INFORMATION info_{};
};
