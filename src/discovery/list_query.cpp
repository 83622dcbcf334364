#include "discovery/list_query.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "discovery/ipv4_text.h"

namespace {

bool findAddress(Net& net, const char* host, uint32_t& ip) {
  ip = parseInetAddr(host);
  if (ip != kInaddrNone) return true;
  for (int i = 0; i < kHostLookups; ++i)
    if (net.resolve(host, ip)) return true;
  return false;
}

// The answer as it comes, in as many receives as it takes: until the server closes, the buffer is
// full, nothing more comes for kListQuietMs, or the time for the answer is up. False when nothing
// came at all.
bool receiveAnswer(Net& net, NetSocket s, uint8_t* answer, int& received) {
  using namespace std::chrono;
  const auto until = steady_clock::now() + milliseconds(kListAnswerWaitMs);
  if (net.waitReadable(s, kListAnswerWaitMs) != 1) return false;
  received = 0;
  for (;;) {
    const int n = net.receive(s, answer + received, int(kListAnswerSize) - received);
    if (n <= 0 || n > int(kListAnswerSize) - received) break;
    received += n;
    if (received == int(kListAnswerSize)) break;
    const auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
    if (left <= 0) break;
    if (net.waitReadable(s, uint32_t(std::min<long long>(left, kListQuietMs))) != 1) break;
  }
  return received > 0;
}

// Steps 2 to 7 on a started library: the status of the step that failed, or Ok with the answer.
ListQueryStatus ask(Net& net, const char* host, uint16_t port, uint8_t* answer, int& received) {
  const NetSocket s = net.open();
  if (s == kNoSocket) return ListQueryStatus::InitFailed;
  ListQueryStatus status = ListQueryStatus::Ok;
  uint32_t ip = 0;
  if (!findAddress(net, host, ip)) {
    status = ListQueryStatus::HostNotFound;
  } else if (!net.connect(s, ip, port, kListConnectWaitMs)) {
    status = ListQueryStatus::ConnectFailed;
  } else if (net.send(s, kListRequest, int(kListRequestSize)) <= 0 || !receiveAnswer(net, s, answer, received)) {
    status = ListQueryStatus::CommunicationFailed;
  }
  net.close(s);
  return status;
}

}  // namespace

ListQueryStatus queryListServer(Net& net, const char* host, uint16_t port, ServerTable& table) {
  if (!net.start()) return ListQueryStatus::InitFailed;
  uint8_t answer[kListAnswerSize];
  int received = 0;
  const ListQueryStatus status = ask(net, host, port, answer, received);
  if (status == ListQueryStatus::Ok) parseServerList(answer, size_t(received), table);
  net.stop();
  return status;
}

bool listQueryMessage(ListQueryStatus status, const char* host, char (&out)[kListMessageSize]) {
  switch (status) {
    case ListQueryStatus::InitFailed:
      std::snprintf(out, sizeof out, "%s", "could not initialize communication to list server");
      return true;
    case ListQueryStatus::ConnectFailed:
      std::snprintf(out, sizeof out, "%s", "could not connect to list server");
      return true;
    case ListQueryStatus::CommunicationFailed:
      std::snprintf(out, sizeof out, "%s", "communication to list server failed");
      return true;
    case ListQueryStatus::HostNotFound:
      std::snprintf(out, sizeof out, "could not find host \"%s\"", host);
      return true;
    case ListQueryStatus::Ok:
      break;
  }
  out[0] = 0;
  return false;
}
