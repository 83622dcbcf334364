// Zoom, pan and the camera on the map of a replay: the wheel and + zoom (the picture changes), 0,
// - back to the start and a double click give back the fitted picture pixel for pixel, a drag with
// the left button moves the zoomed picture, "Camera follows" keeps the followed car's ring in
// the middle of the map while the replay plays, and the overview inset shows only while zoomed,
// where a click moves the view.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "driver/image.h"
#include "driver/map_area.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/replay_test.h"
#include "driver/windows.h"

namespace {

constexpr char kStandingsClass[] = "Kervio Standings Window";
constexpr int kCameraFollows = 33184;
constexpr COLORREF kRing = RGB(255, 0, 255);
constexpr COLORREF kInsetFrame = RGB(160, 160, 160);
constexpr COLORREF kInsetVisible = RGB(0, 0, 255);

void key(HWND window, WPARAM virtualKey) { PostMessageA(window, WM_KEYDOWN, virtualKey, 1); }

bool dark(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; }

// Of the dark pixels of `a` (track lines; the clock line's corner left out) whose place shifted by
// (dx, dy) lies in `b`, the share that are dark there too.
double darkShifted(const Image& a, const Image& b, int dx, int dy) {
  int same = 0, all = 0;
  auto clock = [](int x, int y) { return x < 120 && y < 20; };
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!dark(a.pixel(x, y)) || clock(x, y) || clock(x + dx, y + dy) || x + dx < 0 || x + dx >= b.width ||
          y + dy < 0 || y + dy >= b.height)
        continue;
      ++all;
      same += dark(b.pixel(x + dx, y + dy));
    }
  return all > 20 ? double(same) / all : 0;
}

// The overview inset's frame at 96 DPI: a fifth of the map area each way, 6 pixels from its right
// and bottom edges.
RECT insetFrame(const Image& map) {
  const int w = map.width / 5, h = map.height / 5;
  return {map.width - 6 - w, map.height - 6 - h, map.width - 6, map.height - 6};
}

// The share of the frame's border pixels in the frame's colour.
double shareOfFrame(const Image& map) {
  const RECT f = insetFrame(map);
  int grey = 0, all = 0;
  for (int x = f.left; x < f.right; ++x)
    for (int y : {int(f.top), int(f.bottom - 1)}) grey += map.pixel(x, y) == kInsetFrame, ++all;
  for (int y = f.top + 1; y < f.bottom - 1; ++y)
    for (int x : {int(f.left), int(f.right - 1)}) grey += map.pixel(x, y) == kInsetFrame, ++all;
  return double(grey) / all;
}

// The box around the visible part's blue rectangle inside the inset; empty when there is none.
RECT visibleBox(const Image& map) {
  const RECT f = insetFrame(map);
  RECT box{f.right, f.bottom, -1, -1};
  for (int y = f.top; y < f.bottom; ++y)
    for (int x = f.left; x < f.right; ++x)
      if (map.pixel(x, y) == kInsetVisible) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box.right < 0 ? RECT{} : box;
}

class MapZoom : public ReplayTest {
 protected:
  void startWithReplay(bool paused) {
    ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
    ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
    ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
    if (!paused) return;
    ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
    key(mainWindow_, VK_END);
    ASSERT_TRUE(stillMap(fitted_, 200)) << "no still picture of the map";
    ASSERT_GT(shareOfDark(fitted_), 0.001) << "no track on the map";
  }
  // Follows the leader: a click on the first line of the standings, which list the race at the
  // end of the replay; `map` is the first picture that shows the follow ring.
  void followLeader(Image& map) {
    ASSERT_TRUE(postCommand(mainWindow_, command::kStandings));
    HWND standings = waitForTopLevel(kervio_.processId(), kStandingsClass, nullptr, kWindowWaitMs);
    ASSERT_NE(standings, nullptr);
    const int lh = fixedFontMetrics().tmHeight;
    PostMessageA(standings, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 2 + lh / 2));
    PostMessageA(standings, WM_LBUTTONUP, 0, MAKELPARAM(40, 2 + lh / 2));
    ASSERT_TRUE(waitFor([&] { return captureMapArea(map) && shareOfColour(map, kRing) > 0; }))
        << "no ring on the map";
  }
  // The map area's middle in client coordinates.
  POINT middle() {
    const RECT area = mapAreaInWindow(mainWindow_);
    const POINT corner = inClient({0, 0});
    return {corner.x + (area.right - area.left) / 2, corner.y + (area.bottom - area.top) / 2};
  }
  // A pixel of the map area in client coordinates.
  POINT inClient(POINT map) {
    const RECT area = mapAreaInWindow(mainWindow_);
    RECT window{};
    GetWindowRect(mainWindow_, &window);
    POINT origin{0, 0};
    ClientToScreen(mainWindow_, &origin);
    return {map.x + area.left - (origin.x - window.left), map.y + area.top - (origin.y - window.top)};
  }
  void wheel(POINT client, int delta) {
    POINT screen = client;
    ClientToScreen(mainWindow_, &screen);
    PostMessageA(mainWindow_, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y));
  }
  // Waits for a still map that differs from (or equals) the fitted picture.
  ::testing::AssertionResult mapIsFitted(bool fitted, Image& map) {
    if (waitFor([&] { return stillMap(map, 200) && samePicture(map, fitted_) == fitted; }, kWindowWaitMs, 100))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (fitted ? "the map is not the fitted picture" : "the map did not zoom");
  }

  Image fitted_;
};

TEST_F(MapZoom, WheelAndKeysZoomAndZeroOrADoubleClickGiveBackTheFittedPicture) {
  ASSERT_NO_FATAL_FAILURE(startWithReplay(true));
  saveScreenshot("zoom_fitted.png", fitted_);
  const POINT m = middle();
  Image zoomed, map;

  wheel({m.x - 60, m.y - 20}, 2 * WHEEL_DELTA);  // two notches in about a point left of the middle
  EXPECT_TRUE(mapIsFitted(false, zoomed));
  EXPECT_GT(shareOfDark(zoomed), 0.0) << "the zoomed map shows no track";
  saveScreenshot("zoom_wheel.png", zoomed);
  key(mainWindow_, '0');
  EXPECT_TRUE(mapIsFitted(true, map));

  // + about the middle, then - back: the fitted view itself, not a near copy.
  key(mainWindow_, VK_ADD);
  EXPECT_TRUE(mapIsFitted(false, map));
  EXPECT_FALSE(samePicture(map, zoomed)) << "+ zoomed about the same point as the wheel";
  key(mainWindow_, VK_SUBTRACT);
  EXPECT_TRUE(mapIsFitted(true, map));

  // Zooming out of the fitted view changes nothing; a double click gives it back.
  key(mainWindow_, VK_OEM_MINUS);
  wheel(m, -WHEEL_DELTA);
  EXPECT_TRUE(holdsFor([&] { return stillMap(map, 100) && samePicture(map, fitted_); }, 600, 200));
  key(mainWindow_, VK_OEM_PLUS);
  EXPECT_TRUE(mapIsFitted(false, map));
  PostMessageA(mainWindow_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(m.x, m.y));
  EXPECT_TRUE(mapIsFitted(true, map));
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(MapZoom, ADragPansTheZoomedMap) {
  ASSERT_NO_FATAL_FAILURE(startWithReplay(true));
  const POINT m = middle();
  Image before, after;
  // The fitted map does not pan.
  PostMessageA(mainWindow_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(m.x, m.y));
  PostMessageA(mainWindow_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x + 40, m.y + 25));
  PostMessageA(mainWindow_, WM_LBUTTONUP, 0, MAKELPARAM(m.x + 40, m.y + 25));
  EXPECT_TRUE(holdsFor([&] { return stillMap(after, 100) && samePicture(after, fitted_); }, 600, 200));

  key(mainWindow_, VK_ADD);
  key(mainWindow_, VK_ADD);
  ASSERT_TRUE(mapIsFitted(false, before));
  saveScreenshot("zoom_before_drag.png", before);
  PostMessageA(mainWindow_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(m.x, m.y));
  PostMessageA(mainWindow_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x - 20, m.y + 10));
  PostMessageA(mainWindow_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x - 40, m.y + 25));
  PostMessageA(mainWindow_, WM_LBUTTONUP, 0, MAKELPARAM(m.x - 40, m.y + 25));
  ASSERT_TRUE(waitFor([&] { return stillMap(after, 200) && !samePicture(after, before); }, kWindowWaitMs, 100))
      << "the drag did not move the map";
  saveScreenshot("zoom_dragged.png", after);
  // The track moved with the pointer: its lines are found again 40 left and 25 down.
  EXPECT_GT(darkShifted(before, after, -40, 25), 0.9);
  EXPECT_LT(darkShifted(before, after, 0, 0), 0.5);
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(MapZoom, TheCameraKeepsTheFollowedCarInTheMiddleWhileTheReplayPlays) {
  // Paused at the end, where the standings list the race; the leader is followed, then the replay
  // plays on from 60 s before the end.
  ASSERT_NO_FATAL_FAILURE(startWithReplay(true));
  Image map;
  ASSERT_NO_FATAL_FAILURE(followLeader(map));

  key(mainWindow_, VK_PRIOR);
  ASSERT_TRUE(postCommand(mainWindow_, command::kPlay));
  key(mainWindow_, 'C');
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  EXPECT_TRUE(waitFor([&] { return (probe.menuState(kCameraFollows) & MF_CHECKED) != 0; }))
      << "\"Camera follows\" is not checked";

  // While the replay plays, every picture has the ring around the middle of the map.
  int pictures = 0, centred = 0;
  RECT lastBox{};
  const DWORD end = GetTickCount() + 4000;
  while (GetTickCount() < end) {
    if (!captureMapArea(map)) continue;
    RECT box{map.width, map.height, -1, -1};
    for (int y = 0; y < map.height; ++y)
      for (int x = 0; x < map.width; ++x)
        if (map.pixel(x, y) == kRing) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    if (box.right < 0) continue;
    ++pictures;
    lastBox = box;
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    centred += std::abs(cx - map.width / 2) <= 4 && std::abs(cy - map.height / 2) <= 4;
    Sleep(100);
  }
  saveScreenshot("zoom_camera.png", map);
  ASSERT_GE(pictures, 5);
  EXPECT_EQ(centred, pictures) << "last ring box " << lastBox.left << "," << lastBox.top << " - " << lastBox.right
                               << "," << lastBox.bottom << " in " << map.width << " x " << map.height;
  EXPECT_FALSE(samePicture(map, fitted_));

  // A drag by hand takes over: the camera is off.
  const POINT m = middle();
  PostMessageA(mainWindow_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(m.x, m.y));
  PostMessageA(mainWindow_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x + 30, m.y));
  PostMessageA(mainWindow_, WM_LBUTTONUP, 0, MAKELPARAM(m.x + 30, m.y));
  EXPECT_TRUE(waitFor([&] { return (probe.menuState(kCameraFollows) & MF_CHECKED) == 0; }))
      << "panning by hand leaves the camera on";
  EXPECT_TRUE(closeKervio(0));
}

// The inset shows only while zoomed in; a click there centres the view on the clicked point and
// switches the camera off; back at the fitted view the picture is the fitted one pixel for pixel.
TEST_F(MapZoom, TheInsetShowsWhileZoomedAndAClickThereMovesTheView) {
  ASSERT_NO_FATAL_FAILURE(startWithReplay(true));
  EXPECT_LT(shareOfFrame(fitted_), 0.5) << "an inset on the fitted map";
  EXPECT_EQ(visibleBox(fitted_).right, 0) << "an outlined part on the fitted map";
  Image zoomed, map;
  // The leader followed (the camera needs a driver), while the ring is still in sight.
  ASSERT_NO_FATAL_FAILURE(followLeader(map));
  key(mainWindow_, VK_ADD);
  key(mainWindow_, VK_ADD);
  ASSERT_TRUE(waitFor([&] { return stillMap(zoomed, 200) && shareOfFrame(zoomed) > 0.8; }, kWindowWaitMs, 100))
      << "no inset on the zoomed map";
  saveScreenshot("zoom_inset.png", zoomed);
  const RECT f = insetFrame(zoomed);
  const RECT box = visibleBox(zoomed);
  // Zoomed 1.5625x about the middle: the outlined part is the inset's middle, 1 / 1.5625 of it.
  EXPECT_NEAR((box.left + box.right) / 2.0, (f.left + f.right) / 2.0, 2);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, (f.top + f.bottom) / 2.0, 2);
  EXPECT_NEAR(box.right - box.left, (f.right - f.left - 2) / 1.5625, 3);

  // Zoomed on to 1.25^8 (about 6x), the camera on the leader, then a click in the inset's upper
  // left part, where the outlined part is not cut by the frame.
  for (int i = 0; i < 6; ++i) key(mainWindow_, VK_ADD);
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  key(mainWindow_, 'C');
  ASSERT_TRUE(waitFor([&] { return (probe.menuState(kCameraFollows) & MF_CHECKED) != 0; })) << "no camera";
  const POINT click{f.left + (f.right - f.left) / 4, f.top + (f.bottom - f.top) / 3};
  const POINT at = inClient(click);
  PostMessageA(mainWindow_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageA(mainWindow_, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_TRUE(waitFor([&] { return (probe.menuState(kCameraFollows) & MF_CHECKED) == 0; }))
      << "a click in the inset leaves the camera on";
  RECT moved{};
  EXPECT_TRUE(waitFor(
      [&] {
        if (!stillMap(map, 200)) return false;
        moved = visibleBox(map);
        return moved.right > 0 && std::abs((moved.left + moved.right) / 2 - click.x) <= 2 &&
               std::abs((moved.top + moved.bottom) / 2 - click.y) <= 2;
      },
      kWindowWaitMs, 100))
      << "outlined part at " << moved.left << "," << moved.top << " - " << moved.right << "," << moved.bottom
      << ", clicked " << click.x << "," << click.y;
  saveScreenshot("zoom_inset_clicked.png", map);

  // Nobody followed and back to the fitted view: the picture of the start, inset gone.
  PostMessageA(mainWindow_, WM_KEYDOWN, VK_ESCAPE, 1);
  key(mainWindow_, '0');
  EXPECT_TRUE(mapIsFitted(true, map));
  EXPECT_TRUE(closeKervio(0));
}

// While the camera rides with a car, each frame draws again only where the outline and the marks
// were and are (the picture moves by whole pixels): paused after a few seconds of that, the picture
// is the one drawn afresh (the track layer dropped through a change of the system colours, the
// whole window repainted).
TEST_F(MapZoom, TheCamerasPictureIsTheOneDrawnAfresh) {
  ASSERT_NO_FATAL_FAILURE(startWithReplay(true));
  Image map, ridden, fresh;
  ASSERT_NO_FATAL_FAILURE(followLeader(map));
  key(mainWindow_, VK_PRIOR);
  ASSERT_TRUE(postCommand(mainWindow_, command::kPlay));
  key(mainWindow_, 'C');
  key(mainWindow_, VK_ADD);  // 5x, with the inset
  // The camera moves the picture: it changes again and again while the ring stays in the middle.
  int changes = 0;
  Image last;
  const DWORD end = GetTickCount() + 3000;
  while (GetTickCount() < end) {
    if (!captureMapArea(map)) continue;
    changes += last.width > 0 && !samePicture(map, last);
    last = map;
    Sleep(50);
  }
  EXPECT_GE(changes, 5) << "the camera did not move the map";
  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
  ASSERT_TRUE(stillMap(ridden, 300));
  EXPECT_GT(shareOfFrame(ridden), 0.8) << "no inset";
  EXPECT_GT(shareOfColour(ridden, kRing), 0.0) << "no ring";
  saveScreenshot("zoom_camera_ridden.png", ridden);
  PostMessageA(mainWindow_, WM_SYSCOLORCHANGE, 0, 0);
  InvalidateRect(mainWindow_, nullptr, FALSE);
  ASSERT_TRUE(stillMap(fresh, 300));
  saveScreenshot("zoom_camera_fresh.png", fresh);
  EXPECT_TRUE(samePicture(ridden, fresh)) << "the camera's picture differs from the one drawn afresh";
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
