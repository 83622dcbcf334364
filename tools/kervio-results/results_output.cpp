#include "results_output.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

bool writeResultsFile(const std::filesystem::path& path, const std::string& text) {
  bool written = false;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    written = out && out.write(text.data(), std::streamsize(text.size())) && out.flush();
  }
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return written;
}

#ifdef _WIN32
namespace {

// A console takes UTF-16 through WriteConsoleW; a code page of 437 or 850 would show the UTF-8
// bytes of "Müller" as "M├╝ller". Written in pieces, each cut at a whole UTF-8 sequence.
bool writeToConsole(HANDLE console, const std::string& text) {
  constexpr size_t kPiece = 4096;
  wchar_t wide[kPiece];
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = std::min(text.size(), pos + kPiece);
    while (end < text.size() && end > pos && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data() + pos, int(end - pos), wide, int(kPiece));
    if (count <= 0) return false;
    for (int done = 0; done < count;) {
      DWORD wrote = 0;
      if (!WriteConsoleW(console, wide + done, DWORD(count - done), &wrote, nullptr) || wrote == 0) return false;
      done += int(wrote);
    }
    pos = end;
  }
  return true;
}

}  // namespace
#endif

bool writeResultsOut(const std::string& text) {
#ifdef _WIN32
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) return writeToConsole(out, text);
  _setmode(_fileno(stdout), _O_BINARY);  // the CSV's CR LF as written, no second CR
#endif
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}
