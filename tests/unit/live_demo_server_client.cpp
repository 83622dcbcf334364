/*
 * Runs the race server as a child process and reads its stream the way a viewer does.
 * ServerProcess spawns the program with --port 0 and --port-file, then polls that file until a
 * port appears or the child exits; stop() sends SIGTERM and falls back to SIGKILL. StreamClient
 * connects over loopback and sends a login. Its next() gathers bytes in buffer_ through fill(),
 * finds the six-byte magic again after junk, and cuts out frames whose length byte counts
 * four-byte words. framesBeforeMotion and shortString build on next() and on raw payloads.
 */
#include "live_demo_server_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace demo_server {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, so a passed deadline gives poll a zero timeout rather than a negative one, which
// would wait forever.
int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The exit status once the process ended within `timeoutMs`: its exit code, or -2 after a signal;
// -1 while it still runs.
int waitExit(pid_t pid, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (msLeft(deadline) > 0);
  return -1;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& program, std::vector<std::string> args, const std::string& portFile) {
  args.insert(args.begin(), program);
  for (const char* extra : {"--port", "0", "--port-file"}) args.emplace_back(extra);
  args.push_back(portFile);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change until posix_spawn has run.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The server's greeting line stays out of the test output; its errors still show.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // posix_spawn does not search PATH, so program must be a path.
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    return;
  }
  // A port in 1..65535 means the server listens. On timeout port_ stays 0 while pid_ stays set, so
  // stop() still ends the process.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (msLeft(deadline) > 0) {
    std::ifstream in(portFile);
    unsigned port = 0;
    if (in >> port && port > 0 && port < 65536) {
      port_ = static_cast<uint16_t>(port);
      return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;  // it ended without listening
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

ServerProcess::~ServerProcess() { stop(); }

int ServerProcess::stop() {
  // Later calls return the status saved by the first; a failed spawn returns the default -2.
  if (pid_ <= 0) return exitStatus_;
  kill(pid_, SIGTERM);
  exitStatus_ = waitExit(pid_, 10000);
  // -1 means it still ran after 10 s: it is killed, reaped for up to 5 s, and reported as -2.
  if (exitStatus_ == -1) {
    kill(pid_, SIGKILL);
    waitExit(pid_, 5000);
    exitStatus_ = -2;
  }
  pid_ = -1;
  return exitStatus_;
}

StreamClient::~StreamClient() {
  if (fd_ >= 0) close(fd_);
}

bool StreamClient::login(uint16_t port, const std::string& password) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  const std::string hello = "Zaeiyv alquftm:" + password + std::string(1, '\0');
  // MSG_NOSIGNAL turns a closed peer into a send error instead of SIGPIPE.
  return send(fd_, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size());
}

bool StreamClient::fill(int timeoutMs) {
  if (closed || fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // A timeout or poll error leaves closed false: nothing has arrived yet.
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  uint8_t chunk[2048];
  const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
  if (n <= 0) {
    closed = true;
    // reset tells an aborted connection (ECONNRESET) from an orderly end (n == 0).
    reset = n < 0 && errno == ECONNRESET;
    return false;
  }
  received += static_cast<size_t>(n);
  buffer_.insert(buffer_.end(), chunk, chunk + n);
  return true;
}

bool StreamClient::next(Frame& frame, int timeoutMs) {
  static const uint8_t kMagic[6] = {'K', 'e', 'r', 'v', 'i', 'o'};
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t start = 0;
    while (start + 6 <= buffer_.size() && std::memcmp(buffer_.data() + start, kMagic, 6) != 0) ++start;
    // With no magic found, all but the last five bytes are skipped: 100 junk bytes skip 95, since
    // a magic split across reads may start in the five kept.
    if (start + 6 > buffer_.size()) {
      // Keep the last five bytes: they may be the start of a magic.
      const size_t keep = std::min<size_t>(buffer_.size(), 5);
      start = buffer_.size() - keep;
    }
    skipped += start;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start));
    if (buffer_.size() >= 8 && std::memcmp(buffer_.data(), kMagic, 6) == 0) {
      // Byte 7 counts payload words, e.g. 3 gives 8 + 12 = 20 bytes. An incomplete frame stays at
      // the front of buffer_, where pending() shows it.
      const size_t length = 8 + 4 * size_t{buffer_[7]};
      if (buffer_.size() >= length) {
        frame.type = buffer_[6];
        frame.raw.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
        frame.payload.assign(frame.raw.begin() + 8, frame.raw.end());
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
        return true;
      }
    }
    // Each round reads with the time left; a timeout or close ends the search and keeps the
    // partial frame.
    if (!fill(msLeft(deadline))) return false;
  }
}

bool StreamClient::readToEnd(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!closed && msLeft(deadline) > 0) fill(msLeft(deadline));
  return closed;
}

std::string shortString(const std::vector<uint8_t>& bytes, size_t& pos) {
  std::string s;
  // At most 16 bytes are read. A NUL is consumed but not stored, so a 16-byte name without a NUL
  // leaves pos right after it.
  for (size_t i = 0; i < 16 && pos < bytes.size(); ++i) {
    const uint8_t c = bytes[pos++];
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

std::vector<Frame> framesBeforeMotion(StreamClient& client, size_t limit) {
  constexpr uint8_t kMotionType = 2;
  std::vector<Frame> frames;
  Frame f;
  // The motion frame is kept before stopping. The loop also ends when next fails, so fewer frames
  // may come back.
  while (frames.size() < limit && client.next(f)) {
    frames.push_back(f);
    if (f.type == kMotionType) break;
  }
  return frames;
}

}  // namespace demo_server
