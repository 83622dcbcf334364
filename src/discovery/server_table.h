#pragma once
// The list server's answer: records of name, track folder name, address, port and five extra
// bytes, cut into the program's table of at most 100 servers and sorted by name for the dialog.
#include <cstddef>
#include <cstdint>

constexpr size_t kServerNameSize = 16;

struct ServerListEntry {
  char name[kServerNameSize + 1] = {};   // up to 16 characters, always terminated
  char track[kServerNameSize + 1] = {};  // the track folder name, same rule
  uint32_t ip = 0;                       // network byte order
  uint16_t port = 0;
  uint8_t extra[5] = {};  // carried with the entry, not interpreted
};

constexpr int kServerTableSize = 100;

struct ServerTable {
  ServerListEntry entries[kServerTableSize];
  uint16_t count = 0;
};

// The answer is read up to this offset at most; a record may start before it and end after it.
constexpr size_t kAnswerReadLimit = 4700;

// Rebuilds the table from the received bytes. Records are taken in order while the next length
// byte is not 0 and its record is valid (the length equals its fields' size) and lies wholly
// within the received bytes; reading stops at offset 4700 and after 100 entries.
void parseServerList(const uint8_t* data, size_t size, ServerTable& table);

// Sorts by name, comparing bytes as unsigned values; equal names keep their order.
void sortServerTable(ServerTable& table);

// The list view's columns for a client width W: "Server" 4 * W / 10, "Track" the rest.
int serverColumnWidth(int clientWidth);

// The Track column: the short name from <zem>/tracks/<track>/track.ini, or "-" and the folder name
// when the track is not installed. `out` holds 100 bytes.
void serverTrackText(char* out, const char* zemFolder, const char* track);
