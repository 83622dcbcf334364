#include "discovery/link.h"

#include <cstdio>
#include <cstring>

#include "discovery/ipv4_text.h"

namespace {

constexpr char kPrefix[] = "\"kervo://";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr char kPasswordMark[] = "/pw=";
constexpr size_t kLongestPasswordRest = 49;  // password, closing quote and what follows

bool isScanBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a decimal integer the way "%d" does: leading blanks, an optional sign, then digits. The
// value wraps in 32 bits; a number that long leaves the rest of the link inside its digits anyway.
bool scanDecimal(const char* text, int32_t& out) {
  size_t i = 0;
  while (isScanBlank(text[i])) ++i;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (text[i] < '0' || text[i] > '9') return false;
  uint32_t v = 0;
  for (; text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10u + uint32_t(text[i] - '0');
  out = int32_t(negative ? 0u - v : v);
  return true;
}

LinkAction invalid() {
  LinkAction a;
  a.kind = LinkKind::Invalid;
  return a;
}

}  // namespace

LinkAction parseLinkArgument(const char* commandLine) {
  if (std::strncmp(commandLine, kPrefix, kPrefixLength) != 0) return LinkAction{};
  const char* address = commandLine + kPrefixLength;
  const char* colon = std::strchr(address, ':');
  if (!colon) return invalid();
  const uint32_t ip = parseInetAddr(std::string_view(address, size_t(colon - address)));
  if (ip == kInaddrNone) return invalid();

  const char* portText = colon + 1;
  int32_t portValue = 0;
  if (!scanDecimal(portText, portValue)) return invalid();
  const uint16_t port = uint16_t(portValue);
  // The rest starts after as many characters as the port takes when printed plainly.
  char printed[8];
  const size_t skip = size_t(std::snprintf(printed, sizeof printed, "%u", unsigned(port)));
  if (std::strlen(portText) < skip) return invalid();
  const char* rest = portText + skip;

  LinkAction action;
  action.ip = ip;
  action.port = port;
  if (std::strncmp(rest, kPasswordMark, sizeof kPasswordMark - 1) == 0) {
    const char* password = rest + sizeof kPasswordMark - 1;
    const char* quote = std::strchr(password, '"');
    if (!quote || std::strlen(password) > kLongestPasswordRest) return invalid();
    std::memcpy(action.password, password, size_t(quote - password));
    action.password[quote - password] = 0;
    action.kind = LinkKind::Connect;
    return action;
  }
  if (std::strcmp(rest, "/\"") == 0) {
    action.kind = LinkKind::OpenConnectDialog;
    return action;
  }
  return invalid();
}

std::vector<LinkSchemeValue> linkSchemeValues(const char* programPath) {
  const std::string path(programPath);
  return {
      {"Kervo", nullptr, "URL:Kervio Protocol", true},
      {"Kervo\\DefaultIcon", nullptr, path, true},
      {"Kervo\\shell\\open\\command", nullptr, "\"" + path + "\" \"%1\"", true},
      {"Kervo", "URL Protocol", "", false},
  };
}
