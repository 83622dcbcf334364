// zemtrack: writes Zem installations (zem.exe placeholder, track file or archive, track.ini) for
// the demo and the tests, and prints track lengths. Usage in README.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "writers/zem_writer.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  zemtrack install <dir> --track <name> (--layout \"<text>\" | --preset <name>)\n"
               "           [--display \"<name>\"] [--short \"<name>\"] [--no-ini] [--archive [--upper]]\n"
               "           [--lateral-ref <n>] [--rows <n>] [--open]\n"
               "  zemtrack length (--layout \"<text>\" | --preset <name>) [--lateral-ref <n>] [--open]\n"
               "  zemtrack presets\n"
               "layout tokens: S<length>  L<degrees>r<radius>  R<degrees>r<radius>  C (closing straight)\n");
  return 2;
}

// Base-10 only; the whole text must parse and the value must lie in [lo, hi].
bool parseInt(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == 0 && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  // presets ignores any further arguments.
  if (command == "presets") {
    for (const std::string& name : zem::presetNames()) std::printf("%s: %s\n", name.c_str(), zem::presetLayout(name).c_str());
    return 0;
  }
  if (command != "install" && command != "length") return usage();

  zem::InstallOptions o;
  std::string dir;
  // For install, argv[2] is the target directory, so option parsing starts at argv[3]; length
  // parses from argv[2].
  int i = 2;
  bool lateralGiven = false;  // --lateral-ref wins over a preset's, in either order
  if (command == "install") {
    if (argc < 3) return usage();
    dir = argv[i++];
  }
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    long n = 0;
    if (arg == "--track" && hasValue) {
      o.trackName = argv[++i];
    } else if (arg == "--layout" && hasValue) {
      o.layout = argv[++i];
    } else if (arg == "--preset" && hasValue) {
      o.layout = zem::presetLayout(argv[++i]);
      // A preset sets the lateral reference only if --lateral-ref has not been seen yet; a later
      // --lateral-ref overwrites it anyway.
      if (!lateralGiven) o.lateralReference = zem::kPresetLateralReference;
      // An unknown preset returns an empty layout; it exits with 2 but without the usage text.
      if (o.layout.empty()) {
        std::fprintf(stderr, "zemtrack: unknown preset %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--display" && hasValue) {
      o.displayName = argv[++i];
    } else if (arg == "--short" && hasValue) {
      o.shortName = argv[++i];
    } else if (arg == "--no-ini") {
      o.writeIni = false;
    } else if (arg == "--archive") {
      o.archive = true;
    } else if (arg == "--upper") {
      o.upperEntry = true;
    } else if (arg == "--open") {
      o.open = true;
    } else if (arg == "--lateral-ref" && hasValue && parseInt(argv[i + 1], 0, 1000000, n)) {
      o.lateralReference = static_cast<int32_t>(n);
      lateralGiven = true;
      ++i;
    } else if (arg == "--rows" && hasValue && parseInt(argv[i + 1], 1, 16, n)) {
      o.rows = static_cast<uint32_t>(n);
      ++i;
    } else {
      std::fprintf(stderr, "zemtrack: bad argument %s\n", arg.c_str());
      return usage();
    }
  }
  // Both commands need a layout, from --layout or --preset.
  if (o.layout.empty()) return usage();

  std::string error;
  // length builds the plan in memory only, using just the layout, lateral reference and --open;
  // the directory, names and archive options are not read.
  if (command == "length") {
    zem::TrackPlan track;
    track.lateralReference = o.lateralReference;
    if (!zem::buildTrack(o.layout, track, error, o.open)) {
      std::fprintf(stderr, "zemtrack: %s\n", error.c_str());
      return 1;
    }
    std::printf("%u\n", track.totalLength());
    return 0;
  }
  // A track name is required only for install.
  if (o.trackName.empty()) return usage();
  uint32_t length = 0;
  // installTrack returns the built track's length through its out-parameter, and the error text on
  // failure.
  if (!zem::installTrack(dir, o, length, error)) {
    std::fprintf(stderr, "zemtrack: %s\n", error.c_str());
    return 1;
  }
  std::printf("length %u\n", length);
  return 0;
}
