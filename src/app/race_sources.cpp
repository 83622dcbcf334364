/*
 * Passes every window's request to whichever source is set, the replay first, and ties the derived
 * state (results, lap analysis job) to the replay it was made for by storing that replay's
 * address. Readers compare the stored address with the current replay, so the data of a replaced
 * replay reads as absent instead of being used. stepSource counts nested steps, so a close asked
 * for during a step, for example from a message box a live tick shows, waits until the outermost
 * step unwinds. closeSources stops the recording before it deletes the sessions, then resets the
 * results, the following, the lap job, the hover and the camera.
 */
#include "app/race_sources.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "app/followed_driver.h"
#include "app/recording.h"
#include "live/live_session.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "record/live_recorder.h"
#include "replay/replay_player.h"
#include "results/lap_analysis_job.h"
#include "results/results.h"
#include "results/sectors_view.h"
#include "track/track.h"

RaceSources::RaceSources() = default;

bool computeReplayResults(RaceSources& sources) {
  // The old results go and the generation rises before anything can fail, so a failure leaves no
  // results instead of another replay's.
  sources.replayResults.reset();
  sources.replayResultsNow.reset();
  sources.resultsOf = nullptr;
  ++sources.resultsGeneration;
  const ReplayPlayer* replay = sources.currentReplay.get();
  if (!replay) return false;
  // The results reserve room for every lap of every car: that memory may be missing.
  try {
    // Both objects are built before either is stored, so a bad_alloc leaves both slots as cleared
    // above.
    auto results = std::make_unique<Results>();
    results->loadFromDrivers(replay->drivers);
    auto now = std::make_unique<Results>();
    sources.replayResults = std::move(results);
    sources.replayResultsNow = std::move(now);
    // UINT32_MAX marks the now-results as loaded for no position yet.
    sources.resultsNowPosition = UINT32_MAX;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // resultsOf is set only on success, and currentResults returns null for any replay it does not
  // name.
  sources.resultsOf = replay;
  return true;
}

bool startReplayLapAnalysis(RaceSources& sources, const char* path) {
  // The previous job is destroyed and lapJobOf cleared first, so a failure leaves no analysis for
  // the current replay.
  sources.lapJob.reset();
  sources.lapJobOf = nullptr;
  const ReplayPlayer* replay = sources.currentReplay.get();
  if (!replay || !replay->track || path == nullptr) return false;
  try {
    // Any std::exception from building the job counts as failure, and lapJobOf stays null.
    sources.lapJob = std::make_unique<LapAnalysisJob>(path, replay->filePosition(),
                                                      replay->replayHeader[rpy::kSingleCarSlotOffset], replay->drivers,
                                                      lapLengthOf(replay->track.get()));
  } catch (const std::exception&) {  // no memory, or no thread
    return false;
  }
  sources.lapJobOf = replay;
  return true;
}

const LapAnalysis* currentLapAnalysis(const RaceSources& sources, uint32_t& progress) {
  progress = 0;
  if (!sources.currentReplay && sources.currentLive && sources.currentLive->laps) {
    // A live race's traces grow with it: there is nothing to wait for.
    progress = 1000;
    return &sources.currentLive->laps->analysis();
  }
  // A replay's job must have been made for the current replay; otherwise the result is null with
  // progress 0.
  if (!lapAnalysisStarted(sources)) return nullptr;
  progress = sources.lapJob->progress();
  return sources.lapJob->analysis();
}

bool lapAnalysisStarted(const RaceSources& sources) {
  // Same precedence as currentLapAnalysis: a live race with traced laps counts as started, and a
  // replay only with a job made for it.
  if (!sources.currentReplay && sources.currentLive && sources.currentLive->laps) return true;
  return sources.lapJob && sources.currentReplay && sources.lapJobOf == sources.currentReplay.get();
}

const Results* currentResults(const RaceSources& sources) {
  // Results of another replay are never returned, even while replayResults still holds them.
  if (const ReplayPlayer* replay = sources.currentReplay.get())
    return replay == sources.resultsOf ? sources.replayResults.get() : nullptr;
  if (const LiveSession* live = sources.currentLive.get()) return live->results.get();
  return nullptr;
}

const Results* currentResultsNow(RaceSources& sources) {
  const ReplayPlayer* replay = sources.currentReplay.get();
  if (!replay) return currentResults(sources);
  if (replay != sources.resultsOf || !sources.replayResultsNow) return nullptr;
  const uint32_t position = replay->timelinePosition();
  // Loaded again only when the timeline position moved, so repeated paints at one position reuse
  // them; this is why `sources` is not const here.
  if (position != sources.resultsNowPosition) {
    sources.replayResultsNow->loadAsOf(replay->drivers, replay->session, replay->sessionTimeMs());
    sources.resultsNowPosition = position;
  }
  return sources.replayResultsNow.get();
}

const DriverSlots* currentDrivers(const RaceSources& sources) {
  if (sources.currentReplay) return &sources.currentReplay->drivers;
  if (sources.currentLive) return &sources.currentLive->drivers;
  return nullptr;
}

const char* currentTrackName(const RaceSources& sources, char* buffer, size_t size) {
  // With no room even for a terminator, a literal empty string is returned and `buffer` is left
  // untouched.
  if (size == 0) return "";
  buffer[0] = 0;
  const Track* track = currentTrack(sources);
  // An empty display name counts as none.
  const char* name = track && track->displayName[0] != 0 ? track->displayName : nullptr;
  if (!name && sources.currentReplay) {
    // The name field is copied byte for byte and cut to the buffer: a size of 10 copies 9 bytes
    // and puts the terminator at index 9.
    const size_t n = std::min(size - 1, rpy::kNameFieldSize);
    std::memcpy(buffer, sources.currentReplay->replaySetup + rpy::kTrackNameOffset, n);
    buffer[n] = 0;
    return buffer;
  }
  // With no display name and no replay, `buffer` holds the empty string set above.
  return name ? name : buffer;
}
RaceSources::~RaceSources() = default;

LiveSession* liveSession(const RaceSources& sources) { return sources.currentLive.get(); }

Track* currentTrack(const RaceSources& sources) {
  if (sources.currentReplay) return sources.currentReplay->track.get();
  if (sources.currentLive) return sources.currentLive->track.get();
  return nullptr;
}

namespace {

// withTrack chooses whether the source's overlay draws the outline; the follow ring and the hover
// cross go over either layer.
void drawOverlay(const RaceSources& sources, Surface& surface, bool withTrack) {
  if (sources.currentReplay)
    sources.currentReplay->drawReplayOverlay(surface, withTrack);
  else if (sources.currentLive)
    sources.currentLive->drawLiveOverlay(surface, withTrack);
  // Drawn after the source's markers, so the ring lies over them.
  drawFollowedOnMap(sources, surface);
  // A negative hoverDistance means no hover; the cross also needs a track.
  if (sources.hoverDistance >= 0)
    if (const Track* track = currentTrack(sources)) drawTrackCross(*track, sources.hoverDistance, surface);
}

}  // namespace

void drawSourceOverlay(const RaceSources& sources, Surface& surface) { drawOverlay(sources, surface, true); }

void drawSourceTrack(const RaceSources& sources, Surface& surface) {
  if (const Track* track = currentTrack(sources)) track->draw(surface);
}

void drawSourceOverTrack(const RaceSources& sources, Surface& surface) { drawOverlay(sources, surface, false); }

void drawSourceStandings(const RaceSources& sources, Surface& surface) {
  // The band is drawn first, so the standings text lies over it.
  drawFollowedInStandings(sources, surface);
  if (sources.currentReplay)
    sources.currentReplay->drawStandings(surface);
  else if (sources.currentLive)
    sources.currentLive->drawStandings(surface);
}

namespace {

bool stepCurrent(RaceSources& sources) {
  if (sources.currentReplay) return sources.currentReplay->stepPlayback();
  if (sources.currentLive) return sources.currentLive->liveTick();
  return false;
}

}  // namespace

bool stepSource(RaceSources& sources) {
  // The depth rises before the step, so anything the step runs, such as a nested tick from a
  // message box, sees sourceStepping true.
  ++sources.stepDepth;
  const bool repaint = stepCurrent(sources);
  // The follow and recording checks run after every step, at every depth.
  endFollowingOfDeparted(sources);
  endRecordingOfEndedSession(sources);
  --sources.stepDepth;
  // Only the outermost step, back at depth 0, carries out a deferred close; a nested step returns
  // its own repaint answer.
  if (sources.stepDepth > 0 || !sources.closeAfterStep) return repaint;
  sources.closeAfterStep = false;
  closeSources(sources);
  return false;
}

bool sourceStepping(const RaceSources& sources) { return sources.stepDepth > 0; }

void closeSourcesAfterStep(RaceSources& sources) {
  if (sources.stepDepth > 0) sources.closeAfterStep = true;
  else closeSources(sources);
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

bool moveReplay(RaceSources& sources, TimelineMove move) {
  ReplayPlayer* replay = sources.currentReplay.get();
  if (!replay) return false;
  // The back moves pass the negated constants to the same seek.
  switch (move) {
    case TimelineMove::ShortBack:
      return replay->seekBySeconds(-ReplayPlayer::kShortMoveSeconds);
    case TimelineMove::ShortForward:
      return replay->seekBySeconds(ReplayPlayer::kShortMoveSeconds);
    case TimelineMove::LongBack:
      return replay->seekBySeconds(-ReplayPlayer::kLongMoveSeconds);
    case TimelineMove::LongForward:
      return replay->seekBySeconds(ReplayPlayer::kLongMoveSeconds);
    case TimelineMove::Start:
      return replay->seekToStart();
    case TimelineMove::End:
      return replay->seekToEnd();
  }
  // Reached only for a value outside the enum.
  return false;
}

bool seekReplay(RaceSources& sources, uint32_t position) {
  // With no replay this is false, and a live session is not touched.
  return sources.currentReplay && sources.currentReplay->seekTo(position);
}

void closeSources(RaceSources& sources) {
  stopRecording(sources);  // the file is complete before its session goes
  sources.currentReplay.reset();
  sources.currentLive.reset();
  // replayResultsNow is kept, but with resultsOf cleared currentResultsNow returns null for it.
  sources.replayResults.reset();
  sources.resultsOf = nullptr;
  ++sources.resultsGeneration;
  // Both sources are gone, so follow stores kNoSlot with a null source and raises the generation
  // only if a choice was stored.
  endFollowing(sources);
  sources.lapJob.reset();
  sources.lapJobOf = nullptr;
  sources.hoverDistance = -1;
  // Set here as well because follow leaves the camera alone when no choice was stored.
  sources.cameraFollows = false;
}

void fitSourceToMapArea(RaceSources& sources, int width, int height) {
  if (Track* track = currentTrack(sources)) track->fitToWindow(width, height);
}
