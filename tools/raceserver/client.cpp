/*
 * Serves one accepted socket: it checks the login, answers with a status frame when a status is
 * forced, the login is refused or the server is full, and otherwise runs a RaceStream until the
 * client leaves or the server stops. RaceStream plans a meeting with planMeeting, then in 20 ms
 * ticks sends each session's timing records and motion messages as their time passes, moves from
 * session to session, and starts a fresh meeting after the last. The fault options bend this path:
 * junk before the greeting, a chat flood, a frame that never completes, a reset mid-frame, an
 * early close or a change of track. All writes go through one Connection, whose wait() also drains
 * input and notices the client leaving.
 */
#include "client.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "connection.h"
#include "race_plan.h"
#include "wire.h"

namespace {

using Clock = std::chrono::steady_clock;

// Set once during static initialisation and shared by every connection, so the server times of
// different clients count from the same instant.
const Clock::time_point kServerStart = Clock::now();

// The server's clock as the motion messages carry it: milliseconds since the server started.
uint32_t serverMs(Clock::time_point t) {
  // The count is cut to 32 bits.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t - kServerStart).count());
}

uint32_t msSince(Clock::time_point start, Clock::time_point now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
  // A negative difference is clamped to 0, so an instant before `start` counts as no time at all.
  return ms > 0 ? static_cast<uint32_t>(ms) : 0;
}

constexpr char kLoginPrefix[] = "Zaeiyv alquftm:";
constexpr size_t kLoginPrefixSize = sizeof kLoginPrefix - 1;
// The refusal in readLogin fires once the received text is longer than this, which a prefix plus a
// password of up to 256 characters never reaches.
constexpr size_t kMaxLogin = kLoginPrefixSize + 256;
constexpr int kLoginTimeoutMs = 10000;
constexpr int kTickMs = 20;
constexpr uint32_t kChatEveryMs = 20000;
constexpr uint32_t kAbsoluteEvery = 5;  // every fifth motion message starts with absolute codes
constexpr char kMissingTrack[] = "nosuchtrack";
constexpr size_t kJunkBlock = 64 * 1024;
constexpr int kFloodBatch = 500;  // frames per write of a flood

// Junk without a frame in it: pseudo-random bytes that never hold an 'o', so never the magic
// "Kervio", with a near-magic "Kervi" now and then that a reader must step over byte by byte.
void fillJunk(uint8_t* out, size_t size, uint32_t& state) {
  for (size_t i = 0; i < size; ++i) {
    // The state persists across calls, so each later block of a long junk run differs from the one
    // before.
    state = state * 1103515245u + 12345u;
    const uint8_t b = static_cast<uint8_t>(state >> 16);
    out[i] = b == 'o' ? 'O' : b;
  }
  // Near-magic copies sit at offsets 100, 1097, 2094 and so on, each 997 bytes apart; a block
  // shorter than 105 bytes gets none.
  for (size_t at = 100; at + 5 <= size; at += 997) std::memcpy(out + at, "Kervi", 5);
}

// The header of a driver frame that claims 255 words, and the first words of a driver item; the
// rest of the 1020 bytes never comes.
wire::Bytes overlongStart() {
  const uint8_t start[] = {'K', 'e', 'r', 'v', 'i', 'o', wire::kDrivers, 255,  // 8 + 1020 bytes claimed
                           'O', 'v', 'e', 'r', 0,   'l', 'o', 'n',  'g', 0, 1, 3, 0, 0, 0, 0};
  return wire::Bytes(start, start + sizeof start);
}

enum class Login { Accepted, Refused, Gone };

// Reads the login up to its NUL byte. Anything else than the prefix and the password, a login
// longer than any password allows, or none within 10 seconds is refused.
Login readLogin(int fd, const std::string& password) {
  std::string got;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kLoginTimeoutMs);
  // Each poll waits at most 100 ms, so a stop request is noticed while a slow client is still
  // typing.
  while (!gStop.load()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Login::Refused;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    if (ready < 0 && errno != EINTR) return Login::Gone;
    if (ready <= 0) continue;
    char c = 0;
    // One byte per recv, so nothing the client sends after the NUL is consumed here.
    const ssize_t n = recv(fd, &c, 1, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return Login::Gone;
    if (n < 0) continue;
    // The whole text must equal the prefix followed by the password exactly; any other text,
    // including a prefix with the wrong password, is refused.
    if (c == 0) return got == kLoginPrefix + password ? Login::Accepted : Login::Refused;
    got.push_back(c);
    if (got.size() > kMaxLogin) return Login::Refused;
  }
  return Login::Gone;
}

const char* const kChatTexts[] = {
    "pit lane is open",
    "race control: this is a long message to show how the chat window wraps a text that does not fit "
    "on one line. Track limits are watched in every corner, cars that leave the road lose the lap, and "
    "the pit lane speed limit is 60. Enjoy the race!",
    "yellow flag in sector 2",
    "nice move into the hairpin",
    "green flag, track clear",
};
// Number of chat texts; chat lines cycle through them, so the sixth chat repeats the first.
constexpr size_t kChatCount = sizeof kChatTexts / sizeof kChatTexts[0];

// The race stream of one logged-in client: its own run of meetings from the moment it joined.
class RaceStream {
 public:
  // Starts on the first served track under the configured name; the stream holds references, so
  // the connection, config and tracks must outlive it.
  RaceStream(Connection& conn, const ServerConfig& config, const ServedTracks& tracks)
      : conn_(conn), config_(config), tracks_(tracks), profile_(&tracks.first), track_(config.track) {}

  // The order is fixed: optional junk, server name, race setup, the first meeting's drivers and
  // timing reset, the welcome chat, an optional flood, and only then the timed loop. `joined` is
  // taken after the junk, so the time-based faults count from the end of the junk.
  void run() {
    if (config_.junkBytes > 0 && !sendJunk(config_.junkBytes)) return;
    const Clock::time_point joined = Clock::now();
    if (!conn_.send(wire::serverNameFrame(config_.name))) return;
    // With missingTrack the setup names a track that the viewer is not expected to have, while the
    // stream keeps simulating the real one.
    if (!conn_.send(wire::raceSetupFrame(config_.missingTrack ? kMissingTrack : track_, config_.carSet))) return;
    if (!startMeeting()) return;
    if (!conn_.send(wire::chatFrame("welcome to " + config_.name))) return;
    if (config_.flood > 0 && !flood(config_.flood)) return;
    if (config_.overlong) {
      // The frame never completes: the stream stays quiet until the connection ends.
      const wire::Bytes start = overlongStart();
      if (!conn_.sendPatiently(start.data(), start.size())) return;
      while (conn_.wait(kTickMs))
        if (config_.closeAfter >= 0 && msSince(joined, Clock::now()) >= static_cast<uint32_t>(config_.closeAfter * 1000))
          return;
      return;
    }
    // The first periodic chat comes 20 seconds after joining, then every 20 seconds.
    nextChat_ = joined + std::chrono::milliseconds(kChatEveryMs);
    bool trackChanged = false;
    while (conn_.wait(kTickMs)) {
      const Clock::time_point now = Clock::now();
      // Checked before every other timed event, so a reset wins over a close or track change set
      // for the same second. Only the first half of a chat frame is written, e.g. 20 of 40 bytes,
      // before the reset.
      if (config_.resetMidFrame >= 0 && msSince(joined, now) >= static_cast<uint32_t>(config_.resetMidFrame * 1000)) {
        const wire::Bytes cut = wire::chatFrame("this frame is cut short by a reset");
        conn_.sendPatiently(cut.data(), cut.size() / 2);
        conn_.reset();
        return;
      }
      // A server that ends a healthy connection: the socket closes when the stream returns.
      if (config_.closeAfter >= 0 && msSince(joined, now) >= static_cast<uint32_t>(config_.closeAfter * 1000)) return;
      // Fires at most once per connection and only when a second track was loaded; the continue
      // skips this tick's sendDue since changeTrack already started a new meeting.
      if (config_.changeTrackAfter >= 0 && !trackChanged && tracks_.hasSecond &&
          msSince(joined, now) >= static_cast<uint32_t>(config_.changeTrackAfter * 1000)) {
        trackChanged = true;
        if (!changeTrack()) return;
        continue;
      }
      if (!sendDue(now)) return;
      if (now >= nextChat_) {
        // chatIndex_ grows without bound; the modulo keeps the index in range.
        if (!conn_.send(wire::chatFrame(kChatTexts[chatIndex_++ % kChatCount]))) return;
        nextChat_ += std::chrono::milliseconds(kChatEveryMs);
      }
    }
  }

 private:
  // Relies on sessionIndex_ naming an existing session of plan_.
  const SessionPlan& session() const { return plan_.sessions[sessionIndex_]; }

  bool sendJunk(uint64_t count) {
    std::vector<uint8_t> block(kJunkBlock);
    // A fixed seed, so every connection receives the same junk bytes. For 100000 bytes the loop
    // writes 65536 and then 34464.
    uint32_t state = 12345;
    while (count > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(count, block.size()));
      fillJunk(block.data(), n, state);
      if (!conn_.sendPatiently(block.data(), n)) return false;
      count -= n;
    }
    return true;
  }

  // Numbered chat lines, as many frames at a time as the socket takes.
  bool flood(int frames) {
    wire::Bytes batch;
    for (int i = 1; i <= frames; ++i) {
      const wire::Bytes f = wire::chatFrame("flood line " + std::to_string(i) + " of " + std::to_string(frames));
      batch.insert(batch.end(), f.begin(), f.end());
      // Frames collect until every 500th frame or the last one; for 1200 frames the writes happen
      // after frames 500, 1000 and 1200.
      if (i % kFloodBatch != 0 && i != frames) continue;
      if (!conn_.sendPatiently(batch.data(), batch.size())) return false;
      batch.clear();
    }
    return true;
  }

  bool startMeeting() {
    // A copy, so the configured seed stays as set; the first meeting uses seed + 0, the second
    // seed + 1, and every connection repeats that sequence.
    MeetingOptions options = config_.meeting;
    options.seed += meetingIndex_++;
    plan_ = planMeeting(options, *profile_);
    sessionIndex_ = 0;
    for (const wire::Bytes& f : wire::driverFrames(plan_.drivers))
      if (!conn_.send(f)) return false;
    return startSession();
  }

  bool startSession() {
    // Session time, timing records and motion seconds all restart from zero here.
    sessionStart_ = Clock::now();
    nextRecord_ = 0;
    nextSecond_ = 0;
    const SessionPlan& s = session();
    // Only the first frame of the batch is sent, as one reset record is expected to fit in one
    // frame.
    if (!conn_.send(wire::timingFrames({wire::timingReset(s.race)}).front())) return false;
    // E.g. "race on monza: 10 cars, 240 seconds"; the length is truncated to whole seconds.
    const std::string text = std::string(s.race ? "race" : "training") + " on " + track_ + ": " +
                             std::to_string(plan_.drivers.size()) + " cars, " +
                             std::to_string(s.lengthMs / 1000) + " seconds";
    return conn_.send(wire::chatFrame(text));
  }

  bool changeTrack() {
    profile_ = &tracks_.second;
    track_ = config_.secondTrack;
    // The viewer forgets every car's last position with the new track, so motion starts afresh.
    motion_.forgetAll();
    if (!conn_.send(wire::raceSetupFrame(track_, config_.carSet))) return false;
    return startMeeting();
  }

  bool sendDue(Clock::time_point now) {
    const uint32_t elapsed = msSince(sessionStart_, now);
    const SessionPlan& s = session();
    std::vector<wire::TimingRecord> due;
    // Records due by now are sent in a batch; the cap at the session length keeps any record
    // stamped after the session end from ever being sent.
    while (nextRecord_ < s.records.size() && s.records[nextRecord_].ms <= std::min(elapsed, s.lengthMs))
      due.push_back(s.records[nextRecord_++].record);
    for (const wire::Bytes& f : wire::timingFrames(due))
      if (!conn_.send(f)) return false;
    // Each second's four samples go out once that second has passed.
    while ((nextSecond_ + 1) * 1000 <= elapsed && nextSecond_ * 4 < s.samples.size()) {
      if (!conn_.send(motionFrame(nextSecond_))) return false;
      logMotionSent(serverMs(sessionStart_) + nextSecond_ * 1000);
      ++nextSecond_;
    }
    // The session ends after its length; the next one starts at once, and after the last session a
    // new meeting begins, so the stream never runs out.
    if (elapsed < s.lengthMs) return true;
    if (++sessionIndex_ < plan_.sessions.size()) return startSession();
    if (!conn_.send(wire::chatFrame("meeting over, the next one starts now"))) return false;
    return startMeeting();
  }

  void logMotionSent(uint32_t serverTime) {
    if (config_.motionLog.empty()) return;
    const auto wallUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    // The file is opened and closed for every line, so each line is on disk before the next motion
    // message is sent.
    if (FILE* f = std::fopen(config_.motionLog.c_str(), "a")) {
      std::fprintf(f, "%lld %u\n", static_cast<long long>(wallUs.count()), serverTime);
      std::fclose(f);
    }
  }

  wire::Bytes motionFrame(uint32_t second) {
    const SessionPlan& s = session();
    // Slots of cars missing from a sample stay zero-initialised.
    wire::CarSample subFrames[4][32] = {};
    for (uint32_t k = 0; k < 4; ++k) {
      // The last second may have fewer than four samples; missing ones repeat the last sample,
      // e.g. with 22 samples second 5 uses indices 20, 21, 21, 21.
      const size_t index = std::min<size_t>(second * 4 + k, s.samples.size() - 1);
      const std::vector<CarView>& cars = s.samples[index];
      // Masking keeps the index inside the 32 slots whatever slot a car reports.
      for (const CarView& car : cars) subFrames[k][car.slot & 31] = wire::carSample(car.trackPos, car.lateral, car.onTrack);
    }
    const uint32_t serverTime = serverMs(sessionStart_) + second * 1000;
    // The message counter runs across sessions and meetings, so messages 0, 5, 10 and so on start
    // with absolute codes.
    return motion_.encode(serverTime, plan_.mask, subFrames, motionMessages_++ % kAbsoluteEvery == 0);
  }

  Connection& conn_;
  const ServerConfig& config_;
  const ServedTracks& tracks_;
  // Points into tracks_, at the first profile until changeTrack switches it to the second.
  const TrackProfile* profile_;
  std::string track_;
  wire::MotionEncoder motion_;
  MeetingPlan plan_;
  uint32_t meetingIndex_ = 0;
  size_t sessionIndex_ = 0;
  // Taken in startSession; all session-relative times are measured from it.
  Clock::time_point sessionStart_;
  size_t nextRecord_ = 0;
  uint32_t nextSecond_ = 0;
  uint32_t motionMessages_ = 0;
  Clock::time_point nextChat_;
  size_t chatIndex_ = 0;
};

}  // namespace

void serveClient(int fd, const ServerConfig& config, const ServedTracks& tracks, std::atomic<int>& activeClients) {
  Connection conn(fd, config);
  // A silent server never reads the login and never writes; it only drains input until the client
  // leaves or the server stops.
  if (config.silent) {
    while (conn.wait(kTickMs)) {
    }
    return;
  }
  const Login login = readLogin(fd, config.password);
  if (login == Login::Gone) return;
  // A forced status answers every login that arrived, accepted or refused, and closes.
  if (config.status >= 0) {
    conn.send(wire::statusFrame(static_cast<uint8_t>(config.status)));
    return;
  }
  if (login == Login::Refused) {
    conn.send(wire::statusFrame(1));
    return;
  }
  // fetch_add returns the count before this client; with maxClients 8 the ninth client sees 8,
  // undoes its increment and gets status 2. With maxClients 0 every login is turned away.
  if (activeClients.fetch_add(1) >= config.maxClients) {
    activeClients.fetch_sub(1);
    conn.send(wire::statusFrame(2));
    return;
  }
  // The Connection closes the socket when serveClient returns.
  RaceStream(conn, config, tracks).run();
  activeClients.fetch_sub(1);
}
