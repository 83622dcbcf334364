#pragma once
// The list server's two dialogs: its address ("&List Server..." in the Options menu) and the server
// list ("&Serverlist..."), which asks the list server for the servers on line and joins the one
// the user picks.
#include <windows.h>

// ListServerAddressDialog: the connect dialog's template relabelled for the list server's host and
// port, stored as "ListServer" and "ListPort" on OK. 1 after OK (also after a message), 2 after Cancel.
INT_PTR runListServerAddressDialog(HWND owner);

// The "&Serverlist..." command: forgets the remembered server address, then runs ServerListDialog.
void serverListCommand(HWND owner);
