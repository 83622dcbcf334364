// What kervio.exe carries besides its code: the application manifest (visual styles, DPI
// awareness, Windows 10 and 11, long paths) and the version information, read from the file with
// the resource and version API, and the version in the Info dialog.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "driver/kervio_fixture.h"
#include "driver/options.h"
#include "driver/poll.h"
#include "driver/windows.h"
#include "version.h"

namespace {

// The RT_MANIFEST resource 1 of the exe as text; empty when there is none.
std::string exeManifest(const std::string& exe) {
  // Loaded as data and image resources only, so none of the exe's code runs.
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return "";
  std::string text;
  // Type 24 is RT_MANIFEST, and id 1 is the manifest an exe carries.
  if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    // The resource lives in the loaded module, so its bytes are copied before FreeLibrary unloads
    // it.
    if (const void* data = loaded ? LockResource(loaded) : nullptr) text.assign(static_cast<const char*>(data), size);
  }
  FreeLibrary(module);
  return text;
}

// One string of the version information's US English block; empty when missing.
std::string versionString(const std::vector<char>& info, const char* name) {
  char* value = nullptr;
  UINT length = 0;
  // 040904B0 selects the US English block in the Unicode code page.
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
  // A missing string or a null value reads as empty, so the comparisons below fail with the name
  // that is wrong.
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return "";
  // The length can count the terminator; strnlen stops there and never reads past the value.
  return std::string(value, strnlen(value, length));
}

TEST(AppResources, TheManifestAsksForVisualStylesDpiAwarenessAndLongPaths) {
  const std::string manifest = exeManifest(e2eOptions().kervioPath);
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << e2eOptions().kervioPath;
  // Each text must appear literally, so a change of attribute order or spacing in the manifest
  // fails the test.
  const char* wanted[] = {
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
      "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
      "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>",
      "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
      "<requestedExecutionLevel level=\"asInvoker\"",
  };
  for (const char* text : wanted) EXPECT_NE(manifest.find(text), std::string::npos) << text << "\n" << manifest;
  // Names are bytes in the simulator's code page: the process keeps the system's ANSI code page.
  EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
}

TEST(AppResources, TheVersionInformationNamesKervioAndItsVersion) {
  const std::string& exe = e2eOptions().kervioPath;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
  // Zero means the exe has no version resource at all; the buffer below is sized from this count.
  ASSERT_GT(size, 0u) << "no version information in " << exe;
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, info.data()));
  EXPECT_EQ(versionString(info, "ProductName"), "Kervio");
  EXPECT_EQ(versionString(info, "ProductVersion"), KERVIO_VERSION);
  EXPECT_EQ(versionString(info, "FileVersion"), KERVIO_VERSION);
  EXPECT_EQ(versionString(info, "FileDescription"), "Kervio race viewer");
  EXPECT_EQ(versionString(info, "OriginalFilename"), "kervio.exe");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // The block must hold the whole structure before its fields are read.
  ASSERT_GE(length, sizeof *fixed);
  // 0xFEEF04BD is the fixed signature of a VS_FIXEDFILEINFO; anything else means the block is not
  // one.
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Major in the high 16 bits, minor in the low: version 1.2 gives 0x00010002.
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD(KERVIO_VERSION_MAJOR << 16 | KERVIO_VERSION_MINOR));
  // The patch fills the high half of the low word, and the fourth number must be 0.
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD(KERVIO_VERSION_PATCH << 16));
  // Only the high word of the product version is compared; its low word is not checked here.
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
}

using InfoVersion = KervioTest;

TEST_F(InfoVersion, TheInfoDialogShowsTheVersion) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kInfo, 0));
  HWND dialog = waitForDialog(kervio_.processId(), "Info", kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  const std::vector<std::string> texts = staticTexts(dialog);
  bool shown = false;
  // The text must equal "Kervio " and the version exactly, with nothing after it.
  for (const std::string& text : texts) shown = shown || text == std::string("Kervio ") + KERVIO_VERSION;
  EXPECT_TRUE(shown) << describeWindowTree(dialog);
  ASSERT_TRUE(postCommand(dialog, IDOK));
  EXPECT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
