// The drawing services keep font caches for the process: the font map is let go after the last
// test, and what fontconfig keeps for the process (which it lets go only in FcFini, unsafe
// while Pango's font thread may still run) is not reported, so that the leak checker reports
// only what the code under test leaked.
#include <gtest/gtest.h>

#include "kzui/widgets.h"

namespace {

class ReleaseDrawingCaches : public ::testing::Environment {
public:
    void TearDown() override { KZWReleaseDrawingCaches(); }
};

::testing::Environment* const g_release = ::testing::AddGlobalTestEnvironment(new ReleaseDrawingCaches);

}  // namespace

#ifndef _WIN32
// Read by LeakSanitizer at start-up.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
