#include "app/win32/app_state.h"

AppState appState;
