/*
 * Helpers for finding, reading and prodding windows of another process, using only class names,
 * titles, visibility and messages without pointers. Top-level searches go through EnumWindows with
 * a TopLevelQuery filter, and the find and wait functions are layered on top of it, the waits
 * re-running the search through waitFor. Dialogs and message boxes are searches restricted to
 * class "#32770". Child lookups flatten the tree with EnumChildWindows. probeAnswers and
 * AnswerWatch measure responsiveness by sending WM_NULL about every 100 ms, the first on the
 * caller's thread until a condition holds and the second on a thread of its own until stop.
 */
#include "driver/windows.h"

#include <cstdio>
#include <cstring>

#include "driver/poll.h"

// The old font is selected back before the screen DC is released, so the shared screen DC is not
// left holding the stock font.
TEXTMETRICA fixedFontMetrics() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics;
}

std::string windowClass(HWND window) {
  char name[128] = {};
  // GetClassNameA returns 0 on failure, and that gives an empty string.
  int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? length : 0);
}

std::string windowText(HWND window) {
  // WM_GETTEXT is marshalled across processes; GetWindowText would not ask another process.
  char text[1024] = {};
  DWORD_PTR length = 0;
  // With SMTO_ABORTIFHUNG and 2000 ms, a hung window yields an empty string instead of blocking
  // the test.
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 2000, &length))
    return std::string();
  // Clamped so that the string never reads past the buffer.
  if (length >= sizeof text) length = sizeof text - 1;
  return std::string(text, length);
}

DWORD windowProcessId(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId;
}

namespace {
// Carries the filter into the callback through the LPARAM, and found collects matches in the order
// EnumWindows reports them.
struct TopLevelQuery {
  DWORD processId;
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK collectTopLevel(HWND window, LPARAM parameter) {
  auto* query = reinterpret_cast<TopLevelQuery*>(parameter);
  // Every path returns TRUE so enumeration continues past windows that are skipped.
  if (windowProcessId(window) != query->processId || !IsWindowVisible(window)) return TRUE;
  if (query->className && windowClass(window) != query->className) return TRUE;
  query->found.push_back(window);
  return TRUE;
}

BOOL CALLBACK collectChildren(HWND window, LPARAM parameter) {
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
  return TRUE;
}
}  // namespace

std::vector<HWND> topLevelWindows(DWORD processId, const char* className) {
  TopLevelQuery query{processId, className, {}};
  // The query lives on this stack frame, and EnumWindows runs every callback before returning, so
  // the pointer stays valid throughout.
  EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND findTopLevel(DWORD processId, const char* className, const char* title) {
  // Returns the first match. A null title accepts any title. Each candidate's windowText can take
  // up to 2 s if its window is hung.
  for (HWND window : topLevelWindows(processId, className))
    if (!title || windowText(window) == title) return window;
  return nullptr;
}

HWND waitForTopLevel(DWORD processId, const char* className, const char* title,
                     unsigned timeoutMs) {
  HWND found = nullptr;
  // found is overwritten on each try, so after a timeout it holds the last result, which is null.
  waitFor([&] { return (found = findTopLevel(processId, className, title)) != nullptr; },
          timeoutMs);
  return found;
}

bool waitForWindowGone(HWND window, unsigned timeoutMs) {
  // A window that is still alive but hidden also counts as gone.
  return waitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

std::vector<HWND> dialogs(DWORD processId) { return topLevelWindows(processId, "#32770"); }

HWND waitForDialog(DWORD processId, const char* title, unsigned timeoutMs) {
  return waitForTopLevel(processId, "#32770", title, timeoutMs);
}

std::vector<std::string> staticTexts(HWND dialog) {
  std::vector<HWND> children;
  EnumChildWindows(dialog, collectChildren, reinterpret_cast<LPARAM>(&children));
  std::vector<std::string> texts;
  for (HWND child : children) {
    // Keeps only "Static" children with non-empty text. Buttons and icons are skipped.
    if (windowClass(child) != "Static") continue;
    std::string text = windowText(child);
    if (!text.empty()) texts.push_back(text);
  }
  return texts;
}

HWND findDescendant(HWND parent, const char* className) {
  std::vector<HWND> children;
  EnumChildWindows(parent, collectChildren, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children)
    if (windowClass(child) == className) return child;
  return nullptr;
}

bool postCommand(HWND window, int commandId) {
  // If no control has this ID, GetDlgItem gives null and the message still goes out with lParam 0.
  // Because the message is posted, true means queued, not handled.
  HWND control = GetDlgItem(window, commandId);
  return PostMessageA(window, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(control)) != 0;
}

namespace {
// Indents two spaces per depth and cuts titles to 60 characters. It recurses through direct
// children via GW_CHILD and GW_HWNDNEXT.
void describeInto(HWND window, int depth, std::string& out) {
  char line[400];
  std::snprintf(line, sizeof line, "%*s%s id=0x%X \"%s\"%s\n", depth * 2, "",
                windowClass(window).c_str(), static_cast<unsigned>(GetDlgCtrlID(window)),
                windowText(window).substr(0, 60).c_str(), IsWindowVisible(window) ? "" : " (hidden)");
  out += line;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    describeInto(child, depth + 1, out);
}
}  // namespace

std::string describeWindowTree(HWND window) {
  std::string out;
  // A null window gives an empty description.
  if (window) describeInto(window, 0, out);
  return out;
}

HWND waitForMessageBox(DWORD processId, unsigned timeoutMs) {
  return waitForDialog(processId, "Kervio", timeoutMs);
}

std::string messageBoxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? windowText(text) : std::string();
}

// done is checked before every probe, and probing stops once it holds or boundMs has passed.
// Unsigned tick subtraction survives GetTickCount wrapping. For example, a probe answered in 30 ms
// sleeps 70 ms, while a timed-out probe (2000 ms) does not sleep.
AnswerProbes probeAnswers(HWND window, const std::function<bool()>& done, unsigned boundMs, bool* ended) {
  AnswerProbes seen;
  const DWORD start = GetTickCount();
  bool held = false;
  while (!(held = done()) && GetTickCount() - start < boundMs) {
    const DWORD sent = GetTickCount();
    DWORD_PTR result = 0;
    ++seen.probes;
    const bool answered = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kProbeAnswerMs, &result);
    const DWORD took = GetTickCount() - sent;
    // The post-increment test is true only for the first unanswered probe, so only its timing is
    // recorded.
    if (!answered && !seen.unanswered++) {
      seen.firstUnansweredAtMs = sent - start;
      seen.firstUnansweredTookMs = took;
    }
    if (took < 100) Sleep(100 - took);
  }
  if (ended) *ended = held;
  return seen;
}

AnswerWatch::AnswerWatch(HWND window) : window_(window) {
  // The thread uses window_, stopping_ and times_. It is safe to start here because thread_ is
  // declared after them and so is constructed last.
  thread_ = std::thread([this] {
    const DWORD start = GetTickCount();
    while (!stopping_.load()) {
      const DWORD sent = GetTickCount();
      DWORD_PTR result = 0;
      // SMTO_NORMAL waits the full kWatchGiveUpMs even for a hung window, so took measures the
      // whole stall.
      const bool answered = SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, kWatchGiveUpMs, &result) != 0;
      const DWORD took = GetTickCount() - sent;
      // times_ is written only by this thread and read by stop after join.
      ++times_.probes;
      if (!answered) ++times_.unanswered;
      if (took > times_.longestMs) {
        times_.longestMs = took;
        times_.longestAtMs = sent - start;
      }
      if (took < 100) Sleep(100 - took);
    }
  });
}

// Stopping here keeps a joinable std::thread from being destroyed, which would terminate the
// process.
AnswerWatch::~AnswerWatch() { stop(); }

AnswerTimes AnswerWatch::stop() {
  // The flag is read only between probes, so stop can wait up to kWatchGiveUpMs plus one sleep.
  stopping_.store(true);
  // The joinable check makes a second stop, such as the destructor after an explicit stop, return
  // the same times.
  if (thread_.joinable()) thread_.join();
  return times_;
}
