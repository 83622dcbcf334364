// The base of the replay scenarios: the Zem folder and replays that make_fixtures.sh wrote
// (--fixtures=), opening a replay through the dialog, the states of the replay commands, the
// "could not load" message box and pictures of the map area.
#pragma once

#include <string>

#include "driver/image.h"
#include "driver/kervio_fixture.h"

constexpr char kCouldNotLoad[] = "could not load replay or track";
constexpr int kReplayCommands[] = {command::kPlay, command::kPause, command::kForward, command::kNextSession};

class ReplayTest : public KervioTest {
 protected:
  void SetUp() override;

  // A replay of the fixtures by file name, as a Wine path.
  static std::string replayPath(const std::string& fileName);
  // Stores the fixtures' Zem folder (it holds the track "demo") and starts the program.
  void startWithFixtureZem();
  // Opens the replay through "&Load Replay..."; the dialog is gone when it returns.
  void loadReplay(const std::string& fileName);
  // Waits until the main window is titled for this replay ("Kervio - <file name>").
  ::testing::AssertionResult waitForReplayTitle(const std::string& fileName);
  // Waits until the main window has this title.
  ::testing::AssertionResult waitForTitle(const std::string& expected);

  // The replay commands and the chat window: toolbar buttons and menu items.
  ::testing::AssertionResult replayCommandsAre(bool enabled);
  ::testing::AssertionResult chatWindowIsDisabled();

  // Waits for the message box "could not load replay or track" (caption "Kervio"), checks its text
  // and owner, and closes it.
  ::testing::AssertionResult dismissCouldNotLoad();

  // A picture of the map area (the window is raised first).
  bool captureMapArea(Image& image);
  // A picture of the map area once two captures `settleMs` apart agree (waits kWindowWaitMs).
  bool stillMap(Image& picture, unsigned settleMs = 500);
  // Saves a picture under --screenshots when given.
  void saveScreenshot(const std::string& name, const Image& image);
};
