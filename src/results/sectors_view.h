#pragma once
// The "Sectors" window's picture, drawn through the Surface seam: per driver the last and the best
// lap with their sector times and the ideal lap, the session's best sector (and lap) in purple and
// the driver's own best in green; below it the comparison of two laps: the delta along the lap
// (above the middle line where the first lap is behind) and the two laps' speeds in track units per
// second, with the sector ends marked. Nothing here allocates: the window repaints from it.
#include "platform/surface.h"
#include "race/driver.h"
#include "results/lap_analysis.h"
#include "results/results_view.h"

class Track;

constexpr Rgb kSessionBestColour{128, 0, 160};  // purple
constexpr Rgb kPersonalBestColour{0, 140, 0};   // green
constexpr Rgb kHoverColour{255, 0, 255};

constexpr int kSectorsColumns = 84;
constexpr int kSectorsHeaderRows = 2;  // the session line and the column titles
constexpr int kSectorsTableRows = kSectorsHeaderRows + kSlots;
constexpr int kSectorsChartRows = 16;
constexpr int kSectorsRows = kSectorsTableRows + kSectorsChartRows;

// What the window shows while the traces are still being worked out: "working 42%".
void drawSectorsWorking(uint32_t permille, Surface& surface);

// The table of `kind`; the followed car's row on the follow band. Cars with a best lap come first,
// fastest first; the others follow in slot order. Only slots whose bit (1 << slot) is set in
// `shownSlots` are listed (a live race lists the drivers the server named).
void drawSectorsTable(const LapAnalysis& analysis, const DriverSlots& drivers, SessionKind kind, Surface& surface,
                      int followedSlot = kNoSlot, uint32_t shownSlots = 0xFFFFFFFF);

// The two laps a comparison shows by default: the followed car's best lap against the session's best,
// or against the best lap of the fastest other car when the followed car holds the session's best;
// with nobody followed, the fastest other car's best against the session's best. -1 where there is
// none.
struct LapPair {
  int a = -1, b = -1;
};
LapPair defaultComparison(const LapAnalysis& analysis, SessionKind kind, int followedSlot);

ChartBox compareChartBox(int maxCharWidth, int lineHeight);
// The chart of two traces into `box`; `hoverSample` (0..kTraceSteps, -1: none) is marked by a line.
void drawLapCompareChart(const LapAnalysis& analysis, const LapTrace& a, const LapTrace& b, ChartBox box,
                         Surface& surface, int hoverSample = -1);
// The sample under pixel column x of a chart drawn into `box` (-1 outside its plotting area).
int compareSampleAt(ChartBox box, int lineHeight, int x);

// The whole picture: the table and the chart of `pair` (a line instead when there is no pair).
void drawSectorsView(const LapAnalysis& analysis, const DriverSlots& drivers, SessionKind kind, LapPair pair,
                     Surface& surface, int followedSlot = kNoSlot, int hoverSample = -1,
                     uint32_t shownSlots = 0xFFFFFFFF);

// A cross on the track outline at `distance` track units from the line (the place a hovered sample
// stands for), in kHoverColour; nothing without sections.
void drawTrackCross(const Track& track, double distance, Surface& surface);
