// Writes the seed corpora of the fuzz targets with the project's own writers, together with a
// deterministic set of damaged copies of each seed: cuts at several points, flipped bytes and
// huge numbers written over the fields. Usage: make_corpus <folder>; one sub-folder per target.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "motion_input.h"
#include "settings_input.h"
#include "writers/list_answer_writer.h"
#include "writers/live_frames.h"
#include "writers/replay_bytes.h"
#include "writers/zem_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One corpus file per seed: `name` becomes the file's stem (writeSet appends a number) and `bytes`
// its whole contents.
struct Seed {
  std::string name;
  Bytes bytes;
};

// Builds the plan from the layout and encodes it as a track file. If a layout fails to build, the
// program exits with status 1, so a broken seed stops the run instead of leaving a set without it.
// The defaults give a closed track with lateral reference 400 and 4 rows.
Bytes trackFile(const std::string& layout, int32_t lateralReference = 400, uint32_t rows = 4, bool open = false) {
  zem::TrackPlan plan;
  plan.lateralReference = lateralReference;
  plan.rows = rows;
  std::string error;
  if (!zem::buildTrack(layout, plan, error, open)) {
    std::fprintf(stderr, "make_corpus: %s: %s\n", layout.c_str(), error.c_str());
    std::exit(1);
  }
  return zem::encodeTrackFile(plan);
}

// Varies the lateral reference from 0 to 600 and the row count from 1 to 16 over three preset
// layouts and two open custom ones.
std::vector<Seed> trackFileSeeds() {
  return {
      {"oval", trackFile(zem::presetLayout("oval"))},
      {"demo", trackFile(zem::presetLayout("demo"), 250, 1)},
      {"ring", trackFile(zem::presetLayout("ring"), 600, 16)},
      {"open_short", trackFile("S100 L30r50", 0, 2, true)},
      {"hairpins", trackFile("S300 R180r10 S300 L180r10", 5, 4, true)},
  };
}

// Copies the string's characters without a terminator; a zero byte survives only if the
// std::string already holds one.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Archives where the track entry comes after another entry, has an upper-case name, shares its
// name with a second entry, or is absent (only y.trk).
std::vector<Seed> archiveSeeds() {
  const Bytes oval = trackFile(zem::presetLayout("oval"));
  const Bytes small = trackFile("S100 L30r50", 0, 2, true);
  return {
      {"second_entry", zem::encodeArchive({{"readme.txt", text("notes\r\n")}, {"x.trk", oval}})},
      {"upper_entry", zem::encodeArchive({{"X.TRK", small}})},
      {"many_entries", zem::encodeArchive({{"a.trk", text("a")}, {"b.bin", Bytes(40, 7)}, {"x.trk", small},
                                           {"x.trk", oval}})},
      {"missing_entry", zem::encodeArchive({{"y.trk", small}})},
  };
}

std::vector<Seed> trackIniSeeds() {
  // "zero_inside" is spelled out byte by byte because text() of a string literal would stop at the
  // zero. "empty" gives a zero-length seed, which damaged() turns into no copies.
  return {
      {"both", text("track_name = Demo Ring\r\ntrack_name_short = Demo\r\n")},
      {"lf", text("[track]\ntrack_name = Lakeside\ntrack_name_short = Lake\n")},
      {"long", text("track_name = " + std::string(150, 'N') + "\r\ntrack_name_short = " + std::string(120, 's'))},
      {"no_key", text("track_name= x\r\ntrack_name_shortly = y\r\n")},
      {"zero_inside", Bytes{'t', 'r', 'a', 'c', 'k', '_', 'n', 'a', 'm', 'e', ' ', '=', ' ', 'A', 0, 'B', '\r', '\n'}},
      {"cr_only", text("x\rtrack_name = C\rtrack_name_short = D\r")},
      {"empty", {}},
  };
}

using writers::CarPosition;
using writers::Record;
using writers::ReplayBytes;

// Two sessions on a demo track: drivers, lap blocks with crossings, frames with every record kind.
Bytes meeting(const std::string& track, uint8_t singleCarSlot) {
  // Three drivers, one with an empty first name and one with an empty last name, on the given
  // track.
  auto r = ReplayBytes::standard({{"Ada", "Lind", 0, 3}, {"", "Vandersteenhoven", 6, 7}, {"Cy", "", 9, 31}}, track,
                                 "cars67", singleCarSlot);
  // The second crossing for 3 carries bit 28 on top of 2000 (2000 | 1 << 28 = 268437456), which
  // lies above the 24-bit range the crossing tables use elsewhere.
  r.lapBlock().crossings(3, {1000, 2000 | (1u << 28), 3000}).crossings(7, {1500, 2600});
  r.lapBlock().crossings(3, {900, 1800}).crossings(31, {950});
  r.frameStream();
  // Two passes of 12 frames each give 24 frames. The pass number is the clock record's first
  // argument, and the loop index f scales positions and headings.
  for (uint32_t kind = 0; kind < 2; ++kind)
    for (uint32_t f = 0; f < 12; ++f) {
      std::vector<Record> records = {writers::positionList({{7, 100 * f, -30}, {31, 50 * f, 200}}),
                                     writers::singleCar(120 * f, static_cast<int16_t>(f * 900))};
      // The clock appears on frames 0, 3, 6 and 9. On frame 9 its value is 9 * 100 / 36 + 5 = 30.
      if (f % 3 == 0) records.push_back(writers::sessionClock(static_cast<uint8_t>(kind), f * 100 / 36 + 5));
      // Two hand-built records. The third field (13, then 0) differs from the 12 payload bytes
      // each one carries.
      if (f == 5) records.push_back(Record{5, Bytes(12, 0x55), 13});
      if (f == 6) records.push_back(Record{21, Bytes(12, 1), 0});
      r.frame(records);
    }
  return r.bytes;
}

// Starts with two meetings: "ring" with 3 as the single-car slot and "oval" with 40.
std::vector<Seed> replaySeeds() {
  std::vector<Seed> seeds = {
      {"ring_two_sessions", meeting("ring", 3)},
      {"oval_archive_track", meeting("oval", 40)},
  };
  // Odd frames: a record below the minimum length, a payload above the largest, a frame of 8 and
  // a frame cut off by the end of the file.
  auto odd = ReplayBytes::standard({{"Ada", "Lind", 0, 3}}, "ring", "LITE65");
  // The lap block is followed straight away by the start of the frame stream.
  odd.lapBlock().crossingsSized(600, 3, 20).crossingsSized(2, 3, 2).frameStream();
  odd.frame({writers::sessionClock(1, 10), Record{3, Bytes(4, 0), 4}});
  odd.rawFrame(8, {});
  odd.frame({Record{2, Bytes(16, 0), 20016}});
  odd.frame({writers::positionList({{3, 5, 1}}), writers::sessionClock(0, 20)});
  odd.rawFrame(200, {13, 0, 8, 0, 1, 2});
  seeds.push_back({"odd_frames", odd.bytes});
  return seeds;
}

// The replay seeds and laps that try the traces: crossing tables out of order and near the 24-bit
// limit, a lap of a single frame, clocks that jump back and forward, positions that jump backwards.
std::vector<Seed> lapAnalysisSeeds() {
  // The lap_analysis corpus also holds every replay seed, ahead of its own.
  std::vector<Seed> seeds = replaySeeds();
  auto r = ReplayBytes::standard({{"Ada", "Lind", 0, 3}, {"Bo", "Kern", 1, 7}, {"Cy", "Ode", 2, 9}}, "zz");
  r.lapBlock()
      .crossings(3, {3000, 1000, 2000, 0xFFFFFE, 0xFFFFFD})
      .crossings(7, {100, 128, 156 | (1u << 28), 4000})
      .crossings(9, {0xFFFF00, 0xFFFFF0});
  r.frameStream();
  for (uint32_t f = 0; f < 160; ++f) {
    // The clock normally rises by 100/36 per frame (frame 36 reads 100). It jumps to 0xFFFF00 at
    // frame 90 and falls back to 3 at frame 120.
    const uint32_t hundredths = f == 90 ? 0xFFFF00 : f == 120 ? 3 : f * 100 / 36;
    // The entry for 3 wraps at 2000, so it jumps backwards (frame 10 gives 110 after frame 9's
    // 1899). The entry for 7 leaps to 1900 on every seventh frame. The entry for 9 counts down
    // from 0x3FFFFFF.
    r.frame({writers::sessionClock(0, hundredths),
             writers::positionList({{3, (f * 211) % 2000, 0}, {7, f % 7 == 0 ? 1900 : f * 13 % 2000, 0},
                                    {9, 0x3FFFFFF - f, 0}})});
  }
  seeds.push_back({"hostile_laps", r.bytes});
  return seeds;
}

// Motion payloads of the live server: 32 cars or a few, absolute codes then relative ones, cars
// without position, a payload cut inside a code, and schedules that cross the tick count's wrap.
Bytes motionPayload(uint32_t serverTime, uint32_t mask, uint32_t base, bool relative) {
  // Eight header bytes, the server time then the mask, each as a little-endian u32. Then come four
  // sub-frames, each with one code per slot whose mask bit is set.
  Bytes b(8);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(serverTime >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(mask >> (8 * i));
  }
  for (int k = 0; k < 4; ++k)
    for (int slot = 0; slot < 32; ++slot) {
      if (!(mask >> slot & 1)) continue;
      // Slots 5, 16 and 27 get the single 0xFF byte in sub-frame 2 only.
      if (slot % 11 == 5 && k == 2) {
        b.push_back(0xFF);  // no position in this sub-frame
      } else if (relative && k > 0) {
        // Relative codes are two bytes. The first is masked to 0x7F, so its top bit stays clear,
        // unlike the first byte of an absolute code.
        b.push_back(static_cast<uint8_t>((slot + k) & 0x7F));
        b.push_back(static_cast<uint8_t>(slot * 9 + k));
      } else {
        // Bit 31 is set, bits 17..25 hold (slot * 37 + k) & 0x1FF, and the low 17 bits hold base +
        // slot * 500 + k * 30. For slot 1, k 0 and base 120 this gives 0x804A026C, written
        // big-endian as 80 4A 02 6C.
        const uint32_t w = 0x80000000u | (static_cast<uint32_t>(slot * 37 + k) & 0x1FF) << 17 | ((base + slot * 500u + k * 30u) & 0x1FFFF);
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
      }
    }
  return b;
}

std::vector<Seed> motionSeeds() {
  using namespace fuzz::motion_input;
  std::vector<Seed> seeds;
  // The start tick 0xFFFFF000 is 4096 ms before the wrap. The messages run 0 + 1000 + 1000 + 1000
  // ms, and the target's final run adds 2000 + 1500 ms for delay byte 2, so the clock passes zero.
  // The third message asks for the reset, and the odd-numbered messages use relative codes.
  Bytes race = header(0xFFFFF000u, 2);
  for (uint32_t n = 0; n < 4; ++n)
    appendMessage(race, n == 0 ? 0 : 1000, n == 2 ? kResetFirst : 0, motionPayload(7000 + n * 1000, 0xFFFFFFFFu, n * 120, n % 2 == 1));
  seeds.push_back({"race_across_wrap", race});

  Bytes few = header(5000, 0);
  // Mask 0x80000421 selects slots 0, 5, 10 and 31. Base 131000 overflows the 17-bit field for
  // every slot but 0: slot 5 gives 133500 & 0x1FFFF = 2428.
  appendMessage(few, 0, 0, motionPayload(100, 0x80000421u, 131000, true));
  appendMessage(few, 990, 0, motionPayload(1100, 0x00000421u, 10, true));
  // Mask 0x21 selects slots 0 and 5. The last code is slot 5's absolute 4-byte code for sub-frame
  // 3, so dropping two bytes cuts it in half.
  Bytes cut = motionPayload(2100, 0x21u, 3, false);
  cut.resize(cut.size() - 2);
  appendMessage(few, 1010, kResetFirst, cut);
  seeds.push_back({"few_cars_and_cut", few});

  Bytes busy = header(0x7FFFFFF0u, 4);  // messages faster than the delay lets them show: a full queue
  // Delay byte 4 means 4000 ms in the target, while messages for slots 0 and 1 arrive every 200
  // ms. The start tick sits just below 0x80000000, where the signed due-time comparison changes
  // sign.
  for (uint32_t n = 0; n < 16; ++n) appendMessage(busy, 200, 0, motionPayload(n * 200, 0x3u, n * 7, true));
  seeds.push_back({"full_queue", busy});
  return seeds;
}

std::vector<Seed> settingsSeeds() {
  using namespace fuzz::settings_input;
  // Each seed is its flags byte followed by whatever the lambda appends.
  auto make = [](uint8_t flags, auto fill) {
    Bytes b{flags};
    fill(b);
    return b;
  };
  return {
      {"typical", make(kChosen, [](Bytes& b) {
         appendValue(b, 0, 1, textBytes("C:\\Games\\Zem", true), 13);
         appendValue(b, 1, 4, {1, 0, 0, 0}, 4);
         appendValue(b, 2, 4, {3, 0, 0, 0}, 4);
       })},
      {"odd_types", make(kKeyExists, [](Bytes& b) {
         appendValue(b, 0, 3, textBytes("D:\\Zem", false), 6);
         appendValue(b, 1, 1, {1, 2}, 2);
         // These bytes read little-endian as 0x7FFFFFFF, the largest signed 32-bit value.
         appendValue(b, 2, 4, {0xFF, 0xFF, 0xFF, 0x7F}, 4);
         appendValue(b, 3, 7, {9}, 1);
       })},
      {"long_folder", make(0, [](Bytes& b) { appendValue(b, 0, 1, textBytes("Z:\\zem\\", false), 700); })},
      {"huge_folder", make(kChosen, [](Bytes& b) { appendValue(b, kLargeSize, 1, textBytes("Q", false), 0xFFFF); })},
      {"failing", make(kKeyExists | kFailRead | kFailCreate | kFailWrite, [](Bytes& b) {
         // Little-endian, this is 0x80000000: only the sign bit is set.
         appendValue(b, 2, 4, {0, 0, 0, 0x80}, 4);
       })},
      {"fail_open", make(kFailOpen | kChosen, [](Bytes&) {})},
  };
}

// Live streams: a leading chunk-size byte, then frames of every message type, with noise between.
std::vector<Seed> liveStreamSeeds() {
  using live::operator+;
  // Slots 0, 3, ..., 30 give 11 driver items and 11 timing records.
  Bytes drivers, timing;
  for (uint8_t slot = 0; slot < 32; slot += 3) {
    drivers = drivers + live::driverItem("First", "Driver" + std::to_string(slot), slot % 7, slot, slot);
    timing = timing + live::timingRecord(slot, 2, 61000 + slot, 60000);
  }
  // Starts with 30 and then 3 as little-endian u32 values, the same header layout that
  // motionPayload writes.
  const Bytes motion = Bytes{30, 0, 0, 0, 3, 0, 0, 0} + Bytes{0x80, 0, 0, 1, 0x80, 0, 0, 2} + Bytes{1, 2, 3, 4} +
                       Bytes{255, 255} + Bytes{0x7F, 0xFF, 0x40, 0x7F};
  const Bytes healthy = Bytes{7} + live::frame(6, live::text("Fuzz Server")) +
                        live::frame(5, live::text("ring") + live::text("CARS67")) + live::frame(4, drivers) +
                        live::frame(7, timing) + live::frame(3, live::text("hello")) + live::text("noise", false) +
                        live::frame(2, motion) + live::frame(5, live::text("oval") + live::text("lite65")) +
                        live::frame(0, {0});
  const Bytes refused = Bytes{1} + live::frame(0, {1});
  const Bytes missing = Bytes{200} + live::frame(5, live::text("abcdefghijklmnop", false) + live::text("full65")) +
                        live::frame(3, Bytes(252, 'c')) + live::frame(3, Bytes(256, 'd'));
  return {{"healthy", healthy}, {"refused", refused}, {"missing_track", missing}};
}

// Damaged copies: cut at several points, single and multiple byte flips at fixed pseudo-random
// places, and 16- and 32-bit maximum and sign-bit values written over fields spread across the file.
std::vector<Seed> damaged(const Seed& seed) {
  // An empty seed yields no damaged copies.
  std::vector<Seed> out;
  const Bytes& b = seed.bytes;
  const size_t n = b.size();
  if (n == 0) return out;
  // Only cuts shorter than the seed are kept, and they can repeat. For n = 8 the cuts are 1, 7, 2,
  // 4, 6 and 7 again, which is one reason writeSet numbers its files.
  for (size_t cut : {size_t(1), size_t(7), size_t(12), size_t(28), n / 4, n / 2, 3 * n / 4, n - 1})
    if (cut < n) out.push_back({seed.name + "_cut" + std::to_string(cut), Bytes(b.begin(), b.begin() + cut)});

  // A linear congruential generator seeded only from the size, so the same seed always gets the
  // same damage. Returning state >> 8 drops the low bits.
  uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(n);
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  Bytes multi = b;
  // Each round makes three next() calls in a fixed order. It flips one bit in a fresh copy and
  // inverts a whole byte of `multi`. If two inversions hit the same byte, they cancel.
  for (int i = 0; i < 8; ++i) {
    Bytes one = b;
    const size_t at = next() % n;
    one[at] ^= static_cast<uint8_t>(1u << (next() % 8));
    multi[next() % n] ^= 0xFF;
    out.push_back({seed.name + "_flip" + std::to_string(at), one});
  }
  out.push_back({seed.name + "_flips", multi});

  // Fields at every 4-byte boundary of the start (headers and counts), then 24 places over the rest.
  std::vector<size_t> places;
  // A place is taken every 4 bytes below 128, and only where four bytes fit: n = 10 gives offsets
  // 0 and 4.
  for (size_t at = 0; at + 4 <= n && at < 128; at += 4) places.push_back(at);
  // Only seeds longer than 132 bytes get these places. For n = 1332 they run 128 + 50 * i, from
  // 128 to 1278.
  for (size_t i = 0; i < 24 && n > 132; ++i) places.push_back(128 + (n - 132) * i / 24);
  for (size_t at : places) {
    for (uint32_t value : {0xFFFFFFFFu, 0x80000000u}) {
      Bytes m = b;
      // The value is written little-endian over four bytes.
      for (size_t k = 0; k < 4 && at + k < n; ++k) m[at + k] = static_cast<uint8_t>(value >> (8 * k));
      char name[64];
      // The offset in decimal and the value in eight hex digits, for example "_huge4_ffffffff".
      std::snprintf(name, sizeof name, "_huge%zu_%08x", at, value);
      out.push_back({seed.name + name, m});
    }
    Bytes m16 = b;  // frame and record lengths are 16-bit
    // Sets one 0xFF byte, or two when the second byte is still inside the file.
    m16[at] = 0xFF;
    if (at + 1 < n) m16[at + 1] = 0xFF;
    out.push_back({seed.name + "_max16_" + std::to_string(at), m16});
  }
  return out;
}

// ---- server discovery ----

listanswer::RaceServer raceServer(const std::string& name, const std::string& track, uint8_t last, uint16_t port) {
  // Only address bytes 0 and 3 are set here.
  listanswer::RaceServer s;
  s.name = name;
  s.track = track;
  s.address[0] = 10;
  s.address[3] = last;
  s.port = port;
  return s;
}

// Concatenates the parts in order, which allows answers that answer() does not build: stray zero
// bytes, mixed records, a trailing fragment.
Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<Seed> listAnswerSeeds() {
  using listanswer::answer;
  using listanswer::record;
  const auto alpha = raceServer("Alpha", "monza", 5, 32002);
  const auto beta = raceServer("beta", "spa", 6, 32001);
  // 300 copies of a server with an empty name and an empty track.
  std::vector<listanswer::RaceServer> many(300, raceServer("", "", 1, 1));
  std::vector<listanswer::RaceServer> longest;
  // "server name 1000" through "server name 1107" and "track folder 16c" are all 16 characters
  // long, like the names in "sixteen".
  for (int i = 0; i < 108; ++i) longest.push_back(raceServer("server name " + std::to_string(1000 + i), "track folder 16c", 2, 2));
  return {
      {"alpha_monza", answer({alpha})},
      {"three_names", answer({beta, alpha, raceServer("alpha", "imola", 7, 32003)})},
      {"sixteen", answer({raceServer("ABCDEFGHIJKLMNOP", "0123456789abcdef", 8, 1), alpha})},
      {"bad_length", joined({record(alpha), record(beta, 1), record(alpha), {0}})},
      {"first_zero", joined({{0}, record(alpha), {0}})},
      {"cut_record", joined({record(alpha), {23, 'b', 'e', 't', 'a'}})},
      {"many_short", answer(many)},
      {"longest_records", answer(longest)},
  };
}

Bytes textSeed(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Quoted link texts. "signed_port" writes -2147483648, the smallest 32-bit int, and
// "long_password" has 49 characters after "pw=".
std::vector<Seed> linkSeeds() {
  return {
      {"dialog", textSeed("\"kervo://10.0.0.1:32001/\"")},
      {"password", textSeed("\"kervo://10.0.0.1:32001/pw=secret/\" more")},
      {"empty_password", textSeed("\"kervo://127.0.0.1:80/pw=\"")},
      {"long_password", textSeed("\"kervo://10.0.0.1:32001/pw=" + std::string(49, 'p') + "\"")},
      {"short_form", textSeed("\"kervo://0x0a.1:065535/\"")},
      {"signed_port", textSeed("\"kervo://10.0.0.1: -2147483648/\"")},
      {"host_name", textSeed("\"kervo://race.example:32001/\"")},
      {"file_path", textSeed("\"C:\\races\\monza.rpy\"")},
  };
}

// Two fields separated by a single zero byte; the second field has no terminator.
Bytes twoFields(const std::string& a, const std::string& b) {
  Bytes out = textSeed(a);
  out.push_back(0);
  const Bytes second = textSeed(b);
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

// 16777215 is 2^24 - 1, 4294967295 is 2^32 - 1, and " 65636" is 101 above the largest u16.
std::vector<Seed> connectInputSeeds() {
  return {
      {"dotted", twoFields("10.0.0.1", "32001")},
      {"short_forms", twoFields("0x7f.1", " 65636")},
      {"octal", twoFields("012.0377.0.01 tail", "0")},
      {"all_ones", twoFields("255.255.255.255", "1")},
      {"large_parts", twoFields("1.16777215", "4294967295")},
      {"words", twoFields("server.example", "port")},
      {"empty", twoFields("", "")},
  };
}

std::vector<Seed> serverHistorySeeds() {
  // Byte 0 is read by the target as the type index (bits 0..1), "no key" (bit 2) and "fail writes"
  // (bit 3). Each entry that follows is 10.0.0.(i + 1) plus the port bytes 0x01 0x7D, which the
  // target reads little-endian as 32001.
  auto value = [](uint8_t flags, size_t entries) {
    Bytes b{flags};
    for (size_t i = 0; i < entries; ++i) {
      const Bytes e = {10, 0, 0, uint8_t(i + 1), 0x01, 0x7D};
      b.insert(b.end(), e.begin(), e.end());
    }
    return b;
  };
  // Two entries plus two stray bytes make a 14-byte value whose tail is not a whole 6-byte entry.
  Bytes odd = value(0, 2);
  odd.insert(odd.end(), {192, 168});
  return {
      {"one", value(0, 1)},
      {"ten", value(0, 10)},
      {"eleven", value(0, 11)},
      {"odd_size", odd},
      {"string_type", value(1, 3)},
      {"no_key", value(4, 4)},
      {"failing_writes", value(8, 5)},
      {"repeated", joined({value(0, 3), {10, 0, 0, 1, 0x01, 0x7D}})},
  };
}

// An error from remove_all is not acted on. create_directories clears `ec` when it succeeds, so
// only a failure to create the folder returns false.
bool writeSet(const std::filesystem::path& folder, const std::vector<Seed>& seeds) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);  // no file of an older run stays behind
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  size_t files = 0;
  for (const Seed& seed : seeds) {
    // The original goes first, so within each seed the numbers restart at 000 and the original
    // always gets _000.
    std::vector<Seed> all = damaged(seed);
    all.insert(all.begin(), seed);
    for (size_t i = 0; i < all.size(); ++i) {
      // Numbered, since two damaged copies may describe themselves alike (a cut or flip at one place).
      char number[24];
      std::snprintf(number, sizeof number, "_%03zu", i);
      // The first failed write stops the set at once, leaving the files already written.
      if (!zem::writeBytes((folder / (all[i].name + number)).string(), all[i].bytes)) return false;
      ++files;
    }
  }
  std::printf("%s: %zu files\n", folder.string().c_str(), files);
  return true;
}

}  // namespace

// Returns 2 for wrong arguments and 1 for a failed write.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus <folder>\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  // The && chain stops at the first set that fails, so later folders are not rewritten.
  const bool ok = writeSet(root / "track_file", trackFileSeeds()) && writeSet(root / "archive", archiveSeeds()) &&
                  writeSet(root / "track_ini", trackIniSeeds()) && writeSet(root / "replay", replaySeeds()) &&
                  writeSet(root / "settings", settingsSeeds()) && writeSet(root / "list_answer", listAnswerSeeds()) &&
                  writeSet(root / "link", linkSeeds()) && writeSet(root / "connect_input", connectInputSeeds()) &&
                  writeSet(root / "server_history", serverHistorySeeds()) && writeSet(root / "motion", motionSeeds()) &&
                  writeSet(root / "live_stream", liveStreamSeeds()) &&
                  writeSet(root / "lap_analysis", lapAnalysisSeeds());
  if (!ok) {
    std::fprintf(stderr, "make_corpus: cannot write under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
