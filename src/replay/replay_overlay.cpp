// What a replay paints: the track map with its cars and the session clock, and the standings.
#include "platform/byte_reader.h"
#include "platform/surface.h"
#include "replay/replay_player.h"
#include "replay/session_clock.h"
#include "track/car_marker.h"

void ReplayPlayer::drawReplayOverlay(Surface& surface, bool withTrack) const {
  if (track) {
    if (withTrack) track->draw(surface);
    for (const auto& driver : drivers)
      if (driver) drawCarMarker(*driver, surface, *track);
  }
  surface.setTextColour(Rgb{0, 0, 0});
  char text[40];
  if (formatSessionClock(loadLe32(latestRecord[rpy::kSessionClock]), text, sizeof text)) surface.text(2, 2, text);
}

void ReplayPlayer::drawStandings(Surface& surface) const { raceOrder.drawStandings(surface, drivers); }
