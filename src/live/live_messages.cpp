/*
 * Decodes whole frames on the receive thread by the type byte at offset 6 and puts each message's
 * data into the inbox. Status and motion go straight to their targets, chat and timing into their
 * rings, and drivers, race setup and server name into Pending slots that the live tick takes.
 */
#include "live/live_messages.h"

#include <cstring>

#include "live/motion.h"
#include "platform/byte_reader.h"

namespace {

constexpr uint16_t kHeader = 8;
constexpr size_t kFirstName = 0, kLastName = 16, kCarType = 108, kSlot = 124, kExtra = 128;

// A run of driver items: first name, last name (short strings), car type, slot, extra byte.
void readDrivers(LiveInbox& inbox, const uint8_t* frame, uint16_t length) {
  uint16_t offset = kHeader;
  for (;;) {
    uint8_t entry[DriverEntry::kSize] = {};
    // Each name advances the offset by what copyName16 reports it used; a frame that ends inside
    // the names yields no further item.
    offset = static_cast<uint16_t>(offset + copyName16(reinterpret_cast<char*>(entry + kFirstName), frame + offset, length - offset));
    if (offset >= length) return;
    offset = static_cast<uint16_t>(offset + copyName16(reinterpret_cast<char*>(entry + kLastName), frame + offset, length - offset));
    if (offset >= length) return;
    // Three bytes follow the names (car type, slot, extra); a truncated item ends the run.
    if (offset + 3 > length) return;
    const uint8_t carType = frame[offset], slot = frame[offset + 1], extra = frame[offset + 2];
    offset = static_cast<uint16_t>(offset + 3);
    if (slot >= kSlots) continue;  // the viewer has 32 slots; such an item is skipped
    storeLe32(entry + kCarType, carType);
    storeLe32(entry + kSlot, slot);
    storeLe32(entry + kExtra, extra);
    // Stored per slot, so a later item for the same slot replaces one the tick has not yet taken.
    inbox.drivers[slot].put([&](PendingEntry& pending) { std::memcpy(pending.bytes, entry, sizeof entry); });
  }
}

void readRaceSetup(LiveInbox& inbox, const uint8_t* payload, size_t size) {
  char track[17] = {}, carSet[17] = {};
  const size_t used = copyName16(track, payload, size);
  // The car set name starts right after the bytes the track name used.
  copyName16(carSet, payload + used, size - used);
  inbox.setup.put([&](PendingSetup& pending) {
    std::memcpy(pending.trackName, track, sizeof track);
    std::memcpy(pending.carSet, carSet, sizeof carSet);
  });
}

void readServerName(LiveInbox& inbox, const uint8_t* payload, size_t size) {
  // An empty name leaves the previously stored one in place.
  if (size == 0 || payload[0] == 0) return;
  char name[17] = {};
  copyName16(name, payload, size);
  inbox.serverName.put([&](PendingName& pending) { std::memcpy(pending.name, name, sizeof name); });
}

}  // namespace

void dispatchFrame(LiveInbox& inbox, const uint8_t* frame, uint16_t length, uint32_t now) {
  if (length < kHeader) return;
  const uint8_t* payload = frame + kHeader;
  const size_t size = length - kHeader;
  switch (static_cast<MessageType>(frame[6])) {
    case MessageType::Status:
      if (size > 0) inbox.status.store(payload[0], std::memory_order_release);
      break;
    case MessageType::Motion:
      if (inbox.motion) inbox.motion->decode(payload, size, now);
      break;
    case MessageType::Chat:
      inbox.chat.put(payload, size);
      break;
    case MessageType::Drivers:
      readDrivers(inbox, frame, length);
      break;
    case MessageType::RaceSetup:
      readRaceSetup(inbox, payload, size);
      break;
    case MessageType::ServerName:
      readServerName(inbox, payload, size);
      break;
    case MessageType::Timing:
      // Only whole 10-byte records are queued; a trailing partial record is ignored.
      for (size_t at = 0; at + TimingRecord::kSize <= size; at += TimingRecord::kSize) inbox.timing.put(payload + at);
      break;
    default:
      break;
  }
}
