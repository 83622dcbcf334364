#pragma once
// The shell's side of the current race source (app/race_sources.h): what changes with the windows
// when the source is closed, replaced by a live session or refitted.
#include <cstdint>

// Ends the current race source (replay or live) and its chat window, resets the titles, and lets
// the map area's next step repaint it whole.
void closeRaceSources();
// Ends the current race source and joins the live race server at ip (network byte order) and port;
// returns once connected, refused or after the connect wait. The chat window stays and shows the new
// session's lines. Nothing while a step of the source is under way (see sourceStepping).
void joinLiveServer(uint32_t ip, uint16_t port, const char* password);
// Fits the source's track to a map area of width x height; the next step repaints it whole.
void fitRaceSource(int width, int height);

