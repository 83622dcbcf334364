#pragma once
// Tests of the console tools on a meeting written by the project's tools: a Zem folder with the
// demo track (zemtrack) and a replay of it (zemreplay) in a temporary folder, and kervio-results
// run on them with its output and errors kept.
#include <gtest/gtest.h>

#include <string>

#include "support/replay_fixture.h"

namespace fixture {

// The exit status of a shell command line; -1 when it did not exit by itself.
int exitStatus(const std::string& commandLine);
// A file's bytes; "" when it cannot be read.
std::string readText(const std::string& path);

class MeetingTools : public ::testing::Test {
 protected:
  // `trackOptions` follow zemtrack's "install <zem> --track demo", `replayOptions` zemreplay's
  // "--zem <zem> --track demo --out <rpy>".
  MeetingTools(const std::string& label, std::string trackOptions, std::string replayOptions);
  void SetUp() override;
  // Runs kervio-results with `arguments`; its output and errors land in out and err.
  int kervioResults(const std::string& arguments);

  const std::string tools;
  TempFolder folder;
  std::string zem, rpy, out, err;

 private:
  const std::string trackOptions_, replayOptions_;
};

}  // namespace fixture
