// zemreplay: simulates a race meeting (training and race) on a track of a Zem installation and
// writes it as a replay file. Usage in README.md.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "replay/replay_format.h"
#include "track/track.h"
#include "writers/meeting.h"
#include "writers/rpy_writer.h"

namespace {

struct Options {
  std::string zem, track, out, carSet = "cars67", summary;
  bool carSetUpper = false;
  int singleCar = 0;  // index into the drivers
  int clockEvery = 1;
  MeetingOptions meeting;
};

int usage() {
  std::fprintf(stderr,
               "usage: zemreplay --zem <dir> --track <name> --out <file.rpy>\n"
               "         [--drivers <2..31>] [--training <seconds>] [--race <seconds>] [--lap <seconds>]\n"
               "         [--car-set <name>] [--car-set-upper] [--single-car <driver index>]\n"
               "         [--clock-every <frames>] [--seed <n>] [--summary <file>]\n");
  return 2;
}

// Succeeds only when strtod consumed the whole text and the value lies in [lo, hi]; "12x" fails
// because end stops at 'x', and out is overwritten even on failure.
bool parseNumber(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == 0 && out >= lo && out <= hi;
}

bool parseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    double n = 0;
    // Consumes the value with ++i only after it parses; ++i is at least 2, so the && chain stays
    // true. A missing or rejected value drops the option to "bad argument". Fractions are later
    // truncated by the int casts, so --drivers 3.7 gives 3.
    auto number = [&](double lo, double hi) { return value && parseNumber(value, lo, hi, n) && ++i; };
    if (arg == "--zem" && value) {
      o.zem = argv[++i];
    } else if (arg == "--track" && value) {
      o.track = argv[++i];
    } else if (arg == "--out" && value) {
      o.out = argv[++i];
    } else if (arg == "--summary" && value) {
      o.summary = argv[++i];
    } else if (arg == "--car-set" && value) {
      o.carSet = argv[++i];
    } else if (arg == "--car-set-upper") {
      o.carSetUpper = true;
    } else if (arg == "--drivers" && number(2, 31)) {
      o.meeting.drivers = static_cast<int>(n);
    } else if (arg == "--training" && number(0, 160000)) {
      o.meeting.trainingSeconds = n;
    } else if (arg == "--race" && number(0, 160000)) {
      o.meeting.raceSeconds = n;
    } else if (arg == "--lap" && number(5, 3600)) {
      o.meeting.lapSeconds = n;
    } else if (arg == "--single-car" && number(0, 30)) {
      o.singleCar = static_cast<int>(n);
    } else if (arg == "--clock-every" && number(1, 3600)) {
      o.clockEvery = static_cast<int>(n);
    } else if (arg == "--seed" && number(0, 4294967295.0)) {
      o.meeting.seed = static_cast<uint32_t>(n);
    } else {
      std::fprintf(stderr, "zemreplay: bad argument %s\n", arg.c_str());
      return false;
    }
  }
  // --single-car is range-checked against 30 rather than the actual driver count, so an index past
  // the drivers falls back to 0; --drivers 4 --single-car 6 picks driver 0.
  if (o.singleCar >= o.meeting.drivers) o.singleCar = 0;
  // A missing --zem, --track or --out makes main print usage and exit with 2.
  return !o.zem.empty() && !o.track.empty() && !o.out.empty();
}

// Fills a zero-initialised fixed-size field, so longer names are cut at kNameFieldSize and shorter
// ones are zero-padded; the unsigned char cast keeps toupper defined for bytes above 127.
void putField16(RpyWriter& out, std::string text, bool upper) {
  if (upper)
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  uint8_t field[rpy::kNameFieldSize] = {};
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
  out.bytes(field, sizeof field);
}

void writeHead(RpyWriter& out, const Options& o, const Meeting& m) {
  // The literal has embedded zero bytes, so the length is given explicitly rather than taken from
  // the string.
  out.bytes("ZEMRPY\0\0\1\0\0\0", rpy::kFileHeaderSize);
  out.chunkHeader(rpy::kTagReplayHeader, rpy::kReplayHeaderSize);
  uint8_t header[rpy::kReplayHeaderSize] = {};
  // The replay header stays all zero except the byte holding the chosen single car's slot.
  header[rpy::kSingleCarSlotOffset] = static_cast<uint8_t>(m.drivers()[static_cast<size_t>(o.singleCar)].slot);
  out.bytes(header, sizeof header);

  out.chunkHeader(rpy::kTagSetup, rpy::kSetupSize);
  putField16(out, o.track, false);
  putField16(out, o.carSet, o.carSetUpper);
  // The setup chunk holds two name fields and zero padding up to kSetupSize.
  out.zeros(rpy::kSetupSize - 2 * rpy::kNameFieldSize);

  // The outer size is computed from kDriverChunkSize, while each driver sub-chunk below writes its
  // own header plus 140 declared bytes: two name fields, 76 zeros, car type, 12 zeros, slot, 12
  // zeros.
  out.chunkHeader(rpy::kTagDrivers, static_cast<uint32_t>(m.drivers().size() * rpy::kDriverChunkSize));
  for (const SimDriver& d : m.drivers()) {
    out.chunkHeader(rpy::kTagDriver, 140);
    putField16(out, d.firstName, false);
    putField16(out, d.lastName, false);
    out.zeros(76);
    out.u32(d.carType);
    out.zeros(12);
    out.u32(d.slot);
    out.zeros(12);
  }
}

void writeLapBlocks(RpyWriter& out, const Meeting& m) {
  // One lap block per session, kind 0 then kind 1; writeSummary ranks drivers by kind 1 as the
  // race.
  for (int kind = 0; kind < 2; ++kind) {
    // Each car adds a sub-chunk header, a 4-byte slot and 4 bytes per crossing; a car with 3
    // crossings adds kChunkHeaderSize + 16.
    uint32_t blockSize = 0;
    for (const CarCrossings& c : m.crossings())
      blockSize += static_cast<uint32_t>(rpy::kChunkHeaderSize + 4 + 4 * c.sessions[kind].size());
    out.chunkHeader(rpy::kTagLapBlock, blockSize);
    // crossings() is indexed in step with drivers(), so entry i belongs to driver i.
    for (size_t i = 0; i < m.drivers().size(); ++i) {
      const auto& table = m.crossings()[i].sessions[kind];
      out.chunkHeader(rpy::kTagCrossings, static_cast<uint32_t>(4 + 4 * table.size()));
      out.u32(m.drivers()[i].slot);
      for (uint32_t e : table) out.u32(e);
    }
  }
}

uint16_t lateralCode(int32_t lateral) {
  // The offset goes through atan, so the code grows ever more slowly. A lateral of 26542.44 gives
  // atan(1) = 0.7854, divided by 4.658918e-05 that is about 16858. Very large offsets approach
  // 33716 and are clamped to 32767. Negative codes are stored as two's-complement uint16.
  const double code = std::atan(lateral / 26542.44) / 4.658918e-05;
  return static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(code, -32768.0, 32767.0))));
}

void writeFrames(RpyWriter& out, const Options& o, Meeting& m) {
  out.chunkHeader(rpy::kTagFrames, 0);
  FrameBuilder frame;
  // The single car is left out of the position list and written in its own record below.
  const uint32_t singleSlot = m.drivers()[static_cast<size_t>(o.singleCar)].slot;
  for (int kind = 0; kind < 2; ++kind) {
    const uint32_t frames = m.sessionFrames(kind);
    // The callback runs once per simulated frame f; one FrameBuilder is cleared and reused for
    // every frame.
    m.runSession(kind, [&](uint32_t f, const std::vector<CarView>& cars) {
      frame.clear();
      // The last frame always gets a clock, so the session's final time is recorded. With
      // clockEvery 25 and 101 frames, clocks go on frames 0, 25, 50, 75 and 100.
      if (f % static_cast<uint32_t>(o.clockEvery) == 0 || f + 1 == frames) {
        // Computed in 64 bits so f * 100 cannot overflow. The word packs hundredths of a second
        // above bit 8 and the session kind in the low byte.
        const uint32_t hundredths = static_cast<uint32_t>(uint64_t{f} * 100 / rpy::kFramesPerSecond);
        frame.record(rpy::kSessionClock, {(hundredths << 8) | static_cast<uint32_t>(kind)});
      }
      // The cars are counted first because the record length, 4 plus 16 bytes per listed car, is
      // written before any car's words.
      uint16_t listed = 0;
      for (const CarView& c : cars) listed += c.onTrack && c.slot != singleSlot;
      if (listed) {
        frame.beginRecord(rpy::kCarPositionList, static_cast<uint16_t>(4 + 16 * listed));
        for (const CarView& c : cars) {
          if (!c.onTrack || c.slot == singleSlot) continue;
          frame.word((c.slot << rpy::kPositionSlotShift) | (c.trackPos & rpy::kTrackPosMask));
          // The lateral offset is truncated to 16 bits here, unlike the atan-coded value used for
          // the single car.
          frame.word(static_cast<uint16_t>(static_cast<int16_t>(c.lateral)));
          frame.word(0);
          frame.word(0);
        }
      }
      for (const CarView& c : cars)
        if (c.onTrack && c.slot == singleSlot)
          frame.record(rpy::kSingleCarPosition, {c.trackPos & rpy::kTrackPosMask,
                                                 static_cast<uint32_t>(lateralCode(c.lateral)) << rpy::kLateralCodeShift});
      if (f % rpy::kFramesPerSecond == 18) {
        // Records the viewer only keeps or skips: a stored type with a length that is not a
        // multiple of 4, and a type above 15.
        frame.recordWithLength(5, 13, static_cast<uint8_t>(f));
        frame.recordWithLength(21, 9, 0xEE);
      }
      frame.writeTo(out);
    });
  }
}

// Laps the viewer counts by the end of each session (crossings up to the last clock), and the
// race classification they give: most laps first, then the earlier last crossing.
bool writeSummary(const Options& o, const Meeting& m) {
  std::FILE* f = std::fopen(o.summary.c_str(), "w");
  if (!f) return false;
  // The time of each session's final clock record in ms: it is rounded down to hundredths first,
  // then multiplied by 10 to match the clock's resolution. A session with zero frames keeps 0.
  uint32_t clockEndMs[2] = {};
  for (int kind = 0; kind < 2; ++kind)
    if (m.sessionFrames(kind) > 0)
      clockEndMs[kind] = static_cast<uint32_t>((uint64_t{m.sessionFrames(kind) - 1} * 100 / rpy::kFramesPerSecond) * 10);
  std::fprintf(f, "frames %u %u\nclock-end %u %u\n", m.sessionFrames(0), m.sessionFrames(1), clockEndMs[0], clockEndMs[1]);
  struct Result {
    uint32_t slot, laps, last;
  };
  std::vector<Result> results;
  for (size_t i = 0; i < m.drivers().size(); ++i) {
    uint32_t counted[2] = {};
    uint32_t last = 0;
    for (int kind = 0; kind < 2; ++kind)
      for (uint32_t e : m.crossings()[i].sessions[kind])
        if ((e & 0xFFFFFF) <= clockEndMs[kind]) {
          ++counted[kind];
          // The race keeps the last counted crossing in table order, used as the tie-breaker.
          if (kind == 1) last = e & 0xFFFFFF;
        }
    const SimDriver& d = m.drivers()[i];
    std::fprintf(f, "driver %u %u %u %u\n", d.slot, d.carType, counted[0], counted[1]);
    results.push_back({d.slot, counted[1], last});
  }
  // Drivers with more laps come first. On equal laps, a driver with no counted race crossing (last
  // 0) goes after one with a crossing, and two such drivers compare equal and keep driver order.
  // Otherwise the earlier last crossing wins, so 5 laps at 8000 beats 5 laps at 9000.
  std::stable_sort(results.begin(), results.end(), [](const Result& a, const Result& b) {
    if (a.laps != b.laps) return a.laps > b.laps;
    if (a.last == 0 || b.last == 0) return b.last == 0 && a.last != 0;
    return a.last < b.last;
  });
  std::fprintf(f, "race-order");
  for (const Result& r : results) std::fprintf(f, " %u", r.slot);
  std::fprintf(f, "\n");
  // fclose can report failures of buffered writes, so its result decides success.
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseArgs(argc, argv, o)) return usage();
  auto track = Track::load(o.zem.c_str(), o.track.c_str());
  if (!track || !track->available()) {
    std::fprintf(stderr, "zemreplay: track %s not found under %s\n", o.track.c_str(), o.zem.c_str());
    return 1;
  }
  const TrackProfile profile = TrackProfile::fromTrack(*track);
  if (profile.lengthRace < 10) {
    std::fprintf(stderr, "zemreplay: track %s is too short\n", o.track.c_str());
    return 1;
  }

  // First run: the crossings, which the file holds before the frames.
  Meeting first(o.meeting, profile);
  // With no callback these runs only fill the crossing tables, which must be written before any
  // frame.
  first.runSession(0, nullptr);
  first.runSession(1, nullptr);

  RpyWriter out;
  if (!out.open(o.out)) {
    std::fprintf(stderr, "zemreplay: cannot write %s\n", o.out.c_str());
    return 1;
  }
  writeHead(out, o, first);
  writeLapBlocks(out, first);
  // Second run with the same seed: the same meeting, now written frame by frame.
  Meeting second(o.meeting, profile);
  writeFrames(out, o, second);
  if (!out.close()) {
    std::fprintf(stderr, "zemreplay: writing %s failed\n", o.out.c_str());
    return 1;
  }
  // The summary comes from the first run and is written only after the replay is closed. Its
  // failure still returns 1, but the replay file stays written.
  if (!o.summary.empty() && !writeSummary(o, first)) {
    std::fprintf(stderr, "zemreplay: cannot write %s\n", o.summary.c_str());
    return 1;
  }
  std::printf("frames %u %u drivers %d\n", first.sessionFrames(0), first.sessionFrames(1), o.meeting.drivers);
  return 0;
}
