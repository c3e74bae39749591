#include <stdio.h>

#include "kzd.h"
#include "kzui/widgets.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    const int code = kzd::Run(args, &out, &err);
    KZWReleaseDrawingCaches();
    // Diagnostics first: they are about what the output is made of.
    fwrite(err.data(), 1, err.size(), stderr);
    fflush(stderr);
    fwrite(out.data(), 1, out.size(), stdout);
    return code;
}
