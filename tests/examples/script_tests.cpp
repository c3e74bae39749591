// The demo's script on the bundled layout: the events each widget received, in
// order, and the pixels of every picture, on both platforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kzui/widgets.h"
#include "script.h"

namespace {

// needles appear in haystack in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& haystack, const std::vector<std::string>& needles) {
    size_t at = 0;
    for (const std::string& n : needles) {
        while (at < haystack.size() && haystack[at] != n) ++at;
        if (at == haystack.size()) return ::testing::AssertionFailure() << "missing or out of order: " << n;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

TEST(DemoScript, EventsAndPixelsOfEveryStep) {
    ASSERT_EQ(KZWInit(), 1);
    kzdemo::DemoOptions options;
    options.layouts = std::string(KZ_SOURCE_DIR) + "/examples/layouts";
    options.output = "demo-script";
    const kzdemo::ScriptResult r = kzdemo::RunScript(options);
    KZWUninit();

    EXPECT_TRUE(r.ok) << kzdemo::Report(r);
    EXPECT_EQ(r.pictures.size(), 10u) << kzdemo::Report(r);
    ASSERT_EQ(r.checks.size(), 16u) << kzdemo::Report(r);
    const char* const roles[] = {"panel", "button", "panel", "button", "check-box", "button-hover",
                                 "button-pressed", "button-hover", "check-mark", "button", "panel", "button",
                                 "button", "list", "button-hover", "button"};
    for (size_t i = 0; i < r.checks.size(); ++i) {
        EXPECT_EQ(r.checks[i].role, roles[i]) << i;
        EXPECT_TRUE(r.checks[i].ok) << r.checks[i].picture << " " << r.checks[i].role << " " << r.checks[i].seen;
    }
    const std::vector<std::string> expected = {
        "host: resized to 800x600",
        "ok: enter", "ok: left down", "ok: capture gained", "ok: left up", "ok: capture lost",
        "ok: clicked", "callback ok: clicked", "ok: leave",
        "tick: enter", "tick: left down", "tick: ticked 1", "callback tick: ticked 1",
        "more: clicked", "callback more: clicked", "host: pop-up opened",
        "close: enter", "close: left down", "close: clicked", "callback close: clicked", "host: pop-up closed by its Close button",
        "items: scrolled to row 2", "host: row1 hidden, row3 shown at the top of the list",
#ifdef _WIN32
        // The script sends the press straight to the window procedure: nothing activates.
        "host: closing the pop-up by a click outside it", "host: pop-up closed by a click outside it",
#else
        // The press activates the main window first, as a window manager does: the pop-up
        // hears of its deactivation before the press itself arrives.
        "host: closing the pop-up by a click outside it", "more: activate", "host: pop-up closed by its deactivation",
#endif
        "host: closing the pop-up by its deactivation", "more: activate", "host: pop-up closed by its deactivation",
        "host: closing the pop-up by its window closed", "host: its window was gone already",
        "ok: enter"};
    EXPECT_TRUE(InOrder(r.log, expected)) << kzdemo::Report(r);
    // The press outside the pop-up closed it and reached nothing under it.
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "host: pop-up opened"), 4);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "callback more: clicked"), 4);
    // The button is clicked once and the box ticked once: no event is delivered twice.
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "callback ok: clicked"), 1);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "ok: left down"), 1);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "tick: ticked 1"), 1);
}

}  // namespace
