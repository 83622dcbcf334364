#include "app/win32/dpi.h"

#include <cstring>

#include "app/win32/app_state.h"

namespace {

UINT programDpi = kDefaultDpi;
HFONT scaledFont = nullptr;  // the fixed-pitch font at programDpi; null at 96 DPI

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// GetDpiForWindow came with Windows 10 version 1607; looked up once so that the program still
// starts where it is missing.
GetDpiForWindowFunction getDpiForWindow() {
  static const auto function = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  return function;
}

bool isTrueType(HFONT font) {
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICA metrics{};
  const bool trueType = GetTextMetricsA(screen, &metrics) && (metrics.tmPitchAndFamily & TMPF_TRUETYPE);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return trueType;
}

}  // namespace

UINT windowDpi(HWND window) {
  if (const GetDpiForWindowFunction function = getDpiForWindow()) {
    if (const UINT dpi = window ? function(window) : 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? UINT(dpi) : kDefaultDpi;
}

bool useDpi(UINT dpi) {
  if (dpi == 0) dpi = kDefaultDpi;
  if (dpi == programDpi) return false;
  HFONT made = nullptr;
  if (dpi != kDefaultDpi) {
    // The stock font's own face and shape, its height and width scaled: the same look, larger.
    LOGFONTA font{};
    if (!GetObjectA(GetStockObject(ANSI_FIXED_FONT), sizeof font, &font)) return false;
    font.lfHeight = MulDiv(font.lfHeight, int(dpi), int(kDefaultDpi));
    font.lfWidth = MulDiv(font.lfWidth, int(dpi), int(kDefaultDpi));
    made = CreateFontIndirectA(&font);
    if (made && !isTrueType(made)) {
      // A raster face (Windows' Courier) comes only in a few sizes; its TrueType relative scales.
      DeleteObject(made);
      font.lfWidth = 0;
      std::strcpy(font.lfFaceName, "Courier New");
      font.lfOutPrecision = OUT_TT_PRECIS;
      made = CreateFontIndirectA(&font);
    }
    if (!made) return false;
  }
  // No surface holds the old font between paints: each puts the device's font back at its end.
  appState.gdiObjects.setFixedFont(made);
  if (scaledFont) DeleteObject(scaledFont);
  scaledFont = made;
  programDpi = dpi;
  return true;
}

UINT currentDpi() { return programDpi; }

int scaledPixels(int pixels) {
  return programDpi == kDefaultDpi ? pixels : MulDiv(pixels, int(programDpi), int(kDefaultDpi));
}

HGDIOBJ fixedPitchFont() { return appState.gdiObjects.fixedFont(); }
