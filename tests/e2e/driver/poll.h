// Every wait in the end-to-end tests polls a condition until a deadline: the program under Wine
// answers in its own time, and a test must neither hang nor rely on a fixed sleep.
#pragma once

#include <functional>

constexpr unsigned kShortWaitMs = 3000;
constexpr unsigned kWindowWaitMs = 20000;

// True as soon as `condition` holds; false when it still does not after `timeoutMs`.
bool waitFor(const std::function<bool()>& condition, unsigned timeoutMs = kWindowWaitMs,
             unsigned intervalMs = 25);
// True when `condition` holds at every check for the whole of `durationMs` (for "nothing appears").
bool holdsFor(const std::function<bool()>& condition, unsigned durationMs, unsigned intervalMs = 50);
