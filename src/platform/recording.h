#pragma once
// Test and benchmark implementations of the Surface and Host seams: each records what it was
// asked, with integer coordinates, so that a test can compare the calls with what it expects.
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/surface.h"

struct SurfaceCall {
  enum Kind { MoveTo, LineTo, Arc, Ellipse, Text, TextColour, Pen, Brush } kind;
  int v[8] = {};
  Rgb colour{};
  std::string text;
};

class RecordingSurface final : public Surface {
 public:
  explicit RecordingSurface(int lineHeight = 11, int maxCharWidth = 13)
      : lineHeight_(lineHeight), maxCharWidth_(maxCharWidth) {}

  void moveTo(int x, int y) override;
  void lineTo(int x, int y) override;
  void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void text(int x, int y, std::string_view s) override;
  void setTextColour(Rgb colour) override;
  Rgb setPen(Rgb colour) override;
  Rgb setBrush(Rgb colour) override;
  int lineHeight() const override { return lineHeight_; }
  int maxCharWidth() const override { return maxCharWidth_; }

  // Forgets the calls but keeps the vector's memory (benchmarks repaint into one surface).
  void clear() { calls.clear(); }

  std::vector<SurfaceCall> calls;
  Rgb pen{}, brush{255, 255, 255}, textColour{};

 private:
  int lineHeight_, maxCharWidth_;
};

// A surface that draws nowhere and only counts the drawing calls: for allocation tests and
// benchmarks, where recording the calls would itself allocate.
class CountingSurface final : public Surface {
 public:
  explicit CountingSurface(int lineHeight = 11, int maxCharWidth = 8)
      : lineHeight_(lineHeight), maxCharWidth_(maxCharWidth) {}
  void moveTo(int, int) override { ++calls; }
  void lineTo(int, int) override { ++calls; }
  void arc(int, int, int, int, int, int, int, int) override { ++calls; }
  void ellipse(int, int, int, int) override { ++calls; }
  void text(int, int, std::string_view) override { ++calls; }
  void setTextColour(Rgb) override {}
  Rgb setPen(Rgb colour) override { return colour; }
  Rgb setBrush(Rgb colour) override { return colour; }
  int lineHeight() const override { return lineHeight_; }
  int maxCharWidth() const override { return maxCharWidth_; }

  long calls = 0;

 private:
  int lineHeight_, maxCharWidth_;
};

class RecordingHost final : public Host {
 public:
  void enableCommand(int commandId, bool enabled) override;
  void invalidateStandings() override { ++standingsInvalidations; }
  void invalidateChat() override { ++chatInvalidations; }
  void showMessage(const char* text) override { messages.emplace_back(text); }
  void setWindowTitles(const char* name) override { titles.emplace_back(name ? name : "<none>"); }
  void setWaitCursor(bool waiting) override { waitCursor.push_back(waiting); }
  void invalidateMapArea(bool erase) override { ++(erase ? mapErasures : mapInvalidations); }
  MapAreaSize mapAreaSize() override { return mapArea; }
  void renameHistoryServer(uint32_t ip, uint16_t port, const char* name) override {
    historyRenames.push_back({ip, port, name});
  }

  // Last state set per command; commands never switched are absent.
  bool isEnabled(int commandId) const;
  bool wasSwitched(int commandId) const;

  std::vector<std::pair<int, bool>> commandSwitches;
  int standingsInvalidations = 0;
  int chatInvalidations = 0;
  std::vector<std::string> messages;
  std::vector<std::string> titles;
  std::vector<bool> waitCursor;  // each switch of the wait cursor, in order
  int mapInvalidations = 0;      // without erasing
  int mapErasures = 0;           // with erasing
  MapAreaSize mapArea{640, 480};
  struct HistoryRename {
    uint32_t ip;
    uint16_t port;
    std::string name;
  };
  std::vector<HistoryRename> historyRenames;
};
