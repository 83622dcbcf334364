/*
 * Turns a Results snapshot, the driver slots and, when given, a LapAnalysis into CSV or JSON text.
 * Both exporters walk the training session and then the race, skipping what the SessionChoice
 * leaves out. For each classified row they look up the car's standing and laps through the row's
 * slot, not the row index. Names, car codes and the track pass through windows1252ToUtf8, so the
 * output is UTF-8. Times appear both as milliseconds and as formatLapTime text with its leading
 * blanks removed. CSV fields are quoted by csvField or csvTextField; JSON keeps keys in insertion
 * order and writes null wherever a value is unknown.
 */
#include "results/results_export.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "race/standings.h"
#include "results/lap_analysis.h"

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; 0xA0..0xFF are the same numbers in Unicode.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encodes one code point as one to three UTF-8 bytes. Nothing above 0xFFFF is handled, which is
// enough for the values windows1252ToUtf8 passes (a byte or a table entry). Example: 0xE9 is below
// 0x800, so it becomes 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

const char* sessionName(SessionKind kind) { return kind == SessionKind::Race ? "race" : "training"; }

// All takes both kinds. Otherwise the Race choice matches only the Race kind and the Training
// choice matches every kind but Race. Example: Training with Training gives false == false, which
// is true.
bool includes(SessionChoice which, SessionKind kind) {
  return which == SessionChoice::All || (which == SessionChoice::Race) == (kind == SessionKind::Race);
}

// formatLapTime's text without the blanks that align it in the standings.
std::string lapText(uint32_t ms) {
  // The std::string is built from p before the buffer leaves scope, so the returned text does not
  // point into the local array.
  char text[kLapTimeTextSize];
  formatLapTime(text, sizeof text, ms);
  const char* p = text;
  while (*p == ' ') ++p;
  return p;
}

// Leader and None both give an empty string; only Time and Laps carry text. Example: gapLaps 1
// gives "+1 lap" and gapLaps 3 gives "+3 laps".
std::string gapText(const ClassifiedCar& row) {
  std::string text;
  if (row.gap == GapKind::Time) {
    text = "+";
    text += lapText(row.gapMs);
  } else if (row.gap == GapKind::Laps) {
    text = "+";
    text += std::to_string(row.gapLaps);
    text += row.gapLaps == 1 ? " lap" : " laps";
  }
  return text;
}

std::string driverName(const DriverSlots& drivers, uint8_t slot) {
  const Driver* d = drivers[slot].get();
  if (d == nullptr) return "";
  // strnlen stops one byte short of the array's end, so a name that fills its array without a
  // terminator is still bounded.
  return windows1252ToUtf8(std::string_view(d->displayName, strnlen(d->displayName, sizeof d->displayName - 1)));
}

// The car code without the blanks that pad it to four columns in the standings ("EAG " is "EAG").
std::string carCode(const DriverSlots& drivers, uint8_t slot) {
  const Driver* d = drivers[slot].get();
  // An empty slot or a car with no code gives an empty field rather than a null dereference.
  if (d == nullptr || d->carCode == nullptr) return "";
  std::string_view code(d->carCode);
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return windows1252ToUtf8(code);
}

// A best of 0 means no lap yet, and kInvalidLap marks an invalid one; both count as no best.
bool hasBest(const CarStanding& st) { return st.bestLap != 0 && st.bestLap != kInvalidLap; }

// The sector columns of a car: its best sectors and its ideal lap, empty where unknown.
std::string sectorFields(const LapAnalysis& analysis, SessionKind kind, uint8_t slot) {
  const CarSectors& car = analysis.sessionSectors(kind).cars[slot];
  std::string out;
  // Every sector adds its comma even when it is unknown, so each row has the same number of
  // columns as the header, whatever is known.
  for (const SectorBest& b : car.best) out += ',' + (b.known() ? std::to_string(b.ms) : std::string());
  // An ideal lap of 0 means unknown and leaves the field empty.
  out += ',' + (car.idealMs != 0 ? std::to_string(car.idealMs) : std::string());
  return out;
}

}  // namespace

bool hasClassifiedCars(const Results& results) {
  return results.session(SessionKind::Training).rowCount != 0 || results.session(SessionKind::Race).rowCount != 0;
}

std::string windows1252ToUtf8(std::string_view text) {
  std::string out;
  // This reserve is a lower bound only: every byte at 0x80 or above grows to two or three bytes.
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<uint8_t>(ch);
    // Only 0x80..0x9F go through the table; every other byte is its own code point, so ASCII stays
    // one byte.
    appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b);
  }
  return out;
}

std::string csvField(std::string_view text) {
  // Empty text is never quoted. Example: a"b holds a quote and becomes "a""b"; " x" is quoted for
  // its leading blank.
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

// A name field from a replay or a server: one that starts as a formula would (=, +, -, @, a tab or a
// carriage return) gets a leading apostrophe and quotes, so that a spreadsheet shows it as text.
std::string csvTextField(std::string_view text) {
  // Text that is empty, or that starts with anything but these six characters, is left to
  // csvField. A formula-like start is always quoted, even when nothing else would need it.
  // Example: =SUM becomes "'=SUM", and inner quotes are doubled as in csvField.
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) return csvField(text);
  std::string out = "\"'";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

// The last crossing when the source told it: a live training's records tell none.
static bool lastCrossingKnown(const CarResult& car) {
  // No laps counted or no lap records means there is no crossing; otherwise the last record's own
  // flag decides.
  return car.standing.laps != 0 && !car.laps.empty() && car.laps.back().crossingKnown;
}

std::string resultsCsv(const ResultsSource& source, SessionChoice which) {
  std::string out =
      "session,position,slot,driver,car,laps,best_lap_ms,best_lap,gap_ms,gap_laps,gap,last_crossing_ms\r\n";
  // The sector titles go before the trailing CRLF (size() - 2), so the header stays one line and
  // lines up with the fields sectorFields appends to each row.
  if (source.sectors != nullptr) out.insert(out.size() - 2, ",best_s1_ms,best_s2_ms,best_s3_ms,ideal_lap_ms");
  for (SessionKind kind : {SessionKind::Training, SessionKind::Race}) {
    if (!includes(which, kind)) continue;
    const SessionResults& s = source.results.session(kind);
    for (int i = 0; i < s.rowCount; ++i) {
      const ClassifiedCar& row = s.rows[i];
      const CarStanding& st = s.cars[row.slot].standing;
      out += sessionName(kind);
      out += ',';
      // An unclassified car has position 0 and gets an empty field.
      if (row.position != 0) out += std::to_string(row.position);
      out += ',' + std::to_string(row.slot);
      out += ',' + csvTextField(driverName(source.drivers, row.slot));
      out += ',' + csvTextField(carCode(source.drivers, row.slot));
      out += ',' + std::to_string(st.laps) + ',';
      // The two best-lap columns are both filled or both empty. The else writes the single comma
      // between the two empty fields, so the column count never changes.
      if (hasBest(st)) out += std::to_string(st.bestLap) + ',' + lapText(st.bestLap);
      else out += ',';
      out += ',';
      if (row.gap == GapKind::Time) out += std::to_string(row.gapMs);
      out += ',';
      if (row.gap == GapKind::Laps) out += std::to_string(row.gapLaps);
      // The comma after the gap text opens last_crossing_ms, which stays empty when
      // lastCrossingKnown is false.
      out += ',' + csvField(gapText(row)) + ',';
      if (lastCrossingKnown(s.cars[row.slot])) out += std::to_string(st.lastCrossing);
      // Sector fields come after last_crossing_ms, matching where the header inserted their
      // titles.
      if (source.sectors != nullptr) out += sectorFields(*source.sectors, kind, row.slot);
      out += "\r\n";
    }
  }
  return out;
}

std::string resultsJson(const ResultsSource& source, SessionChoice which) {
  using Json = nlohmann::ordered_json;
  Json root;
  root["format"] = "kervio-results";
  root["version"] = 1;
  // A null track pointer becomes an empty name.
  root["track"] = windows1252ToUtf8(source.track != nullptr ? source.track : "");
  Json sessions = Json::array();
  for (SessionKind kind : {SessionKind::Training, SessionKind::Race}) {
    if (!includes(which, kind)) continue;
    const SessionResults& s = source.results.session(kind);
    Json cars = Json::array();
    for (int i = 0; i < s.rowCount; ++i) {
      const ClassifiedCar& row = s.rows[i];
      const CarResult& car = s.cars[row.slot];
      const CarStanding& st = car.standing;
      Json c;
      c["position"] = row.position != 0 ? Json(row.position) : Json(nullptr);
      c["slot"] = row.slot;
      c["driver"] = driverName(source.drivers, row.slot);
      c["car"] = carCode(source.drivers, row.slot);
      c["laps"] = st.laps;
      c["best_lap_ms"] = hasBest(st) ? Json(st.bestLap) : Json(nullptr);
      c["best_lap"] = hasBest(st) ? Json(lapText(st.bestLap)) : Json(nullptr);
      c["gap_ms"] = row.gap == GapKind::Time ? Json(row.gapMs) : Json(nullptr);
      c["gap_laps"] = row.gap == GapKind::Laps ? Json(row.gapLaps) : Json(nullptr);
      c["gap"] = gapText(row);
      c["last_crossing_ms"] = lastCrossingKnown(car) ? Json(st.lastCrossing) : Json(nullptr);
      Json laps = Json::array();
      // Lap numbers in the output are 1-based (n + 1). The same number is the key under which
      // LapAnalysis::find looks up the lap's trace.
      for (size_t n = 0; n < car.laps.size(); ++n) {
        const LapResult& lap = car.laps[n];
        Json l;
        l["lap"] = n + 1;
        l["crossing_ms"] = lap.crossingKnown ? Json(lap.crossingMs) : Json(nullptr);
        l["time_ms"] = lap.valid() ? Json(lap.timeMs) : Json(nullptr);
        l["time"] = lap.valid() ? Json(lapText(lap.timeMs)) : Json(nullptr);
        l["valid"] = lap.valid();
        if (source.sectors != nullptr) {
          const LapTrace* trace = source.sectors->find(kind, row.slot, static_cast<uint16_t>(n + 1));
          // With no trace the default SectorTimes is only read to fill an array that the next
          // lines replace with null.
          const SectorTimes st3 = trace != nullptr ? source.sectors->sectors(*trace) : SectorTimes{};
          Json sectors = Json::array();
          // The array always has kSectors entries; those past st3.known are null.
          for (int j = 0; j < lap_analysis::kSectors; ++j) sectors.push_back(j < st3.known ? Json(st3.ms[j]) : Json(nullptr));
          l["sectors_ms"] = trace != nullptr ? std::move(sectors) : Json(nullptr);
        }
        laps.push_back(std::move(l));
      }
      c["lap_times"] = std::move(laps);
      if (source.sectors != nullptr) {
        // The car's best sectors and ideal lap come from the session's per-slot table, in the same
        // units as the CSV sector columns.
        const CarSectors& sc = source.sectors->sessionSectors(kind).cars[row.slot];
        Json best = Json::array();
        for (const SectorBest& b : sc.best) best.push_back(b.known() ? Json(b.ms) : Json(nullptr));
        c["best_sectors_ms"] = std::move(best);
        c["ideal_lap_ms"] = sc.idealMs != 0 ? Json(sc.idealMs) : Json(nullptr);
      }
      cars.push_back(std::move(c));
    }
    Json session;
    session["session"] = sessionName(kind);
    session["classification"] = std::move(cars);
    sessions.push_back(std::move(session));
  }
  root["sessions"] = std::move(sessions);
  // The texts are valid UTF-8 already; replace keeps a dump from failing whatever happens.
  return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
