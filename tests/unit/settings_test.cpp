/*
 * Checks how loadSettings reads the Zem folder, the always-on-top flag and the online delay from
 * an in-memory store, and how the folder prompt, the delay slider and the on-top toggle write
 * those values back. Each load case fills the store or sets failure flags, fills AppSettings with
 * stale data, then compares all three results. The folder choice runs as a sequence: loadSettings,
 * prepareZemFolderPrompt, the dialog writing into the buffer, then finishZemFolderChoice.
 * Round-trip tests save through one AppSettings and load into a fresh one.
 */
#include "app/settings.h"
#include "platform/memory_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Each character becomes one byte, and an explicit length keeps embedded zero bytes, so raw cases
// can put terminators exactly where they want them.
std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// ---- loadSettings ----

struct LoadCase {
  const char* name;
  // Runs before loading to store values or to set flags that make opening or reading fail.
  std::function<void(MemorySettings&)> arrange;
  std::string zemFolder;
  uint32_t alwaysOnTop;
  int32_t onlineDelayMs;
};

// Before each load the state holds values that no stored setting produces, so a kept value shows.
constexpr uint32_t kOnTopBefore = 7;
constexpr int32_t kDelayBefore = 123;

class LoadSettingsTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadSettingsTest, ReadsTheThreeValues) {
  const LoadCase& c = GetParam();
  MemorySettings store;
  c.arrange(store);
  AppSettings app;
  std::memset(app.zemFolder, 'x', sizeof app.zemFolder);  // a stale, unterminated buffer
  app.alwaysOnTop = kOnTopBefore;
  app.onlineDelayMs = kDelayBefore;

  loadSettings(store, app);

  // This is checked before a std::string is built, because that constructor would read past the
  // array if no terminator had been written.
  ASSERT_NE(std::memchr(app.zemFolder, 0, sizeof app.zemFolder), nullptr) << "folder not terminated";
  EXPECT_EQ(std::string(app.zemFolder), c.zemFolder);
  EXPECT_EQ(app.alwaysOnTop, c.alwaysOnTop);
  EXPECT_EQ(app.onlineDelayMs.load(), c.onlineDelayMs);
  EXPECT_EQ(store.writes, 0) << "loading must not write";
}

// These lengths sit around the folder buffer: 499 characters plus the terminator fit, while 500
// and 600 do not.
const std::string k600(600, 'a');
const std::string k500(500, 'a');
const std::string k499(499, 'a');

// With no key, or when opening fails, the flags keep their earlier values but the folder still
// comes back empty. Once the key opens, any value that is missing, unreadable or rejected takes
// its default: an empty folder, 0 and 1000 ms. Numbers are read from the raw bytes whatever the
// type, little-endian, and zero-extended below four bytes, so the text "1" with its terminator
// loads as 0x31. Eight bytes are rejected. The folder is accepted only when its type is String.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadSettingsTest,
    testing::Values(
        LoadCase{"NoKeyKeepsFlags", [](MemorySettings&) {}, "", kOnTopBefore, kDelayBefore},
        LoadCase{"OpenFailsKeepsFlags",
                 [](MemorySettings& s) {
                   // The values exist, but failOpen stops the key from opening, so none of them
                   // may reach AppSettings.
                   s.setString("Path2Zem", "C:\\zem");
                   s.setDword("onTop", 1);
                   s.failOpen = true;
                 },
                 "", kOnTopBefore, kDelayBefore},
        LoadCase{"EmptyKeyGivesDefaults", [](MemorySettings& s) { s.keyExists = true; }, "", 0, 1000},
        LoadCase{"AllThree",
                 [](MemorySettings& s) {
                   // A stored delay loads as one thousand times the number less one. So 3 gives
                   // 2000, 0 gives -1000, and 0xFFFFFFFF, taken as -1, gives -2000. Products
                   // beyond int32_t are held at INT32_MAX or INT32_MIN.
                   s.setString("Path2Zem", "D:\\Games\\Zem");
                   s.setDword("onTop", 1);
                   s.setDword("OnlineDelay", 3);
                 },
                 "D:\\Games\\Zem", 1, 2000},
        LoadCase{"ReadsFailGiveDefaults",
                 [](MemorySettings& s) {
                   // Here the key opens but reading fails, and that gives the defaults rather than
                   // the kept values that a failed open gives.
                   s.setString("Path2Zem", "D:\\Games\\Zem");
                   s.setDword("onTop", 1);
                   s.setDword("OnlineDelay", 3);
                   s.failRead = true;
                 },
                 "", 0, 1000},
        LoadCase{"FolderOfBinaryTypeIsMissing",
                 [](MemorySettings& s) { s.setRaw("Path2Zem", settings_type::Binary, bytesOf(std::string("C:\\zem\0", 7))); },
                 "", 0, 1000},
        LoadCase{"FolderOfExpandTypeIsMissing",
                 [](MemorySettings& s) { s.setRaw("Path2Zem", settings_type::ExpandString, bytesOf(std::string("C:\\zem\0", 7))); },
                 "", 0, 1000},
        LoadCase{"FolderWithoutTerminator",
                 [](MemorySettings& s) { s.setRaw("Path2Zem", settings_type::String, bytesOf("C:\\zem")); },
                 "C:\\zem", 0, 1000},
        LoadCase{"FolderOfZeroBytes", [](MemorySettings& s) { s.setRaw("Path2Zem", settings_type::String, {}); }, "", 0,
                 1000},
        // A folder is kept only whole: a cut one would name another folder and keep the first-start
        // prompt from coming back. 499 characters and the terminator fill the 500 bytes exactly.
        LoadCase{"FolderOf499CharactersFits", [](MemorySettings& s) { s.setString("Path2Zem", k499); }, k499, 0, 1000},
        LoadCase{"FolderOf499BytesUnterminatedFits",
                 [](MemorySettings& s) { s.setRaw("Path2Zem", settings_type::String, bytesOf(k499)); }, k499, 0, 1000},
        LoadCase{"FolderOf500CharactersIsMissing", [](MemorySettings& s) { s.setString("Path2Zem", k500); }, "", 0,
                 1000},
        LoadCase{"FolderOf500BytesUnterminatedIsMissing",
                 [](MemorySettings& s) { s.setRaw("Path2Zem", settings_type::String, bytesOf(k500)); }, "", 0, 1000},
        LoadCase{"FolderOf600BytesIsMissing", [](MemorySettings& s) { s.setString("Path2Zem", k600); }, "", 0, 1000},
        LoadCase{"FolderOver500BytesWithEarlyTerminatorIsMissing",
                 [](MemorySettings& s) {
                   // The text is six characters, but 606 bytes are stored, so the stored size
                   // decides the length, not the first terminator.
                   s.setRaw("Path2Zem", settings_type::String, bytesOf(std::string("C:\\zem") + std::string(600, '\0')));
                 },
                 "", 0, 1000},
        LoadCase{"FolderOfBinaryTypeTooLongIsMissing",
                 [](MemorySettings& s) { s.setRaw("Path2Zem", settings_type::Binary, bytesOf(k600)); }, "", 0, 1000},
        LoadCase{"DelayZero", [](MemorySettings& s) { s.setDword("OnlineDelay", 0); }, "", 0, -1000},
        LoadCase{"DelayNine", [](MemorySettings& s) { s.setDword("OnlineDelay", 9); }, "", 0, 8000},
        LoadCase{"DelayMinusOne", [](MemorySettings& s) { s.setDword("OnlineDelay", 0xFFFFFFFFu); }, "", 0, -2000},
        LoadCase{"DelayHugeHeldAtTop", [](MemorySettings& s) { s.setDword("OnlineDelay", 0x7FFFFFFFu); }, "", 0,
                 INT32_MAX},
        LoadCase{"DelayMostNegativeHeldAtBottom", [](MemorySettings& s) { s.setDword("OnlineDelay", 0x80000000u); }, "",
                 0, INT32_MIN},
        LoadCase{"OnTopAsTextIsANumber",
                 [](MemorySettings& s) { s.setRaw("onTop", settings_type::String, {'1', 0}); }, "", 0x31, 1000},
        LoadCase{"OnTopOneByte", [](MemorySettings& s) { s.setRaw("onTop", settings_type::Binary, {1}); }, "", 1, 1000},
        LoadCase{"DelayOneByte", [](MemorySettings& s) { s.setRaw("OnlineDelay", settings_type::Binary, {5}); }, "", 0,
                 4000},
        LoadCase{"DelayThreeBytesZeroExtended",
                 [](MemorySettings& s) { s.setRaw("OnlineDelay", settings_type::Binary, {2, 0, 0}); }, "", 0, 1000},
        LoadCase{"OnTopTooLongIsMissing",
                 [](MemorySettings& s) { s.setRaw("onTop", settings_type::Binary, {1, 0, 0, 0, 0, 0, 0, 0}); }, "", 0,
                 1000},
        LoadCase{"DelayTooLongIsMissing",
                 [](MemorySettings& s) { s.setRaw("OnlineDelay", 11, {4, 0, 0, 0, 0, 0, 0, 0}); }, "", 0, 1000}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---- the Zem folder choice ----

struct CutCase {
  const char* path;
  const char* expected;
};

// The cut drops the last backslash and everything after it. With no backslash the whole string
// goes, and a trailing backslash removes only itself.
TEST(CutAtLastBackslash, Table) {
  const CutCase cases[] = {
      {"D:\\Games\\Zem\\zem.exe", "D:\\Games\\Zem"},
      {"C:\\zem.exe", "C:"},
      {"zem.exe", ""},
      {"", ""},
      {"\\zem.exe", ""},
      {"C:\\a\\", "C:\\a"},
  };
  for (const CutCase& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.path);
    cutAtLastBackslash(buffer);
    EXPECT_STREQ(buffer, c.expected) << c.path;
  }
}

struct PromptCase {
  std::string folder;
  std::string expected;
};

// The eight characters "\zem.exe" are appended when the folder and the suffix fit in 499
// characters. Otherwise the buffer becomes the suffix alone, so folders of 492 or 499 characters
// give just "\zem.exe".
TEST(PrepareZemFolderPrompt, AppendsTheFileNameWhereItFits) {
  const std::string fits(491, 'b');   // 491 + 8 = 499 characters and the terminator
  const std::string tooLong(492, 'b');
  const PromptCase cases[] = {
      {"", "\\zem.exe"},
      {"C:\\zem", "C:\\zem\\zem.exe"},
      {fits, fits + "\\zem.exe"},
      {tooLong, "\\zem.exe"},
      {std::string(499, 'c'), "\\zem.exe"},
  };
  for (const PromptCase& c : cases) {
    AppSettings app;
    // The terminator is copied too, so the folder is ended before the prompt code reads it.
    std::memcpy(app.zemFolder, c.folder.c_str(), c.folder.size() + 1);
    prepareZemFolderPrompt(app);
    EXPECT_EQ(std::string(app.zemFolder), c.expected) << c.folder.size();
  }
}

// A buffer with no terminator is handled like one too long to extend: it becomes the bare suffix,
// without reads past the array.
TEST(PrepareZemFolderPrompt, UnterminatedBufferStaysInBounds) {
  AppSettings app;
  std::memset(app.zemFolder, 'x', sizeof app.zemFolder);
  prepareZemFolderPrompt(app);
  EXPECT_STREQ(app.zemFolder, "\\zem.exe");
}

// The dialog fills the buffer with the chosen path; then the choice is finished.
struct ChoiceCase {
  const char* name;
  bool chosen;
  const char* dialogPath;  // what the dialog leaves in the buffer
  bool failCreate;
  std::string expectedFolder;
  const char* expectedStored;  // nullptr: "Path2Zem" keeps the earlier value
};

class ZemFolderChoiceTest : public testing::TestWithParam<ChoiceCase> {};

// The store starts with "C:\old" and a delay of 4. A chosen path is cut at its last backslash and
// kept in memory, but the store changes only if creating the key succeeds. Cancelling brings back
// "C:\old" and leaves the store as it was.
TEST_P(ZemFolderChoiceTest, StoresOrRestores) {
  const ChoiceCase& c = GetParam();
  MemorySettings store;
  store.setString("Path2Zem", "C:\\old");
  store.setDword("OnlineDelay", 4);
  AppSettings app;
  loadSettings(store, app);
  prepareZemFolderPrompt(app);
  ASSERT_STREQ(app.zemFolder, "C:\\old\\zem.exe");
  std::strcpy(app.zemFolder, c.dialogPath);
  store.failCreate = c.failCreate;

  finishZemFolderChoice(store, app, c.chosen);

  EXPECT_EQ(std::string(app.zemFolder), c.expectedFolder);
  const MemorySettings::Value* stored = store.find("Path2Zem");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->type, settings_type::String);
  std::string expected = c.expectedStored ? c.expectedStored : "C:\\old";
  expected.push_back(0);  // stored with its terminator
  EXPECT_EQ(std::string(stored->bytes.begin(), stored->bytes.end()), expected);
  // The stored delay 4 was loaded as 3000 ms, and the folder choice must leave it unchanged.
  EXPECT_EQ(app.onlineDelayMs.load(), 3000);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZemFolderChoiceTest,
    testing::Values(ChoiceCase{"Chosen", true, "D:\\Games\\Zem\\zem.exe", false, "D:\\Games\\Zem", "D:\\Games\\Zem"},
                    ChoiceCase{"ChosenAtDriveRoot", true, "E:\\zem.exe", false, "E:", "E:"},
                    ChoiceCase{"ChosenButKeyFails", true, "D:\\Zem\\zem.exe", true, "D:\\Zem", nullptr},
                    ChoiceCase{"CancelRestores", false, "C:\\old\\zem.exe", false, "C:\\old", nullptr}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// With no key, cancelling leaves an empty folder instead of the bare prompt text, and the key is
// not created.
TEST(ZemFolderChoice, CancelOnFirstStartLeavesFolderEmpty) {
  MemorySettings store;  // no key yet
  AppSettings app;
  loadSettings(store, app);
  prepareZemFolderPrompt(app);
  finishZemFolderChoice(store, app, false);
  EXPECT_STREQ(app.zemFolder, "");
  EXPECT_FALSE(store.keyExists);
}

// ---- online delay ----

TEST(DelaySliderPosition, Table) {
  // The position is the delay in whole seconds, truncated and held to 0..4. So 4999 gives 4, 8000
  // gives 4, and any negative delay gives 0.
  const std::pair<int32_t, int> cases[] = {{0, 0},    {999, 0},  {1000, 1},    {2000, 2},      {4000, 4},
                                           {4999, 4}, {8000, 4}, {-1000, 0},   {-999, 0},      {INT32_MAX, 4},
                                           {INT32_MIN, 0}};
  for (auto [ms, position] : cases) EXPECT_EQ(delaySliderPosition(ms), position) << ms;
}

struct SliderCase {
  int position;
  bool failCreate;
  bool applied;
  int32_t onlineDelayMs;
  int32_t storedSeconds;  // -1: nothing stored
};

TEST(ApplyDelaySlider, Table) {
  // Position p sets p*1000 ms and stores p+1 as a four-byte little-endian Dword. Positions outside
  // 0..4 return false and change nothing, so 777 stays. If creating the key fails, the delay is
  // still applied in memory but nothing is stored.
  const SliderCase cases[] = {
      {0, false, true, 0, 1},     {2, false, true, 2000, 3},  {4, false, true, 4000, 5},
      {-1, false, false, 777, -1}, {5, false, false, 777, -1}, {3, true, true, 3000, -1},
  };
  for (const SliderCase& c : cases) {
    MemorySettings store;
    store.failCreate = c.failCreate;
    AppSettings app;
    app.onlineDelayMs = 777;
    EXPECT_EQ(applyDelaySlider(store, app, c.position), c.applied) << c.position;
    EXPECT_EQ(app.onlineDelayMs.load(), c.onlineDelayMs) << c.position;
    const MemorySettings::Value* v = store.find("OnlineDelay");
    if (c.storedSeconds < 0) {
      EXPECT_EQ(v, nullptr) << c.position;
      continue;
    }
    ASSERT_NE(v, nullptr) << c.position;
    EXPECT_EQ(v->type, settings_type::Dword);
    EXPECT_EQ(v->bytes, (std::vector<uint8_t>{uint8_t(c.storedSeconds), 0, 0, 0}));
  }
}

// Saving a position and starting again shows the same position and delay.
TEST(ApplyDelaySlider, SurvivesARestart) {
  // For example, position 2 stores 3, which loads as 2000 ms and maps back to position 2.
  for (int position = 0; position <= kDelaySliderMax; ++position) {
    MemorySettings store;
    AppSettings first;
    applyDelaySlider(store, first, position);
    AppSettings second;
    loadSettings(store, second);
    EXPECT_EQ(second.onlineDelayMs.load(), first.onlineDelayMs.load());
    EXPECT_EQ(delaySliderPosition(second.onlineDelayMs), position);
  }
}

// ---- always on top ----

TEST(ToggleAlwaysOnTop, FlipsAndStores) {
  struct Case {
    uint32_t before;
    bool failCreate;
    uint32_t after;
    bool stored;
  };
  // Any nonzero value counts as on, so 5 flips to 0. If creating the key fails, the flag still
  // flips in memory but nothing is stored.
  const Case cases[] = {{0, false, 1, true}, {1, false, 0, true}, {5, false, 0, true}, {0, true, 1, false}};
  for (const Case& c : cases) {
    MemorySettings store;
    store.failCreate = c.failCreate;
    AppSettings app;
    app.alwaysOnTop = c.before;
    EXPECT_EQ(toggleAlwaysOnTop(store, app), c.after);
    EXPECT_EQ(app.alwaysOnTop, c.after);
    const MemorySettings::Value* v = store.find("onTop");
    ASSERT_EQ(v != nullptr, c.stored) << c.before;
    if (v) {
      EXPECT_EQ(v->type, settings_type::Dword);
      EXPECT_EQ(v->bytes, (std::vector<uint8_t>{uint8_t(c.after), 0, 0, 0}));
      AppSettings reloaded;
      loadSettings(store, reloaded);
      EXPECT_EQ(reloaded.alwaysOnTop, c.after);
    }
  }
}

// With failWrite set, no value is stored and the write count stays 0, yet the call returns
// normally.
TEST(WriteDwordSetting, WriteFailureIsIgnored) {
  MemorySettings store;
  store.failWrite = true;
  writeDwordSetting(store, "onTop", 1);
  EXPECT_EQ(store.find("onTop"), nullptr);
  EXPECT_EQ(store.writes, 0);
}

}  // namespace
