/*
 * Defines the one global AppState, where MapView and Toolbar are complete types.
 */
#include "app/win32/app_state.h"

#include "app/win32/map_view.h"
#include "app/win32/toolbar.h"

AppState::AppState() = default;
AppState::~AppState() = default;

AppState appState;
