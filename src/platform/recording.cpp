/*
 * Keeps a record of every call made to the recording surface and host so a test can check the
 * sequence and the resulting state. Each drawing call is appended to `calls` with the colour in
 * force when it was made: lineTo and arc carry the pen, ellipse the brush, text the text colour.
 * The setters first update that colour and then record themselves, so every later call sees the
 * new one. Each command switch is appended as a (command, state) pair.
 */
#include "platform/recording.h"

// MoveTo draws nothing, so it is recorded without a colour.
void RecordingSurface::moveTo(int x, int y) { calls.push_back({SurfaceCall::MoveTo, {x, y}, {}, {}}); }
void RecordingSurface::lineTo(int x, int y) { calls.push_back({SurfaceCall::LineTo, {x, y}, pen, {}}); }

void RecordingSurface::arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  calls.push_back({SurfaceCall::Arc, {left, top, right, bottom, x1, y1, x2, y2}, pen, {}});
}

void RecordingSurface::ellipse(int left, int top, int right, int bottom) {
  calls.push_back({SurfaceCall::Ellipse, {left, top, right, bottom}, brush, {}});
}

void RecordingSurface::text(int x, int y, std::string_view s) {
  calls.push_back({SurfaceCall::Text, {x, y}, textColour, std::string(s)});
}

void RecordingSurface::setTextColour(Rgb colour) {
  textColour = colour;
  calls.push_back({SurfaceCall::TextColour, {}, colour, {}});
}

Rgb RecordingSurface::setPen(Rgb colour) {
  Rgb old = pen;
  pen = colour;
  calls.push_back({SurfaceCall::Pen, {}, colour, {}});
  return old;
}

Rgb RecordingSurface::setBrush(Rgb colour) {
  Rgb old = brush;
  brush = colour;
  calls.push_back({SurfaceCall::Brush, {}, colour, {}});
  return old;
}

void RecordingHost::enableCommand(int commandId, bool enabled) { commandSwitches.emplace_back(commandId, enabled); }

bool RecordingHost::isEnabled(int commandId) const {
  // Scans from the newest switch back so the last state wins: enabling then disabling command 5
  // gives false. A command never switched also gives false, so wasSwitched tells the two apart.
  for (auto it = commandSwitches.rbegin(); it != commandSwitches.rend(); ++it)
    if (it->first == commandId) return it->second;
  return false;
}

bool RecordingHost::wasSwitched(int commandId) const {
  for (const auto& s : commandSwitches)
    if (s.first == commandId) return true;
  return false;
}
