// The connect dialog's two fields: the input up to its first zero byte is the address, the rest
// (up to the next zero byte) the port. Checked in the dialog's order; a valid address prints and
// parses back to itself, a valid port prints back to its digits.
#include <cstdio>
#include <cstring>
#include <string>

#include "discovery/connect_input.h"
#include "discovery/ipv4_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const size_t addressLength = strnlen(text, size);
  const std::string address(text, addressLength);
  const size_t portStart = addressLength < size ? addressLength + 1 : size;
  const std::string port(text + portStart, strnlen(text + portStart, size - portStart));

  ConnectInput input;
  const ConnectInputError error = checkConnectInput(address.c_str(), port.c_str(), input);
  fuzz::check((connectInputMessage(error) == nullptr) == (error == ConnectInputError::None), "message per error");
  if (error == ConnectInputError::None) {
    fuzz::check(input.ip != kInaddrNone && input.port == uint16_t(input.portNumber), "low 16 bits");
    char printed[16];
    formatIpv4(input.ip, printed, sizeof printed);
    fuzz::check(parseInetAddr(printed) == input.ip, "dotted text parses back");
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", unsigned(input.portNumber));
    uint32_t again = 0;
    fuzz::check(parseDialogUnsigned(digits, again) && again == input.portNumber, "port prints back");
  }
  uint32_t listPort = 0;
  const ListServerInputError listError = checkListServerInput(address.c_str(), port.c_str(), listPort);
  fuzz::check((listError == ListServerInputError::NoHost) == address.empty(), "host needed");
  return 0;
}
