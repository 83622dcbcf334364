/*
 * Runs the project's command line tools through the shell for tests: SetUp installs the demo track
 * into a Zem folder and writes a replay of it, both in the fixture's temporary folder, and
 * kervioResults runs the results tool with its standard output and error sent to files that are
 * then read back into out and err.
 */
#include "support/meeting_tools.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace fixture {

int exitStatus(const std::string& commandLine) {
  const int status = std::system(commandLine.c_str());
  // std::system returns a wait status; only a normal exit yields the tool's exit code, a signal
  // gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

MeetingTools::MeetingTools(const std::string& label, std::string trackOptions, std::string replayOptions)
    : tools(KERVIO_TOOLS_DIR),
      folder(label),
      trackOptions_(std::move(trackOptions)),
      replayOptions_(std::move(replayOptions)) {}

void MeetingTools::SetUp() {
  zem = folder.file("zem");
  rpy = folder.file("meeting.rpy");
  // Paths are wrapped in single quotes for the shell, while the options go in unquoted so they can
  // hold several words.
  ASSERT_EQ(exitStatus(tools + "/zemtrack install '" + zem + "' --track demo " + trackOptions_ + " >/dev/null"), 0);
  ASSERT_EQ(exitStatus(tools + "/zemreplay --zem '" + zem + "' --track demo --out '" + rpy + "' " + replayOptions_ +
                       " >/dev/null"),
            0);
}

int MeetingTools::kervioResults(const std::string& arguments) {
  const int status = exitStatus(tools + "/kervio-results " + arguments + " >'" + folder.file("out") + "' 2>'" +
                                folder.file("err") + "'");
  out = readText(folder.file("out"));
  err = readText(folder.file("err"));
  return status;
}

}  // namespace fixture
