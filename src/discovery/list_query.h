#pragma once
// The list-server query: one TCP request, its answer read until it is whole, cut into the table.
#include <cstddef>
#include <cstdint>

#include "discovery/server_table.h"
#include "platform/net.h"

enum class ListQueryStatus : int {
  Ok = 0,
  CommunicationFailed = 1,
  ConnectFailed = 2,
  InitFailed = 3,
  HostNotFound = 4,
};

constexpr char kListRequest[] = "Kervio get server list";  // sent with its terminator: 23 bytes
constexpr size_t kListRequestSize = sizeof kListRequest;
constexpr size_t kListAnswerSize = 4747;      // the answer is read up to this much
constexpr uint32_t kListAnswerWaitMs = 5000;  // how long the whole answer may take
constexpr uint32_t kListQuietMs = 500;        // a pause this long ends an answer the server keeps open
constexpr uint32_t kListConnectWaitMs = 6000;
constexpr int kHostLookups = 3;

// Asks the list server at `host` (dotted address, or else a host name looked up at most 3 times)
// and `port`. On Ok the table holds the answer's servers in arrival order; on any failure it keeps
// what it held. The status names the step that failed.
ListQueryStatus queryListServer(Net& net, const char* host, uint16_t port, ServerTable& table);

constexpr size_t kListMessageSize = 100;
// The message for a failed query ("could not find host \"<host>\"" and the others); false for Ok.
bool listQueryMessage(ListQueryStatus status, const char* host, char (&out)[kListMessageSize]);

// Shown when the server list opens without a stored list-server address.
constexpr const char* kNoListServerMessage =
    "you need to set the address of the server to use this feature\nGo to 'Options-->List Server...'";
