// Entry of kervio_e2e.exe: GoogleTest's flags first, then --kervio= and --screenshots=.
#include <gtest/gtest.h>

#include "driver/options.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!parseE2eOptions(argc, argv)) return 2;
  return RUN_ALL_TESTS();
}
