/*
 * Runs a Meeting session by session and turns it into timed frames. The header frames go out at
 * firstMs. Training starts 500 ms later and the race pauseMs after the training ends. Each
 * session's reset, lap records and Motion frames are collected, stably sorted by server time and
 * appended. The sampled cars and each driver's crossings are kept in the feed, so tests can
 * compare them with what the frames carry.
 */
#include "writers/live_feed.h"

#include <algorithm>
#include <cmath>

namespace feed {

namespace {

using live::operator+;

constexpr uint32_t kSampleMs = 250;
constexpr uint32_t kFramesPerSample = 9;  // the meeting runs at 36 frames a second
constexpr uint32_t kInvalidBit = 1u << 28;

live::Bytes record(bool race, uint32_t slot, uint32_t laps, uint32_t a, uint32_t b) {
  return live::timingRecord(static_cast<uint8_t>((race ? 0x80 : 0) | (slot & 31)), static_cast<uint8_t>(laps), a, b);
}

}  // namespace

live::Bytes carCode(const CarView& car) {
  // Every car is coded absolutely, never relative to an earlier sample. The arithmetic matches
  // wire::carSample, except that here the distance wraps at 17 bits rather than being capped.
  if (!car.onTrack) return {255};
  const auto distance = static_cast<uint32_t>(std::lround(car.trackPos / 512.0)) & 0x1FFFF;
  const double code = std::atan(car.lateral / 26542.44) / 4.658918e-05 / 128;
  const int32_t lateral = std::clamp(static_cast<int32_t>(std::lround(code)), -256, 255);
  const uint32_t word = 0x80000000u | ((static_cast<uint32_t>(lateral) & 0x1FF) << 17) | distance;
  return {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
          static_cast<uint8_t>(word)};
}

MeetingFeed makeFeed(const Track& track, const std::string& trackName, const MeetingOptions& options,
                     uint32_t firstMs, uint32_t pauseMs) {
  MeetingFeed out;
  const TrackProfile profile = TrackProfile::fromTrack(track);
  Meeting meeting(options, profile);
  out.drivers = meeting.drivers();
  uint32_t mask = 0;
  // One bit per occupied slot, in the same ascending slot order the motion codes follow.
  for (const SimDriver& d : out.drivers) mask |= 1u << (d.slot & 31);

  out.frames.push_back({firstMs, live::frame(6, live::text("Feed Server"))});
  out.frames.push_back({firstMs, live::frame(5, live::text(trackName) + live::text("cars67"))});
  live::Bytes items;
  for (const SimDriver& d : out.drivers) {
    const live::Bytes item = live::driverItem(d.firstName, d.lastName, static_cast<uint8_t>(d.carType),
                                              static_cast<uint8_t>(d.slot));
    if (items.size() + item.size() > 1020) {
      out.frames.push_back({firstMs, live::frame(4, items)});
      items.clear();
    }
    items = items + item;
  }
  out.frames.push_back({firstMs, live::frame(4, items)});

  out.crossings.resize(out.drivers.size());
  uint32_t start = firstMs + 500;
  for (int kind = 0; kind < 2; ++kind) {
    const bool race = kind == 1;
    std::vector<std::vector<CarView>>& samples = out.samples[kind];
    meeting.runSession(kind, [&](uint32_t f, const std::vector<CarView>& cars) {
      // At 36 frames a second, every 9th frame gives one sample per 250 ms, frame 0 included.
      if (f % kFramesPerSample == 0) samples.push_back(cars);
    });
    // Floors to whole seconds. For example, 1203 samples are 300750 ms, so the session lasts
    // 300000 ms and later samples and crossings are not sent.
    const auto seconds = static_cast<uint32_t>(samples.size() * kSampleMs / 1000);
    out.startMs[kind] = start;
    out.lengthMs[kind] = seconds * 1000;

    std::vector<Timed> timed;
    timed.push_back({start, live::frame(7, live::timingRecord(race ? 0xFF : 0x7F, 0xFF, 0, 0))});
    // The lap records, as the server tells them at each crossing.
    for (size_t i = 0; i < out.drivers.size(); ++i) {
      const std::vector<uint32_t>& table = meeting.crossings()[i].sessions[kind];
      out.crossings[i].sessions[kind] = table;
      uint32_t laps = 0, last = 0, lastLap = 0, best = 0;
      for (uint32_t e : table) {
        const uint32_t t = e & 0xFFFFFF;
        // Crossings are in time order, so the first one past the session end ends this driver's
        // records.
        if (t >= out.lengthMs[kind]) break;
        // The first crossing only opens a lap: it has no lap time, and best stays 0 until a valid
        // lap is completed.
        if (laps > 0) {
          if (e & kInvalidBit) {
            lastLap = 0xFFFFFFFF;
          } else {
            lastLap = t - last;
            if (best == 0 || lastLap < best) best = lastLap;
          }
        }
        last = t;
        ++laps;
        timed.push_back({start + t, live::frame(7, race ? record(true, out.drivers[i].slot, laps, t, best)
                                                        : record(false, out.drivers[i].slot, laps, best, lastLap))});
      }
    }
    // Motion: the second [T - 1000, T) goes out at T.
    for (uint32_t t = 1000; t <= out.lengthMs[kind]; t += 1000) {
      live::Bytes codes;
      for (uint32_t k = 0; k < 4; ++k) {
        // Samples (T - 1000) / 250 to that plus 3 are the four sub-frames of the second. Flooring
        // the length keeps the last index below samples.size().
        const std::vector<CarView>& cars = samples[(t - 1000) / kSampleMs + k];
        for (int slot = 0; slot < 32; ++slot)
          for (const CarView& car : cars)
            if (car.slot == static_cast<uint32_t>(slot)) codes = codes + carCode(car);
      }
      timed.push_back({start + t, live::frame(2, live::motionPayload(start + t - 1000, mask, codes))});
    }
    // The sort is stable, so items with equal times keep their push order and the reset stays
    // ahead of anything at the session start.
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.serverMs < b.serverMs; });
    out.frames.insert(out.frames.end(), timed.begin(), timed.end());
    start += out.lengthMs[kind] + pauseMs;
  }
  return out;
}

}  // namespace feed
