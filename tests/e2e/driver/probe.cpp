/*
 * Talks to the hook DLL placed in the program. attach loads the DLL from the driver's folder,
 * installs its WH_GETMESSAGE hook on the main window's thread, and pings through a registered
 * message until the hook answers. The menu queries send that same message with a request code and
 * a command id. The drop functions pass zero-separated path lists with WM_COPYDATA. attach must
 * succeed first, because every query uses the window and message it stores.
 */
#include "driver/probe.h"

#include "driver/options.h"
#include "driver/poll.h"
#include "hook/probe_protocol.h"

Probe::~Probe() {
  // Removes the hook from the program's thread when the probe goes away.
  if (hook_) UnhookWindowsHookEx(hook_);
}

bool Probe::attach(HWND mainWindow, unsigned timeoutMs) {
  window_ = mainWindow;
  // RegisterWindowMessageA returns the same number in every process for the same name, so the
  // driver and the hook agree on it.
  message_ = RegisterWindowMessageA(KV_PROBE_MESSAGE_NAME);
  // The module and the hook are kept across calls, so calling attach again reuses them.
  if (!module_) module_ = LoadLibraryA((driverFolder() + "\\" KV_HOOK_DLL_NAME).c_str());
  if (!module_) return false;
  auto proc = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(module_, KV_HOOK_PROC_NAME)));
  // The hook goes only on the thread that owns the main window.
  DWORD threadId = GetWindowThreadProcessId(mainWindow, nullptr);
  if (!proc || !threadId) return false;
  if (!hook_) hook_ = SetWindowsHookExA(WH_GETMESSAGE, proc, module_, threadId);
  if (!hook_) return false;
  return waitFor(
      [&] {
        // The hook runs when the program's thread takes a posted message out of its queue.
        PostMessageA(window_, WM_NULL, 0, 0);
        DWORD_PTR answer = 0;
        // Each ping waits at most 1000 ms; pings repeat every 100 ms until timeoutMs runs out.
        return SendMessageTimeoutA(window_, message_, kvProbePing, 0, SMTO_ABORTIFHUNG, 1000,
                                   &answer) &&
               answer == KV_PROBE_ALIVE;
      },
      timeoutMs, 100);
}

UINT Probe::menuState(UINT commandId) const {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(window_, message_, kvProbeMenuState, commandId, SMTO_ABORTIFHUNG, 3000,
                           &answer))
    return 0xFFFFFFFFu;
  return static_cast<UINT>(answer);
}

int Probe::menuPosition(UINT commandId) const {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(window_, message_, kvProbeMenuPosition, commandId, SMTO_ABORTIFHUNG, 3000,
                           &answer))
    return -1;
  // Going through LRESULT keeps a negative answer negative; a failed send gives -1 as well.
  return static_cast<int>(static_cast<LRESULT>(answer));
}

std::string Probe::menuLabel(UINT commandId) const {
  DWORD_PTR answer = 0;
  // The answer is a global atom holding the label; 0, like a failed send, gives an empty string.
  if (!SendMessageTimeoutA(window_, message_, kvProbeMenuLabel, commandId, SMTO_ABORTIFHUNG, 3000, &answer) ||
      answer == 0)
    return std::string();
  const ATOM atom = static_cast<ATOM>(answer);
  char label[256] = {};
  const UINT length = GlobalGetAtomNameA(atom, label, sizeof label);
  // The atom is deleted once it has been read, so it does not stay in the global atom table.
  GlobalDeleteAtom(atom);
  // GlobalGetAtomNameA returns the number of characters copied, and 0 on failure, which gives an
  // empty string.
  return std::string(label, length);
}

bool Probe::dropFiles(const std::vector<std::string>& paths) const {
  std::string block;
  for (const std::string& path : paths) {
    block += path;
    // Each path ends with its own zero and the list with one more, as in "a\0b\0\0".
    block.push_back('\0');
  }
  block.push_back('\0');
  // An empty list becomes two zeros, the same end marker as a list with paths.
  if (paths.empty()) block.push_back('\0');
  COPYDATASTRUCT data{};
  data.dwData = KV_COPYDATA_DROP;
  // block.size() includes the embedded zeros, so all of them are sent.
  data.cbData = static_cast<DWORD>(block.size());
  data.lpData = block.data();
  DWORD_PTR answer = 0;
  return SendMessageTimeoutA(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, 3000, &answer) &&
         answer == TRUE;
}

bool Probe::dropFilesWide(const std::vector<std::wstring>& paths) const {
  std::wstring block;
  for (const std::wstring& path : paths) {
    block += path;
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  if (paths.empty()) block.push_back(L'\0');
  COPYDATASTRUCT data{};
  data.dwData = KV_COPYDATA_DROPW;
  // cbData counts bytes, so the wide length is multiplied by the size of wchar_t.
  data.cbData = static_cast<DWORD>(block.size() * sizeof(wchar_t));
  data.lpData = block.data();
  DWORD_PTR answer = 0;
  // The narrow send call serves both functions because WM_COPYDATA passes the bytes unchanged;
  // dwData tells the narrow and wide layouts apart.
  return SendMessageTimeoutA(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, 3000, &answer) &&
         answer == TRUE;
}
