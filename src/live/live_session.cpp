// Construction and teardown of a live session: the socket library, the receive thread and the
// bounded waits for it.
#include "live/live_session.h"

#include <cstdio>
#include <new>

#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/net.h"

namespace {

// The placeholder every slot starts with until the server names its driver.
DriverEntry placeholderEntry(uint32_t slot) {
  uint8_t bytes[DriverEntry::kSize] = {};
  std::snprintf(reinterpret_cast<char*>(bytes), 16, "-.unknown");
  std::snprintf(reinterpret_cast<char*>(bytes + 16), 16, "unknown.-");
  storeLe32(bytes + 108, 6);
  storeLe32(bytes + 124, slot);
  return DriverEntry::decode(bytes);
}

}  // namespace

LiveSession::LiveSession(const LiveEnvironment& env, const LiveServer& server)
    : raceOrder(&env.host),
      env_(env),
      ip_(server.ip),
      port_(server.port),
      link_(std::make_shared<LiveLink>(env.net, env.clock, server.ip, server.port, server.password)) {
  const auto* a = reinterpret_cast<const uint8_t*>(&ip_);
  std::snprintf(serverName_, sizeof serverName_, "%d.%d.%d.%d:%d", a[0], a[1], a[2], a[3], port_);
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    drivers[slot] = initDriver(placeholderEntry(slot));
    finishDriver(*drivers[slot], carSet_);
  }
  // The results reserve room for every lap now, so that the tick never allocates; without that
  // memory the session runs without results.
  try {
    results = std::make_unique<Results>();
    results->setPresentSlots(namedSlots_);
  } catch (const std::bad_alloc&) {
    results.reset();
  }
  try {
    laps = std::make_unique<LiveLapTracer>();
  } catch (const std::bad_alloc&) {
    laps.reset();
  }

  if (!env_.net.start()) return;
  libraryStarted_ = true;
  env_.host.setWaitCursor(true);
  std::shared_ptr<LiveLink> link = link_;
  try {
    thread_ = std::thread([link] { link->run(); });
  } catch (...) {
    // No thread: the session stays idle, without a connection.
  }
  if (!thread_.joinable()) {
    env_.host.setWaitCursor(false);
    return;
  }
  threadStarted_ = true;
  if (!env_.host.waitForEvent(link_->connectDone, env_.connectWaitMs)) link_->endConnection();
  env_.host.setWaitCursor(false);
  env_.host.enableCommand(cmd::ChatWindow, true);
}

std::unique_ptr<LiveSession> makeLiveSession(const LiveEnvironment& env, const LiveServer& server) {
  try {
    return std::make_unique<LiveSession>(env, server);
  } catch (const std::bad_alloc&) {
    return nullptr;  // everything made so far is gone again; the receive thread is not started yet
  }
}

LiveSession::~LiveSession() {
  env_.host.enableCommand(cmd::ChatWindow, false);
  // A receive thread that was let go may still be inside the socket library: it stays started.
  if (endReceiveThread() && libraryStarted_) env_.net.stop();
}

bool LiveSession::endReceiveThread() {
  if (!thread_.joinable()) return !threadLetGo_;
  link_->endConnection();
  // The thread shares the link, so a thread that outlives the wait still finds everything it uses.
  if (link_->ended.wait(env_.teardownWaitMs)) {
    thread_.join();
    return true;
  }
  thread_.detach();
  threadLetGo_ = true;
  return false;
}

bool LiveSession::receiveThreadEnded() { return threadStarted_ && link_->ended.isSet(); }

void LiveSession::drawStandings(Surface& surface) const { raceOrder.drawStandings(surface, drivers); }

void LiveSession::drawChatLines(Surface& surface) const { chatLines.draw(surface); }
