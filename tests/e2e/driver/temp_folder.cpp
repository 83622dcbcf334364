/*
 * TempFolder creates a uniquely named folder under the temporary folder and deletes it, with
 * everything in it, when destroyed. ok() tells whether the folder was created. When it was not,
 * writeFile fails and the destructor removes nothing.
 */
#include "driver/temp_folder.h"

#include <windows.h>

#include <cstdio>

namespace {
// Depth first: files and subfolders go before the folder itself. Failed deletions are ignored.
void removeTree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}
}  // namespace

TempFolder::TempFolder(const std::string& label) {
  char base[MAX_PATH] = {};
  DWORD length = GetTempPathA(MAX_PATH, base);
  // GetTempPathA returns the length including the trailing backslash. A length of MAX_PATH or more
  // means the path did not fit.
  if (length == 0 || length >= MAX_PATH) return;
  // Shared by every TempFolder in the process, so their names differ: process 42 with label "zem"
  // tries kervio-e2e-42-1-zem, then -2-, and so on, for at most 100 tries.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100 && !ok_; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "kervio-e2e-%lu-%u-%s",
                  static_cast<unsigned long>(GetCurrentProcessId()), ++counter, label.c_str());
    path_ = std::string(base) + name;
    ok_ = CreateDirectoryA(path_.c_str(), nullptr) != 0;
  }
}

TempFolder::~TempFolder() {
  if (ok_) removeTree(path_);
}

bool TempFolder::writeFile(const std::string& name, const std::string& content) const {
  if (!ok_) return false;
  std::string path = path_ + "\\" + name;
  // Creates each folder along the way: "a\b\c.txt" creates "a" and then "a\b". A folder that
  // already exists makes the call fail quietly.
  for (size_t slash = name.find('\\'); slash != std::string::npos;
       slash = name.find('\\', slash + 1))
    CreateDirectoryA((path_ + "\\" + name.substr(0, slash)).c_str(), nullptr);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // True only when every byte was written and the file closed without error.
  return std::fclose(file) == 0 && written;
}
