/*
 * Reads another process's current directory in three remote steps. NtQueryInformationProcess,
 * looked up in ntdll at run time, gives the PEB address. The PEB holds the pointer to the process
 * parameters, and the parameters hold the UNICODE_STRING whose buffer is then copied. Every failed
 * step ends in an empty string, so a caller cannot tell which step failed.
 */
#include "driver/process_directory.h"

#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Where the 64-bit layouts keep them: PEB.ProcessParameters, and in RTL_USER_PROCESS_PARAMETERS
// the CURDIR CurrentDirectory, whose first member is the UNICODE_STRING DosPath.
constexpr size_t kPebProcessParameters = 0x20;
constexpr size_t kParametersCurrentDirectory = 0x38;

// Copies one object of the driver's own type T out of the other process; true only when every byte
// of it was read, so a partial read counts as failure.
template <typename T>
bool readRemote(HANDLE process, uintptr_t address, T& value) {
  SIZE_T read = 0;
  return ReadProcessMemory(process, reinterpret_cast<const void*>(address), &value, sizeof value, &read) &&
         read == sizeof value;
}

}  // namespace

// The pointer and the UNICODE_STRING are read with the driver's own sizes, so the offsets above
// fit only a 64-bit driver reading a 64-bit process.
std::wstring currentDirectoryOf(HANDLE process) {
  using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryProcess>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic{};
  ULONG size = 0;
  if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, &size) != 0 || !basic.PebBaseAddress)
    return std::wstring();
  uintptr_t parameters = 0;
  UNICODE_STRING directory{};
  if (!readRemote(process, reinterpret_cast<uintptr_t>(basic.PebBaseAddress) + kPebProcessParameters, parameters) ||
      !parameters || !readRemote(process, parameters + kParametersCurrentDirectory, directory) ||
      !directory.Buffer || directory.Length == 0 || directory.Length % 2 != 0)
    return std::wstring();
  // Length counts bytes without a terminator: 16 bytes give 8 wchar_t. An odd length was refused
  // above.
  std::vector<wchar_t> text(directory.Length / 2);
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, directory.Buffer, text.data(), directory.Length, &read) || read != directory.Length)
    return std::wstring();
  return std::wstring(text.begin(), text.end());
}
