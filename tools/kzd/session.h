// What every kzd command shares: the command line's layout file, checked before the library
// sees it, and a session of the library with the widget library's classes and the tags
// named with --tag registered.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "tracker.h"

namespace kzd {

struct TagOption {
    std::string tag;
    bool keysGiven = false;
    std::vector<std::string> keys;
};

// Parses "XXXX" or "XXXX:keys=a,b"; answers false with a message.
bool ParseTagOption(const std::string& text, TagOption* out, std::string* err);

struct LayoutFile {
    std::string path;   // as given
    std::string bytes;  // the file's content
    // The looks beside it (the path without ".kzd", then ".kzi") when that is a regular file.
    bool hasLook = false;
    std::string look;
};

// Reads path, and the looks beside it; answers false with a one-line message for a name that
// is not ".kzd", a missing file, a directory, anything but a regular file, or an unreadable
// one. *note receives a line for looks that are there but are not read (empty otherwise).
bool ReadLayoutFile(const std::string& path, LayoutFile* out, std::string* err,
                    std::string* note = nullptr);

class Session {
public:
    explicit Session(const std::vector<TagOption>& tags);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::map<std::string, TagInfo> Tags() const;

    // The ".kzi" file beside the layout reads (or there is none); false with
    // "FILE:LINE:COL: what" in *problem.
    bool CheckLook(const LayoutFile& file, std::string* problem) const;
    // KZCreateEnv on base (the path of the layout without ".kzd", the canvas's looks beside
    // it), watched by tracker when one is given; one reference or null.
    Handle* Load(const std::string& base, KZWindow window, LoadTracker* tracker);

private:
    std::vector<TagOption> tags_;
    std::vector<KZTypeId> registered_;
    bool initialised_ = false;
    std::string error_;
};

// What the tool knows of every tag: the library's classes, the widget library's and the
// tags named with --tag.
std::map<std::string, TagInfo> KnownTags(const std::vector<TagOption>& tags);

// UTF-8 text as the platform's wide strings (the loader's paths).
std::basic_string<KZWChar> Widen(const std::string& utf8);

// The tag of a type id as text (its four bytes), or its number when they are not printable.
std::string TagText(KZTypeId type);

}  // namespace kzd
