#pragma once
// The shell's side of the current race source (app/race_sources.h): what changes with the windows
// when the source is closed or refitted.

// Ends the current race source (replay or live) and its chat window, resets the titles, and lets
// the map area's next step repaint it whole.
void closeRaceSources();
// Fits the source's track to a map area of width x height; the next step repaints it whole.
void fitRaceSource(int width, int height);
