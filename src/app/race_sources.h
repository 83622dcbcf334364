#pragma once
// The current race source: the two slots of AppState, of which at most one is set after every
// command, and what every window asks of whichever is set: its track, its map overlay, its
// standings, its step on the 10 ms timer, the replay commands, closing and fitting to the map area.
//
// The replay player and the live session share no base class. Each function below looks at the
// slots in turn, the replay first, then the live session: the main window drives a live session
// only while it holds no replay.
#include <memory>

class LiveSession;
class ReplayPlayer;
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
};

// The live session the chat and standings windows draw from: set whenever a live session exists.
LiveSession* liveSession(const RaceSources& sources);

// The current source's track; null with no source or a source without a track.
Track* currentTrack(const RaceSources& sources);

// The map area's picture of the source: track map, car markers and its text line. Nothing with no
// source (the map area stays plain).
void drawSourceOverlay(const RaceSources& sources, Surface& surface);

// The overlay in two layers, for a map area that keeps the track outline in a bitmap of its own:
// the outline alone, which stays the same while the fit stays; and everything drawn over it (car
// markers, text line) exactly as drawSourceOverlay draws it, with the same pens, brushes and
// colours in force. The first layer under the second is drawSourceOverlay's picture. This holds
// because every source's overlay draws its track's outline (Track::draw) before anything else.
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

// Deletes both sources, and with them their drivers, race orders and tracks (a live session ends
// its connection first).
void closeSources(RaceSources& sources);

// Fits the source's track to a map area of width x height pixels.
void fitSourceToMapArea(RaceSources& sources, int width, int height);
