#include "discovery/list_query.h"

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
  } else if (net.send(s, kListRequest, int(kListRequestSize)) <= 0 || net.waitReadable(s, kListAnswerWaitMs) != 1) {
    status = ListQueryStatus::CommunicationFailed;
  } else {
    received = net.receive(s, answer, int(kListAnswerSize));
    if (received <= 0 || received > int(kListAnswerSize)) status = ListQueryStatus::CommunicationFailed;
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
