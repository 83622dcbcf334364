/*
 * Implements LiveTest on top of ReplayTest. It looks up race server ports in the parsed options,
 * joins a server through the connect dialog, checks and closes the program's message boxes, and
 * captures client areas. The free functions measure such pictures: how many coloured pixels they
 * hold, how uniform they are, and whether two are equal.
 */
#include "driver/live_test.h"

#include <algorithm>
#include <map>

#include "driver/connect_dialog.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/poll.h"
#include "driver/windows.h"

void LiveTest::SetUp() {
  ReplayTest::SetUp();
  // A live test that has no servers to reach fails in SetUp.
  ASSERT_FALSE(e2eOptions().raceServers.empty()) << "run with --race-server=KIND:PORT (tests/e2e/run.sh)";
}

int LiveTest::serverPort(const std::string& kind) {
  const auto found = e2eOptions().raceServers.find(kind);
  if (found != e2eOptions().raceServers.end()) return found->second;
  ADD_FAILURE() << "no --race-server=" << kind << ":PORT";
  // Port 0 signals a missing server; connectTo stops on it.
  return 0;
}

void LiveTest::connectTo(const std::string& kind, const std::string& password, int commandId) {
  const int port = serverPort(kind);
  // serverPort has already added its failure; this stops connectTo from going on with port 0.
  ASSERT_NE(port, 0);
  std::string failure;
  // OK connects before the dialog closes: up to 6 seconds more than a plain dialog.
  ASSERT_TRUE(connectThroughDialog(kervio_.processId(), mainWindow_, commandId, kLoopback, std::to_string(port),
                                   password, kWindowWaitMs, &failure))
      << failure;
}

::testing::AssertionResult LiveTest::dismissOnlyMessage(const std::string& text, HWND owner, unsigned quietMs) {
  if (!owner) owner = mainWindow_;
  HWND box = waitForMessageBox(kervio_.processId(), kWindowWaitMs);
  if (!box) return ::testing::AssertionFailure() << "no message box \"" << text << "\"";
  // The text control can be read a moment after the box shows.
  std::string shown;
  // The wait's result is not used; `shown` keeps the last text read, which the next line compares.
  waitFor([&] { return (shown = messageBoxText(box)) == text; }, kShortWaitMs);
  if (shown != text)
    return ::testing::AssertionFailure() << "message box says \"" << shown << "\", expected \"" << text << "\"";
  // The box must belong to `owner`, not to some other window of the program.
  if (GetWindow(box, GW_OWNER) != owner) return ::testing::AssertionFailure() << "message box with another owner";
  // OK is posted so the driver does not wait inside the box's own message loop.
  postCommand(box, IDOK);
  if (!waitForWindowGone(box, kWindowWaitMs)) return ::testing::AssertionFailure() << "message box stays after OK";
  // After the box has closed, any further box within quietMs turns the result into a failure.
  return noMessageFor(quietMs);
}

::testing::AssertionResult LiveTest::noMessageFor(unsigned quietMs) {
  std::string seen;
  const bool quiet = holdsFor(
      [&] {
        // Looks for top-level dialogs of the program titled "Kervio", keeping the text of the last
        // one seen for the failure message.
        HWND box = findTopLevel(kervio_.processId(), "#32770", "Kervio");
        if (box) seen = messageBoxText(box);
        return box == nullptr;
      },
      quietMs, 100);
  if (quiet) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a message box \"" << seen << "\" showed up";
}

bool LiveTest::captureClientArea(HWND window, Image& image) {
  // The window is raised first because captureWindow copies the screen, including whatever covers
  // the window.
  if (!bringToFront(window, kShortWaitMs)) return false;
  RECT windowRect{}, client{};
  POINT origin{0, 0};
  if (!GetWindowRect(window, &windowRect) || !GetClientRect(window, &client) || !ClientToScreen(window, &origin))
    return false;
  Image whole;
  if (!captureWindow(window, whole)) return false;
  // GetClientRect starts at 0,0, so right and bottom are the client size. Example: window at (100,
  // 50) with client origin (108, 80) crops from (8, 30).
  image = cropImage(whole, origin.x - windowRect.left, origin.y - windowRect.top, client.right, client.bottom);
  return image.width > 0 && image.height > 0;
}

size_t colouredPixelCount(const Image& image) {
  size_t count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const COLORREF c = image.pixel(x, y);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // A pixel counts when its channels spread by more than 40: (200, 200, 210) is grey and
      // skipped, (200, 40, 40) counts.
      if (std::max({r, g, b}) - std::min({r, g, b}) > 40) ++count;
    }
  return count;
}

double shareOfCommonestColour(const Image& image) {
  // An empty picture counts as blank and gives 1.0.
  if (image.width <= 0 || image.height <= 0) return 1.0;
  std::map<COLORREF, size_t> counts;
  size_t most = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) most = std::max(most, ++counts[image.pixel(x, y)]);
  return double(most) / (double(image.width) * image.height);
}

bool sameImage(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}
