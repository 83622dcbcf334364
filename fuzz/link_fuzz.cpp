// A command line (the input up to its first zero byte) examined as a link, and the same text used
// as the program path of the link scheme's registry values.
#include <cstring>
#include <string>

#include "discovery/ipv4_text.h"
#include "discovery/link.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  const LinkAction action = parseLinkArgument(text.c_str());
  fuzz::check((action.kind == LinkKind::NotALink) == (text.compare(0, 9, "\"kervo://") != 0), "prefix decides");
  if (action.kind == LinkKind::Connect || action.kind == LinkKind::OpenConnectDialog)
    fuzz::check(action.ip != kInaddrNone, "a server address");
  const size_t passwordLength = strnlen(action.password, sizeof action.password);
  fuzz::check(passwordLength <= 48 && std::strchr(action.password, '"') == nullptr, "password fits, no quote");
  if (action.kind != LinkKind::Connect) fuzz::check(passwordLength == 0, "password only when connecting");

  const auto values = linkSchemeValues(text.c_str());
  fuzz::check(values.size() == 4 && values[2].data.size() == text.size() + 7, "whole command text");
  return 0;
}
