// Paths outside the ANSI code page: the Zem folder setting, the track paths built under it and the
// window titles hold them in UTF-8, and their limits count characters, not bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/dropped_path.h"
#include "app/settings.h"
#include "app/window_titles.h"
#include "platform/memory_settings.h"
#include "platform/utf.h"
#include "support/track_fixture.h"
#include "track/track_lookup.h"

namespace {

namespace fs = std::filesystem;

const std::string kGonka = "\xD0\x93\xD0\xBE\xD0\xBD\xD0\xBA\xD0\xB0";  // 5 characters, 10 bytes
const std::string kLukasz = "\xC5\x81ukasz Zem";                        // 10 characters, 11 bytes

std::string repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(UnicodeZemFolder, LimitCountsCharactersNotBytes) {
  const std::string fits = repeat("\xD0\x96", 499);     // 499 characters, 998 bytes
  const std::string tooLong = repeat("\xD0\x96", 500);  // 500 characters and the terminator: too long
  const std::string pairs = repeat("\xF0\x9F\x8F\x81", 250);  // 500 units in surrogate pairs: too long
  struct Case {
    std::string stored;
    std::string expected;
  };
  const Case cases[] = {{"C:\\Users\\" + kLukasz, "C:\\Users\\" + kLukasz}, {fits, fits}, {tooLong, ""}, {pairs, ""}};
  for (const Case& c : cases) {
    MemorySettings store;
    store.setString("Path2Zem", c.stored);
    AppSettings app;
    loadSettings(store, app);
    EXPECT_EQ(std::string(app.zemFolder), c.expected) << utf16Length(c.stored);
  }
}

TEST(UnicodeZemFolder, ChoiceKeepsTheFolderAndStoresItInUtf8) {
  MemorySettings store;
  AppSettings app;
  prepareZemFolderPrompt(app);
  const std::string chosen = "C:\\Users\\" + kLukasz + "\\zem.exe";
  ASSERT_TRUE(setChosenZemFile(app, chosen.c_str()));
  finishZemFolderChoice(store, app, true);
  EXPECT_EQ(std::string(app.zemFolder), "C:\\Users\\" + kLukasz);
  const MemorySettings::Value* stored = store.find("Path2Zem");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->type, settings_type::String);
  EXPECT_EQ(std::string(stored->bytes.begin(), stored->bytes.end()), "C:\\Users\\" + kLukasz + std::string(1, '\0'));

  // The dialog's 500 characters: a path of 500 characters does not fit and keeps the prompt.
  EXPECT_FALSE(setChosenZemFile(app, repeat("\xD0\x96", 500).c_str()));
  EXPECT_TRUE(setChosenZemFile(app, repeat("\xD0\x96", 499).c_str()));
}

TEST(UnicodeTrackPath, LimitCountsCharactersAndNamesAreWindows1252) {
  char path[kTrackPathBytes];
  const std::string sep(1, kPathSeparator);
  // A Windows-1252 track name becomes UTF-8 in the path.
  ASSERT_TRUE(buildTrackPath(path, kGonka.c_str(), "\xE9t\xE9", TrackPath::Ini));
  EXPECT_EQ(std::string(path), kGonka + sep + "tracks" + sep + "\xC3\xA9t\xC3\xA9" + sep + "track.ini");
  // 255 characters fit in characters although their UTF-8 form is nearly twice as long.
  const std::string name(10, 'n');
  std::string folder = repeat("\xD0\x96", 255 - 13 - 20);
  ASSERT_TRUE(buildTrackPath(path, folder.c_str(), name.c_str(), TrackPath::TrackFile));
  EXPECT_EQ(utf16Length(path), 255u);
  EXPECT_GT(std::strlen(path), 255u);
  folder += "\xD0\x96";
  EXPECT_FALSE(buildTrackPath(path, folder.c_str(), name.c_str(), TrackPath::TrackFile));
  EXPECT_STREQ(path, "");
  // A small buffer still refuses what does not fit in its bytes.
  char small[16];
  EXPECT_FALSE(buildTrackPath(small, kGonka.c_str(), "oval", TrackPath::TrackFile));
  EXPECT_STREQ(small, "");
}

TEST(UnicodeTrackPath, TrackIsFoundUnderANonAsciiZemFolder) {
  TempFolder root;
  const fs::path zem = root.path() / fs::path(std::u8string(reinterpret_cast<const char8_t*>(kLukasz.c_str())));
  fs::create_directories(zem);
  zem::InstallOptions o;
  o.trackName = "oval";
  o.layout = zem::presetLayout("oval");
  o.displayName = "Oval";
  uint32_t length = 0;
  std::string error;
  ASSERT_TRUE(zem::installTrack(zem.string(), o, length, error)) << error;
  auto track = Track::load(zem.string().c_str(), "oval");
  ASSERT_TRUE(track->available());
  EXPECT_STREQ(track->displayName, "Oval");
}

TEST(UnicodeTitles, LongNamesAreCutOnCharacters) {
  char suffix[kTitleSuffixSize];
  const std::string fits = repeat(kGonka, kLongestTitleName / 5) + "x";  // 196 characters
  makeTitleSuffix(suffix, fits.c_str());
  EXPECT_EQ(std::string(suffix), " - " + fits);
  const std::string longer = repeat("\xE3\x83\xAC", 300);  // 300 kana
  makeTitleSuffix(suffix, longer.c_str());
  EXPECT_EQ(std::string(suffix), " - " + repeat("\xE3\x83\xAC", kLongestTitleName - 3) + "...");
}

// The drop's 500 characters: a wide path of 499 characters fits whatever its UTF-8 length.
TEST(UnicodeDroppedPath, LimitCountsUnitsOfTheWideQuery) {
  struct Drop {
    std::u16string path;
  };
  auto query = [](void* d, char16_t* buffer, uint32_t size) -> uint32_t {
    const std::u16string& path = static_cast<Drop*>(d)->path;
    if (!buffer) return uint32_t(path.size());
    const size_t n = path.size() < size - 1 ? path.size() : size - 1;
    path.copy(buffer, n);
    buffer[n] = 0;
    return uint32_t(n);
  };
  char16_t buffer[500];
  Drop fits{std::u16string(499, u'\u30EC')};
  ASSERT_TRUE(readDroppedPathOf<char16_t>(query, &fits, buffer, 500));
  EXPECT_EQ(std::u16string(buffer), fits.path);
  Drop tooLong{std::u16string(500, u'\u30EC')};
  EXPECT_FALSE(readDroppedPathOf<char16_t>(query, &tooLong, buffer, 500));
  EXPECT_EQ(buffer[0], 0);
}

}  // namespace
