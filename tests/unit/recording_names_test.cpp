/*
 * Tests the helpers that build a recording's file name from server bytes, track name and date,
 * number it when it is taken, join it to a folder and start it under the first free name. They
 * also test the load and store of the record-all setting pair and the default record folder. Most
 * tests are tables run case by case. FakeFolder stands in for the disk by answering each start
 * attempt and logging it, so the tries can be counted. MemorySettings is filled with raw typed
 * bytes, so wrong types, lengths and missing terminators can be fed to the loader.
 */
#include "app/recording_names.h"
#include "app/recording_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/memory_settings.h"
#include "platform/utf.h"

namespace {

// One date shared by the name tables; each expected name shows its fields zero-padded,
// year-month-day and then hour-minute.
const RecordingDate kDate{2026, 12, 13, 9, 5};

struct NameCase {
  const char* label;
  std::string server;  // Windows-1252 bytes
  std::string track;
  RecordingDate date;
  std::string expected;  // UTF-8
};

// Each case traces one rule. A forbidden or control byte becomes one underscore each, spaces and
// dots are trimmed from both ends, and an empty or all-dots server name falls back to "live race".
// An empty track drops its " - " part, out-of-range date fields print as zeros, and the server
// part is cut to kRecordingNamePartChars.
TEST(RecordingFileName, Table) {
  const NameCase cases[] = {
      {"plain", "E2E Race", "live", kDate, "E2E Race - live - 2026-12-13 09-05.rpy"},
      {"forbidden characters", "a<b>c:d\"e/f\\g|h?i*j", "t/k", kDate,
       "a_b_c_d_e_f_g_h_i_j - t_k - 2026-12-13 09-05.rpy"},
      {"control characters", "tab\there\x01\x7f", "x\x1f", kDate, "tab_here__ - x_ - 2026-12-13 09-05.rpy"},
      {"unassigned 1252 byte is a control", "a\x81z", "t", kDate, "a_z - t - 2026-12-13 09-05.rpy"},
      {"Windows-1252 letters to UTF-8", "R\xe9gion \x80 \x9a", "N\xfcrb", kDate,
       "R\xc3\xa9gion \xe2\x82\xac \xc5\xa1 - N\xc3\xbcrb - 2026-12-13 09-05.rpy"},
      {"spaces and dots at the ends go", " . Club .. ", "..trk ", kDate, "Club - trk - 2026-12-13 09-05.rpy"},
      {"no server name", "", "live", kDate, "live race - live - 2026-12-13 09-05.rpy"},
      {"only dots for a name", "...", "", kDate, "live race - 2026-12-13 09-05.rpy"},
      {"no track", "Srv", "", kDate, "Srv - 2026-12-13 09-05.rpy"},
      {"date out of range", "Srv", "t", RecordingDate{-1, 13, 0, 24, 60}, "Srv - t - 0000-00-00 00-00.rpy"},
      {"long server name cut", std::string(99, 'w'), "t", kDate,
       std::string(kRecordingNamePartChars, 'w') + " - t - 2026-12-13 09-05.rpy"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(recordingFileName(c.server.c_str(), c.track.c_str(), c.date), c.expected) << c.label;
}

// Byte 0 is skipped because it would end the C string at once; the track gets the first 16 of the
// same bytes.
TEST(RecordingFileName, AnyServerBytesGiveAValidShortName) {
  // Every byte value in every place: the name is valid UTF-8, has no forbidden or control
  // character and stays far below the 255 characters of a Windows file name.
  for (int byte = 1; byte < 256; ++byte) {
    const std::string server(99, char(byte));
    const std::string name = recordingFileName(server.c_str(), server.substr(0, 16).c_str(), kDate);
    std::u16string wide;
    ASSERT_TRUE(utf8ToUtf16(name, wide)) << byte;
    // The bound allows two cut name parts plus 40 UTF-16 units for the separators, the date and
    // the extension.
    EXPECT_LE(wide.size(), 2 * kRecordingNamePartChars + 40) << byte;
    for (char16_t unit : wide) {
      // The forbidden range covers the C0 controls below 0x20 and DEL with the C1 controls, 0x7F
      // up to 0x9F.
      EXPECT_FALSE(unit < 0x20 || (unit >= 0x7F && unit < 0xA0)) << byte;
      EXPECT_EQ(std::u16string(u"<>:\"/\\|?*").find(unit), std::u16string::npos) << byte;
    }
    EXPECT_EQ(name.substr(name.size() - 4), ".rpy") << byte;
  }
}

// Number 1 leaves the name as it is. Any other number is inserted as " (n)" before the last
// extension only, as "v1.2 club.rpy" shows. A name without an extension, or one that is only
// ".rpy", gets the suffix at its end.
TEST(NumberedRecordingName, Table) {
  const struct {
    std::string name;
    int number;
    std::string expected;
  } cases[] = {
      {"a - b - 2026-12-13 09-05.rpy", 1, "a - b - 2026-12-13 09-05.rpy"},
      {"a - b - 2026-12-13 09-05.rpy", 2, "a - b - 2026-12-13 09-05 (2).rpy"},
      {"race.rpy", 10, "race (10).rpy"},
      {"v1.2 club.rpy", 3, "v1.2 club (3).rpy"},
      {"noextension", 2, "noextension (2)"},
      {".rpy", 2, ".rpy (2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberedRecordingName(c.name, c.number), c.expected) << c.name;
}

// The join adds one backslash unless the folder already ends in one; an empty folder leaves the
// bare name.
TEST(PathInFolder, Table) {
  EXPECT_EQ(pathInFolder("C:\\Zem\\replays", "a.rpy"), "C:\\Zem\\replays\\a.rpy");
  EXPECT_EQ(pathInFolder("C:\\", "a.rpy"), "C:\\a.rpy");
  EXPECT_EQ(pathInFolder("", "a.rpy"), "a.rpy");
}

// startRecording as a folder would answer it: names already there exist, `answer` for the others.
struct FakeFolder {
  std::set<std::string> existing;
  RecordStart answer = RecordStart::Started;
  std::vector<std::string> tried;
  // Every path asked about is logged in order. Only a Started answer claims the path, so a later
  // try at the same name sees FileExists.
  RecordStart start(const std::string& path) {
    tried.push_back(path);
    if (existing.count(path)) return RecordStart::FileExists;
    if (answer == RecordStart::Started) existing.insert(path);
    return answer;
  }
};

// Existing names are s, s (2) and s (4). The first run tries s, then (2), then gets (3) and claims
// it. The second run finds (3) and (4) taken and gets (5), and the third gets (6). Each run starts
// again from the unnumbered name.
TEST(StartUnderFreeName, NeverOverwritesAndTakesTheNextNumber) {
  FakeFolder folder;
  folder.existing = {"D:\\r\\s.rpy", "D:\\r\\s (2).rpy", "D:\\r\\s (4).rpy"};
  const auto start = [&](const std::string& path) { return folder.start(path); };
  const struct {
    std::string expected;
  } runs[] = {{"D:\\r\\s (3).rpy"}, {"D:\\r\\s (5).rpy"}, {"D:\\r\\s (6).rpy"}};
  for (const auto& run : runs) {
    std::string chosen;
    EXPECT_EQ(startUnderFreeName("D:\\r", "s.rpy", start, &chosen), RecordStart::Started);
    EXPECT_EQ(chosen, run.expected);
  }
  // No try ever named a file that was there before as anything but a question.
  EXPECT_EQ(folder.tried.front(), "D:\\r\\s.rpy");
}

// Any answer other than FileExists ends the search after one try and is passed back. A folder
// already kRecordingPathChars long fails as CannotCreate before start is called. With every
// numbered name taken, exactly kRecordingNameTries tries are made. On each failure `chosen` is
// emptied, though it starts as "left".
TEST(StartUnderFreeName, FailuresAndLimits) {
  const struct {
    const char* label;
    RecordStart answer;
    size_t folderChars;
    bool allTaken;
    RecordStart expected;
    size_t tries;
  } cases[] = {
      {"cannot create", RecordStart::CannotCreate, 10, false, RecordStart::CannotCreate, 1},
      {"no live race", RecordStart::NoLiveRace, 10, false, RecordStart::NoLiveRace, 1},
      {"no memory", RecordStart::NoMemory, 10, false, RecordStart::NoMemory, 1},
      {"path too long", RecordStart::Started, kRecordingPathChars, false, RecordStart::CannotCreate, 0},
      {"every name taken", RecordStart::Started, 10, true, RecordStart::CannotCreate, size_t(kRecordingNameTries)},
  };
  for (const auto& c : cases) {
    FakeFolder folder;
    folder.answer = c.answer;
    const std::string dir(c.folderChars, 'd');
    if (c.allTaken) {
      for (int n = 1; n <= kRecordingNameTries; ++n)
        folder.existing.insert(pathInFolder(dir, numberedRecordingName("s.rpy", n)));
    }
    std::string chosen = "left";
    EXPECT_EQ(startUnderFreeName(dir, "s.rpy", [&](const std::string& p) { return folder.start(p); }, &chosen),
              c.expected)
        << c.label;
    EXPECT_EQ(folder.tried.size(), c.tries) << c.label;
    EXPECT_EQ(chosen, "") << c.label;
  }
}

struct SettingsCase {
  const char* label;
  std::vector<std::pair<std::string, MemorySettings::Value>> values;
  bool on;
  std::string folder;
};

// Packs the number as four little-endian bytes under the Dword type.
MemorySettings::Value dword(uint32_t v) {
  return {settings_type::Dword, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
}
// Appends a NUL terminator; the type is passed in, so a case can store text under a type the
// loader must refuse.
MemorySettings::Value text(uint32_t type, const std::string& t) {
  std::vector<uint8_t> bytes(t.begin(), t.end());
  bytes.push_back(0);
  return {type, bytes};
}

// RecordAll is on for any non-zero value of up to four bytes, and a one-byte value counts, but
// five bytes read as off. RecordFolder is read only as text. Closing backslashes are stripped
// except the one after a drive, the text must be valid UTF-8, and it may be at most
// kRecordingPathChars - 1 bytes; longer is refused. A missing terminator is tolerated.
TEST(RecordAllSettings, ReadTable) {
  const std::string longest(kRecordingPathChars - 1, 'p');
  const SettingsCase cases[] = {
      {"nothing stored", {}, false, ""},
      {"on with folder", {{"RecordAll", dword(1)}, {"RecordFolder", text(1, "D:\\Races")}}, true, "D:\\Races"},
      {"off", {{"RecordAll", dword(0)}, {"RecordFolder", text(1, "D:\\Races")}}, false, "D:\\Races"},
      {"any non-zero number is on", {{"RecordAll", dword(0x100)}}, true, ""},
      {"short value", {{"RecordAll", {settings_type::Binary, {1}}}}, true, ""},
      {"too long a number is off", {{"RecordAll", {settings_type::Binary, {1, 0, 0, 0, 0}}}}, false, ""},
      {"folder of another type", {{"RecordFolder", text(settings_type::Binary, "D:\\Races")}}, false, ""},
      {"closing backslashes go", {{"RecordFolder", text(1, "D:\\Races\\\\")}}, false, "D:\\Races"},
      {"a drive keeps its backslash", {{"RecordFolder", text(1, "D:\\")}}, false, "D:\\"},
      {"UTF-8 folder", {{"RecordFolder", text(1, "C:\\\xd0\x93\xd0\xbe\xd0\xbd\xd0\xba\xd0\xb0")}}, false,
       "C:\\\xd0\x93\xd0\xbe\xd0\xbd\xd0\xba\xd0\xb0"},
      {"longest folder", {{"RecordFolder", text(1, longest)}}, false, longest},
      {"folder too long", {{"RecordFolder", text(1, longest + "q")}}, false, ""},
      {"broken UTF-8", {{"RecordFolder", text(1, "C:\\\xff\xfe")}}, false, ""},
      {"no terminator", {{"RecordFolder", {settings_type::String, {'D', ':', '\\', 'x'}}}}, false, "D:\\x"},
  };
  for (const SettingsCase& c : cases) {
    MemorySettings store;
    // The key is marked present so the loader goes on to read the values set below.
    store.keyExists = true;
    for (const auto& [name, value] : c.values) store.setRaw(name, value.type, value.bytes);
    const RecordAllSettings loaded = loadRecordAllSettings(store);
    EXPECT_EQ(loaded.on, c.on) << c.label;
    EXPECT_EQ(loaded.folder, c.folder) << c.label;
  }
}

// A store that cannot be opened or read loads as off. Storing off with an empty folder keeps the
// stored folder, while storing on with a folder writes both. A store whose key cannot be created
// changes nothing. The unrelated Path2Zem value survives every store, and the two values keep the
// Dword and String types.
TEST(RecordAllSettings, UnreadableStoreIsOffAndStoringKeepsTheOtherValues) {
  MemorySettings store;
  store.setDword("RecordAll", 1);
  store.setString("RecordFolder", "D:\\Races");
  store.setString("Path2Zem", "C:\\Zem");
  store.failOpen = true;
  EXPECT_FALSE(loadRecordAllSettings(store).on);
  store.failOpen = false;
  store.failRead = true;
  EXPECT_FALSE(loadRecordAllSettings(store).on);
  store.failRead = false;

  // Off keeps the folder; on with a folder stores both; a failing store changes nothing.
  storeRecordAllSettings(store, false, "");
  RecordAllSettings loaded = loadRecordAllSettings(store);
  EXPECT_FALSE(loaded.on);
  EXPECT_EQ(loaded.folder, "D:\\Races");
  storeRecordAllSettings(store, true, "E:\\\xc5\x81ukasz");
  loaded = loadRecordAllSettings(store);
  EXPECT_TRUE(loaded.on);
  EXPECT_EQ(loaded.folder, "E:\\\xc5\x81ukasz");
  store.failCreate = true;
  storeRecordAllSettings(store, false, "F:\\x");
  store.failCreate = false;
  loaded = loadRecordAllSettings(store);
  EXPECT_TRUE(loaded.on);
  EXPECT_EQ(loaded.folder, "E:\\\xc5\x81ukasz");
  ASSERT_NE(store.find("Path2Zem"), nullptr);
  EXPECT_EQ(store.find("RecordAll")->type, settings_type::Dword);
  EXPECT_EQ(store.find("RecordFolder")->type, settings_type::String);
}

// Appends a replays subfolder to the install folder; an empty or null install folder gives an
// empty result.
TEST(DefaultRecordFolder, Table) {
  EXPECT_EQ(defaultRecordFolder("C:\\Games\\Zem"), "C:\\Games\\Zem\\replays");
  EXPECT_EQ(defaultRecordFolder(""), "");
  EXPECT_EQ(defaultRecordFolder(nullptr), "");
}

}  // namespace
