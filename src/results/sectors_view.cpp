/*
 * Paints the sectors window from a LapAnalysis. The table shows, for each shown car, its last lap,
 * best lap, their sectors and its ideal lap, coloured where they hold a session or personal best.
 * Below it a chart compares two laps sample by sample: the time delta on top, both speeds below.
 * Laps are referred to by their index into analysis.traces(), and a negative index means none.
 * defaultComparison picks the two indices. compareSampleAt turns a mouse x into a sample index
 * that callers pass back as hoverSample, and drawTrackCross marks a distance on the track map.
 * Table columns are placed by the font's advance.
 */
#include "results/sectors_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "race/standings.h"
#include "track/car_marker.h"
#include "track/track.h"

using namespace lap_analysis;

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kLapAColour{200, 0, 0};
constexpr Rgb kLapBColour{0, 0, 200};
constexpr int kMargin = 2;
constexpr int kCrossArm = 6;

// Column of each field of a table row, in characters.
constexpr int kNameColumn = 0;
constexpr int kLastColumn = 17;  // the lap, then the three sectors, 7 characters each
constexpr int kBestColumn = 47;
constexpr int kIdealColumn = 77;
constexpr int kFieldWidth = 7;

void timeText(uint32_t ms, char* out, size_t cap) {
  // A zero time is drawn as seven blanks, so the row keeps its columns.
  if (ms == 0) {
    std::snprintf(out, cap, "%*s", kFieldWidth, "");
    return;
  }
  char t[kLapTimeTextSize];
  formatLapTime(t, sizeof t, ms);
  const char* p = t;
  while (*p == ' ') ++p;
  // The time is right-aligned in kFieldWidth characters after its leading blanks are dropped.
  std::snprintf(out, cap, "%*s", kFieldWidth, p);
}

void field(Surface& surface, int row, int column, uint32_t ms, Rgb colour) {
  char text[24];
  timeText(ms, text, sizeof text);
  // The text colour is set on every call, so callers must set it again before writing plain text.
  const int x = kMargin + column * surface.textReach().advance;  // the font's advance: the columns of a line
  surface.setTextColour(colour);
  surface.text(x, kMargin + row * surface.lineHeight(), text);
}

// A best belongs to this trace only when it is known and both its slot and its lap number match
// the trace.
bool holds(const SectorBest& best, const LapTrace& t) { return best.known() && best.slot == t.slot && best.lap == t.lap; }

// A lap and its sectors from `column` on, marked where they hold a best.
void lapFields(const LapAnalysis& analysis, const SessionSectors& session, int traceIndex, int row, int column,
               Surface& surface) {
  if (traceIndex < 0) return;
  const LapTrace& t = analysis.traces()[traceIndex];
  const CarSectors& car = session.cars[t.slot];
  Rgb lapColour = kBlack;
  // The session best wins over a personal best when a lap is both.
  if (traceIndex == session.bestTrace) lapColour = kSessionBestColour;
  else if (traceIndex == car.bestTrace) lapColour = kPersonalBestColour;
  field(surface, row, column, t.timeMs(), lapColour);
  const SectorTimes s = analysis.sectors(t);
  // Only known sectors are drawn. Example: at column 17 the lap sits at 17 and S1, S2, S3 at 25,
  // 32 and 39, under the titles' columns.
  for (int j = 0; j < s.known; ++j) {
    Rgb colour = kBlack;
    // Sector colours are only given to valid laps.
    if (t.valid && holds(session.best[j], t)) colour = kSessionBestColour;
    else if (t.valid && holds(car.best[j], t)) colour = kPersonalBestColour;
    field(surface, row, column + (j + 1) * kFieldWidth + 1, s.ms[j], colour);
  }
}

// Present cars, those with a best lap first (fastest first, then by slot), the others in slot order.
int orderCars(const LapAnalysis& analysis, const SessionSectors& session, const DriverSlots& drivers,
              uint32_t shownSlots, uint8_t (&order)[kSlots]) {
  int n = 0;
  for (int slot = 0; slot < kSlots; ++slot)
    if (drivers[slot] && (shownSlots >> slot & 1u) != 0) order[n++] = static_cast<uint8_t>(slot);
  auto key = [&](uint8_t slot) -> uint64_t {
    const int best = session.cars[slot].bestTrace;
    const uint64_t time = best >= 0 ? analysis.traces()[best].timeMs() : 0xFFFFFFFFull;
    // The time fills the upper bits and the slot the lowest 8, so equal times order by slot. A car
    // without a best gets the largest 32-bit time and ends up after all timed cars, in slot order.
    return time << 8 | slot;
  };
  // An insertion sort on at most kSlots entries.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && key(order[j]) < key(order[j - 1]); --j) std::swap(order[j], order[j - 1]);
  return n;
}

// The two plotting areas inside the chart: the delta on top, the speeds below, each under a title.
struct CompareAreas {
  ChartBox delta, speed;
};
CompareAreas compareAreas(ChartBox box, int lineHeight) {
  const int pad = 4;
  // The two title lines and three pads are taken off, and the rest is split in two. Example:
  // height 200 with 12-pixel lines gives 164, so each area is 82 high, and the speed area starts
  // 114 below the box's top.
  const int inner = std::max(2, box.height - 2 * lineHeight - 3 * pad);
  const int top = inner / 2;
  CompareAreas areas;
  areas.delta = ChartBox{box.x + pad, box.y + lineHeight + pad, std::max(1, box.width - 2 * pad), std::max(1, top)};
  areas.speed = ChartBox{areas.delta.x, areas.delta.y + areas.delta.height + lineHeight + pad, areas.delta.width,
                         std::max(1, inner - top)};
  return areas;
}

// Sample 0 lands on the left edge and sample kTraceSteps on the right edge.
int sampleX(ChartBox area, int k) { return area.x + static_cast<int>(int64_t(k) * area.width / kTraceSteps); }

int valueY(ChartBox area, double value, double low, double high) {
  const double range = high > low ? high - low : 1;
  const double f = std::clamp((value - low) / range, 0.0, 1.0);
  // Values are clamped into low..high so they stay inside the area. low is at the bottom, and a
  // range of 0 or less is treated as 1.
  return area.y + area.height - static_cast<int>(std::lround(f * area.height));
}

// The value callback and its context let one routine draw the delta and both speed lines.
void polyline(int n, ChartBox area, double low, double high, Surface& surface, double (*value)(const void*, int),
              const void* context) {
  for (int k = 0; k < n; ++k) {
    const int x = sampleX(area, k), y = valueY(area, value(context, k), low, high);
    if (k == 0) surface.moveTo(x, y);
    else surface.lineTo(x, y);
  }
}

struct Pair {
  const LapAnalysis* analysis;
  const LapTrace* a;
  const LapTrace* b;
};
double deltaAt(const void* c, int k) {
  const Pair& p = *static_cast<const Pair*>(c);
  // The result is lap a's sample time minus lap b's at sample k, in milliseconds.
  return double(p.analysis->sampleMs(*p.a, k)) - p.analysis->sampleMs(*p.b, k);
}
double speedA(const void* c, int k) {
  const Pair& p = *static_cast<const Pair*>(c);
  return traceSpeed(*p.analysis, *p.a, k);
}
double speedB(const void* c, int k) {
  const Pair& p = *static_cast<const Pair*>(c);
  return traceSpeed(*p.analysis, *p.b, k);
}

void verticalLine(int x, ChartBox area, Surface& surface) {
  surface.moveTo(x, area.y);
  // The +1 makes the line reach the area's bottom pixel.
  surface.lineTo(x, area.y + area.height + 1);
}

}  // namespace

void drawSectorsWorking(uint32_t permille, Surface& surface) {
  char text[32];
  // Per mille is clamped to 1000, then turned into whole percent. Example: 537 shows "working
  // 53%".
  std::snprintf(text, sizeof text, "working %u%%", static_cast<unsigned>(std::min<uint32_t>(permille, 1000) / 10));
  surface.setTextColour(kBlack);
  surface.text(kMargin, kMargin, text);
}

void drawSectorsTable(const LapAnalysis& analysis, const DriverSlots& drivers, SessionKind kind, Surface& surface,
                      int followedSlot, uint32_t shownSlots) {
  const SessionSectors& session = analysis.sessionSectors(kind);
  const int line = surface.lineHeight();
  surface.setTextColour(kBlack);
  surface.text(kMargin, kMargin, kind == SessionKind::Training ? "[Training]  Race   (Tab: switch)"
                                                               : " Training  [Race]  (Tab: switch)");
  char titles[kSectorsColumns + 8];
  // The title widths follow the field columns: Last at 17, Best at 47, Ideal at 77, with each
  // sector 7 characters wide.
  std::snprintf(titles, sizeof titles, "%-17s%7s %7s%7s%7s %7s %7s%7s%7s %7s", "Driver", "Last", "S1", "S2", "S3",
                "Best", "S1", "S2", "S3", "Ideal");
  surface.text(kMargin, kMargin + line, titles);
  uint8_t order[kSlots];
  const int n = orderCars(analysis, session, drivers, shownSlots, order);
  for (int i = 0; i < n; ++i) {
    const uint8_t slot = order[i];
    const int row = kSectorsHeaderRows + i;
    // The band is drawn before the row's text so the text lies over it.
    if (slot == followedSlot) drawFollowBand(surface, row, kSectorsColumns);
    const CarSectors& car = session.cars[slot];
    char name[32];
    // orderCars lists only occupied slots, so the driver is not null here. The name is clipped to
    // 16 characters.
    std::snprintf(name, sizeof name, "%-16.16s", drivers[slot]->displayName);
    surface.setTextColour(kBlack);
    surface.text(kMargin + kNameColumn * surface.textReach().advance, kMargin + row * line, name);
    lapFields(analysis, session, car.lastTrace, row, kLastColumn, surface);
    lapFields(analysis, session, car.bestTrace, row, kBestColumn, surface);
    field(surface, row, kIdealColumn, car.idealMs, kBlack);
  }
  // field leaves the text colour at its last value; the colour goes back to black for whatever is
  // drawn next.
  surface.setTextColour(kBlack);
}

// The fastest best lap among the cars other than `slot`; -1 when none.
int bestOfOthers(const LapAnalysis& analysis, const SessionSectors& session, int slot) {
  int best = -1;
  for (int other = 0; other < kSlots; ++other) {
    const int t = session.cars[other].bestTrace;
    if (other == slot || t < 0) continue;
    // The comparison is strict, so on equal times the lower slot's lap is kept.
    if (best < 0 || analysis.traces()[t].timeMs() < analysis.traces()[best].timeMs()) best = t;
  }
  return best;
}

LapPair defaultComparison(const LapAnalysis& analysis, SessionKind kind, int followedSlot) {
  const SessionSectors& session = analysis.sessionSectors(kind);
  LapPair pair;
  // With a car followed, a is its best lap, which may be -1. b is the session best, or, when the
  // followed car holds it, the best lap of the others.
  if (followedSlot >= 0 && followedSlot < kSlots) {
    pair.a = session.cars[followedSlot].bestTrace;
    const bool ownBest = session.bestTrace >= 0 && analysis.traces()[session.bestTrace].slot == followedSlot;
    pair.b = ownBest ? bestOfOthers(analysis, session, followedSlot) : session.bestTrace;
    return pair;
  }
  pair.b = session.bestTrace;
  // With nobody followed, b is the session best and a is the fastest lap of any other car, or -1
  // when there is no session best.
  pair.a = pair.b >= 0 ? bestOfOthers(analysis, session, analysis.traces()[pair.b].slot) : -1;
  return pair;
}

ChartBox compareChartBox(int maxCharWidth, int lineHeight) {
  // The chart sits below the table's rows and spans the table's width.
  return ChartBox{kMargin, kMargin + kSectorsTableRows * lineHeight, kSectorsColumns * maxCharWidth - kMargin,
                  kSectorsChartRows * lineHeight - kMargin};
}

void drawLapCompareChart(const LapAnalysis& analysis, const LapTrace& a, const LapTrace& b, ChartBox box,
                         Surface& surface, int hoverSample) {
  const int line = surface.lineHeight();
  drawChartOutline(box, surface);
  const CompareAreas areas = compareAreas(box, line);
  // Only samples that both laps know are compared.
  const int n = std::min(a.known, b.known);
  const Pair pair{&analysis, &a, &b};

  // The delta scale is symmetric around zero and at least 1 ms wide. Speed low and high start at 0
  // and 1 and stay there when there are no samples.
  double deltaRange = 1;
  double low = 0, high = 1;
  bool first = true;
  for (int k = 0; k < n; ++k) {
    deltaRange = std::max(deltaRange, std::fabs(deltaAt(&pair, k)));
    for (double v : {speedA(&pair, k), speedB(&pair, k)}) {
      low = first ? v : std::min(low, v);
      high = first ? v : std::max(high, v);
      first = false;
    }
  }
  char title[96];
  std::snprintf(title, sizeof title, "delta: car %u lap %u - car %u lap %u, +-%.2f s", unsigned(a.slot),
                unsigned(a.lap), unsigned(b.slot), unsigned(b.lap), deltaRange / 1000.0);
  surface.setTextColour(kBlack);
  surface.text(box.x + 2, box.y + 2, title);
  std::snprintf(title, sizeof title, "speed in track units/s (relative, no km/h): %.0f to %.0f", low, high);
  surface.text(box.x + 2, areas.speed.y - line - 2, title);

  // Sector ends and the zero line.
  Rgb pen = surface.setPen(kGrey);
  for (int j = 1; j < kSectors; ++j)
    for (ChartBox area : {areas.delta, areas.speed}) verticalLine(sampleX(area, j * kSectorSteps), area, surface);
  // With a symmetric range the zero line sits at the middle of the delta area.
  const int zero = valueY(areas.delta, 0, -deltaRange, deltaRange);
  surface.moveTo(areas.delta.x, zero);
  surface.lineTo(areas.delta.x + areas.delta.width + 1, zero);

  // Lap a's colour draws both the delta and a's speed; lap b's colour draws only its speed.
  if (n > 0) {
    surface.setPen(kLapAColour);
    polyline(n, areas.delta, -deltaRange, deltaRange, surface, deltaAt, &pair);
    polyline(n, areas.speed, low, high, surface, speedA, &pair);
    surface.setPen(kLapBColour);
    polyline(n, areas.speed, low, high, surface, speedB, &pair);
  }
  // Only a sample index in 0..kTraceSteps gets a marker; -1 or any out-of-range value draws none.
  if (hoverSample >= 0 && hoverSample <= kTraceSteps) {
    surface.setPen(kHoverColour);
    for (ChartBox area : {areas.delta, areas.speed}) verticalLine(sampleX(area, hoverSample), area, surface);
  }
  surface.setPen(pen);
}

int compareSampleAt(ChartBox box, int lineHeight, int x) {
  const ChartBox area = compareAreas(box, lineHeight).delta;
  // The x range is checked against the delta area, which has the same x and width as the speed
  // area.
  if (x < area.x || x > area.x + area.width) return -1;
  // The half width added before the division rounds to the nearest sample. Example: an x in the
  // area's middle gives about kTraceSteps / 2.
  return static_cast<int>((int64_t(x - area.x) * kTraceSteps + area.width / 2) / area.width);
}

void drawSectorsView(const LapAnalysis& analysis, const DriverSlots& drivers, SessionKind kind, LapPair pair,
                     Surface& surface, int followedSlot, int hoverSample, uint32_t shownSlots) {
  drawSectorsTable(analysis, drivers, kind, surface, followedSlot, shownSlots);
  const ChartBox box = compareChartBox(surface.maxCharWidth(), surface.lineHeight());
  const int count = static_cast<int>(analysis.traces().size());
  // Both indices are checked against the trace count before any trace is indexed; otherwise only
  // the notice is drawn.
  if (pair.a < 0 || pair.b < 0 || pair.a >= count || pair.b >= count) {
    surface.setTextColour(kBlack);
    surface.text(box.x + 2, box.y + 2, "no laps to compare");
    return;
  }
  drawLapCompareChart(analysis, analysis.traces()[pair.a], analysis.traces()[pair.b], box, surface, hoverSample);
}

void drawTrackCross(const Track& track, double distance, Surface& surface) {
  // The negated comparison also rejects NaN. The 4e9 bound keeps the distance inside uint32_t for
  // the cast that follows.
  if (!track.first || !(distance >= 0) || distance > 4e9) return;
  const MapPoint p = track.first->mapPoint(static_cast<uint32_t>(distance), 0);
  const double fx = track.mapX(p.x), fy = track.mapY(p.y);
  // Map coordinates that are not finite or are huge are rejected before they are turned into int.
  if (!(std::fabs(fx) < 1e6 && std::fabs(fy) < 1e6)) return;
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  const Rgb pen = surface.setPen(kHoverColour);
  // Each diagonal is drawn twice, one pixel apart, so the cross is two pixels thick.
  for (int d = 0; d <= 1; ++d) {
    surface.moveTo(x - kCrossArm + d, y - kCrossArm);
    surface.lineTo(x + kCrossArm + 1 + d, y + kCrossArm + 1);
    surface.moveTo(x + kCrossArm + d, y - kCrossArm);
    surface.lineTo(x - kCrossArm - 1 + d, y + kCrossArm + 1);
  }
  surface.setPen(pen);
}
