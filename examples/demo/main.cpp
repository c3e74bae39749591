// kzui_demo: a host of its own windows, drawing with the widget library. Runs the script on the bundled layout and prints the
// events, the pictures and their pixel checks; on Windows, without --script, it opens the
// layout in a window of its own instead.
#include <stdio.h>
#include <string.h>

#include <string>

#include "demo_window.h"
#include "kzui/widgets.h"
#include "script.h"

#ifndef KZ_DEMO_LAYOUTS
#define KZ_DEMO_LAYOUTS "examples/layouts"
#endif

int main(int argc, char** argv) {
    kzdemo::DemoOptions options;
    options.layouts = KZ_DEMO_LAYOUTS;
    options.output = "kzui-demo";
    bool script = !kzdemo::kDemoInteractive;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--script") == 0) {
            script = true;
        } else if (strcmp(argv[i], "--layouts") == 0 && i + 1 < argc) {
            options.layouts = argv[++i];
        } else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options.output = argv[++i];
        } else {
            fprintf(stderr, "usage: kzui_demo [--script] [--layouts DIR] [--out DIR]\n");
            return 2;
        }
    }
    if (!KZWInit()) {
        fprintf(stderr, "kzui_demo: %s\n", KZWLastError());
        return 1;
    }
    int code = 0;
    if (script) {
        const kzdemo::ScriptResult result = kzdemo::RunScript(options);
        fputs(kzdemo::Report(result).c_str(), stdout);
        code = result.ok ? 0 : 1;
    } else {
        code = kzdemo::RunInteractive(options);
    }
    KZWUninit();
    KZWReleaseDrawingCaches();
    return code;
}
