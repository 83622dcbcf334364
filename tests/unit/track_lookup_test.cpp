/*
 * Tests how tracks are found under a folder that holds a "tracks" subfolder. Track::load reads a
 * .trk file, or else an entry in a .dat archive, and must refuse names that are changed or that
 * lead out of that folder. buildTrackPath builds the three kinds of path, which must fit in
 * kTrackPathSize. openArchiveEntry is tried against archives built byte by byte.
 * readTrackDisplayName reads track_name or track_name_short from track.ini, falling back to "-"
 * plus the track's name. Tracks are installed with zem::installTrack into a fresh TempFolder, so
 * each test starts from an empty folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "support/track_fixture.h"
#include "track/track_lookup.h"

namespace {

namespace fs = std::filesystem;

zem::InstallOptions install(const std::string& name, const std::string& preset) {
  zem::InstallOptions o;
  o.trackName = name;
  o.layout = zem::presetLayout(preset);
  return o;
}

// ASSERT_TRUE in a void helper returns only from the helper on failure. The calling test goes on,
// and its own checks then fail.
void mustInstall(const TempFolder& zem, const zem::InstallOptions& o) {
  uint32_t length = 0;
  std::string error;
  ASSERT_TRUE(zem::installTrack(zem.str(), o, length, error)) << error;
}

zem::TrackPlan presetPlan(const std::string& preset) {
  zem::TrackPlan plan;
  std::string error;
  EXPECT_TRUE(zem::buildTrack(zem::presetLayout(preset), plan, error)) << error;
  return plan;
}

// Each track lives in tracks/<name> below the given folder.
fs::path trackDir(const TempFolder& zem, const std::string& name) { return zem.path() / "tracks" / name; }

TEST(TrackLookup, TrackFileWithDisplayName) {
  TempFolder zem;
  auto o = install("demo", "demo");
  o.displayName = "Demo Ring";
  mustInstall(zem, o);
  auto track = Track::load(zem.str().c_str(), "demo");
  ASSERT_TRUE(track->available());
  EXPECT_EQ(sectionCount(*track), presetPlan("demo").sections.size());
  EXPECT_STREQ(track->displayName, "Demo Ring");
  EXPECT_EQ(track->lateralReference(), 400);
}

TEST(TrackLookup, ArchiveOnlyWithEntryNameInCapitals) {
  TempFolder zem;
  auto o = install("oval", "oval");
  o.archive = true;
  o.upperEntry = true;
  mustInstall(zem, o);
  // The .trk file must be absent, so a successful load can only come from the archive, whose entry
  // name is stored in capitals.
  ASSERT_FALSE(fs::exists(trackDir(zem, "oval") / "oval.trk"));
  auto track = Track::load(zem.str().c_str(), "oval");
  ASSERT_TRUE(track->available());
  zem::TrackPlan plan = presetPlan("oval");
  ASSERT_EQ(sectionCount(*track), plan.sections.size());
  size_t i = 0;
  for (const TrackSection* s = track->first.get(); s; s = s->next.get(), ++i) {
    EXPECT_EQ(s->record.start, plan.sections[i].start);
    EXPECT_EQ(s->record.k, plan.sections[i].k);
  }
}

TEST(TrackLookup, TrackFileWinsOverArchive) {
  TempFolder zem;
  // Both installs use the name "both": oval as a track file and demo as an archive. Matching
  // oval's section count shows that the track file was chosen.
  mustInstall(zem, install("both", "oval"));
  auto archived = install("both", "demo");
  archived.archive = true;
  mustInstall(zem, archived);
  ASSERT_TRUE(fs::exists(trackDir(zem, "both") / "both.dat"));
  auto track = Track::load(zem.str().c_str(), "both");
  EXPECT_EQ(sectionCount(*track), presetPlan("oval").sections.size());
}

TEST(TrackLookup, NamesAreUsedAsGiven) {
  TempFolder zem;
  mustInstall(zem, install("Mixed", "oval"));
  EXPECT_TRUE(Track::load(zem.str().c_str(), "Mixed")->available());
  // Lookup is case-sensitive here and doesn't trim, so a trailing blank finds nothing.
  EXPECT_FALSE(Track::load(zem.str().c_str(), "mixed")->available());
  EXPECT_FALSE(Track::load(zem.str().c_str(), "Mixed ")->available());
}

TEST(TrackLookup, MissingTrackAndOverlongPathsYieldNoSections) {
  TempFolder zem;
  mustInstall(zem, install("oval", "oval"));
  EXPECT_FALSE(Track::load(zem.str().c_str(), "absent")->available());
  // The 300-character folder, and the 200-character name below, must be refused rather than cut
  // short.
  std::string longFolder = zem.str() + "/" + std::string(300, 'z');
  EXPECT_FALSE(Track::load(longFolder.c_str(), "oval")->available());
  EXPECT_FALSE(Track::load(zem.str().c_str(), std::string(200, 'n').c_str())->available());
  // A null folder gives a track with no sections.
  EXPECT_FALSE(Track::load(nullptr, "oval")->available());
}

// A name from a replay or a server that would lead out of the tracks folder finds nothing, even
// where a track file lies at the place it leads to.
TEST(TrackLookup, NamesThatLeaveTheTracksFolderFindNothing) {
  TempFolder zem;
  mustInstall(zem, install("oval", "oval"));
  const fs::path trk = trackDir(zem, "oval") / "oval.trk";
  fs::create_directories(zem.path() / "outside");
  fs::copy_file(trk, zem.path() / "outside.trk");  // where "../outside" leads
  fs::copy_file(trk, zem.path() / "...trk");       // where ".." leads
  fs::copy_file(trk, zem.path() / "tracks" / "..trk");  // where "." leads
  for (const char* name : {"..", "../outside", "..\\outside", ".", "oval/../oval", "c:oval"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Track::load(zem.str().c_str(), name)->available());
    // On refusal, buildTrackPath must leave the buffer as an empty string.
    char path[kTrackPathSize];
    EXPECT_FALSE(buildTrackPath(path, zem.str().c_str(), name, TrackPath::Ini));
    EXPECT_STREQ(path, "");
  }
  mustInstall(zem, install("oval.v2", "oval"));  // dots inside a name are fine
  EXPECT_TRUE(Track::load(zem.str().c_str(), "oval.v2")->available());
}

TEST(TrackPathBuild, JoinsWithSeparatorAndRefusesWhatDoesNotFit) {
  char path[kTrackPathSize];
  const std::string sep(1, kPathSeparator);
  ASSERT_TRUE(buildTrackPath(path, "Z", "mz", TrackPath::TrackFile));
  EXPECT_EQ(std::string(path), "Z" + sep + "tracks" + sep + "mz" + sep + "mz.trk");
  ASSERT_TRUE(buildTrackPath(path, "Z", "mz", TrackPath::Archive));
  EXPECT_EQ(std::string(path), "Z" + sep + "tracks" + sep + "mz" + sep + "mz.dat");
  ASSERT_TRUE(buildTrackPath(path, "Z", "mz", TrackPath::Ini));
  EXPECT_EQ(std::string(path), "Z" + sep + "tracks" + sep + "mz" + sep + "track.ini");
  // "/tracks/" (8) + "/" (1) + ".trk" (4) + two names: 255 characters fit exactly, 256 do not.
  std::string name(10, 'n');
  // 255 - 13 - 20 = 222 folder characters, plus the 13 fixed ones and the 10-character name twice,
  // make exactly 255. One more character is refused.
  std::string folder(255 - 13 - 20, 'f');
  EXPECT_TRUE(buildTrackPath(path, folder.c_str(), name.c_str(), TrackPath::TrackFile));
  EXPECT_EQ(std::strlen(path), 255u);
  folder += 'f';
  EXPECT_FALSE(buildTrackPath(path, folder.c_str(), name.c_str(), TrackPath::TrackFile));
  EXPECT_STREQ(path, "");
}

// Archives made byte by byte: entries with (name, offset), directory possibly cut.
std::vector<uint8_t> archiveBytes(uint16_t count, const std::vector<std::pair<std::string, uint32_t>>& entries,
                                  size_t cutDirectoryAt = SIZE_MAX) {
  // The archive is a 2-byte little-endian entry count, then one 27-byte entry per name. Each entry
  // is zero-filled, holds the name at offset 10 (at most 13 bytes) and a 32-bit offset at 23.
  std::vector<uint8_t> out(2);
  storeLe16(out.data(), count);
  for (const auto& [name, offset] : entries) {
    uint8_t e[27] = {};
    std::memcpy(e + 10, name.data(), std::min<size_t>(name.size(), 13));
    storeLe32(e + 23, offset);
    out.insert(out.end(), e, e + 27);
  }
  // A cut shortens the directory after the entries are written, so the count can claim more
  // entries than remain.
  if (cutDirectoryAt < out.size()) out.resize(cutDirectoryAt);
  return out;
}

struct ArchiveCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* wanted;
  bool found;
  uint64_t position;
};

std::vector<ArchiveCase> archiveCases() {
  // Padding to 100 bytes of 0xAB puts offset 70 inside the file.
  std::vector<uint8_t> padded = archiveBytes(2, {{"readme.txt", 0}, {"MZ.TRK", 70}});
  padded.resize(100, 0xAB);
  // The 13-character name fills its field with no terminator. The file grows to 40 bytes, so
  // offset 31 lies inside it.
  std::vector<uint8_t> thirteen = archiveBytes(1, {{"abcdefghi.trk", 31}});
  thirteen.resize(40);
  // OffsetAtTheEndIsReachable uses 29 = 2 + 27, exactly the file's size. The cut case keeps 20
  // bytes of the second entry and none of the third. '[' and '{' differ by 32, the same as an
  // upper and a lower letter, yet they must not match.
  return {
      {"CaseInsensitiveMatch", padded, "mz.trk", true, 70},
      {"FirstOfTwoMatchesWins", archiveBytes(2, {{"mz.trk", 50}, {"MZ.trk", 51}}), "mz.trk", true, 50},
      {"CountZero", archiveBytes(0, {{"mz.trk", 29}}), "mz.trk", false, 0},
      {"NoCount", {7}, "mz.trk", false, 0},
      {"EntryAfterTruncatedDirectory", archiveBytes(3, {{"a.txt", 0}, {"b.txt", 0}, {"mz.trk", 2}}, 2 + 27 + 20),
       "mz.trk", false, 0},
      {"CountBeyondDirectory", archiveBytes(5, {{"a.txt", 0}}), "mz.trk", false, 0},
      {"OffsetBeyondTheFile", archiveBytes(1, {{"mz.trk", 1000}}), "mz.trk", false, 0},
      {"OffsetAtTheEndIsReachable", archiveBytes(1, {{"mz.trk", 29}}), "mz.trk", true, 29},
      {"NoSuchEntry", archiveBytes(2, {{"a.txt", 0}, {"mzz.trk", 0}}), "mz.trk", false, 0},
      {"OnlyLettersFold", archiveBytes(1, {{"A[.TRK", 2}}), "a{.trk", false, 0},
      {"PrefixIsNoMatch", archiveBytes(1, {{"mz.trk", 2}}), "mz.tr", false, 0},
      {"UnterminatedNameMatchesNothing", thirteen, "abcdefghi.trk", false, 0},
  };
}

class ArchiveTest : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveTest, FindsTheEntryOrFails) {
  const ArchiveCase& c = GetParam();
  TempFolder folder;
  std::string path = (folder.path() / "a.dat").string();
  ASSERT_TRUE(zem::writeBytes(path, c.bytes));
  FileReader reader;
  // A match must leave the reader open at the entry's offset, and a failure must leave it closed.
  EXPECT_EQ(openArchiveEntry(reader, path.c_str(), c.wanted), c.found);
  EXPECT_EQ(reader.isOpen(), c.found);
  if (c.found) {
    EXPECT_EQ(reader.position(), c.position);
  }
}

INSTANTIATE_TEST_SUITE_P(Track, ArchiveTest, ::testing::ValuesIn(archiveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackLookup, ArchiveMissingFails) {
  FileReader reader;
  EXPECT_FALSE(openArchiveEntry(reader, "/nonexistent/kervio/x.dat", "x.trk"));
}

TEST(TrackLookup, BrokenArchiveGivesNoTrack) {
  TempFolder zem;
  fs::create_directories(trackDir(zem, "mz"));
  // An archive with a count of zero has no entry, so the load finds nothing.
  ASSERT_TRUE(zem::writeBytes((trackDir(zem, "mz") / "mz.dat").string(), archiveBytes(0, {})));
  EXPECT_FALSE(Track::load(zem.str().c_str(), "mz")->available());
}

struct IniCase {
  const char* name;
  std::string content;
  std::string longName, shortName;
};

std::vector<IniCase> iniCases() {
  // The fallback is "-" plus the track name "mz", used for whichever name the file doesn't give.
  const std::string fallback = "-mz";
  // The key is matched only at the start of a line, in lower case, followed by exactly " = ".
  // Whatever follows is kept untrimmed until CR LF, LF, a zero byte or the end of the file. Values
  // are cut to 86 characters. In RestOfLongLineIsALine, 99 '#' characters followed by the key
  // still find it, which the name reads as the rest of the long line being taken as a line of its
  // own.
  return {
      {"Plain", "track_name = Monza\r\n", "Monza", fallback},
      {"LineFeedOnly", "track_name = Monza\n", "Monza", fallback},
      {"NoBlanksAroundEquals", "track_name=Monza\r\n", fallback, fallback},
      {"BlankBeforeKey", " track_name = Monza\r\n", fallback, fallback},
      {"KeyInOtherCase", "Track_Name = Monza\r\n", fallback, fallback},
      {"ShortOnly", "track_name_short = Mon\r\n", fallback, "Mon"},
      {"BothKeys", "[x]\r\ntrack_name_short = Mon\r\ntrack_name = Monza\r\n", "Monza", "Mon"},
      {"FirstMatchWins", "track_name = A\r\ntrack_name = B\r\n", "A", fallback},
      {"LastLineWithoutLineEnd", "x\r\ntrack_name = Last", "Last", fallback},
      {"KeyAloneIsEmpty", "track_name = \r\n", "", fallback},
      {"NoTrimming", "track_name =  \"Spa\"  \r\n", " \"Spa\"  ", fallback},
      {"LoneCarriageReturnIsText", "track_name = A\rB\r\n", "A\rB", fallback},
      {"LongLineCut", "track_name = " + std::string(120, 'x') + "\r\n", std::string(86, 'x'), fallback},
      {"CrLfCountsAsOneCharacter", "track_name = " + std::string(85, 'y') + "\r\n", std::string(85, 'y'), fallback},
      {"RestOfLongLineIsALine", std::string(99, '#') + "track_name = Hidden\r\n", "Hidden", fallback},
      {"ZeroByteEndsTheValue", std::string("track_name = Ab\0cd\r\n", 20), "Ab", fallback},
      // Ctrl-Z is an ordinary byte: neither the end of the file nor the end of the value.
      {"CtrlZIsText", "\x1a\r\ntrack_name = A\x1a" "B\r\ntrack_name_short = S\r\n", "A\x1a" "B", "S"},
      {"Empty", "", fallback, fallback},
  };
}

class IniTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniTest, ReadsLongAndShortNames) {
  const IniCase& c = GetParam();
  TempFolder folder;
  std::string path = (folder.path() / "track.ini").string();
  ASSERT_TRUE(zem::writeText(path, c.content));
  char out[kDisplayNameSize];
  // Filling with 'Q' makes an unwritten or unterminated result show up in the string comparison.
  std::memset(out, 'Q', sizeof out);
  // false reads the long name and true reads the short one.
  readTrackDisplayName(out, "mz", path.c_str(), false);
  EXPECT_EQ(std::string(out), c.longName);
  std::memset(out, 'Q', sizeof out);
  readTrackDisplayName(out, "mz", path.c_str(), true);
  EXPECT_EQ(std::string(out), c.shortName);
}

INSTANTIATE_TEST_SUITE_P(Track, IniTest, ::testing::ValuesIn(iniCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackIni, MissingFileAndLongFolderNameFallBack) {
  char out[kDisplayNameSize];
  readTrackDisplayName(out, "mz", "/nonexistent/kervio/track.ini", false);
  EXPECT_STREQ(out, "-mz");
  std::string longName(150, 'n');
  // With no file to read, a 150-character name gives "-" followed by 98 of its characters.
  readTrackDisplayName(out, longName.c_str(), nullptr, true);
  EXPECT_EQ(std::string(out), "-" + std::string(98, 'n'));
}

TEST(TrackIni, LoadWithoutIniStillLoadsTheTrack) {
  TempFolder zem;
  auto o = install("oval", "oval");
  // Without track.ini the track still loads, and its display name is the fallback.
  o.writeIni = false;
  mustInstall(zem, o);
  auto track = Track::load(zem.str().c_str(), "oval");
  EXPECT_TRUE(track->available());
  EXPECT_STREQ(track->displayName, "-oval");
}

}  // namespace
