// The connect dialog and the list-server address dialog without windows: their defaults, their
// checks in order with the exact messages, and the values they store.
#include <gtest/gtest.h>

#include <string>

#include "platform/memory_settings.h"
#include "discovery/connect_input.h"
#include "discovery/ipv4_text.h"

namespace {

// One row per typed address and port pair: the error and dialog message expected, and for accepted
// rows the stored port both as read and as the session's 16-bit value.
struct InputCase {
  const char* address;
  const char* port;
  ConnectInputError error;
  const char* message;
  // Holds the full 32-bit number as typed. port16 keeps only its low 16 bits, so 65636 gives 100
  // because 65636 - 65536 = 100.
  uint32_t portNumber;
  uint16_t port16;
};

const InputCase kInputs[] = {
    {"10.0.0.1", "32001", ConnectInputError::None, nullptr, 32001, 32001},
    {"", "32001", ConnectInputError::NoAddress, "enter an ip address", 0, 0},
    {"", "x", ConnectInputError::NoAddress, "enter an ip address", 0, 0},  // the address is checked first
    {"server.example", "32001", ConnectInputError::BadAddress, "no valid ip address", 0, 0},
    {"255.255.255.255", "32001", ConnectInputError::BadAddress, "no valid ip address", 0, 0},
    {"10.0.0.1", "", ConnectInputError::BadPort, "no valid portnumber", 0, 0},
    {"10.0.0.1", "port", ConnectInputError::BadPort, "no valid portnumber", 0, 0},
    {"10.0.0.1", "-1", ConnectInputError::BadPort, "no valid portnumber", 0, 0},
    // No range check: 0 and ports above 65535 pass; the session uses the low 16 bits.
    {"10.0.0.1", "0", ConnectInputError::None, nullptr, 0, 0},
    {"10.0.0.1", "65636", ConnectInputError::None, nullptr, 65636, 100},
    {"012.0.0.1", " 80", ConnectInputError::None, nullptr, 80, 80},
};

TEST(ConnectInput, ChecksAddressThenPortWithTheDialogsMessages) {
  for (const InputCase& c : kInputs) {
    SCOPED_TRACE(std::string(c.address) + " / " + c.port);
    // A fresh ConnectInput for each row, so an accepted row never sees fields left over from an
    // earlier one.
    ConnectInput input;
    const ConnectInputError error = checkConnectInput(c.address, c.port, input);
    EXPECT_EQ(error, c.error);
    const char* message = connectInputMessage(error);
    // Rows that expect an error stop after the message check, so the stored fields are not
    // examined for them.
    if (c.message) {
      ASSERT_NE(message, nullptr);
      EXPECT_STREQ(message, c.message);
      continue;
    }
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(input.ip, parseInetAddr(c.address));
    EXPECT_EQ(input.portNumber, c.portNumber);
    EXPECT_EQ(input.port, c.port16);
  }
}

TEST(ConnectInput, OpensOnTheRememberedServerOrTheStoredOrTheDefaults) {
  MemorySettings settings;
  char address[kAddressTextSize];
  uint32_t port = 0;

  // An ip of 0 and a port of 0 stand for "no remembered server".
  connectDialogDefaults(settings, 0, 0, address, port);  // no key at all
  EXPECT_STREQ(address, "0.0.0.0");
  EXPECT_EQ(port, 32001u);

  settings.setString("IPaddress", "10.1.2.3");
  connectDialogDefaults(settings, 0, 0, address, port);  // the port keeps its default
  EXPECT_STREQ(address, "10.1.2.3");
  EXPECT_EQ(port, 32001u);

  // The stored Dword is returned unchanged, because loading has no range check either.
  settings.setDword("Portnumber", 65636);
  connectDialogDefaults(settings, 0, 0, address, port);
  EXPECT_EQ(port, 65636u);

  connectDialogDefaults(settings, ipFromOctets(192, 168, 0, 200), 80, address, port);
  EXPECT_STREQ(address, "192.168.0.200");
  EXPECT_EQ(port, 80u);
}

// Stored values of the wrong type or length must not overrun the buffer or be read as garbage.
TEST(ConnectInput, HostileStoredAddressIsCutOrIgnored) {
  MemorySettings settings;
  char address[kAddressTextSize];
  uint32_t port = 0;
  // Binary data without a terminator is still taken as the address, cut to 49 characters out of
  // the 50 bytes stored.
  settings.setRaw("IPaddress", settings_type::Binary, std::vector<uint8_t>(50, 'A'));  // no terminator
  // A String value where the port is expected is not read as the port, so the port falls back to
  // 32001.
  settings.setRaw("Portnumber", settings_type::String, {'1', '2', '3', '4', '5'});   // too long for a number
  connectDialogDefaults(settings, 0, 0, address, port);
  EXPECT_EQ(std::string(address), std::string(49, 'A'));
  EXPECT_EQ(port, 32001u);

  // An over-long String address is dropped in favour of the default, unlike the Binary case above,
  // which is cut.
  settings.setRaw("IPaddress", settings_type::String, std::vector<uint8_t>(51, 'B'));  // longer than the buffer
  connectDialogDefaults(settings, 0, 0, address, port);
  EXPECT_STREQ(address, "0.0.0.0");
}

// The address is stored as the typed text with its terminator, so "012" is kept as written. The
// port is stored as a little-endian Dword: 65636 = 0x00010064, which gives the bytes 64 00 01 00.
TEST(ConnectInput, StoresTheTextAsTypedAndAll32BitsOfThePort) {
  MemorySettings settings;
  storeConnectDefaults(settings, "012.0.0.1", 65636);
  ASSERT_NE(settings.find("IPaddress"), nullptr);
  EXPECT_EQ(settings.find("IPaddress")->type, settings_type::String);
  EXPECT_EQ(settings.find("IPaddress")->bytes, (std::vector<uint8_t>{'0', '1', '2', '.', '0', '.', '0', '.', '1', 0}));
  EXPECT_EQ(settings.find("Portnumber")->type, settings_type::Dword);
  EXPECT_EQ(settings.find("Portnumber")->bytes, (std::vector<uint8_t>{0x64, 0x00, 0x01, 0x00}));

  // When the settings key cannot be created, nothing at all is written.
  MemorySettings locked;
  locked.failCreate = true;
  storeConnectDefaults(locked, "10.0.0.1", 1);
  EXPECT_TRUE(locked.values.empty());
}

TEST(ListServerInput, DefaultsLoadingAndChecks) {
  MemorySettings settings;
  char host[kAddressTextSize];
  uint32_t port = 0;
  listServerDialogDefaults(settings, host, port);
  EXPECT_STREQ(host, "0.0.0.0");
  EXPECT_EQ(port, 32002u);
  EXPECT_FALSE(loadListServerAddress(settings, host, port));

  settings.setString("ListServer", "lists.example");
  // Loading fails here, yet the stored host is still copied out.
  EXPECT_FALSE(loadListServerAddress(settings, host, port));  // both values are needed
  EXPECT_STREQ(host, "lists.example");

  uint32_t number = 0;
  // An empty host is reported before the port is looked at.
  EXPECT_EQ(checkListServerInput("", "32002", number), ListServerInputError::NoHost);
  EXPECT_STREQ(listServerInputMessage(ListServerInputError::NoHost), "enter a server name or ip address");
  EXPECT_EQ(checkListServerInput("lists.example", "x", number), ListServerInputError::BadPort);
  EXPECT_STREQ(listServerInputMessage(ListServerInputError::BadPort), "no valid portnumber");
  // 70000 passes because there is no range check, and it survives storing and loading as a full
  // Dword.
  ASSERT_EQ(checkListServerInput("lists.example", "70000", number), ListServerInputError::None);
  EXPECT_EQ(listServerInputMessage(ListServerInputError::None), nullptr);

  storeListServerAddress(settings, "lists.example", number);
  EXPECT_TRUE(loadListServerAddress(settings, host, port));
  EXPECT_STREQ(host, "lists.example");
  EXPECT_EQ(port, 70000u);
  EXPECT_EQ(settings.find("ListPort")->type, settings_type::Dword);
}

}  // namespace
