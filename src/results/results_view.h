#pragma once
// The results window's picture, drawn through the Surface seam: a header line naming the two
// sessions (the chosen one in brackets), the classification as a table, and below it two charts
// of the chosen session: the lap chart (each car's position after each crossing) and the lap-time
// chart (each car's valid lap times, invalid laps marked by a cross on the chart's floor). Lines
// and points take the car's marker colour. Nothing here allocates: the window repaints from it.
#include "platform/surface.h"
#include "race/driver.h"
#include "results/results.h"

// The picture's grid in characters of the fixed-pitch font: the table on top, room for every slot,
// and the two charts side by side below it.
constexpr int kResultsColumns = 62;
constexpr int kResultsHeaderRows = 2;  // the session line and the column titles
constexpr int kResultsTableRows = kResultsHeaderRows + kSlots;
constexpr int kResultsChartRows = 14;
constexpr int kResultsRows = kResultsTableRows + kResultsChartRows;

constexpr const char kNoResults[] = "no results";

// Which moment of a replay the picture shows, named on the session line: as of the playback
// position or the final classification. A live race's results are always as of now (None: no name).
enum class ResultsMoment : uint8_t { None, AsOfNow, Final };
constexpr int kResultsMomentColumn = 36;  // where the session line names the moment

// A chart's box in pixels: x and y of the top-left corner, width and height.
struct ChartBox {
  int x = 0, y = 0, width = 0, height = 0;
};
ChartBox lapChartBox(int maxCharWidth, int lineHeight);
// A chart's outline along the box's edges in grey; the surface's pen is put back afterwards.
void drawChartOutline(ChartBox box, Surface& surface);
ChartBox lapTimeChartBox(int maxCharWidth, int lineHeight);

// Draws the whole picture for `kind`; with no results (null) only the text kNoResults. `drivers`
// gives names, car codes and colours. The followed car (kNoSlot: nobody) stands out: its table row
// on the follow band, its chart lines drawn after all others and three times, shifted by a pixel
// right and down, so they are thicker and on top. With nobody followed nothing of that is drawn.
void drawResultsView(const Results* results, const DriverSlots* drivers, SessionKind kind, Surface& surface,
                     int followedSlot = kNoSlot, ResultsMoment moment = ResultsMoment::None);

// The charts alone, into `box`.
void drawLapChart(const SessionResults& session, const DriverSlots& drivers, ChartBox box, Surface& surface,
                  int followedSlot = kNoSlot);
void drawLapTimeChart(const SessionResults& session, const DriverSlots& drivers, ChartBox box, Surface& surface,
                      int followedSlot = kNoSlot);

// The table row (an index into the session's rows, which may be past its rowCount) under pixel
// row `y` of the picture; -1 above the first row or below the last.
int resultsRowAt(int y, int lineHeight);

// The position of the car in `slot` after its crossing `lap` (1 = first), counting the cars that made
// that crossing earlier (race) or that held a better valid lap by then (training); 0 when the car
// has no such crossing or, in the race, its time is not known (in training: no valid lap yet).
int positionAfterLap(const SessionResults& session, int slot, int lap);
// The same for every slot and crossing at once, in one pass over the laps (a paint's cost):
// positions[slot][lap].
using LapPositions = uint8_t[kSlots][kMaxLaps];
void positionsAfterLaps(const SessionResults& session, LapPositions& positions);
