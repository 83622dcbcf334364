// The list-server query over real TCP on 127.0.0.1 against the project's demo list server, and
// the failures of each step with their messages. Host-name lookups are answered by a test Net so
// that no query leaves the machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "discovery/ipv4_text.h"
#include "discovery/list_query.h"
#include "platform/posix/posix_net.h"
#include "writers/list_answer_writer.h"

extern char** environ;

namespace {

const std::string kListServer = std::string(KERVIO_TOOLS_DIR) + "/listserver";

// The demo list server on 127.0.0.1 with a port of the system's choosing; stopped when the test ends.
class DemoListServer {
 public:
  explicit DemoListServer(std::vector<std::string> args) {
    portFile_ = (std::filesystem::temp_directory_path() /
                 ("kervio_listserver_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++)))
                    .string();
    std::filesystem::remove(portFile_);
    std::vector<std::string> all = {kListServer, "--port", "0", "--port-file", portFile_, "--duration", "60"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, kListServer.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(portFile_);
      unsigned p = 0;
      if (in >> p) {
        port_ = uint16_t(p);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~DemoListServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(portFile_);
  }
  uint16_t port() const { return port_; }

 private:
  static inline int counter_ = 0;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
  std::string portFile_;
};

// The native Net with its start, open and lookups under the test's control.
class TestNet : public Net {
 public:
  bool startFails = false;
  bool openFails = false;
  const char* knownHost = nullptr;  // resolves to 127.0.0.1
  int lookups = 0;
  int starts = 0;
  int stops = 0;

  bool start() override {
    ++starts;
    return !startFails;
  }
  void stop() override { ++stops; }
  NetSocket open() override { return openFails ? kNoSocket : real_.open(); }
  bool connect(NetSocket s, uint32_t ip, uint16_t port, uint32_t timeoutMs) override {
    return real_.connect(s, ip, port, timeoutMs);
  }
  int send(NetSocket s, const void* data, int size) override { return real_.send(s, data, size); }
  int receive(NetSocket s, void* buffer, int size) override { return real_.receive(s, buffer, size); }
  int waitReadable(NetSocket s, uint32_t timeoutMs) override { return real_.waitReadable(s, timeoutMs); }
  void shutdown(NetSocket s) override { real_.shutdown(s); }
  void close(NetSocket s) override { real_.close(s); }
  bool resolve(const char* host, uint32_t& ip) override {
    ++lookups;
    if (!knownHost || std::string(host) != knownHost) return false;
    ip = ipFromOctets(127, 0, 0, 1);
    return true;
  }

 private:
  PosixNet real_;
};

std::string message(ListQueryStatus status, const char* host) {
  char out[kListMessageSize];
  return listQueryMessage(status, host, out) ? out : "(none)";
}

// A table that already holds one entry, to see whether a query replaced it.
ServerTable heldTable() {
  ServerTable table;
  std::snprintf(table.entries[0].name, sizeof table.entries[0].name, "%s", "held");
  table.count = 1;
  return table;
}

TEST(ListQuery, AsksTheDemoListServerAndGetsItsServers) {
  DemoListServer server({"--server", "beta,spa,10.0.0.6,32001", "--server", "Alpha,monza,10.0.0.5,32002"});
  ASSERT_NE(server.port(), 0);
  TestNet net;
  ServerTable table = heldTable();
  ASSERT_EQ(queryListServer(net, "127.0.0.1", server.port(), table), ListQueryStatus::Ok);
  ASSERT_EQ(table.count, 2);
  EXPECT_STREQ(table.entries[0].name, "beta");  // arrival order
  EXPECT_STREQ(table.entries[1].name, "Alpha");
  EXPECT_STREQ(table.entries[1].track, "monza");
  EXPECT_EQ(table.entries[1].ip, ipFromOctets(10, 0, 0, 5));
  EXPECT_EQ(table.entries[1].port, 32002);
  EXPECT_EQ(net.starts, 1);
  EXPECT_EQ(net.stops, 1);
  EXPECT_EQ(message(ListQueryStatus::Ok, "x"), "(none)");
}

TEST(ListQuery, TheRestAfterHalfASecondOfSilenceIsNotWaitedFor) {
  listanswer::RaceServer first;
  first.name = "Alpha";
  first.track = "monza";
  // The first packet holds Alpha's record and the start of beta's; the rest follows 2 s later,
  // when the reader has stopped after 500 ms of silence, so beta's cut record is left out.
  const size_t split = listanswer::record(first).size() + 5;
  DemoListServer server({"--server", "Alpha,monza,10.0.0.5,32002", "--server", "beta,spa,10.0.0.6,32001", "--split",
                         std::to_string(split)});
  ASSERT_NE(server.port(), 0);
  TestNet net;
  ServerTable table;
  ASSERT_EQ(queryListServer(net, "127.0.0.1", server.port(), table), ListQueryStatus::Ok);
  ASSERT_EQ(table.count, 1);
  EXPECT_STREQ(table.entries[0].name, "Alpha");
}

// An answer that comes in several writes with pauses between them, as from a list server far away,
// is read whole: every server is listed, in arrival order, up to the table's 100.
TEST(ListQuery, AnAnswerInSeveralWritesComesBackWhole) {
  struct Case {
    int servers;
    bool longNames;  // 16 characters each: 44-byte records, 4401 bytes for 100 servers
    int pieces;
    int pauseMs;
  };
  const Case cases[] = {{40, false, 6, 150}, {100, true, 9, 250}, {120, false, 3, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.servers) + " servers in " + std::to_string(c.pieces) + " writes");
    std::vector<std::string> args = {"--pieces", std::to_string(c.pieces), "--pause", std::to_string(c.pauseMs)};
    std::vector<std::string> names;
    for (int i = 0; i < c.servers; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, c.longNames ? "Server %09d" : "s%03d", i);
      names.push_back(name);
      args.push_back("--server");
      args.push_back(names.back() + (c.longNames ? ",longtracknameabc" : ",spa") + ",10.0.0." +
                     std::to_string(i % 250 + 1) + "," + std::to_string(30000 + i));
    }
    DemoListServer server(args);
    ASSERT_NE(server.port(), 0);
    TestNet net;
    ServerTable table;
    ASSERT_EQ(queryListServer(net, "127.0.0.1", server.port(), table), ListQueryStatus::Ok);
    const int listed = std::min(c.servers, 100);
    ASSERT_EQ(table.count, listed);
    for (int i = 0; i < listed; ++i) {
      ASSERT_EQ(std::string(table.entries[i].name), names[size_t(i)]) << i;
      EXPECT_EQ(table.entries[i].port, 30000 + i);
      EXPECT_EQ(table.entries[i].ip, ipFromOctets(10, 0, 0, uint8_t(i % 250 + 1)));
    }
  }
}

TEST(ListQuery, AnAnswerWithoutRecordsIsAnEmptyList) {
  DemoListServer server({});
  ASSERT_NE(server.port(), 0);
  TestNet net;
  ServerTable table = heldTable();
  EXPECT_EQ(queryListServer(net, "127.0.0.1", server.port(), table), ListQueryStatus::Ok);
  EXPECT_EQ(table.count, 0);
}

TEST(ListQuery, AHostNameIsLookedUp) {
  DemoListServer server({"--server", "Alpha,monza,10.0.0.5,32002"});
  ASSERT_NE(server.port(), 0);
  TestNet net;
  net.knownHost = "lists.test";
  ServerTable table;
  EXPECT_EQ(queryListServer(net, "lists.test", server.port(), table), ListQueryStatus::Ok);
  EXPECT_EQ(net.lookups, 1);
  EXPECT_EQ(table.count, 1);
}

// Each failing step: its status, its message, and the table left as it was.
TEST(ListQuery, EachFailureNamesItsStep) {
  uint16_t closedPort = 0;
  {
    DemoListServer gone({});
    closedPort = gone.port();
  }  // nobody listens there any more
  ASSERT_NE(closedPort, 0);
  DemoListServer closing({"--close"});
  ASSERT_NE(closing.port(), 0);

  struct Case {
    const char* what;
    const char* host;
    uint16_t port;
    bool startFails;
    bool openFails;
    ListQueryStatus status;
    const char* message;
  };
  const Case cases[] = {
      {"library", "127.0.0.1", closedPort, true, false, ListQueryStatus::InitFailed,
       "could not initialize communication to list server"},
      {"socket", "127.0.0.1", closedPort, false, true, ListQueryStatus::InitFailed,
       "could not initialize communication to list server"},
      {"host", "nowhere", closedPort, false, false, ListQueryStatus::HostNotFound, "could not find host \"nowhere\""},
      {"refused", "127.0.0.1", closedPort, false, false, ListQueryStatus::ConnectFailed,
       "could not connect to list server"},
      {"closed without answer", "127.0.0.1", closing.port(), false, false, ListQueryStatus::CommunicationFailed,
       "communication to list server failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestNet net;
    net.startFails = c.startFails;
    net.openFails = c.openFails;
    ServerTable table = heldTable();
    const ListQueryStatus status = queryListServer(net, c.host, c.port, table);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(message(status, c.host), c.message);
    EXPECT_EQ(table.count, 1);
    EXPECT_STREQ(table.entries[0].name, "held");
    EXPECT_EQ(net.stops, c.startFails ? 0 : 1);  // the library is cleaned up after every start
    EXPECT_EQ(net.lookups, c.status == ListQueryStatus::HostNotFound ? 3 : 0);
  }
}

// Takes the full 5 seconds of waiting for an answer.
TEST(ListQuery, ASilentServerTimesOut) {
  DemoListServer silent({"--silent"});
  ASSERT_NE(silent.port(), 0);
  TestNet net;
  ServerTable table = heldTable();
  const ListQueryStatus status = queryListServer(net, "127.0.0.1", silent.port(), table);
  EXPECT_EQ(status, ListQueryStatus::CommunicationFailed);
  EXPECT_EQ(message(status, "127.0.0.1"), "communication to list server failed");
  EXPECT_EQ(table.count, 1);
}

}  // namespace
