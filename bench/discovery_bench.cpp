// Server discovery: cutting and sorting the largest list-server answer, examining a link, and
// promoting a server in a full history held in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/memory_settings.h"
#include "discovery/ipv4_text.h"
#include "discovery/link.h"
#include "discovery/list_query.h"
#include "discovery/server_history.h"
#include "discovery/server_table.h"
#include "writers/list_answer_writer.h"

namespace {

// 107 records of 44 bytes with names in falling order: 4708 bytes, cut to one receive's 4747.
std::vector<uint8_t> largestAnswer() {
  std::vector<listanswer::RaceServer> servers;
  for (int i = 0; i < 107; ++i) {
    listanswer::RaceServer s;
    s.name = "server " + std::to_string(9000 - i) + " of the list";
    s.track = "track folder 16c";
    servers.push_back(s);
  }
  std::vector<uint8_t> bytes = listanswer::answer(servers);
  // The writer's answer is cut only when it is longer than kListAnswerSize; a shorter answer is
  // passed whole.
  if (bytes.size() > kListAnswerSize) bytes.resize(kListAnswerSize);
  return bytes;
}

void BM_ParseAndSortLargestAnswer(benchmark::State& state) {
  const std::vector<uint8_t> bytes = largestAnswer();
  // Static, so the table is built once per process and every iteration parses into the same table
  // before sorting it.
  static ServerTable table;
  for (auto _ : state) {
    parseServerList(bytes.data(), bytes.size(), table);
    sortServerTable(table);
    benchmark::DoNotOptimize(table.count);
  }
  // Throughput is counted as the answer's size times the iterations, so the report shows bytes of
  // answer per second.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseAndSortLargestAnswer);

void BM_ParseLink(benchmark::State& state) {
  // The link is given with its surrounding double quotes, so the parse covers them as well.
  const char* link = "\"kervo://192.168.100.200:32001/pw=a password of some length/\"";
  for (auto _ : state) benchmark::DoNotOptimize(parseLinkArgument(link).kind);
}
BENCHMARK(BM_ParseLink);

void BM_PromoteInFullHistory(benchmark::State& state) {
  MemorySettings settings;
  settings.keyExists = true;
  ServerHistory history;
  for (uint8_t i = 1; i <= 10; ++i) promoteServer(settings, history, ipFromOctets(10, 0, 0, i), 32001);
  uint8_t next = 0;
  for (auto _ : state) {
    const HistoryMenuUpdate update = promoteServer(settings, history, ipFromOctets(10, 0, 1, next++ % 12), 32001);
    benchmark::DoNotOptimize(update.count);
  }
}
BENCHMARK(BM_PromoteInFullHistory);

}  // namespace

BENCHMARK_MAIN();
