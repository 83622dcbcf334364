// kvhook.dll: runs inside kervio.exe. The driver installs kvGetMessageHook on the main window's
// thread; on its first call there it subclasses the main window so that the driver can ask for
// menu states (GetMenuState fails on another process's menu under Wine) and have files dropped
// (an HDROP is only meaningful in the process that receives it).
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "hook/probe_protocol.h"

namespace {

WNDPROC originalProc = nullptr;
UINT probeMessage = 0;
HWND subclassedWindow = nullptr;

LRESULT answerProbe(HWND window, WPARAM query, LPARAM argument) {
  switch (query) {
    case kvProbePing:
      return KV_PROBE_ALIVE;
    case kvProbeMenuState: {
      HMENU menu = GetMenu(window);
      if (!menu) return static_cast<LRESULT>(-1);
      UINT state = GetMenuState(menu, static_cast<UINT>(argument), MF_BYCOMMAND);
      return state == static_cast<UINT>(-1) ? static_cast<LRESULT>(-1) : static_cast<LRESULT>(state);
    }
    case kvProbeMenuPosition: {
      HMENU menu = GetMenu(window);
      HMENU first = menu ? GetSubMenu(menu, 0) : nullptr;
      const int count = first ? GetMenuItemCount(first) : -1;
      for (int i = 0; i < count; ++i)
        if (GetMenuItemID(first, i) == static_cast<UINT>(argument)) return i;
      return -1;
    }
    case kvProbeMenuLabel: {
      // Another process cannot read this process's memory through a message: the label travels
      // as a global atom, which the asker reads and deletes.
      HMENU menu = GetMenu(window);
      char label[256] = {};
      if (!menu || GetMenuStringA(menu, static_cast<UINT>(argument), label, sizeof label, MF_BYCOMMAND) <= 0)
        return 0;
      return GlobalAddAtomA(label);
    }
    default:
      return 0;
  }
}

// Builds the DROPFILES block that the shell would make for a drag and drop of these paths.
bool postDrop(HWND window, const COPYDATASTRUCT* data, bool wide) {
  const DWORD terminators = wide ? 4 : 2;
  if (!data || !data->lpData || data->cbData < terminators) return false;
  const char* paths = static_cast<const char*>(data->lpData);
  for (DWORD i = 1; i <= terminators; ++i)
    if (paths[data->cbData - i] != '\0') return false;
  SIZE_T total = sizeof(DROPFILES) + data->cbData;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  if (!block) return false;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  if (!drop) {
    GlobalFree(block);
    return false;
  }
  drop->pFiles = sizeof(DROPFILES);
  drop->pt.x = 10;
  drop->pt.y = 10;
  drop->fNC = FALSE;
  drop->fWide = wide ? TRUE : FALSE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), paths, data->cbData);
  GlobalUnlock(block);
  if (!PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) {
    GlobalFree(block);
    return false;
  }
  return true;
}

LRESULT CALLBACK probeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == probeMessage && probeMessage != 0) return answerProbe(window, wParam, lParam);
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data && data->dwData == KV_COPYDATA_DROP) return postDrop(window, data, false) ? TRUE : FALSE;
    if (data && data->dwData == KV_COPYDATA_DROPW) return postDrop(window, data, true) ? TRUE : FALSE;
  }
  return CallWindowProcA(originalProc, window, message, wParam, lParam);
}

BOOL CALLBACK findMainWindow(HWND window, LPARAM result) {
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::strcmp(className, "RPYVIEW") == 0) {
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
  }
  return TRUE;
}

void subclassOnce() {
  // One main window per process; a new one (a stand-in in the driver's self-test) is taken anew.
  if (subclassedWindow && IsWindow(subclassedWindow)) return;
  HWND main = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findMainWindow, reinterpret_cast<LPARAM>(&main));
  if (!main) return;
  // The subclass procedure lives in this DLL: keep it loaded for the life of the process, also
  // after the driver removes its hook.
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCSTR>(&probeWindowProc), &self);
  probeMessage = RegisterWindowMessageA(KV_PROBE_MESSAGE_NAME);
  originalProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&probeWindowProc)));
  if (originalProc) subclassedWindow = main;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK kvGetMessageHook(int code, WPARAM wParam,
                                                                    LPARAM lParam) {
  if (code >= 0) subclassOnce();
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
