#pragma once
// Resource IDs of kervio.rc. The command IDs of the menu and the accelerators are in
// src/platform/command_ids.h, which the program reads too.

#define IDS_APP_TITLE 103
#define IDS_MAIN_WINDOW_CLASS 109

#define IDI_KERVIO 107
#define IDI_KERVIO_SMALL 108
#define IDR_MAIN_MENU 109
#define IDR_ACCELERATORS 109
#define IDB_TOOLBAR 134
#define IDC_TOOLBAR 134

#define IDD_INFO 103
#define IDD_KEYS 138
#define IDD_ONLINE_DELAY 133
#define IDC_DELAY_SLIDER 1004

// The replay timeline in the toolbar: the position slider and the text beside it.
#define IDC_TIMELINE_SLIDER 33160
#define IDC_TIMELINE_PLACE 33161
#define IDD_CONNECT 131
#define IDC_ADDRESS 1000
#define IDC_PORT 1001
#define IDC_PASSWORD 1002
#define IDC_PASSWORD_LABEL 1008
#define IDC_ADDRESS_LABEL 1009

#define IDD_SERVER_LIST 137
#define IDC_SERVER_LIST 1006
#define IDC_SERVER_LIST_PASSWORD 1007
