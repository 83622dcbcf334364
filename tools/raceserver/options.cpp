/*
 * Turns the command line into a ServerConfig: each flag either takes the next argument as text or
 * as a number checked against its range, or sets a switch. Parsing stops at the first unknown
 * flag, missing value or value out of range, and the caller then prints the usage text. The
 * meeting's training and race lengths get their defaults before the arguments, so flags override
 * them. findOtherTrack picks the second track for a track change when none was named.
 */
#include "options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

bool parseNumber(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  // The whole text must parse and fall within [lo, hi]: "12x" and "" fail, "1e3" gives 1000.
  return end != text && *end == 0 && out >= lo && out <= hi;
}

}  // namespace

int usage() {
  std::fprintf(stderr,
               "usage: raceserver --zem <dir> --track <name> [--port <n>] [--port-file <file>] [--bind <address>]\n"
               "         [--password <text>] [--name <text>] [--cars <2..31>] [--car-set <name>]\n"
               "         [--training <seconds>] [--race <seconds>] [--lap <seconds>] [--seed <n>]\n"
               "         [--max-clients <n>] [--duration <seconds>] [--motion-log <file>]\n"
               "       faults: [--status <0..255>] [--missing-track] [--change-track-after <seconds>]\n"
               "         [--second-track <name>] [--chunk <bytes>] [--garbage] [--silent]\n"
               "         [--close-after <seconds>] [--pause <ms>] [--reset-mid-frame <seconds>]\n"
               "         [--flood <frames>] [--overlong] [--junk-bytes <n>] [--stalled]\n");
  return 2;
}

bool parseOptions(int argc, char** argv, ServerConfig& c) {
  c.meeting.trainingSeconds = 60;
  c.meeting.raceSeconds = 240;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The value is the following argument, null for the last flag; only a flag that accepts it
    // consumes it.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    double n = 0;
    // On success ++i skips the value; with i at least 1 that increment is never zero, so the
    // lambda then returns true.
    auto number = [&](double lo, double hi) { return value && parseNumber(value, lo, hi, n) && ++i; };
    auto text = [&](std::string& out) { return value && (out = argv[++i], true); };
    // A flag whose value is missing fails its test here, and one whose number is out of range
    // fails below; either one falls to the final else and ends parsing.
    if ((arg == "--zem" && text(c.zem)) || (arg == "--track" && text(c.track)) ||
        (arg == "--second-track" && text(c.secondTrack)) || (arg == "--bind" && text(c.bind)) ||
        (arg == "--port-file" && text(c.portFile)) || (arg == "--password" && text(c.password)) ||
        (arg == "--name" && text(c.name)) || (arg == "--car-set" && text(c.carSet)) ||
        (arg == "--motion-log" && text(c.motionLog))) {
    } else if (arg == "--port" && number(0, 65535)) {
      // Port 0 lets the system choose; the port file then tells others which port was taken.
      c.port = static_cast<int>(n);
    } else if (arg == "--cars" && number(2, 31)) {
      c.meeting.drivers = static_cast<int>(n);
    } else if (arg == "--training" && number(0, 36000)) {
      c.meeting.trainingSeconds = n;
    } else if (arg == "--race" && number(5, 36000)) {
      c.meeting.raceSeconds = n;
    } else if (arg == "--lap" && number(5, 3600)) {
      c.meeting.lapSeconds = n;
    } else if (arg == "--seed" && number(0, 4294967295.0)) {
      // The seed range allows any 32-bit value; a fractional seed is truncated.
      c.meeting.seed = static_cast<uint32_t>(n);
    } else if (arg == "--max-clients" && number(0, 64)) {
      c.maxClients = static_cast<int>(n);
    } else if (arg == "--duration" && number(0, 1e7)) {
      c.durationSeconds = n;
    } else if (arg == "--status" && number(0, 255)) {
      c.status = static_cast<int>(n);
    } else if (arg == "--missing-track") {
      c.missingTrack = true;
    } else if (arg == "--change-track-after" && number(0, 1e7)) {
      c.changeTrackAfter = n;
    } else if (arg == "--chunk" && number(1, 1028)) {
      c.chunk = static_cast<int>(n);
    } else if (arg == "--garbage") {
      c.garbage = true;
    } else if (arg == "--silent") {
      c.silent = true;
    } else if (arg == "--close-after" && number(0, 1e7)) {
      c.closeAfter = n;
    } else if (arg == "--pause" && number(0, 60000)) {
      c.pauseMs = static_cast<int>(n);
    } else if (arg == "--reset-mid-frame" && number(0, 1e7)) {
      c.resetMidFrame = n;
    } else if (arg == "--flood" && number(0, 1e7)) {
      c.flood = static_cast<int>(n);
    } else if (arg == "--overlong") {
      c.overlong = true;
    } else if (arg == "--junk-bytes" && number(0, 1e10)) {
      // Up to 1e10, so the count can exceed 32 bits, which is why the field is 64-bit.
      c.junkBytes = static_cast<uint64_t>(n);
    } else if (arg == "--stalled") {
      c.stalled = true;
    } else {
      std::fprintf(stderr, "raceserver: bad argument %s\n", arg.c_str());
      return false;
    }
  }
  // --zem and --track are required; without them parsing fails even when every argument was good.
  return !c.zem.empty() && !c.track.empty();
}

std::string findOtherTrack(const std::string& zem, const std::string& track) {
  std::vector<std::string> names;
  std::error_code ec;
  // Errors are reported through `ec` instead of thrown, so a missing tracks folder simply yields
  // no name.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(zem) / "tracks", ec))
    if (entry.is_directory(ec) && entry.path().filename() != track) names.push_back(entry.path().filename().string());
  // Sorting makes the choice stable: with folders b, a and c, and track b, the result is a.
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : names.front();
}
