// listserver: a demo list server on TCP for the demo and the tests. It answers the request
// "Kervio get server list" (with its terminator) with one record per race server given on the
// command line and a closing 0 byte, and can misbehave on purpose. Usage in README.md.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// The answer writer is the writers library's, shared with the unit tests and the fuzz seeds.
#include "writers/list_answer_writer.h"

namespace {

constexpr char kRequest[] = "Kervio get server list";  // and its terminator
constexpr int kRequestSize = sizeof kRequest;
constexpr int kSplitHoldMs = 2000;  // --split: how long the rest waits for the client to go

enum class Fault { None, Silent, Close };

struct Options {
  std::string address = "127.0.0.1";
  long port = 32002;
  std::string portFile;
  long durationS = 60;
  Fault fault = Fault::None;
  long splitAt = -1;  // bytes in the first packet; -1: one packet
  long pieces = 1;    // --pieces: writes the answer is sent in
  long pauseMs = 200;  // --pause: between two of those writes
  std::vector<listanswer::RaceServer> servers;
};

int usage() {
  std::fprintf(stderr,
               "usage: listserver [--server NAME,TRACK,IP,PORT]... [--address A] [--port N] [--port-file PATH]\n"
               "                  [--duration S] [--split BYTES | --pieces N [--pause MS] | --silent | --close]\n");
  return 2;
}

bool number(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == 0 && out >= lo && out <= hi;
}

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--silent") {
      o.fault = Fault::Silent;
    } else if (arg == "--close") {
      o.fault = Fault::Close;
    } else if (!value) {
      return false;
    } else if (arg == "--server") {
      listanswer::RaceServer s;
      if (!listanswer::parseServerOption(value, s)) return false;
      o.servers.push_back(s);
      ++i;
    } else if (arg == "--address") {
      o.address = value;
      ++i;
    } else if (arg == "--port") {
      if (!number(value, 0, 65535, o.port)) return false;
      ++i;
    } else if (arg == "--port-file") {
      o.portFile = value;
      ++i;
    } else if (arg == "--duration") {
      if (!number(value, 1, 86400, o.durationS)) return false;
      ++i;
    } else if (arg == "--split") {
      if (!number(value, 1, 1 << 20, o.splitAt)) return false;
      ++i;
    } else if (arg == "--pieces") {
      if (!number(value, 1, 10000, o.pieces)) return false;
      ++i;
    } else if (arg == "--pause") {
      if (!number(value, 0, 60000, o.pauseMs)) return false;
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// Written through a temporary file, so a reader never sees a half-written port.
bool writePortFile(const std::string& path, uint16_t port) {
  const std::string temporary = path + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "%u\n", unsigned(port));
  const bool ok = std::fclose(f) == 0;
  return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Waits at most `ms` for the socket to become readable; true when it did.
bool readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) == 1;
}

// Reads the request (it may come in pieces); false when the client sends something else or goes.
bool readRequest(int fd) {
  char got[kRequestSize];
  int have = 0;
  while (have < kRequestSize) {
    if (!readable(fd, 5000)) return false;
    const ssize_t n = ::recv(fd, got + have, size_t(kRequestSize - have), 0);
    if (n <= 0) return false;
    have += int(n);
  }
  return std::memcmp(got, kRequest, kRequestSize) == 0;
}

bool sendAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Holds the connection until the client closes it or `ms` pass.
void holdUntilClosed(int fd, int ms) {
  char sink[256];
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (!readable(fd, int(left.count()) + 1)) continue;
    if (::recv(fd, sink, sizeof sink, 0) <= 0) return;
  }
}

void serve(int fd, const Options& o, const std::vector<uint8_t>& answer) {
  if (!readRequest(fd)) return;
  switch (o.fault) {
    case Fault::Close:
      return;
    case Fault::Silent:
      holdUntilClosed(fd, 30000);
      return;
    case Fault::None:
      break;
  }
  if (o.pieces > 1) {
    // As over a long road: the answer in several writes with pauses between them, each on the wire
    // by itself, so that one receive returns only a part.
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    const size_t pieces = std::min(size_t(o.pieces), answer.size());
    size_t sent = 0;
    for (size_t i = 0; i < pieces; ++i) {
      const size_t end = answer.size() * (i + 1) / pieces;
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(o.pauseMs));
      if (!sendAll(fd, answer.data() + sent, end - sent)) return;
      sent = end;
    }
    return;
  }
  if (o.splitAt < 0 || size_t(o.splitAt) >= answer.size()) {
    sendAll(fd, answer.data(), answer.size());
    return;
  }
  // The first packet now; the rest only when the client is still there after a while, so a client
  // that reads once never sees it and one that reads again does.
  sendAll(fd, answer.data(), size_t(o.splitAt));
  holdUntilClosed(fd, kSplitHoldMs);
  sendAll(fd, answer.data() + o.splitAt, answer.size() - size_t(o.splitAt));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, o)) return usage();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(o.port));
  if (::inet_pton(AF_INET, o.address.c_str(), &a.sin_addr) != 1) return usage();

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  socklen_t length = sizeof a;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 8) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    std::perror("listserver: listen");
    return 1;
  }
  const uint16_t port = ntohs(a.sin_port);
  if (!o.portFile.empty() && !writePortFile(o.portFile, port)) {
    std::perror("listserver: port file");
    return 1;
  }
  std::printf("listserver: %s:%u, %zu servers\n", o.address.c_str(), unsigned(port), o.servers.size());
  std::fflush(stdout);

  const std::vector<uint8_t> answer = listanswer::answer(o.servers);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(o.durationS);
  while (std::chrono::steady_clock::now() < end) {
    if (!readable(listener, 200)) continue;
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    serve(client, o, answer);
    ::close(client);
  }
  ::close(listener);
  return 0;
}
