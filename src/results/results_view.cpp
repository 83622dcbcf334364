/*
 * Paints the results window and answers questions about its geometry. drawResultsView draws the
 * chosen session's table, an optional moment label, then the lap chart and the lap-time chart. The
 * charts sit in boxes worked out from the font's character width and line height. Each chart draws
 * its frame, fills a scale struct once, then draws each present car in its marker colour. The
 * followed car comes last, three times, with one-pixel shifts. positionsAfterLaps fills the lap
 * chart's position table in one pass; positionAfterLap computes one entry by the same rules. Each
 * chart saves the surface's pen (and brush) and puts them back at the end.
 */
#include "results/results_view.h"

#include <algorithm>
#include <cstdio>

#include "race/standings.h"
#include "track/car_marker.h"

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{128, 128, 128};
constexpr int kCrossSize = 3;  // half the width of an invalid lap's cross, in pixels
constexpr int kDotSize = 2;    // half the width of a lap time's dot

// A dot at (x, y): a lap with one valid time has no line to show it.
void dot(int x, int y, Surface& surface) { surface.ellipse(x - kDotSize, y - kDotSize, x + kDotSize + 1, y + kDotSize + 1); }

// The best valid lap among the first lap + 1 crossings; 0 when none is valid.
uint32_t bestUpTo(const CarResult& car, int lap) {
  uint32_t best = 0;
  // Only crossings that exist are scanned. Example: lap 2 with times 65000, invalid and 64000
  // looks at three laps and returns 64000.
  const int end = std::min<int>(lap + 1, int(car.laps.size()));
  for (int i = 0; i < end; ++i)
    if (car.laps[i].valid() && (best == 0 || car.laps[i].timeMs < best)) best = car.laps[i].timeMs;
  return best;
}

// The largest crossing count of the session's present cars.
int maxCrossings(const SessionResults& session) {
  size_t most = 0;
  // Absent cars are left out, so stale lap records in an empty slot do not widen the charts.
  for (const CarResult& car : session.cars)
    if (car.present) most = std::max(most, car.laps.size());
  return int(most);
}

Rgb carColour(const DriverSlots& drivers, int slot) {
  const Driver* driver = drivers[slot].get();
  // An empty slot takes the colour of car type 0.
  return markerColoursFor(driver ? driver->entry.carType : 0).fill;
}

// The gap column: "leader", "+1:02.34", "+3 laps"; empty for a car without a classification.
void gapText(const ClassifiedCar& row, char* out, size_t cap) {
  char time[kLapTimeTextSize];
  // Leader prints "leader". Time prints the time without its leading blanks. Laps prints a count
  // with singular or plural. None, and any other value, falls through to an empty string, which is
  // written only when the buffer has room.
  switch (row.gap) {
    case GapKind::Leader:
      std::snprintf(out, cap, "leader");
      return;
    case GapKind::Time: {
      formatLapTime(time, sizeof time, row.gapMs);
      const char* t = time;
      while (*t == ' ') ++t;
      std::snprintf(out, cap, "+%s", t);
      return;
    }
    case GapKind::Laps:
      std::snprintf(out, cap, "+%u %s", unsigned(row.gapLaps), row.gapLaps == 1 ? "lap" : "laps");
      return;
    case GapKind::None:
      break;
  }
  if (cap > 0) out[0] = 0;
}

int invalidLaps(const CarResult& car) {
  int count = 0;
  // Only laps marked kInvalidLap are counted; other laps that are not valid() are not.
  for (const LapResult& lap : car.laps) count += lap.timeMs == kInvalidLap;
  return count;
}

void drawTable(const SessionResults& session, const DriverSlots& drivers, int followedSlot, Surface& surface) {
  const int line = surface.lineHeight();
  const int margin = 2;
  surface.text(margin, margin, session.kind == SessionKind::Training ? "[Training]  Race   (Tab: switch)"
                                                                    : " Training  [Race]  (Tab: switch)");
  surface.text(margin, margin + line, "Pos Driver               Car  Laps     Best Gap          Inv");
  // The buffer is twice the column count, so the row, whose widths are clipped by the format, fits
  // with room to spare.
  char text[kResultsColumns * 2];
  for (int i = 0; i < session.rowCount; ++i) {
    const ClassifiedCar& row = session.rows[i];
    const CarResult& car = session.cars[row.slot];
    const Driver* driver = drivers[row.slot].get();
    // With no best lap the string stays empty, and %8s pads it to a blank column.
    char best[kLapTimeTextSize] = "";
    if (car.standing.bestLap != 0 && car.standing.bestLap != kInvalidLap)
      formatLapTime(best, sizeof best, car.standing.bestLap);
    char gap[24];
    gapText(row, gap, sizeof gap);
    // The band is drawn before the row's text so that the text stays on top of it.
    if (row.slot == followedSlot) drawFollowBand(surface, kResultsHeaderRows + i, kResultsColumns);
    // Three blanks take the same width as "%2u.", so the columns after it stay aligned.
    char place[8] = "   ";  // a car without a place shows none
    if (row.position != 0) std::snprintf(place, sizeof place, "%2u.", unsigned(row.position));
    // %-20.20s and %-4.4s pad and also clip, so a long name or code cannot push the later columns
    // out of line.
    std::snprintf(text, sizeof text, "%s %-20.20s %-4.4s %4u %8s %-12.12s %3d", place,
                  driver ? driver->displayName : "", driver ? driver->carCode : "", unsigned(car.standing.laps),
                  best, gap, invalidLaps(car));
    surface.text(margin, margin + (kResultsHeaderRows + i) * line, text);
  }
}

void drawFrame(ChartBox box, const char* title, Surface& surface) {
  drawChartOutline(box, surface);
  surface.text(box.x + 2, box.y + 2, title);
}

// The plotting area inside a chart's frame: below the title line, a margin on the other sides.
ChartBox plotArea(ChartBox box, int lineHeight) {
  // Width and height are kept at 1 or more for tiny boxes. Example: a box 100 wide with 12-pixel
  // lines gives an area at x + 4 and y + 16, 92 wide.
  const int pad = 4;
  return ChartBox{box.x + pad, box.y + lineHeight + pad, std::max(1, box.width - 2 * pad),
                  std::max(1, box.height - lineHeight - 2 * pad)};
}

// The 64-bit product keeps large values from overflowing, and a range of 0 or less maps to 0.
// Example: value 3, range 9, 90 pixels gives 30.
int scale(int value, int range, int pixels) { return range <= 0 ? 0 : int(int64_t(value) * pixels / range); }

// The shifts at which the followed car's lines are drawn again: one pixel right, one down.
constexpr int kFollowShifts[][2] = {{0, 0}, {1, 0}, {0, 1}};

// Whether `slot` names a car of the session that is followed.
bool followedIn(const SessionResults& session, int slot) {
  // kNoSlot and any other slot outside 0..kSlots-1 count as nobody followed, so the followed
  // drawing is skipped.
  return slot >= 0 && slot < kSlots && session.cars[slot].present;
}

// The lap chart's geometry, shared by every car's line.
struct LapChartScale {
  ChartBox area;
  // places defaults to 1 so that scale always has a positive range to divide by.
  int laps = 0, places = 1;
};

// One car's line through its positions after each crossing, shifted by (dx, dy); a crossing
// without a position breaks it.
void lapChartLine(const LapPositions& positions, int slot, const LapChartScale& k, int dx, int dy, Surface& surface) {
  bool drawing = false;
  // A position of 0 sets drawing to false, so the next known position starts a new segment with
  // moveTo instead of joining across the gap.
  for (int lap = 0; lap < k.laps; ++lap) {
    const int position = positions[slot][lap];
    if (position == 0) {
      drawing = false;
      continue;
    }
    // Crossings spread from the left to the right edge. max(1, laps - 1) keeps a single crossing
    // at the left edge.
    const int x = k.area.x + scale(lap, std::max(1, k.laps - 1), k.area.width) + dx;
    // Place 1 sits on the top edge and the last place on the bottom edge. Example: with 5 rows,
    // places is 4, and position 5 maps to (5 - 1) * height / 4, the full height.
    const int y = k.area.y + scale(position - 1, k.places, k.area.height) + dy;
    if (drawing)
      surface.lineTo(x, y);
    else
      surface.moveTo(x, y);
    drawing = true;
  }
}

// The lap-time chart's geometry, shared by every car's line.
struct LapTimeScale {
  ChartBox area;
  int laps = 0;
  uint32_t fastest = 0, slowest = 0;
  int range = 1;
  int floor = 0;
};

// One car's valid lap times as a line with a dot per lap, and a cross on the floor for each
// invalid lap, shifted by (dx, dy).
void lapTimeLine(const CarResult& car, const LapTimeScale& k, int dx, int dy, Surface& surface) {
  // The floor moves with dy so that the followed car's crosses shift along with its line.
  const int floor = k.floor + dy;
  bool drawing = false;
  for (int lap = 0; lap < int(car.laps.size()); ++lap) {
    const int x = k.area.x + scale(lap, std::max(1, k.laps - 1), k.area.width) + dx;
    const LapResult& result = car.laps[lap];
    // The cross is drawn for a kInvalidLap crossing before the valid() test. Because of that, the
    // invalid lap both gets its mark and breaks the line.
    if (result.timeMs == kInvalidLap) {
      surface.moveTo(x - kCrossSize, floor - 2 * kCrossSize);
      surface.lineTo(x + kCrossSize + 1, floor + 1);
      surface.moveTo(x + kCrossSize, floor - 2 * kCrossSize);
      surface.lineTo(x - kCrossSize - 1, floor + 1);
    }
    if (!result.valid()) {
      drawing = false;
      continue;
    }
    // Laps slower than the scale's end are clamped, so they sit on the top edge instead of leaving
    // the plot.
    const uint32_t shown = std::min(result.timeMs, k.slowest);
    // The fastest lap lies on the floor. Example: fastest 60000, range 30000, height 100: a 75000
    // lap is 50 pixels above the floor.
    const int y = floor - scale(int(shown - k.fastest), k.range, k.area.height);
    if (drawing)
      surface.lineTo(x, y);
    else
      surface.moveTo(x, y);
    // A dot at every valid lap makes an isolated lap visible even when no line reaches it.
    dot(x, y, surface);
    drawing = true;
  }
}

}  // namespace

ChartBox lapChartBox(int maxCharWidth, int lineHeight) {
  const int margin = 2, half = kResultsColumns / 2;
  // The lap chart fills the left half of the columns, starting below the table's rows.
  return ChartBox{margin, margin + kResultsTableRows * lineHeight, half * maxCharWidth - margin,
                  kResultsChartRows * lineHeight - margin};
}

ChartBox lapTimeChartBox(int maxCharWidth, int lineHeight) {
  ChartBox box = lapChartBox(maxCharWidth, lineHeight);
  // The lap-time chart has the same size and moves right by half the columns.
  box.x += (kResultsColumns / 2) * maxCharWidth;
  return box;
}

int positionAfterLap(const SessionResults& session, int slot, int lap) {
  const CarResult& car = session.cars[slot];
  // An absent car, a negative lap or a lap past its records has no position.
  if (!car.present || lap < 0 || lap >= int(car.laps.size())) return 0;
  if (session.kind == SessionKind::Race) {
    const LapResult& mine = car.laps[lap];
    if (!mine.crossingKnown) return 0;
    int position = 1;
    for (int other = 0; other < kSlots; ++other) {
      const CarResult& o = session.cars[other];
      // In the race, only other cars that have a known crossing for the same lap index are
      // compared.
      if (other == slot || !o.present || lap >= int(o.laps.size()) || !o.laps[lap].crossingKnown) continue;
      const uint32_t t = o.laps[lap].crossingMs;
      // A car that crossed earlier, or at the same time from a lower slot, ranks ahead, so no two
      // cars share a place.
      position += t < mine.crossingMs || (t == mine.crossingMs && other < slot);
    }
    return position;
  }
  // In training the rank is by the best valid lap so far; a car with none yet has no position.
  const uint32_t mine = bestUpTo(car, lap);
  if (mine == 0) return 0;
  int position = 1;
  for (int other = 0; other < kSlots; ++other) {
    const CarResult& o = session.cars[other];
    if (other == slot || !o.present) continue;
    const uint32_t theirs = bestUpTo(o, lap);
    // Cars without a valid lap by then do not push this car down. Ties go to the lower slot.
    position += theirs != 0 && (theirs < mine || (theirs == mine && other < slot));
  }
  return position;
}

void positionsAfterLaps(const SessionResults& session, LapPositions& positions) {
  const bool race = session.kind == SessionKind::Race;
  // best[] is carried from lap to lap, so each car's best is updated once per lap instead of being
  // rescanned as bestUpTo does. A car whose laps have ended keeps its final best, as bestUpTo
  // does.
  uint32_t best[kSlots] = {};  // training: each car's best valid lap so far
  for (int lap = 0; lap < int(kMaxLaps); ++lap) {
    for (int slot = 0; slot < kSlots; ++slot) {
      const CarResult& car = session.cars[slot];
      // Every slot's best is brought up to this lap before any rank is taken, so the ranks match
      // positionAfterLap for the same lap.
      if (!race && car.present && lap < int(car.laps.size()) && car.laps[lap].valid() &&
          (best[slot] == 0 || car.laps[lap].timeMs < best[slot]))
        best[slot] = car.laps[lap].timeMs;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
      const CarResult& car = session.cars[slot];
      // Each entry is cleared first, so every cell of the table is written even when the car has
      // no position.
      positions[slot][lap] = 0;
      if (!car.present || lap >= int(car.laps.size())) continue;
      int position = 1;
      if (race) {
        if (!car.laps[lap].crossingKnown) continue;
        const uint32_t mine = car.laps[lap].crossingMs;
        for (int other = 0; other < kSlots; ++other) {
          const CarResult& o = session.cars[other];
          if (other == slot || !o.present || lap >= int(o.laps.size()) || !o.laps[lap].crossingKnown) continue;
          const uint32_t t = o.laps[lap].crossingMs;
          position += t < mine || (t == mine && other < slot);
        }
      } else {
        if (best[slot] == 0) continue;
        for (int other = 0; other < kSlots; ++other)
          if (other != slot && session.cars[other].present)
            position += best[other] != 0 && (best[other] < best[slot] || (best[other] == best[slot] && other < slot));
      }
      // Positions are at most kSlots, which fits in a byte.
      positions[slot][lap] = uint8_t(position);
    }
  }
}

void drawLapChart(const SessionResults& session, const DriverSlots& drivers, ChartBox box, Surface& surface,
                  int followedSlot) {
  drawFrame(box, "lap chart", surface);
  LapChartScale k;
  k.area = plotArea(box, surface.lineHeight());
  k.laps = maxCrossings(session);
  // rowCount - 1 makes the last classified place land on the bottom edge; the minimum of 1 covers
  // one row or none.
  k.places = std::max(1, session.rowCount - 1);
  LapPositions positions;
  positionsAfterLaps(session, positions);
  // setPen returns the previous pen, which is restored at the end.
  const Rgb pen = surface.setPen(kBlack);
  for (int slot = 0; slot < kSlots; ++slot) {
    // The followed car is skipped here and drawn after the loop, so its line ends up on top.
    if (!session.cars[slot].present || slot == followedSlot) continue;
    surface.setPen(carColour(drivers, slot));
    lapChartLine(positions, slot, k, 0, 0, surface);
  }
  if (followedIn(session, followedSlot)) {
    surface.setPen(carColour(drivers, followedSlot));
    for (const auto& shift : kFollowShifts) lapChartLine(positions, followedSlot, k, shift[0], shift[1], surface);
  }
  surface.setPen(pen);
}

void drawLapTimeChart(const SessionResults& session, const DriverSlots& drivers, ChartBox box, Surface& surface,
                      int followedSlot) {
  drawFrame(box, "lap times", surface);
  LapTimeScale k;
  k.area = plotArea(box, surface.lineHeight());
  k.laps = maxCrossings(session);
  uint32_t fastest = 0, slowest = 0;
  // Only valid laps of present cars set the scale. With none, fastest and slowest both stay 0.
  for (const CarResult& car : session.cars) {
    if (!car.present) continue;
    for (const LapResult& lap : car.laps) {
      if (!lap.valid()) continue;
      if (fastest == 0 || lap.timeMs < fastest) fastest = lap.timeMs;
      slowest = std::max(slowest, lap.timeMs);
    }
  }
  // A lap far slower than the fastest (a stop, a spin) would squeeze the others into a line: the
  // scale ends at one and a half times the fastest lap, slower laps stay on the top edge.
  slowest = std::min<uint64_t>(slowest, uint64_t(fastest) * 3 / 2);
  k.fastest = fastest;
  k.slowest = slowest;
  // Equal or missing times would give a range of 0; the minimum of 1 keeps scale from returning 0
  // for every lap. Example: fastest 60000 and slowest 100000 clamp to 90000, a range of 30000.
  k.range = std::max(1, int(slowest - fastest));
  k.floor = k.area.y + k.area.height;
  const Rgb pen = surface.setPen(kBlack);
  // The brush fills the lap dots; it is saved here and restored with the pen.
  const Rgb brush = surface.setBrush(kBlack);
  for (int slot = 0; slot < kSlots; ++slot) {
    const CarResult& car = session.cars[slot];
    if (!car.present || slot == followedSlot) continue;
    surface.setPen(carColour(drivers, slot));
    surface.setBrush(carColour(drivers, slot));
    lapTimeLine(car, k, 0, 0, surface);
  }
  if (followedIn(session, followedSlot)) {
    surface.setPen(carColour(drivers, followedSlot));
    surface.setBrush(carColour(drivers, followedSlot));
    for (const auto& shift : kFollowShifts) lapTimeLine(session.cars[followedSlot], k, shift[0], shift[1], surface);
  }
  surface.setBrush(brush);
  surface.setPen(pen);
}

int resultsRowAt(int y, int lineHeight) {
  const int row = textLineAt(y, lineHeight) - kResultsHeaderRows;
  return row >= 0 && row < kSlots ? row : -1;
}

void drawResultsView(const Results* results, const DriverSlots* drivers, SessionKind kind, Surface& surface,
                     int followedSlot, ResultsMoment moment) {
  const Rgb textColour = kBlack;
  surface.setTextColour(textColour);
  // Without results or drivers only the notice is drawn.
  if (!results || !drivers) {
    surface.text(2, 2, kNoResults);
    return;
  }
  const SessionResults& session = results->session(kind);
  drawTable(session, *drivers, followedSlot, surface);
  const int w = surface.maxCharWidth(), h = surface.lineHeight();
  // The label starts at its own column of the session line, so it does not overwrite the session
  // names.
  if (moment != ResultsMoment::None)
    surface.text(2 + kResultsMomentColumn * w, 2,
                 moment == ResultsMoment::AsOfNow ? "[As of now]  Final  (N)" : " As of now  [Final] (N)");
  drawLapChart(session, *drivers, lapChartBox(w, h), surface, followedSlot);
  drawLapTimeChart(session, *drivers, lapTimeChartBox(w, h), surface, followedSlot);
}

// The outline is one closed path from the top-left corner. The right and bottom edges lie at x +
// width and y + height.
void drawChartOutline(ChartBox box, Surface& surface) {
  const Rgb pen = surface.setPen(kGrey);
  surface.moveTo(box.x, box.y);
  surface.lineTo(box.x + box.width, box.y);
  surface.lineTo(box.x + box.width, box.y + box.height);
  surface.lineTo(box.x, box.y + box.height);
  surface.lineTo(box.x, box.y);
  surface.setPen(pen);
}
