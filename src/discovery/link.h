#pragma once
// The "kervo" link scheme: what a command line holding a link asks for, and the registry values
// that make the system start Kervio for such links. The shell acts on both.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/connect_input.h"

enum class LinkKind {
  NotALink,           // not a link at all: ignored without a message
  OpenConnectDialog,  // "/\"" form: the connect dialog, filled in with the server
  Connect,            // "/pw=" form: connect at once, no dialog, no history
  Invalid,            // shown as "invalid URL"
};

struct LinkAction {
  LinkKind kind = LinkKind::NotALink;
  uint32_t ip = 0;  // network byte order
  uint16_t port = 0;
  char password[kAddressTextSize] = {};  // at most 48 characters
};

constexpr const char* kInvalidLinkMessage = "invalid URL";

// Examines the command-line text after the program's name.
LinkAction parseLinkArgument(const char* commandLine);

// One registry value under HKEY_CLASSES_ROOT. `valueName` null is the key's default value; `data`
// is written as REG_SZ with its terminator. `createKey`: set with the call that creates the key;
// otherwise the existing key is opened with set-value rights and nothing is written if that fails.
struct LinkSchemeValue {
  const char* key;
  const char* valueName;
  std::string data;
  bool createKey;
};

// The four values, in the order they are written, for the program file at `programPath`.
std::vector<LinkSchemeValue> linkSchemeValues(const char* programPath);
