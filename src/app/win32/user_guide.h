#pragma once
// "&Website...": the user guide, an HTML page installed beside kervio.exe.
#include <windows.h>

// The guide's file name, beside the program.
constexpr wchar_t kUserGuideFile[] = L"kervio-guide.html";
constexpr char kUserGuideMissing[] = "could not find the user guide kervio-guide.html";

// Opens the guide beside the running kervio.exe in the user's browser; says so when it is missing.
void openUserGuide(HWND window);
