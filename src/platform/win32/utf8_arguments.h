#pragma once
// The command line's arguments in UTF-8, read from the wide command line: a path in any folder
// reaches the program whole, where the 8-bit argv would have lost what the code page cannot hold.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win32/wide.h"

class Utf8Arguments {
 public:
  // False when the wide command line cannot be read or converted; argv is then to be used as it is.
  bool read() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return false;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
      std::string text;
      ok = toUtf8(wide[i], text);
      texts_.push_back(std::move(text));
    }
    LocalFree(wide);
    if (!ok) return false;
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
    return true;
  }
  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};
