// The kzd commands, each given its parsed options; messages go to out and err.
#pragma once

#include <string>
#include <vector>

#include "session.h"

namespace kzd {

struct Options {
    std::string command;
    std::string file;
    std::vector<TagOption> tags;
    bool werror = false;
    bool write = false;
    bool sizeGiven = false;
    int32_t width = 0, height = 0;
    std::string output;
};

int Check(const Options& o, std::string* out, std::string* err);
int Tree(const Options& o, std::string* out, std::string* err);
int Render(const Options& o, std::string* out, std::string* err);
int Format(const Options& o, std::string* out, std::string* err);

// Loads o.file for a command: reports a file problem or the first failure as check does.
// Answers the environment (one reference) or null with the exit code in *code.
Handle* LoadForCommand(Session& session, const Options& o, const LayoutFile& file, KZWindow window,
                       std::string* err, int* code);

// One line an element: tag, name path, rectangle in window coordinates, anchors, switches.
std::string TreeText(Handle* root);

// The canonical form of a layout's text: the same filtered text, one entry a line, nested
// entries indented by two spaces.
std::string Canonical(const std::string& bytes);

}  // namespace kzd
