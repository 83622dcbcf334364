#include "platform/frame_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "platform/recording.h"

namespace {

using Drawing = std::function<void(Surface&)>;

std::vector<PixelBox> changesBetween(const Drawing& before, const Drawing& after) {
  FrameLog first(10, 6), second(10, 6);
  before(first);
  after(second);
  std::vector<FrameLog::Item> a = first.items(), b = second.items();
  std::vector<PixelBox> changed;
  changedBoxes(a, b, changed);
  return changed;
}

// A car marker: a filled ellipse with a leader line and a name, in the car's colours.
Drawing marker(int x, int y, Rgb colour, const char* name) {
  return [=](Surface& s) {
    s.setPen(colour);
    s.setBrush(colour);
    s.ellipse(x - 2, y - 2, x + 3, y + 3);
    s.moveTo(x, y);
    s.lineTo(x + 5, y - 10);
    s.setTextColour(colour);
    s.text(x + 6, y - 20, name);
  };
}

Drawing track() {
  return [](Surface& s) {
    s.moveTo(10, 100);
    s.lineTo(300, 100);
    s.arc(250, 50, 350, 150, 300, 100, 300, 50);
    s.moveTo(6, 100);
    s.lineTo(15, 100);
  };
}

Drawing both(Drawing a, Drawing b) {
  return [=](Surface& s) {
    a(s);
    b(s);
  };
}

bool covers(const std::vector<PixelBox>& boxes, int x, int y) {
  for (const PixelBox& b : boxes)
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
  return false;
}

struct ChangeCase {
  const char* label;
  Drawing before, after;
  size_t boxes;
};

TEST(ChangedBoxes, Table) {
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  const ChangeCase cases[] = {
      {"same frame", both(track(), marker(50, 100, red, "A.Bell")), both(track(), marker(50, 100, red, "A.Bell")), 0},
      {"nothing drawn", [](Surface&) {}, [](Surface&) {}, 0},
      // ellipse, leader line and name, each at the old and the new place
      {"car moved", both(track(), marker(50, 100, red, "A.Bell")), both(track(), marker(53, 100, red, "A.Bell")), 6},
      {"car appeared", track(), both(track(), marker(50, 100, red, "A.Bell")), 3},
      {"car gone", both(track(), marker(50, 100, red, "A.Bell")), track(), 3},
      {"colour changed", marker(50, 100, red, "A.Bell"), marker(50, 100, blue, "A.Bell"), 6},
      {"name changed", marker(50, 100, red, "A.Bell"), marker(50, 100, red, "A.Bel"), 2},
      {"order of cars swapped", both(marker(50, 100, red, "A"), marker(80, 100, blue, "B")),
       both(marker(80, 100, blue, "B"), marker(50, 100, red, "A")), 0},
      // the same line end reached from another start is another line
      {"line from elsewhere",
       [](Surface& s) {
         s.moveTo(0, 0);
         s.lineTo(20, 20);
       },
       [](Surface& s) {
         s.moveTo(0, 5);
         s.lineTo(20, 20);
       },
       2},
      {"drawn twice, then once", both(marker(50, 100, red, "A"), marker(50, 100, red, "A")), marker(50, 100, red, "A"), 3},
  };
  for (const ChangeCase& c : cases) {
    EXPECT_EQ(changesBetween(c.before, c.after).size(), c.boxes) << c.label;
  }
}

// The boxes hold every pixel that the changed calls touch: both ends of a line, the corners of an
// ellipse's box, the whole width of a text in the fixed-pitch font.
TEST(ChangedBoxes, CoverWhatTheCallsDraw) {
  const Rgb red{255, 0, 0};
  std::vector<PixelBox> moved = changesBetween(marker(50, 100, red, "Vandersteenhoven"), marker(60, 120, red, "Vandersteenhoven"));
  struct Point {
    int x, y;
  };
  const Point drawn[] = {
      {48, 98},  {52, 102},                 // old ellipse box corners
      {50, 100}, {55, 90},                  // old leader line ends
      {56, 80},  {56 + 16 * 6 - 1, 80 + 9}, // old name: 16 characters of 6 pixels, 10 high
      {58, 118}, {62, 122},  {66, 100},  {66 + 16 * 6 - 1, 100 + 9},
  };
  for (const Point& p : drawn) EXPECT_TRUE(covers(moved, p.x, p.y)) << p.x << "," << p.y;
  // Far from both places nothing is repainted.
  EXPECT_FALSE(covers(moved, 300, 300));
  EXPECT_FALSE(covers(moved, 40, 140));
}

// A new frame starts from the default pen, brush, text colour and position, as a fresh paint does.
TEST(FrameLog, ClearStartsLikeAFreshSurface) {
  FrameLog reused(10, 6), fresh(10, 6);
  reused.setPen({1, 2, 3});
  reused.setTextColour({4, 5, 6});
  reused.moveTo(40, 40);
  reused.lineTo(50, 50);
  reused.clear();
  EXPECT_TRUE(reused.items().empty());
  for (FrameLog* log : {&reused, &fresh}) {
    log->lineTo(10, 10);
    log->text(0, 0, "x");
    log->ellipse(0, 0, 4, 4);
  }
  std::vector<FrameLog::Item> a = reused.items(), b = fresh.items();
  std::vector<PixelBox> changed;
  changedBoxes(a, b, changed);
  EXPECT_TRUE(changed.empty());
}

TEST(FrameLog, SetPenAndBrushReturnTheColourBefore) {
  FrameLog log(10, 6);
  EXPECT_EQ(log.setPen({9, 9, 9}), (Rgb{0, 0, 0}));
  EXPECT_EQ(log.setPen({1, 1, 1}), (Rgb{9, 9, 9}));
  EXPECT_EQ(log.setBrush({2, 2, 2}), (Rgb{255, 255, 255}));
  EXPECT_EQ(log.setBrush({3, 3, 3}), (Rgb{2, 2, 2}));
}

}  // namespace

// Groups of boxes that overlap or touch become the box around each group; apart ones stay.
TEST(MergeTouchingBoxes, Table) {
  struct Case {
    const char* name;
    std::vector<PixelBox> in, out;  // `out` in any order
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"apart", {{0, 0, 5, 5}, {10, 0, 15, 5}}, {{0, 0, 5, 5}, {10, 0, 15, 5}}},
      {"overlapping", {{0, 0, 5, 5}, {3, 3, 8, 8}}, {{0, 0, 8, 8}}},
      {"edge to edge", {{0, 0, 5, 5}, {5, 0, 9, 5}}, {{0, 0, 9, 5}}},
      // The third box touches only the box the first two became.
      {"through a grown box", {{0, 0, 4, 4}, {20, 0, 24, 4}, {2, 2, 22, 3}}, {{0, 0, 24, 4}}},
      {"a chain in reverse order", {{20, 0, 25, 5}, {10, 0, 21, 5}, {0, 0, 11, 5}}, {{0, 0, 25, 5}}},
      {"one inside another", {{2, 2, 3, 3}, {0, 0, 10, 10}, {40, 40, 41, 41}}, {{0, 0, 10, 10}, {40, 40, 41, 41}}},
  };
  for (const Case& c : cases) {
    std::vector<PixelBox> boxes = c.in;
    mergeTouchingBoxes(boxes);
    auto sorted = [](std::vector<PixelBox> v) {
      std::sort(v.begin(), v.end(), [](const PixelBox& a, const PixelBox& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
      });
      return v;
    };
    EXPECT_EQ(sorted(boxes), sorted(c.out)) << c.name;
  }
}

// The merged boxes of a crowd of moving markers still cover every pixel the changes covered, and
// no two of them touch any more.
TEST(MergeTouchingBoxes, CoverEveryChangedPixelInFewerBoxes) {
  auto crowd = [](int shift) {
    return [shift](Surface& s) {
      for (int car = 0; car < 16; ++car) marker(20 + (car % 4) * 30 + shift, 30 + (car / 4) * 25, {0, 0, 255}, "A.Name")(s);
    };
  };
  std::vector<PixelBox> changed = changesBetween(crowd(0), crowd(3));
  ASSERT_FALSE(changed.empty());
  std::vector<PixelBox> merged = changed;
  mergeTouchingBoxes(merged);
  EXPECT_LT(merged.size(), changed.size());
  for (const PixelBox& b : changed)
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) ASSERT_TRUE(covers(merged, x, y)) << x << "," << y;
  for (size_t i = 0; i < merged.size(); ++i)
    for (size_t j = i + 1; j < merged.size(); ++j) {
      const PixelBox &a = merged[i], &b = merged[j];
      EXPECT_FALSE(a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom) << i << " " << j;
    }
}

// ---- BoxFilterSurface ----

namespace {

// What a surface's calls draw, each with what is in force for it: a line with both its ends and
// its pen, an ellipse with its pen and brush, a text with its colour.
struct Drawn {
  SurfaceCall::Kind kind;
  int v[8];
  Rgb pen, brush, textColour;
  std::string text;
  bool operator==(const Drawn& o) const {
    return kind == o.kind && std::equal(v, v + 8, o.v) && pen == o.pen && brush == o.brush &&
           textColour == o.textColour && text == o.text;
  }
};

std::vector<Drawn> drawnBy(const RecordingSurface& s) {
  std::vector<Drawn> out;
  Rgb pen{}, brush{255, 255, 255}, textColour{};
  int x = 0, y = 0;
  for (const SurfaceCall& c : s.calls) {
    switch (c.kind) {
      case SurfaceCall::MoveTo:
        x = c.v[0], y = c.v[1];
        break;
      case SurfaceCall::LineTo:
        out.push_back({c.kind, {x, y, c.v[0], c.v[1]}, pen, {}, {}, {}});
        x = c.v[0], y = c.v[1];
        break;
      case SurfaceCall::Arc:
      case SurfaceCall::Ellipse:
        out.push_back({c.kind, {c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]}, pen,
                       c.kind == SurfaceCall::Ellipse ? brush : Rgb{}, {}, {}});
        break;
      case SurfaceCall::Text:
        out.push_back({c.kind, {c.v[0], c.v[1]}, {}, {}, textColour, c.text});
        break;
      case SurfaceCall::TextColour:
        textColour = c.colour;
        break;
      case SurfaceCall::Pen:
        pen = c.colour;
        break;
      case SurfaceCall::Brush:
        brush = c.colour;
        break;
    }
  }
  return out;
}

// The box a FrameLog gives the one drawing call of `draw`.
PixelBox loggedBox(const Drawn& d) {
  FrameLog log(11, 13);
  switch (d.kind) {
    case SurfaceCall::LineTo:
      log.moveTo(d.v[0], d.v[1]);
      log.lineTo(d.v[2], d.v[3]);
      break;
    case SurfaceCall::Arc:
      log.arc(d.v[0], d.v[1], d.v[2], d.v[3], d.v[4], d.v[5], d.v[6], d.v[7]);
      break;
    case SurfaceCall::Ellipse:
      log.ellipse(d.v[0], d.v[1], d.v[2], d.v[3]);
      break;
    default:
      log.text(d.v[0], d.v[1], d.text);
      break;
  }
  return log.items().at(0).bounds;
}

bool meets(const PixelBox& a, const std::vector<PixelBox>& boxes) {
  for (const PixelBox& b : boxes)
    if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) return true;
  return false;
}

}  // namespace

// Through the filter, a frame of moving cars over a track draws exactly those of its calls that
// meet the changed boxes, in order, each from the same point and with the same pen, brush and
// text colour as without it; the calls it leaves out are many.
TEST(BoxFilterSurface, DrawsWhatMeetsTheBoxesAsTheFrameWould) {
  auto frame = [](int shift) {
    return [shift](Surface& s) {
      track()(s);
      for (int car = 0; car < 16; ++car) {
        const int moved = car % 3 == 0 ? shift : 0;  // a third of the cars move
        marker(20 + (car % 4) * 70 + moved, 30 + (car / 4) * 60, {uint8_t(car * 10), 0, 255}, "A.Name")(s);
      }
      s.setPen({0, 0, 0});
      s.moveTo(5, 250);
      s.lineTo(200, 250);
      s.lineTo(24, 30);  // after a line left out, one that reaches a moving car
    };
  };
  std::vector<PixelBox> boxes = changesBetween(frame(0), frame(4));
  mergeTouchingBoxes(boxes);
  ASSERT_FALSE(boxes.empty());

  RecordingSurface whole(11, 13), filtered(11, 13);
  frame(4)(whole);
  BoxFilterSurface filter(filtered, boxes);
  frame(4)(filter);

  std::vector<Drawn> expected;
  for (const Drawn& d : drawnBy(whole))
    if (meets(loggedBox(d), boxes)) expected.push_back(d);
  const std::vector<Drawn> drawn = drawnBy(filtered);
  EXPECT_TRUE(drawn == expected) << drawn.size() << " calls drawn, " << expected.size() << " expected";
  EXPECT_LT(drawn.size() * 2, drawnBy(whole).size());
}

// Where a call's box lies against one box: right and bottom edges are outside a box.
TEST(BoxFilterSurface, CallsAtTheEdgesOfABox) {
  const std::vector<PixelBox> boxes{{100, 100, 110, 110}};
  struct Case {
    const char* label;
    std::function<void(Surface&)> draw;
    bool drawn;
  };
  const Case cases[] = {
      {"ellipse inside", [](Surface& s) { s.ellipse(102, 102, 105, 105); }, true},
      {"ellipse whose box ends at the box's left edge", [](Surface& s) { s.ellipse(90, 100, 98, 105); }, false},
      {"ellipse whose box (one pixel of room) reaches the left column", [](Surface& s) { s.ellipse(90, 100, 99, 105); }, true},
      {"ellipse just right of the box", [](Surface& s) { s.ellipse(111, 100, 115, 105); }, false},
      {"line across the box from far away", [](Surface& s) { s.moveTo(0, 105); s.lineTo(500, 105); }, true},
      {"line below the box", [](Surface& s) { s.moveTo(0, 112); s.lineTo(500, 112); }, false},
      {"text starting left whose width reaches in", [](Surface& s) { s.text(58, 100, "ABCD"); }, true},
      {"text one character too short to reach in", [](Surface& s) { s.text(58, 100, "ABC"); }, false},
      {"arc around the box", [](Surface& s) { s.arc(95, 95, 115, 115, 115, 105, 115, 105); }, true},
      {"arc above the box", [](Surface& s) { s.arc(100, 80, 110, 97, 110, 90, 110, 90); }, false},
  };
  for (const Case& c : cases) {
    RecordingSurface out(11, 13);
    BoxFilterSurface filter(out, boxes);
    c.draw(filter);
    const std::vector<Drawn> drawn = drawnBy(out);
    EXPECT_EQ(drawn.size(), c.drawn ? 1u : 0u) << c.label;
  }
}

// A text's box runs from the first character's overhang to the last one's reach, its characters
// `advance` apart; without a reach each character takes the widest character's width.
TEST(FrameLog, TextBoxesFollowTheFontsReach) {
  struct Case {
    const char* label;
    TextReach reach;
    const char* text;
    PixelBox box;
  };
  const Case cases[] = {
      // One pixel of room on every side, as for every call.
      {"widest character", {13, 0, 13}, "ABCD", {99, 199, 100 + 4 * 13 + 2, 200 + 11 + 2}},
      {"narrow advance with overhang", {7, 2, 9}, "ABCD", {100 - 2 - 1, 199, 100 + 3 * 7 + 9 + 2, 213}},
      {"one character", {7, 2, 9}, "A", {97, 199, 100 + 9 + 2, 213}},
      {"empty text", {7, 2, 9}, "", {99, 199, 102, 213}},
  };
  for (const Case& c : cases) {
    FrameLog log(11, 13, c.reach);
    log.text(100, 200, c.text);
    ASSERT_EQ(log.items().size(), 1u) << c.label;
    EXPECT_EQ(log.items()[0].bounds, c.box) << c.label;
  }
  FrameLog byDefault(11, 13);
  EXPECT_EQ(byDefault.textReach().advance, 13);
  EXPECT_EQ(byDefault.textReach().reach, 13);
}
