#pragma once
// Zoom, pan and the camera on the main window's map: the wheel zooms about the cursor, + and -
// about the middle, 0 and a double click give back the fitted view, a drag with the left button
// pans, C and "Camera follows" keep the followed car in the middle. The view itself lives in the
// source's Track (track/view_transform.h); whenever it moves the whole map area is drawn again.
#include <windows.h>

// Keys of the map; false for any other key.
bool mapViewKey(HWND window, WPARAM key);
void mapWheel(HWND window, WPARAM wParam, LPARAM lParam);
void mapButtonDown(HWND window, LPARAM position);
void mapMouseMove(HWND window, LPARAM position);
void mapButtonUp(HWND window);
void mapDoubleClick(HWND window, LPARAM position);
// The cursor over the map: the four arrows while a drag can pan; false: the class's cursor.
bool mapSetCursor(HWND window, LPARAM hitTest);
// "Camera follows" (menu and C).
void toggleCameraCommand(HWND window);
// After a step of the source: the camera follows the car, and its check mark follows the camera.
// True when the view moved (the whole map area has been invalidated).
bool cameraAfterStep(HWND window);
