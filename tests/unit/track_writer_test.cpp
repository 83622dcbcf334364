/*
 * Turns layout strings into track plans with zem::buildTrack, reads them back through readPlan
 * into a linked list of sections, and checks that every join between sections is exact. A
 * parameterised suite covers preset and hand-written layouts, both closed and open, and compares
 * section counts and total lengths. Further tests cover layouts that must be refused, curve
 * directions, the thirteen-byte archive name limit, and the zemtrack command-line tool from end to
 * end. Installations go into TempFolder directories and are read back with Track::load.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/track_fixture.h"
#include "track/track_lookup.h"

namespace {

// Every join of a written track: the next section starts on this one's end point, continues its
// heading, and starts where its distance ends; a closed layout ends on its start.
void expectJoinsExactly(const Track& track, bool closed) {
  const TrackSection* first = track.first.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->startX, 0);
  EXPECT_EQ(first->startY, 0);
  const TrackSection* s = first;
  for (; s->next; s = s->next.get()) {
    const TrackSection* n = s->next.get();
    EXPECT_EQ(n->startX, s->endX) << "at distance " << n->record.start;
    EXPECT_EQ(n->startY, s->endY) << "at distance " << n->record.start;
    EXPECT_EQ(n->record.start, s->record.start + s->record.length);
    // Type 2 is a curve, whose heading change counts as twice its k; a straight adds nothing to
    // the heading.
    uint32_t turn = s->record.type == 2 ? 2u * static_cast<uint32_t>(s->record.k) : 0u;
    EXPECT_EQ(n->record.heading, s->record.heading + turn);
  }
  if (closed) {
    // Joins inside the list must match exactly, but the closing join may miss the start by up to 2
    // units on each axis; its heading must still match exactly.
    EXPECT_LE(std::abs(s->endX - first->startX), 2);
    EXPECT_LE(std::abs(s->endY - first->startY), 2);
    uint32_t turn = s->record.type == 2 ? 2u * static_cast<uint32_t>(s->record.k) : 0u;
    EXPECT_EQ(s->record.heading + turn, first->record.heading);
  }
}

struct LayoutCase {
  const char* name;
  std::string layout;
  bool open;
  uint32_t sections;
  // The other fields give the number of sections expected from the layout and whether it is built
  // as open.
  uint32_t length;  // 0: not checked
};

// The open layout's length adds each straight to each arc's length, rounded: a quarter turn of
// radius 300 is about 471 and an eighth turn of radius 200 is about 157.
const LayoutCase kLayouts[] = {
    {"Oval", zem::presetLayout("oval"), false, 6, 1742476},
    {"Demo", zem::presetLayout("demo"), false, 14, 2745222},
    {"Ring", zem::presetLayout("ring"), false, 15, 2506899},
    {"SquareWithClose", "S900 L90r100 S1000 L90r100 S1000 L90r100 S1000 L90r100 C", false, 9, 0},
    {"RightHandLoop", "S2000 R90r500 S1000 R90r500 S2000 R90r500 S1000 R90r500", false, 8, 0},
    {"ThirtyDegreeSteps", "L30r1000 L30r1000 L30r1000 L30r1000 L30r1000 L30r1000 L30r1000 L30r1000 L30r1000 "
                          "L30r1000 L30r1000 L30r1000", false, 12, 0},
    {"OpenWithFortyFive", "S800 L90r300 S400 R45r200", true, 4, 800 + 471 + 400 + 157},
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, BuildsJoinedSections) {
  const LayoutCase& c = GetParam();
  zem::TrackPlan plan;
  std::string error;
  // The open flag comes from the case; when building fails, the error text is shown.
  ASSERT_TRUE(zem::buildTrack(c.layout, plan, error, c.open)) << error;
  EXPECT_EQ(plan.sections.size(), c.sections);
  if (c.length) {
    EXPECT_EQ(plan.totalLength(), c.length);
  }
  auto track = readPlan(plan);
  ASSERT_TRUE(track->available());
  // Only closed layouts must end back on their start.
  expectJoinsExactly(*track, !c.open);
}

INSTANTIATE_TEST_SUITE_P(Track, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Each layout must fail and leave an error message. Built without the open flag, "S800 L90r300"
// counts as unclosed.
TEST(TrackWriter, RefusesBadOrUnclosedLayouts) {
  for (const char* layout : {"", "S800 L90r300", "X100", "S-5", "L90", "L0r100", "L360r100", "S100 C",
                             "S100 L180r100 S100 L180r100 C S5", "S10x"}) {
    zem::TrackPlan plan;
    std::string error;
    EXPECT_FALSE(zem::buildTrack(layout, plan, error)) << layout;
    EXPECT_FALSE(error.empty()) << layout;
  }
}

TEST(TrackWriter, DemoHasLeftAndRightCurves) {
  zem::TrackPlan plan;
  std::string error;
  ASSERT_TRUE(zem::buildTrack(zem::presetLayout("demo"), plan, error)) << error;
  int left = 0, right = 0;
  for (const auto& s : plan.sections) {
    // Each bool adds 0 or 1, and the sign of k sorts a curve as left or right.
    left += s.type == 2 && s.k > 0;
    right += s.type == 2 && s.k < 0;
  }
  EXPECT_GE(left, 2);
  EXPECT_GE(right, 2);
}

// With the archive option, a nine-character track name is refused and an eight-character one
// installs and loads.
TEST(TrackWriter, ArchiveEntryNameMustFitThirteenBytes) {
  TempFolder zem;
  zem::InstallOptions o;
  o.trackName = "ninechars";
  o.layout = zem::presetLayout("oval");
  o.archive = true;
  uint32_t length = 0;
  std::string error;
  EXPECT_FALSE(zem::installTrack(zem.str(), o, length, error));
  o.trackName = "eightchr";
  EXPECT_TRUE(zem::installTrack(zem.str(), o, length, error)) << error;
  EXPECT_TRUE(Track::load(zem.str().c_str(), "eightchr")->available());
}

// The command-line tool writes an installation that the viewer's lookup reads.
TEST(ZemTrackTool, InstallsAndPrintsTheLength) {
  TempFolder zem;
  const std::string tool = std::string(KERVIO_TOOLS_DIR) + "/zemtrack";
  const std::string out = (zem.path() / "out.txt").string();
  // The first command truncates the output file with >, and the later ones append with >>. Each
  // install prints "length N", while the length command prints only the number, so the file must
  // read the demo, oval and demo lengths listed in kLayouts.
  std::string command = tool + " install '" + zem.str() + "' --track demo --preset demo --display 'Demo Ring' --short Demo > '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  command = tool + " install '" + zem.str() + "' --track oval --preset oval --archive --upper >> '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  command = tool + " length --preset demo >> '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream f(out);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "length 2745222\nlength 1742476\n2745222\n");

  EXPECT_TRUE(std::filesystem::exists(zem.path() / "zem.exe"));
  auto demo = Track::load(zem.str().c_str(), "demo");
  ASSERT_TRUE(demo->available());
  EXPECT_STREQ(demo->displayName, "Demo Ring");
  char shortName[100];
  // The final true reads the short name, which comes from the --short option.
  readTrackDisplayName(shortName, "demo", (zem.path() / "tracks/demo/track.ini").string().c_str(), true);
  EXPECT_STREQ(shortName, "Demo");
  auto oval = Track::load(zem.str().c_str(), "oval");
  ASSERT_TRUE(oval->available());
  // An archived install leaves no loose .trk file, yet Track::load still finds the track.
  EXPECT_FALSE(std::filesystem::exists(zem.path() / "tracks/oval/oval.trk"));

  // An unclosed layout must give a nonzero exit status; stderr is thrown away.
  command = tool + " install '" + zem.str() + "' --track bad --layout 'S800 L90r300' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
