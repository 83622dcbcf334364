// raceserver: a live race server for the demo and the tests. It serves every client a simulated
// race meeting on a track of a Zem installation. Usage in README.md.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "client.h"
#include "options.h"
#include "track/track.h"
#include "wire.h"

// Set only after the accept loop ends; every connection polls it and winds down.
std::atomic<bool> gStop{false};

namespace {

// The handler only sets this flag; the accept loop reads it every 100 ms and passes the stop on
// through gStop.
volatile std::sig_atomic_t gSignalled = 0;
extern "C" void onSignal(int) { gSignalled = 1; }

// Spare threads beyond --max-clients, for logins that are about to be refused.
constexpr int kSpareThreads = 4;

// A thread sets `done` as its last step, so the accept loop can join finished threads without ever
// blocking on a live one.
struct Worker {
  std::thread thread;
  std::atomic<bool> done{false};
};

bool loadProfile(const ServerConfig& c, const std::string& name, TrackProfile& out) {
  auto track = Track::load(c.zem.c_str(), name.c_str());
  if (!track || !track->available()) {
    std::fprintf(stderr, "raceserver: track %s not found under %s\n", name.c_str(), c.zem.c_str());
    return false;
  }
  out = TrackProfile::fromTrack(*track);
  // Tracks whose race length is below 10 are refused at start-up rather than served.
  if (out.lengthRace < 10) {
    std::fprintf(stderr, "raceserver: track %s is too short\n", name.c_str());
    return false;
  }
  return true;
}

// With port 0 the system picks a free port; getsockname reads the real port back into `port`.
int listenOn(const ServerConfig& c, uint16_t& port, int backlog) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(c.port));
  if (inet_pton(AF_INET, c.bind.c_str(), &addr.sin_addr) != 1) {
    std::fprintf(stderr, "raceserver: bad address %s\n", c.bind.c_str());
    return -1;
  }
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  const int on = 1;
  // Lets a restarted server bind its port again at once.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::perror("raceserver: listen");
    close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// Written under another name and renamed, so that a reader never sees half a number.
bool writePortFile(const std::string& path, uint16_t port) {
  // The rename replaces the file in one step, so a reader sees either no file or the whole number.
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return false;
  const bool ok = std::fprintf(f, "%u\n", port) > 0;
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

// --stalled: the server's own connections fill its accept queue, which it never empties, so a
// client's connect is not answered at all. Connects until one stays unanswered; the sockets stay
// open for the server's lifetime.
std::vector<int> fillAcceptQueue(uint16_t port) {
  std::vector<int> fillers;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  // At most eight filler connects. One that completes at once is counted and the next follows; one
  // still pending after 300 ms means the queue is full, and filling stops.
  for (int i = 0; i < 8; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    fillers.push_back(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 300) == 0) break;
  }
  return fillers;
}

// Past the thread bound a client is refused at once, as one too many.
void refuseNow(int fd) {
  const wire::Bytes status = wire::statusFrame(2);
  // MSG_DONTWAIT, so a client that reads nothing cannot hold up the accept loop.
  send(fd, status.data(), status.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(fd, SHUT_WR);
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  ServerConfig config;
  if (!parseOptions(argc, argv, config)) return usage();
  ServedTracks tracks;
  if (!loadProfile(config, config.track, tracks.first)) return 1;
  if (config.changeTrackAfter >= 0) {
    // With no second track named, the first other track folder by name is used.
    if (config.secondTrack.empty()) config.secondTrack = findOtherTrack(config.zem, config.track);
    if (config.secondTrack.empty()) {
      std::fprintf(stderr, "raceserver: --change-track-after needs a second track under %s\n", config.zem.c_str());
      return 1;
    }
    if (!loadProfile(config, config.secondTrack, tracks.second)) return 1;
    tracks.hasSecond = true;
  }

  // A write to a client that has gone then fails with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  uint16_t port = 0;
  // A backlog of 0 with --stalled, so few filler connections fill the queue.
  const int listener = listenOn(config, port, config.stalled ? 0 : 16);
  if (listener < 0) return 1;
  std::vector<int> fillers;
  if (config.stalled) fillers = fillAcceptQueue(port);
  if (!config.portFile.empty() && !writePortFile(config.portFile, port)) {
    std::fprintf(stderr, "raceserver: cannot write %s\n", config.portFile.c_str());
    close(listener);
    return 1;
  }
  std::printf("raceserver: %s on %s:%u, track %s\n", config.name.c_str(), config.bind.c_str(), port,
              config.track.c_str());
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  std::atomic<int> activeClients{0};
  std::list<std::unique_ptr<Worker>> workers;
  // With the default 8 clients up to 12 threads run; the 4 spare ones carry logins that
  // serveClient then refuses with a status frame.
  const size_t maxThreads = static_cast<size_t>(config.maxClients + kSpareThreads);
  while (!gSignalled) {
    if (config.durationSeconds > 0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(config.durationSeconds))
      break;
    // Finished threads are joined and dropped on every pass, so the count below covers only live
    // threads.
    workers.remove_if([](const std::unique_ptr<Worker>& w) {
      if (!w->done.load()) return false;
      w->thread.join();
      return true;
    });
    if (config.stalled) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    pollfd p{listener, POLLIN, 0};
    // The 100 ms poll lets the loop notice a signal or the end of the duration.
    if (poll(&p, 1, 100) <= 0) continue;
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    if (workers.size() >= maxThreads) {
      refuseNow(fd);
      continue;
    }
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    // The referenced locals live until the joins at the end of main, which every thread passes
    // before they go.
    w->thread = std::thread([fd, w, &config, &tracks, &activeClients] {
      serveClient(fd, config, tracks, activeClients);
      w->done.store(true);
    });
    workers.push_back(std::move(worker));
  }
  // Set before the listener closes and the threads are joined, so each connection's wait or pause
  // returns and the joins finish.
  gStop.store(true);
  for (const int fd : fillers) close(fd);
  close(listener);
  for (auto& w : workers) w->thread.join();
  return 0;
}
