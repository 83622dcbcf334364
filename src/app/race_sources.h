#pragma once
// The current race source: the two slots of AppState, of which at most one is set after every
// command, and what every window asks of whichever is set: its track, its map overlay, its
// standings, its step on the 10 ms timer, the replay commands, closing and fitting to the map area.
//
// The replay player and the live session share no base class. Each function below looks at the
// slots in turn, the replay first, then the live session: the main window drives a live session
// only while it holds no replay.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "race/driver.h"

class LapAnalysis;
class LapAnalysisJob;
class LiveRecorder;
class LiveSession;
class ReplayPlayer;
class Results;
class Surface;
class Track;

struct RaceSources {
  RaceSources();
  ~RaceSources();
  RaceSources(const RaceSources&) = delete;
  RaceSources& operator=(const RaceSources&) = delete;

  std::unique_ptr<ReplayPlayer> currentReplay;
  std::unique_ptr<LiveSession> currentLive;
  int stepDepth = 0;            // steps under way: more than 1 while a step's message box is open
  bool closeAfterStep = false;  // closeSourcesAfterStep came while a step was under way
  // The current replay's results, computed once it is loaded; resultsOf names the replay they
  // belong to, so that results never outlive or mix up their replay.
  std::unique_ptr<Results> replayResults;
  const ReplayPlayer* resultsOf = nullptr;
  // The same replay's results as of the playback position, made anew when the position moved.
  std::unique_ptr<Results> replayResultsNow;
  uint32_t resultsNowPosition = UINT32_MAX;
  // Counts the results made and dropped, so that a window sees a change even when new results
  // land where the old ones were.
  uint32_t resultsGeneration = 0;
  // The driver the user follows (app/followed_driver.h): a slot of the source `followedOf`, or
  // kNoSlot; followGeneration counts every change, so that a window sees it.
  int followed = kNoSlot;
  const void* followedOf = nullptr;
  uint32_t followGeneration = 0;
  // The current replay's lap analysis, worked out on a thread of its own from its load on and kept
  // while the replay is open; lapJobOf names the replay it belongs to.
  std::unique_ptr<LapAnalysisJob> lapJob;
  const ReplayPlayer* lapJobOf = nullptr;
  // The place on the track a hover over the lap comparison stands for, in track units from the
  // line; below 0: none. The map overlay draws a cross there.
  double hoverDistance = -1;
  // "Camera follows": the zoomed map keeps the followed car in its middle (app/followed_driver.h).
  bool cameraFollows = false;
  // The recording of the live session under way (app/recording.h), its file (UTF-8), and whether a
  // write failure stopped one and was not yet taken.
  std::unique_ptr<LiveRecorder> recorder;
  std::string recordingFile;
  bool recordingFailed = false;
};

// The live session the chat and standings windows draw from: set whenever a live session exists.
LiveSession* liveSession(const RaceSources& sources);

// Computes the results of the current replay from its drivers' crossing tables (at load, never
// in a paint); false when there is no replay or no memory for them.
bool computeReplayResults(RaceSources& sources);
// The current source's results and drivers; null with no source or no results. A replay's are
// computed at load; a live session's grow with the timing records its tick applies.
const Results* currentResults(const RaceSources& sources);
// The results as of now: a replay's at its playback position (worked out again when it moved, from
// the same crossing tables), a live session's as they stand.
const Results* currentResultsNow(RaceSources& sources);
const DriverSlots* currentDrivers(const RaceSources& sources);
// The track's name as the program shows it: the track's display name, else the replay's track
// name field; "" with no source. `buffer` holds at least 17 characters.
const char* currentTrackName(const RaceSources& sources, char* buffer, size_t size);

// Starts the lap analysis of the current replay, read again from `path` in the background; false
// without a replay with a track or without memory for it.
bool startReplayLapAnalysis(RaceSources& sources, const char* path);
// The current replay's lap analysis once it is done; null before (then `progress` tells how far it
// is, in thousandths) and without a replay or an analysis of it. A live race's traces as they grow.
const LapAnalysis* currentLapAnalysis(const RaceSources& sources, uint32_t& progress);
// Whether the current replay has a lap analysis done or under way, or a live race traces its laps.
bool lapAnalysisStarted(const RaceSources& sources);

// The current source's track; null with no source or a source without a track.
Track* currentTrack(const RaceSources& sources);

// The map area's picture of the source: track map, car markers and its text line. Nothing with no
// source (the map area stays plain).
void drawSourceOverlay(const RaceSources& sources, Surface& surface);

// The overlay in two layers, for a map area that keeps the track outline in a bitmap of its own:
// the outline alone, which stays the same while the fit stays; and everything drawn over it (car
// markers, text line) exactly as drawSourceOverlay draws it, with the same pens, brushes and
// colours in force. The first layer under the second is drawSourceOverlay's picture. This holds
// because every source's overlay draws its track's outline (Track::draw) before anything else and
// the outline sets no pen, brush or colour: the second layer is the overlay drawn without it.
void drawSourceTrack(const RaceSources& sources, Surface& surface);
void drawSourceOverTrack(const RaceSources& sources, Surface& surface);

// The standings window's lines for the source; nothing with no source (an empty list).
void drawSourceStandings(const RaceSources& sources, Surface& surface);

// One 10 ms timer tick of the source; true when the map area must be repainted. A live tick may
// show a message box, during which the window's messages, further ticks included, are handled.
bool stepSource(RaceSources& sources);
// True while a step is under way further up the stack (a message box shown from it): the source
// must be neither replaced nor deleted then, or the step would go on in a deleted object.
bool sourceStepping(const RaceSources& sources);
// Closes both sources now, or, while a step is under way, as soon as the outermost step returns
// (which then asks for no repaint).
void closeSourcesAfterStep(RaceSources& sources);

// "Play", "Pause", "Forward" and "next Session" (cmd IDs) act on the current replay; with no replay,
// or for any other command, nothing happens.
void runReplayCommand(RaceSources& sources, int commandId);

// The moves along the current replay's timeline that the main window's keys make: 10 s back and
// forward (Left, Right), 60 s (Page Up, Page Down), the start and the last frame (Home, End).
enum class TimelineMove : uint8_t { ShortBack, ShortForward, LongBack, LongForward, Start, End };

// Moves the current replay along its timeline, or to a position of it (frames consumed); the
// playback keeps its state. False with no replay (a live session is left alone) or a replay
// without frames: nothing moved.
bool moveReplay(RaceSources& sources, TimelineMove move);
bool seekReplay(RaceSources& sources, uint32_t position);

// Deletes both sources, and with them their drivers, race orders and tracks (a live session ends
// its connection first).
void closeSources(RaceSources& sources);

// Fits the source's track to a map area of width x height pixels.
void fitSourceToMapArea(RaceSources& sources, int width, int height);
