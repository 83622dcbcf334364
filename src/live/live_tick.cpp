// The live tick: what the window thread does every 10 ms with what the receive thread queued, and
// what the session paints on the map.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "live/live_session.h"
#include "results/lap_analysis.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "track/car_marker.h"

namespace {

const char* outcomeMessage(SessionStatus status) {
  switch (status) {
    case SessionStatus::Ok:
      return "connection closed";
    case SessionStatus::WrongPassword:
      return "wrong password";
    case SessionStatus::TooManyClients:
      return "number of clients exceeded";
    case SessionStatus::ConnectFailed:
      return "connection failed";
    default:
      return nullptr;
  }
}

}  // namespace

bool LiveSession::liveTick() {
  LiveInbox& in = link_->inbox;

  // 1. The connection's outcome, once the receive thread has ended. The status is read after the
  // end was seen, so that it is the thread's last word. After a track failed to load its message
  // was the outcome: a Status frame still in flight then changes nothing.
  if (!trackFailed_ && receiveThreadEnded()) {
    if (const char* message = outcomeMessage(in.currentStatus())) {
      in.setStatus(SessionStatus::Reported);
      env_.host.showMessage(message);
    }
  }

  // 2. At most one chat text.
  takeChat();

  // 3 and 4. Driver entries and timing records; one re-sort for both. The results take the
  // same news: a new driver starts afresh there too, and every record is applied to both.
  bool changed = takeDriverEntries();
  if (newDriverSlots_ != 0 && results) {
    results->setPresentSlots(namedSlots_);
    results->setNames(drivers);
  }
  TimingRecord record;
  while (in.timing.take(record)) {
    raceOrder.applyTimingRecord(record);
    if (results) results->apply(record);
    if (watchers_.observer) watchers_.observer->timingRecord(record);
    changed = true;
  }
  if (changed) raceOrder.sortOrder();
  if (laps && results) laps->takeResults(*results);

  // 5. A new track.
  takeRaceSetup();

  // 6. The server's own name.
  takeServerName();

  // 7. The car positions that have become due.
  const int32_t delay = env_.onlineDelayMs.load(std::memory_order_acquire);
  watchers_.laps = laps.get();
  MotionWatcher* watcher = watchers_.observer ? static_cast<MotionWatcher*>(&watchers_) : laps.get();
  link_->motion.release(env_.clock.tickMs(), static_cast<uint32_t>(delay), drivers, watcher);
  if (watchers_.observer) watchers_.observer->tickEnded();
  return true;
}

void LiveSession::takeChat() {
  const size_t length = link_->inbox.chat.take(chatText_);
  if (length == 0) return;
  chatLines.add(reinterpret_cast<const char*>(chatText_), length);
  env_.host.invalidateChat();
}

bool LiveSession::takeDriverEntries() {
  newDriverSlots_ = 0;
  PendingEntry pending;
  for (uint16_t slot = 0; slot < kSlots; ++slot) {
    if (!link_->inbox.drivers[slot].take(pending)) continue;
    drivers[slot]->entry = DriverEntry::decode(pending.bytes);
    finishDriver(*drivers[slot], carSet_);
    raceOrder.clearCar(slot);
    if (results) results->clearCar(slot);
    newDriverSlots_ |= 1u << slot;
  }
  namedSlots_ |= newDriverSlots_;
  return newDriverSlots_ != 0;
}

void LiveSession::takeRaceSetup() {
  PendingSetup setup;
  if (!link_->inbox.setup.take(setup)) return;
  if (trackFailed_) return;  // the connection is closing; frames still in flight change nothing
  if (std::strncmp(setup.trackName, trackName_, sizeof trackName_) == 0) return;
  std::memcpy(trackName_, setup.trackName, sizeof trackName_);
  for (size_t i = 0; i < sizeof carSet_; ++i)
    carSet_[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(setup.carSet[i])));
  trackName_[sizeof trackName_ - 1] = carSet_[sizeof carSet_ - 1] = 0;
  link_->motion.requestReset();
  for (auto& driver : drivers) finishDriver(*driver, carSet_);
  loadTrack();
}

void LiveSession::loadTrack() {
  track.reset();
  try {
    track = Track::load(env_.zemFolder, trackName_);
  } catch (const std::bad_alloc&) {
    track.reset();  // without memory for it the track counts as not installed
  }
  if (laps) laps->setLapLength(track && track->available() ? lapLengthOf(track.get()) : 0);
  if (track && track->available()) {
    const MapAreaSize area = env_.host.mapAreaSize();
    track->fitToWindow(area.width, area.height);
    env_.host.invalidateMapArea(true);
    return;
  }
  trackFailed_ = true;
  link_->inbox.setStatus(SessionStatus::Reported);
  link_->endConnection();
  track.reset();
  std::snprintf(message_, sizeof message_, "not able to load track (%s), maybe not installed?", trackName_);
  env_.host.showMessage(message_);
}

void LiveSession::takeServerName() {
  PendingName pending;
  if (!link_->inbox.serverName.take(pending)) return;
  std::memset(serverName_, 0, sizeof serverName_);
  std::memcpy(serverName_, pending.name, sizeof pending.name);
  serverName_[16] = 0;
  env_.host.renameHistoryServer(ip_, port_, serverName_);
  env_.host.setWindowTitles(serverName_);
}

void LiveSession::drawLiveOverlay(Surface& surface, bool withTrack) const {
  if (track) {
    if (withTrack) track->draw(surface);
    for (const auto& driver : drivers)
      if (driver) drawCarMarker(*driver, surface, *track);
  }
  if (trackFailed_ || status() != SessionStatus::Ok) return;
  char line[240];
  if (track)
    std::snprintf(line, sizeof line, "Server: %s, Track: %s", serverName_, track->displayName);
  else
    std::snprintf(line, sizeof line, "Server: %s, no track loaded at the moment", serverName_);
  surface.setTextColour(Rgb{0, 0, 0});
  surface.text(2, 2, line);
}
