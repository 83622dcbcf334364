// A live server's byte stream: cut into frames in chunks whose sizes come from the input, every
// frame decoded into an idle session's inbox, one live tick after each chunk (at most 64), then the
// map overlay and the standings drawn. The demo Zem folder has the tracks "ring" and "oval".
#include <algorithm>
#include <atomic>
#include <cstring>

#include "fuzz_support.h"
#include "live/frame_cutter.h"
#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/recording.h"
#include "platform/null_net.h"

namespace {

class SessionSink final : public FrameSink {
 public:
  SessionSink(LiveSession& session, FakeClock& clock) : session_(session), clock_(clock) {}
  void frame(const uint8_t* frame, uint16_t length) override {
    fuzz::check(length >= 8 && length <= FrameCutter::kMaxFrameSize, "frame length within bounds");
    fuzz::check(std::memcmp(frame, "Kervio", 6) == 0, "frame starts with the magic");
    fuzz::check(length == 8 + 4 * frame[7], "frame length matches its word count");
    dispatchFrame(session_.inbox(), frame, length, clock_.tickMs());
  }

 private:
  LiveSession& session_;
  FakeClock& clock_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string zem = fuzz::demoZemFolder();
  NullNet net;
  FakeClock clock(1000);
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env{net, clock, host, zem.c_str(), delay};
  LiveSession session(env, LiveServer{0x0100007F, 4000, ""});
  SessionSink sink(session, clock);
  FrameCutter cutter;

  // Chunk sizes 1..256 from the first byte, varying along the stream.
  uint32_t chunk = data[0];
  int ticks = 0;
  for (size_t at = 1; at < size;) {
    chunk = chunk * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(size - at, (chunk >> 16) % 256 + 1);
    cutter.feed(data + at, n, sink);
    fuzz::check(cutter.buffered() <= FrameCutter::kMaxFrameSize - 1, "at most one partial frame kept");
    at += n;
    if (ticks < 64) {
      session.liveTick();
      ++ticks;
      clock.advance(10);
    }
  }
  for (; ticks < 64 && (session.inbox().chat.fillLevel() != 0 || session.inbox().timing.count() != 0); ++ticks)
    session.liveTick();

  fuzz::check(std::strlen(session.serverName()) < 100, "server name terminated");
  fuzz::check(std::strlen(session.trackName()) <= 16, "track name at most 16 characters");
  fuzz::check(host.messages.size() <= 2, "at most the track message and one outcome");
  if (session.track) {
    fuzz::check(session.track->available(), "a kept track has sections");
    fuzz::exerciseTrack(*session.track);
  }
  RecordingSurface surface;
  session.drawLiveOverlay(surface);
  session.drawStandings(surface);
  return 0;
}
