#pragma once
// The shell's side of recording live races: "&Record Race..." in the "&Kervio" menu, "Record
// every live race" under "&Options", and what the timer checks each tick (a recording that failed,
// a joined race to record, the two items' states).
#include <windows.h>

// "&Record Race...": stops the recording under way, or asks for a file and records into it.
void recordRaceCommand(HWND window);
// "Record every live race": switches the option off, or asks for the folder and switches it on.
void recordEveryRaceCommand(HWND window);
// At start-up: the option's check mark as stored.
void showRecordEveryRaceSetting(HWND window);
// A live race was joined: with the option on, the timer records it once its track is known.
void liveRaceJoined();
// Every timer tick, after the source's step: reports a failed recording, starts the recording of a
// joined race, and brings "&Record Race..." up to date (enabled with a live race, checked while
// recording). Allocates nothing unless a recording starts.
void recordingTick(HWND window);
