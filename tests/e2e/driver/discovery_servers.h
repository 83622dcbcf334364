// The discovery servers that run.sh starts for the end-to-end tests: a demo race server and a demo
// list server naming it; their ports are in fixtures\discovery\*.port.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/poll.h"

constexpr char kDiscoRaceName[] = "Disco Race";  // the race server's name: the title's suffix once joined
constexpr char kDiscoRacePassword[] = "disco";
constexpr char kServerDialogTitle[] = "connect to server...";

// The port in fixtures\discovery\<name>.port ("raceserver" or "listserver"); 0 when unreadable.
unsigned discoveryPort(const char* name);
// The fixtures' Zem folder, which holds the track "demo" (short name "Demo Ring").
std::string fixtureZemFolder();

// Polls until the window's title is `expected`. A read can go unanswered for a moment while the
// program is busy; that is not taken as a title.
::testing::AssertionResult titleBecomes(HWND window, const std::string& expected, unsigned timeoutMs = kWindowWaitMs);
