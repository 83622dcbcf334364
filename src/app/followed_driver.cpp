/*
 * Keeps the user's choice of car as a slot plus the address of the source object it was made in,
 * so a change of source voids the choice without anyone clearing it. follow() is the one writer of
 * that pair: it stores it, switches the camera off when following ends and counts each change in
 * followGeneration. followedSlot checks the stored pair against the current source and its drivers
 * on every call, and the other functions read the choice only through it. toggleCamera zooms and
 * centres once; cameraStep then keeps the car centred and switches the camera off once the choice
 * no longer belongs to the current source.
 */
#include "app/followed_driver.h"

#include <algorithm>

#include "live/live_session.h"
#include "race/standings.h"
#include "replay/replay_player.h"
#include "results/results_view.h"
#include "track/car_marker.h"
#include "track/track.h"

namespace {

// The object of the current source, which a choice belongs to.
const void* currentSource(const RaceSources& sources) {
  // The address serves only as an identity: comparing it with followedOf tells whether a stored
  // choice was made in this source.
  if (sources.currentReplay) return sources.currentReplay.get();
  return sources.currentLive.get();
}

const RaceOrder* currentRaceOrder(const RaceSources& sources) {
  if (sources.currentReplay) return &sources.currentReplay->raceOrder;
  if (sources.currentLive) return &sources.currentLive->raceOrder;
  return nullptr;
}

bool follow(RaceSources& sources, int slot) {
  // Ending following stores a null source; an unchanged pair returns false without raising the
  // generation.
  const void* source = slot == kNoSlot ? nullptr : currentSource(sources);
  if (sources.followed == slot && sources.followedOf == source) return false;
  sources.followed = slot;
  sources.followedOf = source;
  // The camera cannot follow nobody, so it goes off with the choice.
  if (slot == kNoSlot) sources.cameraFollows = false;
  ++sources.followGeneration;
  return true;
}

}  // namespace

int followedSlot(const RaceSources& sources) {
  const int slot = sources.followed;
  // The slot is range-checked before it indexes the driver slots below; a choice made with no
  // source or in another one reads as nobody.
  if (slot < 0 || slot >= kSlots || sources.followedOf == nullptr || sources.followedOf != currentSource(sources))
    return kNoSlot;
  const DriverSlots* drivers = currentDrivers(sources);
  // An empty driver slot also reads as nobody, but the stored choice is kept.
  return drivers && (*drivers)[slot] ? slot : kNoSlot;
}

bool chooseFollowed(RaceSources& sources, int slot) {
  if (slot < 0 || slot >= kSlots) return false;
  const DriverSlots* drivers = currentDrivers(sources);
  if (!drivers || !(*drivers)[slot]) return false;
  // Choosing the followed car again ends following: with slot 3 followed, choosing 3 calls
  // follow(kNoSlot), and choosing 5 moves the choice to 5.
  return follow(sources, followedSlot(sources) == slot ? kNoSlot : slot);
}

bool endFollowing(RaceSources& sources) {
  const bool following = followedSlot(sources) != kNoSlot;
  // follow is called even when followedSlot saw nobody, so a stale choice from another source is
  // cleared too.
  follow(sources, kNoSlot);
  return following;
}

bool moveFollowedRow(RaceSources& sources, SessionKind kind, int step, const Results* shown) {
  const Results* results = shown ? shown : currentResults(sources);
  if (!results || step == 0) return false;
  const SessionResults& session = results->session(kind);
  if (session.rowCount == 0) return false;
  const int slot = followedSlot(sources);
  int row = -1;
  for (int i = 0; i < session.rowCount; ++i)
    if (session.rows[i].slot == slot) row = i;
  // With 5 rows and the car not in the table, step 2 starts at row 0 and step -1 at row 4; with
  // the car on row 3, step 4 clamps to row 4.
  if (row < 0)
    row = step > 0 ? 0 : session.rowCount - 1;
  else
    row = std::clamp(row + step, 0, session.rowCount - 1);
  // Stepping past the table's edge lands on the car's own row, and follow then returns false.
  return follow(sources, session.rows[row].slot);
}

bool toggleCamera(RaceSources& sources) {
  // Switching off needs neither a followed car nor a track.
  if (sources.cameraFollows) {
    sources.cameraFollows = false;
    return true;
  }
  Track* track = currentTrack(sources);
  if (followedSlot(sources) == kNoSlot || !track || !track->available()) return false;
  sources.cameraFollows = true;
  ViewTransform& view = track->view;
  // A view that is already zoomed keeps its scale; a fitted 800x600 view is zoomed 4 times about
  // (400, 300).
  if (!view.zoomed()) view.zoomAbout(view.width / 2.0, view.height / 2.0, kCameraZoom);
  // Centres the car at once instead of at the next step.
  cameraStep(sources);
  return true;
}

bool cameraStep(RaceSources& sources) {
  if (!sources.cameraFollows) return false;
  // A choice that was ended or made in another source switches the camera off; a car that left its
  // slot only returns false below, with the camera still on.
  if (sources.followed == kNoSlot || sources.followedOf != currentSource(sources)) {
    sources.cameraFollows = false;
    return false;
  }
  const int slot = followedSlot(sources);
  Track* track = currentTrack(sources);
  const DriverSlots* drivers = currentDrivers(sources);
  MapPoint p;
  if (slot == kNoSlot || !track || !drivers || !carTrackPoint(*(*drivers)[slot], *track, p)) return false;
  return track->view.centreNear(p.x, p.y);
}

bool endFollowingOfDeparted(RaceSources& sources) {
  const int slot = followedSlot(sources);
  // An open replay hides the live session, so no departure is checked then.
  const LiveSession* live = sources.currentReplay ? nullptr : sources.currentLive.get();
  // newDriverSlots is read as a bit mask, bit n for slot n: a mask of 0b1000 ends following only
  // of slot 3. The kNoSlot test comes first, so the shift never uses it.
  if (slot == kNoSlot || !live || (live->newDriverSlots() >> slot & 1u) == 0) return false;
  return endFollowing(sources);
}

int standingsSlotAt(const RaceSources& sources, int y, int lineHeight) {
  const RaceOrder* order = currentRaceOrder(sources);
  const DriverSlots* drivers = currentDrivers(sources);
  const int line = textLineAt(y, lineHeight);
  if (!order || !drivers || line < 0) return kNoSlot;
  return order->slotOnStandingsLine(line, *drivers);
}

int resultsSlotAt(const RaceSources& sources, SessionKind kind, int y, int lineHeight, const Results* shown) {
  const Results* results = shown ? shown : currentResults(sources);
  const int row = resultsRowAt(y, lineHeight);
  // The row is checked against the row count of the table of `kind` before it indexes that table.
  if (!results || row < 0 || row >= results->session(kind).rowCount) return kNoSlot;
  return results->session(kind).rows[row].slot;
}

void drawFollowedOnMap(const RaceSources& sources, Surface& surface) {
  const int slot = followedSlot(sources);
  const Track* track = currentTrack(sources);
  if (slot == kNoSlot || !track) return;
  // A slot other than kNoSlot from followedSlot means currentDrivers is non-null and the slot
  // holds a driver, which these dereferences rely on.
  drawFollowRing(*(*currentDrivers(sources))[slot], surface, *track);
}

void drawFollowedInStandings(const RaceSources& sources, Surface& surface) {
  const int slot = followedSlot(sources);
  const RaceOrder* order = currentRaceOrder(sources);
  if (slot == kNoSlot || !order) return;
  // A negative line means the standings do not list the car, and no band is drawn.
  const int line = order->standingsLineOf(slot, *currentDrivers(sources));
  if (line >= 0) drawFollowBand(surface, line, kStandingsColumns);
}
