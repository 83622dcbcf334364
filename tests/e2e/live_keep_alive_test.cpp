// The live connection has TCP keep-alive with the short idle time, seen from outside the program:
// Wine's sockets are the host's, and the host's table of TCP sockets (/proc/net/tcp, read through
// Wine's Z: drive) shows for each whether its keep-alive timer runs and when it fires next. The
// silent server takes the login and then sends nothing, so the program's end of the connection
// idles with nothing to retransmit: the timer it shows is keep-alive's.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/live_test.h"
#include "driver/poll.h"

namespace {

constexpr unsigned long kLoopbackHex = 0x0100007F;  // 127.0.0.1 as /proc/net/tcp writes it
constexpr unsigned kEstablished = 1;
constexpr unsigned kKeepAliveTimer = 2;  // the "tr" column: 1 retransmit, 2 keep-alive, 4 window probe
constexpr unsigned kTicksPerSecond = 100;  // "tm->when" counts in the host's clock ticks (USER_HZ)
constexpr unsigned kKeepAliveIdleS = 10;   // the program's idle time before the first probe

// One established socket's timer, from a line of /proc/net/tcp.
struct TcpTimer {
  unsigned timer = 0;
  unsigned long ticksLeft = 0;
};

// The timers of the established connections from 127.0.0.1 to 127.0.0.1:`port` (the client ends).
std::vector<TcpTimer> clientTimers(int port) {
  std::vector<TcpTimer> timers;
  std::ifstream table("Z:\\proc\\net\\tcp");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer)) continue;
    const size_t colon = remote.find(':');
    const size_t timerColon = timer.find(':');
    if (colon == std::string::npos || timerColon == std::string::npos) continue;
    if (std::strtoul(remote.substr(0, colon).c_str(), nullptr, 16) != kLoopbackHex ||
        std::strtoul(remote.substr(colon + 1).c_str(), nullptr, 16) != static_cast<unsigned long>(port) ||
        std::strtoul(state.c_str(), nullptr, 16) != kEstablished)
      continue;
    timers.push_back({static_cast<unsigned>(std::strtoul(timer.substr(0, timerColon).c_str(), nullptr, 16)),
                      std::strtoul(timer.substr(timerColon + 1).c_str(), nullptr, 16)});
  }
  return timers;
}

using LiveKeepAlive = LiveTest;

TEST_F(LiveKeepAlive, TheLiveConnectionProbesAfterTenIdleSeconds) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  const int port = serverPort("silent");
  ASSERT_NE(port, 0);
  ASSERT_TRUE(clientTimers(port).empty()) << "a connection to the silent server before joining";
  ASSERT_NO_FATAL_FAILURE(connectTo("silent"));

  std::vector<TcpTimer> timers;
  const bool seen = waitFor(
      [&] {
        timers = clientTimers(port);
        return timers.size() == 1 && timers[0].timer == kKeepAliveTimer;
      },
      kShortWaitMs, 100);
  ASSERT_EQ(timers.size(), 1u) << "the program's connection to the silent server is not in /proc/net/tcp";
  EXPECT_TRUE(seen) << "the connection's timer is " << timers[0].timer << ", not keep-alive's";
  // The host's default idle time is two hours: the program's own 10 s make the first probe near.
  EXPECT_LE(timers[0].ticksLeft, kKeepAliveIdleS * kTicksPerSecond)
      << "the first keep-alive probe is " << timers[0].ticksLeft / kTicksPerSecond << " s away";
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
