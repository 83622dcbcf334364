// A list view of another process: its structures go through memory allocated inside that process
// (VirtualAllocEx), the only way list-view messages with pointers work across processes.
#pragma once

#include <windows.h>

#include <string>

int listViewRowCount(HWND view);
// The text of a row's column (0 the item, 1 and up its subitems); empty on failure.
std::string listViewText(HWND view, int row, int column);
// Selects and focuses one row.
bool selectListViewRow(HWND view, int row);
// A double click in the middle of the row, as the mouse would send it to the list view. WM_NOTIFY
// cannot cross processes, so the list view itself must see the clicks and notify its parent.
bool doubleClickListViewRow(HWND view, int row);
