// kervio-results: prints the results of a replay's sessions as CSV or JSON on standard output, or
// writes them into the file given with --output.
// Built natively with the other tools and as a Windows console program beside kervio.exe.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/host.h"
#include "replay/replay_player.h"
#include "results/lap_analysis.h"
#include "results/results.h"
#include "results/results_export.h"
#include "results_output.h"
#include "version.h"

#ifdef _WIN32
#include "platform/win32/utf8_arguments.h"
#endif

namespace {

constexpr int kUsageError = 2;

int usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "kervio-results: %s\n", problem);
  std::fputs("usage: kervio-results REPLAY [--session training|race|all] [--format csv|json] [--zem DIR]\n"
             "                      [--sectors] [--compare CAR:LAP CAR:LAP] [--output FILE]\n",
             stderr);
  return kUsageError;
}

struct Options {
  const char* replay = nullptr;
  const char* zem = nullptr;
  const char* output = nullptr;
  SessionChoice session = SessionChoice::All;
  bool json = false;
  bool sectors = false;
  bool compare = false;
  uint8_t compareSlot[2] = {};
  uint16_t compareLap[2] = {};
};

// CAR:LAP: a slot (0..31) and a lap number as the results count them.
bool parseLapRef(const std::string& text, uint8_t& slot, uint16_t& lap) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || colon > 2 || text.size() - colon > 4)
    return false;
  unsigned car = 0, number = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == colon) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    unsigned& value = i < colon ? car : number;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (car >= static_cast<unsigned>(kSlots)) return false;
  slot = static_cast<uint8_t>(car);
  lap = static_cast<uint16_t>(number);
  return true;
}

// 0 when the command line is good, else the exit status of the usage error.
int parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--session" || arg == "--format" || arg == "--zem" || arg == "--output") {
      if (!hasValue) return usage((arg + " needs a value").c_str());
      const std::string value = argv[++i];
      if (arg == "--zem") {
        options.zem = argv[i];
      } else if (arg == "--output") {
        options.output = argv[i];
      } else if (arg == "--format") {
        if (value != "csv" && value != "json") return usage("--format is csv or json");
        options.json = value == "json";
      } else if (value == "training") {
        options.session = SessionChoice::Training;
      } else if (value == "race") {
        options.session = SessionChoice::Race;
      } else if (value == "all") {
        options.session = SessionChoice::All;
      } else {
        return usage("--session is training, race or all");
      }
    } else if (arg == "--sectors") {
      options.sectors = true;
    } else if (arg == "--compare") {
      if (i + 2 >= argc) return usage("--compare needs two laps, CAR:LAP CAR:LAP");
      for (int n = 0; n < 2; ++n)
        if (!parseLapRef(argv[++i], options.compareSlot[n], options.compareLap[n]))
          return usage("a lap is CAR:LAP, the car's slot (0 to 31) and its lap number");
      options.compare = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage(("unknown option " + arg).c_str());
    } else if (options.replay != nullptr) {
      return usage("one replay at a time");
    } else {
      options.replay = argv[i];
    }
  }
  if (options.replay == nullptr) return usage("no replay given");
  // The traces need the lap's length, which only the track tells.
  if ((options.sectors || options.compare) && options.zem == nullptr)
    return usage("--sectors and --compare need the track: --zem DIR");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  Utf8Arguments utf8;  // paths in UTF-8, whatever the code page holds
  if (utf8.read()) {
    argc = utf8.argc();
    argv = utf8.argv();
  }
#endif
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kervio-results %s\n", KERVIO_VERSION);
    return 0;
  }
  Options options;
  if (const int status = parse(argc, argv, options); status != 0) return status;

  NullHost host;
  SteadyClock clock;
  // Without a Zem folder the track is not looked up; the replay itself must still read to its
  // frames, which is when the player starts its clock (startTick is never 0 after that).
  const ReplayPlayer player(options.replay, options.zem, host, clock);
  const bool readable = player.startTick != 0 && (options.zem == nullptr || player.track != nullptr);
  if (!readable) {
    std::fputs("could not load replay or track\n", stderr);
    return 1;
  }

  char trackName[rpy::kNameFieldSize + 1] = {};
  std::memcpy(trackName, player.replaySetup + rpy::kTrackNameOffset, rpy::kNameFieldSize);
  const char* track = player.track != nullptr && player.track->displayName[0] != 0 ? player.track->displayName
                                                                                    : trackName;
  const auto results = std::make_unique<Results>();  // room for every lap: not for the stack
  results->loadFromDrivers(player.drivers);
  std::unique_ptr<LapAnalysis> analysis;
  if (options.sectors || options.compare) {
    analysis = std::make_unique<LapAnalysis>(lapLengthOf(player.track.get()));
    if (!buildReplayLapAnalysis(options.replay, player.filePosition(), player.replayHeader[rpy::kSingleCarSlotOffset],
                                player.drivers, *analysis)) {
      std::fputs("could not load replay or track\n", stderr);
      return 1;
    }
  }
  std::string text;
  if (options.compare) {
    // A comparison is of laps of one session: the race, unless training is chosen.
    const SessionKind kind = options.session == SessionChoice::Training ? SessionKind::Training : SessionKind::Race;
    const LapTrace* laps[2] = {};
    for (int n = 0; n < 2; ++n) {
      laps[n] = analysis->find(kind, options.compareSlot[n], options.compareLap[n]);
      if (laps[n] == nullptr) {
        std::fprintf(stderr, "kervio-results: no lap %u of car %u in the %s\n", options.compareLap[n],
                     options.compareSlot[n], kind == SessionKind::Race ? "race" : "training");
        return 1;
      }
    }
    text = lapCompareCsv(compareLaps(*analysis, *laps[0], *laps[1]));
  } else {
    ResultsSource source{*results, player.drivers, track};
    source.sectors = analysis.get();
    text = options.json ? resultsJson(source, options.session) : resultsCsv(source, options.session);
  }

  // The arguments are UTF-8 (on Windows from the wide command line): the path is made as such, not
  // through the ANSI code page.
  const bool written = options.output != nullptr
                           ? writeResultsFile(std::filesystem::path(reinterpret_cast<const char8_t*>(options.output)), text)
                           : writeResultsOut(text);
  if (!written) {
    std::fputs("kervio-results: could not write the results\n", stderr);
    return 1;
  }
  return 0;
}
