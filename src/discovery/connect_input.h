#pragma once
// The connect dialog and the list-server address dialog without their windows: what they show
// when they open, how their fields are checked on OK (which message, if any), and what is stored.
// The Win32 dialogs read and write their controls and call these.
#include <cstddef>
#include <cstdint>

#include "platform/settings_store.h"

constexpr size_t kAddressTextSize = 50;  // addresses, ports as text and passwords: 49 characters
constexpr uint16_t kDefaultServerPort = 32001;
constexpr uint16_t kDefaultListPort = 32002;
constexpr const char* kDefaultAddressText = "0.0.0.0";

// ---- connect dialog ----

// What the dialog shows on opening: the remembered server (`serverIp` not 0) or else the stored
// "IPaddress" and "Portnumber", each keeping the default "0.0.0.0" / 32001 when missing.
void connectDialogDefaults(Settings& settings, uint32_t serverIp, uint16_t serverPort,
                           char (&address)[kAddressTextSize], uint32_t& port);

enum class ConnectInputError { None, NoAddress, BadAddress, BadPort };

struct ConnectInput {
  uint32_t ip = 0;          // network byte order
  uint32_t portNumber = 0;  // as typed; "Portnumber" stores all 32 bits
  uint16_t port = 0;        // its low 16 bits: what the session and the history use
};

// Checks the address and port fields in the dialog's order: empty address, then the address
// (255.255.255.255 counts as invalid), then the port (no range check).
ConnectInputError checkConnectInput(const char* addressText, const char* portText, ConnectInput& out);
// "enter an ip address", "no valid ip address", "no valid portnumber"; null for None.
const char* connectInputMessage(ConnectInputError error);

// After a successful OK: "IPaddress" (the text as typed) and "Portnumber", creating the key.
void storeConnectDefaults(Settings& settings, const char* addressText, uint32_t portNumber);

// ---- list-server address dialog ----

// Reads "ListServer" (at most 49 characters) and "ListPort"; true only when the key opens and both
// values are read. An output is only changed by a value that was read.
bool loadListServerAddress(Settings& settings, char (&host)[kAddressTextSize], uint32_t& port);
// What the dialog shows on opening: "0.0.0.0" and 32002, replaced by what is stored.
void listServerDialogDefaults(Settings& settings, char (&host)[kAddressTextSize], uint32_t& port);

enum class ListServerInputError { None, NoHost, BadPort };
ListServerInputError checkListServerInput(const char* hostText, const char* portText, uint32_t& portNumber);
// "enter a server name or ip address", "no valid portnumber"; null for None.
const char* listServerInputMessage(ListServerInputError error);
// Stores "ListServer" and "ListPort", creating the key; nothing when it cannot be created.
void storeListServerAddress(Settings& settings, const char* hostText, uint32_t portNumber);
