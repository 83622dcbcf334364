#pragma once
// The live server's messages as the receive thread decodes them: everything lands in a LiveInbox,
// which the live tick drains on the window thread.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "live/live_queues.h"
#include "race/driver.h"

class LiveMotion;

enum class MessageType : uint8_t { Status = 0, Motion = 2, Chat = 3, Drivers = 4, RaceSetup = 5, ServerName = 6, Timing = 7 };

enum class SessionStatus : uint8_t { Ok = 0, WrongPassword = 1, TooManyClients = 2, ConnectFailed = 3, Reported = 255 };

// One pending value with its changed flag. The writer replaces the value and raises the flag inside
// a small lock; the reader looks at the flag without the lock and takes value and flag inside it. So
// the reader never copies a value that is being rewritten, and never takes one version twice.
template <class T>
class Pending {
 public:
  template <class Fill>
  void put(Fill&& fill) {
    std::lock_guard<std::mutex> hold(lock_);
    fill(value_);
    flag_.exchange(1, std::memory_order_acq_rel);
  }
  bool take(T& out) {
    if (flag_.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> hold(lock_);
    if (flag_.exchange(0, std::memory_order_acq_rel) == 0) return false;
    out = value_;
    return true;
  }
  bool raised() const { return flag_.load(std::memory_order_acquire) != 0; }

 private:
  std::mutex lock_;
  T value_{};
  std::atomic<uint32_t> flag_{0};
};

struct PendingEntry {
  uint8_t bytes[DriverEntry::kSize];  // the five live fields set, all other bytes zero
};
struct PendingSetup {
  char trackName[17];  // 16 characters and a NUL that is always there
  char carSet[17];
};
struct PendingName {
  char name[17];
};

// Everything the receive thread hands to the live tick.
struct LiveInbox {
  ChatQueue chat;
  TimingQueue timing;
  Pending<PendingEntry> drivers[kSlots];
  Pending<PendingSetup> setup;
  Pending<PendingName> serverName;
  std::atomic<uint8_t> status{static_cast<uint8_t>(SessionStatus::Ok)};
  LiveMotion* motion = nullptr;  // may be null: Motion messages are then ignored

  SessionStatus currentStatus() const { return static_cast<SessionStatus>(status.load(std::memory_order_acquire)); }
  void setStatus(SessionStatus s) { status.store(static_cast<uint8_t>(s), std::memory_order_release); }
};

// Decodes one whole frame (8-byte header and payload, `length` bytes) received at local time `now`.
void dispatchFrame(LiveInbox& inbox, const uint8_t* frame, uint16_t length, uint32_t now);
