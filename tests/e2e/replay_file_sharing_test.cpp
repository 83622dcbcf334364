// A replay being played is shared for reading only: other programs may read it, none may write it
// until the program lets it go.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "driver/replay_test.h"

namespace {

// Opens the file with the given access, sharing everything the program might hold; the error code
// when that is refused, 0 when it opens.
DWORD openError(const std::string& path, DWORD access) {
  HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return 0;
}

using ReplayFileSharing = ReplayTest;

TEST_F(ReplayFileSharing, PlayingReplayCanBeReadButNotWrittenByOthers) {
  const std::string path = replayPath("race.rpy");
  ASSERT_EQ(openError(path, GENERIC_WRITE), 0u) << "the fixture must be writable to begin with";
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("race.rpy"));
  ASSERT_TRUE(waitForReplayTitle("race.rpy"));

  EXPECT_EQ(openError(path, GENERIC_READ), 0u);
  EXPECT_EQ(openError(path, GENERIC_WRITE), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  ASSERT_TRUE(closeKervio());
  EXPECT_EQ(openError(path, GENERIC_WRITE), 0u);
}

}  // namespace
