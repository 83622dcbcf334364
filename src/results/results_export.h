#pragma once
// Results as CSV and JSON text (docs/results-formats.md): UTF-8, times in milliseconds and as the
// lap time text the standings show.
#include <cstdint>
#include <string>
#include <string_view>

#include "race/driver.h"
#include "results/results.h"

class LapAnalysis;

// Which sessions an export holds.
enum class SessionChoice : uint8_t { Training, Race, All };

struct ResultsSource {
  const Results& results;
  const DriverSlots& drivers;  // names and car codes
  const char* track = "";      // the track's name as the program shows it (8-bit text)
  // When given, each car's best sectors and ideal lap follow its columns, and each lap its sectors.
  const LapAnalysis* sectors = nullptr;
};

// Whether an export would list any car: a live session whose server has named no driver yet has
// results without a single car.
bool hasClassifiedCars(const Results& results);

// 8-bit text (Windows-1252) as UTF-8; the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which that code
// page leaves unassigned, become the control characters of the same number.
std::string windows1252ToUtf8(std::string_view text);

// A CSV field: quoted, with quotes doubled, when it holds a comma, a quote, a line break or
// leading or trailing blanks.
std::string csvField(std::string_view text);
// A driver's name or car code: as csvField, but one that starts with =, +, -, @, a tab or a carriage
// return is quoted with an apostrophe before it, so that a spreadsheet shows text, not a formula.
std::string csvTextField(std::string_view text);

// One line per car and session, classification order; CRLF line ends, a header line first.
std::string resultsCsv(const ResultsSource& source, SessionChoice which);
// The classification and every lap of each car, indented by 2.
std::string resultsJson(const ResultsSource& source, SessionChoice which);
