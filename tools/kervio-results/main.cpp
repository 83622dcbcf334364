// kervio-results: prints the results of a replay's sessions as CSV or JSON on standard output.
// Built natively with the other tools and as a Windows console program beside kervio.exe.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/host.h"
#include "replay/replay_player.h"
#include "results/results.h"
#include "results/results_export.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/win32/utf8_arguments.h"
#endif

namespace {

constexpr int kUsageError = 2;

int usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "kervio-results: %s\n", problem);
  std::fputs("usage: kervio-results REPLAY [--session training|race|all] [--format csv|json] [--zem DIR]\n",
             stderr);
  return kUsageError;
}

struct Options {
  const char* replay = nullptr;
  const char* zem = nullptr;
  SessionChoice session = SessionChoice::All;
  bool json = false;
};

// 0 when the command line is good, else the exit status of the usage error.
int parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--session" || arg == "--format" || arg == "--zem") {
      if (!hasValue) return usage((arg + " needs a value").c_str());
      const std::string value = argv[++i];
      if (arg == "--zem") {
        options.zem = argv[i];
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
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage(("unknown option " + arg).c_str());
    } else if (options.replay != nullptr) {
      return usage("one replay at a time");
    } else {
      options.replay = argv[i];
    }
  }
  return options.replay == nullptr ? usage("no replay given") : 0;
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
  const ResultsSource source{*results, player.drivers, track};
  const std::string text = options.json ? resultsJson(source, options.session) : resultsCsv(source, options.session);

#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the CSV's CR LF as written, no second CR
#endif
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fputs("kervio-results: could not write the results\n", stderr);
    return 1;
  }
  return 0;
}
