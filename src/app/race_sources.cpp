#include "app/race_sources.h"

#include "platform/host.h"
#include "replay/replay_player.h"
#include "track/track.h"

RaceSources::RaceSources() = default;
RaceSources::~RaceSources() = default;

Track* currentTrack(const RaceSources& sources) {
  if (sources.currentReplay) return sources.currentReplay->track.get();
  return nullptr;
}

void drawSourceOverlay(const RaceSources& sources, Surface& surface) {
  if (sources.currentReplay) sources.currentReplay->drawReplayOverlay(surface);
}

void drawSourceStandings(const RaceSources& sources, Surface& surface) {
  if (sources.currentReplay) sources.currentReplay->drawStandings(surface);
}

bool stepSource(RaceSources& sources) {
  if (sources.currentReplay) return sources.currentReplay->stepPlayback();
  return false;
}

void runReplayCommand(RaceSources& sources, int commandId) {
  ReplayPlayer* replay = sources.currentReplay.get();
  if (!replay) return;
  switch (commandId) {
    case cmd::Play:
      replay->play();
      break;
    case cmd::Pause:
      replay->pause();
      break;
    case cmd::Forward:
      replay->forward();
      break;
    case cmd::NextSession:
      replay->nextSession();
      break;
  }
}

void closeSources(RaceSources& sources) { sources.currentReplay.reset(); }

void fitSourceToMapArea(RaceSources& sources, int width, int height) {
  if (Track* track = currentTrack(sources)) track->fitToWindow(width, height);
}
