// The program's settings under HKEY_CURRENT_USER "Software\Kervio", read and written directly:
// the driver runs in the same Wine prefix as the program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

extern const char kKervioKey[];

bool deleteKervioKey();
bool setKervioString(const char* name, const std::string& value);
// A REG_SZ written and read through the wide calls, for texts outside the ANSI code page.
bool setKervioStringWide(const wchar_t* name, const std::wstring& value);
bool readKervioStringWide(const wchar_t* name, std::wstring& value);
bool setKervioDword(const char* name, DWORD value);
// False when the value is missing; `type` receives its registry type.
bool readKervioString(const char* name, std::string& value, DWORD* type = nullptr);
bool readKervioDword(const char* name, DWORD& value);
bool setKervioBinary(const char* name, const std::vector<uint8_t>& bytes);
bool readKervioBinary(const char* name, std::vector<uint8_t>& bytes);
