/*
 * Logic of the connect and list-server dialogs, apart from the windows. Defaults come from the
 * server in use or from the stored settings. Typed address and port are checked into values or an
 * error, and connectInputMessage and listServerInputMessage give each error's text. Accepted input
 * is stored for the next time.
 */
#include "discovery/connect_input.h"

#include <cstring>

#include "discovery/discovery_settings.h"
#include "discovery/ipv4_text.h"

void connectDialogDefaults(Settings& settings, uint32_t serverIp, uint16_t serverPort,
                           char (&address)[kAddressTextSize], uint32_t& port) {
  // The built-in defaults go in first, so they stay when no current server is given and the
  // settings key cannot be opened.
  std::strcpy(address, kDefaultAddressText);
  port = kDefaultServerPort;
  // A current server (a nonzero address) takes the place of the stored values; the settings are
  // then not read.
  if (serverIp != 0) {
    formatIpv4(serverIp, address, sizeof address);
    port = serverPort;
    return;
  }
  std::unique_ptr<SettingsKey> key = settings.openForReading();
  if (!key) return;
  readSettingText(*key, discovery_key::kIpAddress, address, sizeof address);
  readSettingNumber(*key, discovery_key::kPortNumber, port);
}

ConnectInputError checkConnectInput(const char* addressText, const char* portText, ConnectInput& out) {
  if (addressText[0] == 0) return ConnectInputError::NoAddress;
  const uint32_t ip = parseInetAddr(addressText);
  // Input that parses to parseInetAddr's failure value is rejected as a bad address.
  if (ip == kInaddrNone) return ConnectInputError::BadAddress;
  uint32_t number = 0;
  if (!parseDialogUnsigned(portText, number)) return ConnectInputError::BadPort;
  out.ip = ip;
  out.portNumber = number;
  // The port is the low 16 bits of the number, while portNumber keeps the whole number for
  // storing.
  out.port = uint16_t(number);
  return ConnectInputError::None;
}

const char* connectInputMessage(ConnectInputError error) {
  switch (error) {
    case ConnectInputError::NoAddress: return "enter an ip address";
    case ConnectInputError::BadAddress: return "no valid ip address";
    case ConnectInputError::BadPort: return "no valid portnumber";
    case ConnectInputError::None: break;
  }
  // No error has no message: the caller gets null.
  return nullptr;
}

void storeConnectDefaults(Settings& settings, const char* addressText, uint32_t portNumber) {
  std::unique_ptr<SettingsKey> key = settings.createForWriting();
  if (!key) return;
  writeSettingText(*key, discovery_key::kIpAddress, addressText);
  writeSettingNumber(*key, discovery_key::kPortNumber, portNumber);
}

bool loadListServerAddress(Settings& settings, char (&host)[kAddressTextSize], uint32_t& port) {
  std::unique_ptr<SettingsKey> key = settings.openForReading();
  if (!key) return false;
  // Both values are read even when the first read fails; the result is true only when both were
  // read.
  const bool hostRead = readSettingText(*key, discovery_key::kListServer, host, sizeof host);
  const bool portRead = readSettingNumber(*key, discovery_key::kListPort, port);
  return hostRead && portRead;
}

void listServerDialogDefaults(Settings& settings, char (&host)[kAddressTextSize], uint32_t& port) {
  std::strcpy(host, kDefaultAddressText);
  port = kDefaultListPort;
  // The result is ignored: the built-in defaults were set before the stored values are read.
  loadListServerAddress(settings, host, port);
}

ListServerInputError checkListServerInput(const char* hostText, const char* portText, uint32_t& portNumber) {
  // The host is not parsed: a name or an address is accepted, and only an empty field is refused.
  if (hostText[0] == 0) return ListServerInputError::NoHost;
  if (!parseDialogUnsigned(portText, portNumber)) return ListServerInputError::BadPort;
  return ListServerInputError::None;
}

const char* listServerInputMessage(ListServerInputError error) {
  switch (error) {
    case ListServerInputError::NoHost: return "enter a server name or ip address";
    case ListServerInputError::BadPort: return "no valid portnumber";
    case ListServerInputError::None: break;
  }
  return nullptr;
}

void storeListServerAddress(Settings& settings, const char* hostText, uint32_t portNumber) {
  std::unique_ptr<SettingsKey> key = settings.createForWriting();
  if (!key) return;
  writeSettingText(*key, discovery_key::kListServer, hostText);
  writeSettingNumber(*key, discovery_key::kListPort, portNumber);
}
