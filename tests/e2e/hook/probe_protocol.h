// What the driver and kvhook.dll agree on. The hook subclasses kervio's main window and answers
// the registered message kProbeMessageName there, inside the program, where menus are valid.
#pragma once

#define KV_PROBE_MESSAGE_NAME "KervioProbe"
#define KV_HOOK_PROC_NAME "kvGetMessageHook"
#define KV_HOOK_DLL_NAME "kvhook.dll"

// wParam of the probe message.
enum KvProbeQuery {
  kvProbePing = 1,      // answers kvProbeAlive once the main window is subclassed
  kvProbeMenuState = 2,     // lParam = command ID; answers GetMenuState(menu, id, MF_BYCOMMAND)
  kvProbeMenuPosition = 3,  // lParam = command ID; answers its index in drop-down 0, or -1
  kvProbeMenuLabel = 4      // lParam = command ID; answers a global atom holding the item's label
                            // (the asker deletes it), or 0
};

#define KV_PROBE_ALIVE 0x4B56  // "KV"

// WM_COPYDATA with this dwData: lpData holds file paths, each with its terminator, and one more
// terminator at the end; the hook builds a DROPFILES block in the program and posts WM_DROPFILES.
#define KV_COPYDATA_DROP 0x4B564450u
// The same with the paths in UTF-16 (a wide DROPFILES block, as Explorer makes).
#define KV_COPYDATA_DROPW 0x4B564457u
