// The script of the sample host, the same on both platforms: load the bundled
// layout, resize the window, hover and click a button, tick the checkbox, open and close a
// pop-up, scroll the list, then open the pop-up again and close it by a press outside it, by
// its deactivation and by closing its window, hovering a button afterwards. After each step it writes a picture of the window and checks a few
// of its pixels against the looks of the layout's ".kzi" file.
#pragma once

#include <string>
#include <vector>

namespace kzdemo {

struct DemoOptions {
    std::string layouts;  // the folder holding demo.kzd, demo.kzi and demo_popup.kzd
    std::string output;   // the folder the pictures go to; created if missing
};

struct PixelCheck {
    std::string picture;
    int x, y;
    std::string role;  // the ".kzi" role whose colour is expected there
    bool ok;
    std::string seen;  // #rrggbb
};

struct ScriptResult {
    bool ok = false;               // every step ran and every pixel matched
    std::string error;             // the first step that could not run
    std::vector<std::string> log;  // events the widgets received, callbacks, host actions
    std::vector<std::string> pictures;
    std::vector<PixelCheck> checks;
};

// Runs the script; the library must be initialised and the sample classes registered.
ScriptResult RunScript(const DemoOptions& options);

// The sample host as a program on Windows: the layout in a window of its own until it is
// closed, the pop-up opening from its button and closing by its own button, a press outside
// it, its deactivation (another window of the program or another program taking over) or
// its window closed (Alt+F4). Answers the exit code.
int RunInteractive(const DemoOptions& options);

// The script's report as the demo prints it.
std::string Report(const ScriptResult& result);

}  // namespace kzdemo
