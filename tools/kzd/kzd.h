// kzd, the layout tool: check, tree, render and fmt over ".kzd" files, loaded by the library's
// own loader with the sample host's classes registered.
#pragma once

#include <string>
#include <vector>

namespace kzd {

// What --help says: every command with its synopsis, its purpose and its options, in the
// order the general help lists them. The manual page describes the same commands and options.
struct OptionHelp {
    std::string flag;  // with its value, as written: "--size WxH"
    std::string text;
};
struct CommandHelp {
    std::string name;
    std::string synopsis;  // the arguments after the command's name
    std::string summary;   // one or more lines
    std::vector<OptionHelp> options;
};
const std::vector<CommandHelp>& Commands();
// kzd --help, and kzd COMMAND --help.
std::string Usage();
std::string CommandUsage(const CommandHelp& command);

// Runs one command line (without the program name). Answers the exit code: 0 success,
// 1 a layout that does not load (or, with --werror, one with warnings) or a file that cannot
// be used, 2 a command line that is not understood.
int Run(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace kzd
