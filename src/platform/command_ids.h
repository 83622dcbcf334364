/* Command IDs of the menu, the toolbar and the accelerators. Plain defines, so that the resource
   script (kervio.rc) and the program (namespace cmd in platform/host.h) read the same numbers. */
#ifndef KERVIO_COMMAND_IDS_H
#define KERVIO_COMMAND_IDS_H

#define CMD_INFO 104
#define CMD_EXIT 105
#define CMD_LOAD_REPLAY 32771
#define CMD_CONNECT_TO_SERVER 32773
#define CMD_PATH_TO_ZEM 32774
#define CMD_HISTORY_FIRST 32775
#define CMD_HISTORY_LAST 32784
#define CMD_ALWAYS_ON_TOP 32785
#define CMD_CHAT_WINDOW 32789
#define CMD_ONLINE_DELAY 32790
#define CMD_STANDINGS 32791
#define CMD_PLAY 32794
#define CMD_PAUSE 32795
#define CMD_FORWARD 32798
#define CMD_NEXT_SESSION 32801
#define CMD_SERVERLIST 32806
#define CMD_LIST_SERVER 32807
#define CMD_WEBSITE 32808
#define CMD_EXPORT_RESULTS 33180
#define CMD_RESULTS_WINDOW 33181
#define CMD_SECTORS_WINDOW 33182
#define CMD_KEYS 33183
#define CMD_CAMERA_FOLLOWS 33184
#define CMD_RECORD_RACE 33185
#define CMD_RECORD_EVERY_RACE 33186

#endif
