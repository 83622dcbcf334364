#pragma once
// Following a driver: the user picks a car in the standings or the results window and it stands
// out everywhere (a ring around its marker on the map, its standings line and its results row on
// a band, its chart lines thicker and on top). Choosing it again, or Escape, ends it; so do a new
// source and, in a live race, a new driver in the slot. With nobody followed every picture is
// exactly what it is without this feature: each mark is drawn in addition, never instead.
#include "app/race_sources.h"
#include "results/results.h"

// The followed slot of the current source, or kNoSlot: nobody is followed, the choice belonged
// to another source, or its slot holds no driver now.
int followedSlot(const RaceSources& sources);

// Chooses the car in `slot` (kNoSlot: nothing happens): follows it, or ends following when it is
// followed already. True when the followed driver changed.
bool chooseFollowed(RaceSources& sources, int slot);
// Ends following; true when someone was followed.
bool endFollowing(RaceSources& sources);
// Moves the followed car `step` rows down the results table of `kind` (negative: up), staying on
// the table; with nobody in the table followed, down starts at the first row and up at the last.
// True when the followed driver changed. `shown`: the results the table shows (null: the source's).
bool moveFollowedRow(RaceSources& sources, SessionKind kind, int step, const Results* shown = nullptr);
// After a step of the source: in a live race, following ends when the followed slot got a new
// driver. True when it ended.
bool endFollowingOfDeparted(RaceSources& sources);

// "Camera follows": switches the camera on (with a car followed; a fitted view is zoomed in
// kCameraZoom times about its middle first) or off. True when it changed. Following nobody
// switches it off.
constexpr double kCameraZoom = 4.0;
bool toggleCamera(RaceSources& sources);
// Puts the followed car in the middle of the zoomed map while the camera follows; a car that left
// its slot leaves the view where it was. True when the view moved.
bool cameraStep(RaceSources& sources);

// The car listed on the standings window's pixel row `y` (lines of `lineHeight`), or kNoSlot.
int standingsSlotAt(const RaceSources& sources, int y, int lineHeight);
// The car in the results table of `kind` at pixel row `y`, or kNoSlot.
int resultsSlotAt(const RaceSources& sources, SessionKind kind, int y, int lineHeight,
                  const Results* shown = nullptr);

// The ring around the followed car's marker; nothing with nobody followed or a car not on the map.
void drawFollowedOnMap(const RaceSources& sources, Surface& surface);
// The band behind the followed car's standings line; nothing with nobody followed or a car the
// standings do not list.
void drawFollowedInStandings(const RaceSources& sources, Surface& surface);
