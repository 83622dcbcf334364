// A folder of its own under the temporary folder, removed with everything in it at the end.
#pragma once

#include <string>

class TempFolder {
 public:
  explicit TempFolder(const std::string& label);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }  // without a trailing backslash
  bool ok() const { return ok_; }
  // Writes a file inside the folder (relative name, subfolders created); false on failure.
  bool writeFile(const std::string& name, const std::string& content = std::string()) const;

 private:
  std::string path_;
  bool ok_ = false;
};

// A folder that looks like a Zem installation to the folder dialog: it holds an empty "zem.exe".
class ZemFolder : public TempFolder {
 public:
  ZemFolder() : TempFolder("zem") { zemExeWritten_ = writeFile("zem.exe"); }
  bool ok() const { return TempFolder::ok() && zemExeWritten_; }
  std::string zemExe() const { return path() + "\\zem.exe"; }

 private:
  bool zemExeWritten_ = false;
};
