// Links on the command line: what each form asks the shell to do, and the registry values that
// make the system start Kervio for them.
#include <gtest/gtest.h>

#include <string>

#include "discovery/ipv4_text.h"
#include "discovery/link.h"

namespace {

// commandLine is the whole line as passed to the program. The address, port and password are
// checked only for the two kinds that name a server.
struct LinkCase {
  const char* what;
  std::string commandLine;
  LinkKind kind;
  const char* address;  // for the two forms that name a server
  uint16_t port;
  const char* password;
};

// The password limit sits between these two lengths: 48 characters are accepted and 49 are
// refused.
const std::string k48(48, 'p');
const std::string k49(49, 'p');

const LinkCase kLinks[] = {
    {"slash form opens the dialog", "\"kervo://10.0.0.1:32001/\"", LinkKind::OpenConnectDialog, "10.0.0.1", 32001, ""},
    {"without the slash", "\"kervo://10.0.0.1:32001\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"slash form with more after it", "\"kervo://10.0.0.1:32001/\" x", LinkKind::Invalid, nullptr, 0, nullptr},
    {"password connects at once", "\"kervo://10.0.0.1:32001/pw=secret\"", LinkKind::Connect, "10.0.0.1", 32001, "secret"},
    {"text after the closing quote", "\"kervo://10.0.0.1:32001/pw=secret\" --more", LinkKind::Connect, "10.0.0.1", 32001,
     "secret"},
    {"password ending in a slash", "\"kervo://10.0.0.1:32001/pw=secret/\"", LinkKind::Connect, "10.0.0.1", 32001,
     "secret/"},
    {"empty password", "\"kervo://10.0.0.1:32001/pw=\"", LinkKind::Connect, "10.0.0.1", 32001, ""},
    {"48 characters", "\"kervo://10.0.0.1:32001/pw=" + k48 + "\"", LinkKind::Connect, "10.0.0.1", 32001, k48.c_str()},
    {"49 characters", "\"kervo://10.0.0.1:32001/pw=" + k49 + "\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"short password with a long tail", "\"kervo://10.0.0.1:32001/pw=a\"" + std::string(48, ' '), LinkKind::Invalid,
     nullptr, 0, nullptr},
    {"no closing quote", "\"kervo://10.0.0.1:32001/pw=secret", LinkKind::Invalid, nullptr, 0, nullptr},
    {"host name", "\"kervo://race.example:32001/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"all-ones address", "\"kervo://255.255.255.255:32001/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"short address form", "\"kervo://10.1:80/\"", LinkKind::OpenConnectDialog, "10.0.0.1", 80, ""},
    {"port with a leading zero", "\"kervo://10.0.0.1:032001/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"port with a sign", "\"kervo://10.0.0.1:+32001/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"port over 65535", "\"kervo://10.0.0.1:65636/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"port 0", "\"kervo://10.0.0.1:0/pw=x\"", LinkKind::Connect, "10.0.0.1", 0, "x"},
    {"negative port", "\"kervo://10.0.0.1:-1/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"huge port", "\"kervo://10.0.0.1:99999999999999999999/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"no port", "\"kervo://10.0.0.1:/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"no colon", "\"kervo://10.0.0.1/\"", LinkKind::Invalid, nullptr, 0, nullptr},
    {"nothing after the prefix", "\"kervo://", LinkKind::Invalid, nullptr, 0, nullptr},
    {"scheme in capitals", "\"KERVO://10.0.0.1:32001/\"", LinkKind::NotALink, nullptr, 0, nullptr},
    {"mixed case", "\"Kervo://10.0.0.1:32001/\"", LinkKind::NotALink, nullptr, 0, nullptr},
    {"without the quote", "kervo://10.0.0.1:32001/", LinkKind::NotALink, nullptr, 0, nullptr},
    {"a file path", "\"C:\\races\\monza.rpy\"", LinkKind::NotALink, nullptr, 0, nullptr},
    {"empty command line", "", LinkKind::NotALink, nullptr, 0, nullptr},
};

TEST(Link, EachFormAsksForItsAction) {
  for (const LinkCase& c : kLinks) {
    SCOPED_TRACE(c.what);
    const LinkAction action = parseLinkArgument(c.commandLine.c_str());
    EXPECT_EQ(action.kind, c.kind);
    // Invalid and NotALink rows carry no address, so only their kind is compared.
    if (!c.address) continue;
    EXPECT_EQ(action.ip, parseInetAddr(c.address));
    EXPECT_EQ(action.port, c.port);
    EXPECT_STREQ(action.password, c.password);
  }
  EXPECT_STREQ(kInvalidLinkMessage, "invalid URL");
}

// The four registry values in order: the key's default text, the icon path, the open command, and
// an empty "URL Protocol" value under the key already made by the first entry, hence createKey is
// false.
TEST(Link, SchemeRegistrationValues) {
  const std::string path = "C:\\Program Files\\Kervio\\kervio.exe";
  const std::vector<LinkSchemeValue> values = linkSchemeValues(path.c_str());
  ASSERT_EQ(values.size(), 4u);
  EXPECT_STREQ(values[0].key, "Kervo");
  EXPECT_EQ(values[0].valueName, nullptr);
  EXPECT_EQ(values[0].data, "URL:Kervio Protocol");
  EXPECT_STREQ(values[1].key, "Kervo\\DefaultIcon");
  EXPECT_EQ(values[1].data, path);
  EXPECT_STREQ(values[2].key, "Kervo\\shell\\open\\command");
  // Both the program path and "%1" are quoted, so the link reaches the parser as a quoted
  // argument, which is the form it requires.
  EXPECT_EQ(values[2].data, "\"C:\\Program Files\\Kervio\\kervio.exe\" \"%1\"");
  EXPECT_STREQ(values[3].key, "Kervo");
  EXPECT_STREQ(values[3].valueName, "URL Protocol");
  EXPECT_EQ(values[3].data, "");
  EXPECT_FALSE(values[3].createKey);

  // The longest path the program can have still gives its whole command text.
  const std::string longest(999, 'k');
  // The 7 extra characters are the two quotes around the path, one space, and "%1" with its two
  // quotes.
  EXPECT_EQ(linkSchemeValues(longest.c_str())[2].data.size(), 999u + 7);
}

}  // namespace
