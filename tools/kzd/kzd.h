// kzd, the layout tool: check, tree, render and fmt over ".kzd" files, loaded by the library's
// own loader with the sample host's classes registered.
#pragma once

#include <string>
#include <vector>

namespace kzd {

// Runs one command line (without the program name). Answers the exit code: 0 success,
// 1 a layout that does not load (or, with --werror, one with warnings) or a file that cannot
// be used, 2 a command line that is not understood.
int Run(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace kzd
