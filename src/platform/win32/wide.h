#pragma once
// UTF-8 paths and texts of the program to and from the UTF-16 of the wide Win32 calls.
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/utf.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide Win32 calls take UTF-16");

// The UTF-16 form of a UTF-8 text; false (out empty) when the text is not UTF-8.
inline bool toWide(std::string_view utf8, std::wstring& out) {
  std::u16string units;
  const bool ok = utf8ToUtf16(utf8, units);
  out.assign(units.begin(), units.end());
  return ok;
}

// The UTF-8 form of a UTF-16 text of `length` units; false (out empty) on a broken surrogate.
inline bool toUtf8(const wchar_t* text, size_t length, std::string& out) {
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text), length);
  return utf16ToUtf8(units, out);
}

inline bool toUtf8(const wchar_t* text, std::string& out) { return toUtf8(text, std::wcslen(text), out); }
