// Finding and reading another process's windows: only calls that work across processes under
// Wine (class names, titles, styles, child IDs, WM_GETTEXT, messages without pointers).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

std::string windowClass(HWND window);
// The metrics of the stock fixed-pitch font on the screen, the font the program's grids are drawn in.
TEXTMETRICA fixedFontMetrics();
std::string windowText(HWND window);
DWORD windowProcessId(HWND window);

// Visible top-level windows of a process, optionally of one class.
std::vector<HWND> topLevelWindows(DWORD processId, const char* className = nullptr);
// The first visible top-level window of the process with this class and title (any title if null).
HWND findTopLevel(DWORD processId, const char* className, const char* title = nullptr);
// Polls for such a window; null after the timeout.
HWND waitForTopLevel(DWORD processId, const char* className, const char* title, unsigned timeoutMs);
// Polls until the window is gone or hidden.
bool waitForWindowGone(HWND window, unsigned timeoutMs);

// Dialogs (class "#32770") of the process.
std::vector<HWND> dialogs(DWORD processId);
HWND waitForDialog(DWORD processId, const char* title, unsigned timeoutMs);

// Texts of the static controls inside a dialog, in child order (a message box's text).
std::vector<std::string> staticTexts(HWND dialog);
// A child found by walking the tree: the first with this class inside `parent` (any depth).
HWND findDescendant(HWND parent, const char* className);

// Posts WM_COMMAND for a button ID as a click would (BN_CLICKED with the button's handle).
bool postCommand(HWND window, int commandId);

// One line per descendant: depth, class, control ID, title (for failure messages).
std::string describeWindowTree(HWND window);

// Message boxes: dialogs with the program's fixed caption "Kervio".
HWND waitForMessageBox(DWORD processId, unsigned timeoutMs);
// The message text of a message box (its static control 0xFFFF), or empty.
std::string messageBoxText(HWND box);

// How a window answered while it was probed: every 100 ms a WM_NULL, which must be answered
// within kProbeAnswerMs.
struct AnswerProbes {
  int probes = 0;
  int unanswered = 0;
  unsigned firstUnansweredAtMs = 0;  // after the probing began
  unsigned firstUnansweredTookMs = 0;  // until the probe gave up
};
constexpr unsigned kProbeAnswerMs = 2000;
// Probes `window` until `done` holds, at most `boundMs`; `ended` tells whether `done` held.
AnswerProbes probeAnswers(HWND window, const std::function<bool()>& done, unsigned boundMs, bool* ended = nullptr);

// How long a window took to answer while a thread of the driver's own sent it a WM_NULL every
// 100 ms, each waited for up to kWatchGiveUpMs: the longest answer is about the longest stretch in
// which the window's thread looked at no message.
struct AnswerTimes {
  int probes = 0;
  int unanswered = 0;          // given up after kWatchGiveUpMs
  unsigned longestMs = 0;      // the slowest answer (or give-up)
  unsigned longestAtMs = 0;    // when its probe was sent, after the watch began
};
constexpr unsigned kWatchGiveUpMs = 10000;

// Watches `window` from its own thread from construction until `stop`, while the test goes on
// (clicking, typing, waiting): the window is probed however long a message on its thread runs.
class AnswerWatch {
 public:
  explicit AnswerWatch(HWND window);
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;
  ~AnswerWatch();
  // Ends the probing (after the probe under way is answered or given up) and returns the times.
  AnswerTimes stop();

 private:
  HWND window_;
  std::atomic<bool> stopping_{false};
  AnswerTimes times_;
  std::thread thread_;
};
