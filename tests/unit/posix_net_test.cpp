// The native Net seam against a real listener on 127.0.0.1: connect, both directions of data, a
// receive woken by a shutdown from another thread, a refused connection and the Event's waits.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/event.h"
#include "platform/posix/posix_net.h"

namespace {

// A listening socket on 127.0.0.1 with a port chosen by the system.
struct Listener {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  uint16_t port = 0;
  Listener() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd); }
};

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

TEST(PosixNet, ConnectsSendsAndReceivesOverLoopback) {
  Listener listener;
  ASSERT_NE(listener.port, 0);
  PosixNet net;
  NetSocket s = net.open();
  ASSERT_NE(s, kNoSocket);
  ASSERT_TRUE(net.connect(s, kLoopback, listener.port, 2000));
  const int peer = ::accept(listener.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);

  EXPECT_EQ(net.send(s, "ping", 4), 4);
  char got[8] = {};
  ASSERT_EQ(::recv(peer, got, sizeof got, 0), 4);
  EXPECT_EQ(std::string(got, 4), "ping");

  ASSERT_EQ(::send(peer, "pong!", 5, 0), 5);
  EXPECT_EQ(net.waitReadable(s, 2000), 1);
  char back[8] = {};
  EXPECT_EQ(net.receive(s, back, sizeof back), 5);
  EXPECT_EQ(std::string(back, 5), "pong!");

  ::close(peer);
  EXPECT_EQ(net.receive(s, back, sizeof back), 0);  // the peer closed
  net.close(s);
}

TEST(PosixNet, ShutdownFromAnotherThreadEndsABlockedReceive) {
  Listener listener;
  PosixNet net;
  NetSocket s = net.open();
  ASSERT_TRUE(net.connect(s, kLoopback, listener.port, 2000));
  const int peer = ::accept(listener.fd, nullptr, nullptr);
  Event ended;
  int result = 99;
  std::thread receiver([&] {
    char buffer[16];
    result = net.receive(s, buffer, sizeof buffer);
    ended.set();
  });
  EXPECT_FALSE(ended.wait(50));  // nothing was sent: still blocked
  net.shutdown(s);
  EXPECT_TRUE(ended.wait(5000));
  receiver.join();
  EXPECT_LE(result, 0);
  net.close(s);
  ::close(peer);
}

TEST(PosixNet, RefusedConnectionFails) {
  uint16_t port;
  { Listener closedAgain; port = closedAgain.port; }  // nobody listens there any more
  PosixNet net;
  NetSocket s = net.open();
  EXPECT_FALSE(net.connect(s, kLoopback, port, 2000));
  net.close(s);
}

TEST(PosixNet, ResolvesLocalhost) {
  PosixNet net;
  uint32_t ip = 0;
  ASSERT_TRUE(net.resolve("127.0.0.1", ip));
  EXPECT_EQ(ip, kLoopback);
}

TEST(Event, WaitsUntilSetAndStaysSet) {
  Event event;
  EXPECT_FALSE(event.isSet());
  std::thread setter([&] { event.set(); });
  EXPECT_TRUE(event.wait(5000));
  setter.join();
  EXPECT_TRUE(event.isSet());  // manual reset: stays signalled
}

}  // namespace
