// Releases what cairo and fontconfig keep for the process once every test has run, so that the
// leak checker of the sanitizer build sees only the tests' own allocations.

#include <gtest/gtest.h>

#include "render/cairo_device.h"

namespace {

class ReleaseRenderingStateAtExit : public ::testing::Environment {
 public:
  void TearDown() override { ReleaseRenderingState(); }
};

[[maybe_unused]] ::testing::Environment* const ReleaseAtExit =
    ::testing::AddGlobalTestEnvironment(new ReleaseRenderingStateAtExit);

}  // namespace
