#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <thread>

#include "app/win32/app_state.h"
#include "app/win32/current_source.h"
#include "app/win32/win_util.h"
#include "discovery/connect_input.h"
#include "discovery/list_query.h"
#include "discovery/server_table.h"
#include "discovery/win32/dialog_message.h"
#include "discovery/win32/list_server_dialogs.h"
#include "platform/event.h"
#include "resource.h"
#include "track/track_lookup.h"

namespace {

// The list server's last answer; it outlives the dialog, and a failed query leaves it as it was.
ServerTable& serverTable() {
  static ServerTable table;
  return table;
}

int clientWidth(HWND view) {
  RECT r{};
  GetClientRect(view, &r);
  return int(r.right - r.left);
}

void insertColumn(HWND view, int index, const char* title, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<char*>(title);
  column.iSubItem = index;
  SendMessageA(view, LVM_INSERTCOLUMNA, WPARAM(index), LPARAM(&column));
}

void setRowText(HWND view, int row, int column, const char* text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text);
  SendMessageA(view, LVM_SETITEMTEXTA, WPARAM(row), LPARAM(&item));
}

// Row `row`: the server's name, then its track's short name, or "-" and the folder name when the
// track is not installed.
void insertRow(HWND view, int row, const ServerListEntry& entry) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<char*>(entry.name);
  SendMessageA(view, LVM_INSERTITEMA, 0, LPARAM(&item));
  char track[kDisplayNameSize];
  serverTrackText(track, appState.zemFolder, entry.track);
  setRowText(view, row, 1, track);
}

// The query runs on a thread of its own while this one answers what is sent to its windows: the
// lookups, the connect and the wait for the answer take seconds, and a window that does not answer
// for five is taken for hung. The dialog still shows only once the query is over, and nothing here
// touches the table until the thread has ended.
ListQueryStatus queryAnswering(const char* host, uint16_t port, ServerTable& table) {
  ListQueryStatus status = ListQueryStatus::InitFailed;
  Event done;
  std::thread worker;
  try {
    worker = std::thread([&] {
      status = queryListServer(appState.net, host, port, table);
      done.set();
    });
  } catch (...) {
    return queryListServer(appState.net, host, port, table);  // no thread: on this one, as it waits
  }
  waitAnsweringSentMessages(done, kWaitWithoutLimit);
  worker.join();
  return status;
}

// Asks the list server and shows its servers sorted by name; a failed query is told once and
// leaves the list empty.
void fillServerList(HWND dialog, HWND view, const char* host, uint16_t port) {
  const int width = clientWidth(view);
  const int serverWidth = serverColumnWidth(width);
  insertColumn(view, 0, "Server", serverWidth);
  insertColumn(view, 1, "Track", std::max(0, width - serverWidth));

  ServerTable& table = serverTable();
  char message[kListMessageSize];
  if (listQueryMessage(queryAnswering(host, port, table), host, message)) {
    showDiscoveryMessage(dialog, message);
    return;
  }
  sortServerTable(table);
  for (int i = 0; i < table.count; ++i) insertRow(view, i, table.entries[i]);
  // The rows may have brought a scroll bar.
  // Never negative: -1 and -2 would ask the list view to size the column itself.
  const int trackWidth = clientWidth(view) - int(SendMessageA(view, LVM_GETCOLUMNWIDTH, 0, 0));
  SendMessageA(view, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(std::max(0, trackWidth), 0));
}

// The server picked, kept until the dialog has ended.
struct PickedServer {
  bool picked = false;
  uint32_t ip = 0;
  uint16_t port = 0;
  char password[kAddressTextSize] = {};
};

PickedServer* pickedServer(HWND dialog) { return reinterpret_cast<PickedServer*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Takes the first selected server and the typed password; false when no server is selected. Row i
// shows table entry i; rows this opening did not fill are never looked at.
bool connectToSelectedServer(HWND dialog) {
  PickedServer* server = pickedServer(dialog);
  if (!server) return false;
  const ServerTable& table = serverTable();
  HWND view = GetDlgItem(dialog, IDC_SERVER_LIST);
  const int rows = std::min(int(table.count), int(SendMessageA(view, LVM_GETITEMCOUNT, 0, 0)));
  for (int i = 0; i < rows; ++i) {
    if (!(SendMessageA(view, LVM_GETITEMSTATE, WPARAM(i), LVIS_SELECTED) & LVIS_SELECTED)) continue;
    server->picked = true;
    server->ip = table.entries[i].ip;
    server->port = table.entries[i].port;
    GetDlgItemTextA(dialog, IDC_SERVER_LIST_PASSWORD, server->password, sizeof server->password);
    return true;
  }
  return false;
}

void onInit(HWND dialog) {
  HWND view = GetDlgItem(dialog, IDC_SERVER_LIST);
  SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SendMessageA(view, WM_SETFONT, WPARAM(GetStockObject(ANSI_FIXED_FONT)), FALSE);
  char host[kAddressTextSize] = {};
  uint32_t port = 0;
  if (!loadListServerAddress(appState.registry, host, port)) {
    showDiscoveryMessage(dialog, kNoListServerMessage);
    EndDialog(dialog, IDCANCEL);
    return;
  }
  fillServerList(dialog, view, host, uint16_t(port));
}

INT_PTR CALLBACK serverListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      onInit(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom != IDC_SERVER_LIST || header->code != UINT(NM_DBLCLK)) break;
      // A double click on empty space selects nothing and keeps the dialog open.
      if (connectToSelectedServer(dialog)) EndDialog(dialog, IDOK);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          connectToSelectedServer(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// The picked server is joined only after the dialog has ended: while it is open, the running
// session's tick may be showing a message box from inside the timer, and that session must not be
// deleted under it. The server does not enter the history.
void serverListCommand(HWND owner) {
  appState.serverAddress.ip = 0;
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  PickedServer server;
  DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_SERVER_LIST), owner, serverListProc,
                  reinterpret_cast<LPARAM>(&server));
  if (server.picked) joinLiveServer(server.ip, server.port, server.password);
  SecureZeroMemory(server.password, sizeof server.password);
}
