// The drawing services keep font caches for the process; they are freed after the last test
// so that the leak checker reports only what the code under test leaked.
#include <gtest/gtest.h>

#include "kzui/widgets.h"

namespace {

class ReleaseDrawingCaches : public ::testing::Environment {
public:
    void TearDown() override { KZWReleaseDrawingCaches(); }
};

::testing::Environment* const g_release = ::testing::AddGlobalTestEnvironment(new ReleaseDrawingCaches);

}  // namespace
