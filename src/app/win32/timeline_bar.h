#pragma once
// The replay timeline in the toolbar: a position slider right of the buttons over the whole file
// (a tick where each session after the first begins) and the session and time of where it points
// beside it. Dragging or clicking the slider moves playback there; Left/Right, Page Up/Page Down,
// Home and End in the main window move it by 10 s, 60 s, to the start and to the last frame. The
// slider is enabled only while a replay is loaded.
#include <windows.h>

// Makes the slider and its text on the toolbar, disabled; false when they cannot be made.
bool createTimelineBar(HWND toolbar);
// Lays them out along the toolbar's client width, right of its buttons.
void layoutTimelineBar(HWND toolbar);
// A replay was loaded: the slider spans it and follows it. Disables it without a replay.
void showReplayTimeline();
// No replay any more (closed, or a live session instead): the slider is disabled and empty.
void hideReplayTimeline();
// At every timer tick: the thumb and the text follow when the position changed, at most every
// 100 ms while it keeps changing, so a position that stopped is shown within 100 ms.
void followReplayTimeline();
// The main window's WM_KEYDOWN: true for the timeline keys, which then moved the replay.
bool timelineKey(HWND mainWindow, WPARAM key);
// The main window's WM_HSCROLL (the toolbar passes the slider's on): moves the replay to the
// slider's value.
void timelineScroll(HWND mainWindow, WPARAM request);
