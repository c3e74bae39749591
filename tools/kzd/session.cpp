/*
 * Starts the widget library for the tool, registers the classes named by --tag, reads layout files
 * and runs loads under a tracker. ParseTagOption yields the options from which Session registers
 * classes and KnownTags builds its table of keys. The constructor stops at the first failing step
 * with the reason in error_; the destructor unregisters the classes that were added, newest first,
 * before it shuts the library down.
 */
#include "session.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <deque>

#include "files.h"
#include "kzui/widgets.h"

namespace kzd {
namespace {

// A --tag class is a plain element: the element's procedure, no data of its own. Descriptors
// must outlive their registration, so they are kept for the process.
std::deque<ClassDesc>& PlainDescs() {
    // A deque, because push_back leaves the addresses of earlier elements valid, and those were
    // handed out at registration.
    static std::deque<ClassDesc> descs;
    return descs;
}

// The tag must have four characters, as ParseTagOption demands.
KZTypeId FourCC(const std::string& tag) { return KZ_FOURCC(tag[0], tag[1], tag[2], tag[3]); }

}  // namespace

// Reads the lowest byte first, so 0x64636261 gives abcd. A single byte outside the printable range
// turns the whole value into a decimal number: 5 gives "5".
std::string TagText(KZTypeId type) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(type >> (8 * i));
        if (c < 0x21 || c > 0x7e) {
            char number[16];
            snprintf(number, sizeof(number), "%u", static_cast<unsigned>(type));
            return number;
        }
        out += static_cast<char>(c);
    }
    return out;
}

bool ParseTagOption(const std::string& text, TagOption* out, std::string* err) {
    const size_t colon = text.find(':');
    out->tag = text.substr(0, colon);
    out->keys.clear();
    out->keysGiven = false;
    bool printable = out->tag.size() == 4;
    // Bytes from 0x80 up fail whether char is signed or not: as negatives they miss the lower
    // bound, otherwise the upper one.
    for (char c : out->tag)
        printable = printable && c > 0x20 && c < 0x7f && c != '{' && c != '}' && c != '\\';
    if (!printable) {
        *err =
            "--tag " + text + ": a tag is four printable characters without braces or backslashes";
        return false;
    }
    // Without a colon, substr took the whole text; keysGiven stays false to tell this from a given
    // list.
    if (colon == std::string::npos) return true;
    const std::string rest = text.substr(colon + 1);
    if (rest.compare(0, 5, "keys=") != 0) {
        *err = "--tag " + text + ": expected XXXX or XXXX:keys=a,b";
        return false;
    }
    out->keysGiven = true;
    std::string key;
    // The added comma closes the last key, so the loop needs no extra step after it. An empty list
    // becomes one empty key and is refused.
    const std::string list = rest.substr(5) + ",";
    for (char c : list) {
        if (c != ',') {
            key += c;
            continue;
        }
        if (key.empty() || key.size() > 11) {
            *err = "--tag " + text + ": keys are 1 to 11 characters, separated by commas";
            return false;
        }
        out->keys.push_back(key);
        key.clear();
    }
    return true;
}

std::basic_string<KZWChar> Widen(const std::string& utf8) {
    // Text in UTF-8 has at least as many bytes as wide units, so this is room enough with the
    // terminator; the resize cuts off what is left over.
    std::basic_string<KZWChar> wide(utf8.size() + 1, 0);
    KZWidenText(&wide[0], wide.size(), utf8.c_str());
    wide.resize(std::char_traits<KZWChar>::length(wide.c_str()));
    return wide;
}

// A fault of the layout file returns false with *err set. A fault of the look file still returns
// true, with hasLook false and the reason in *note if the caller gave one.
bool ReadLayoutFile(const std::string& path, LayoutFile* out, std::string* err, std::string* note) {
    out->path = path;
    out->hasLook = false;
    out->look.clear();
    if (note) note->clear();
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".kzd") != 0) {
        *err = path +
               ": not a .kzd file (the loader reads BASE.kzd, and the canvas BASE.kzi beside it)";
        return false;
    }
    int error = 0;
    switch (ReadRegularFile(path, &out->bytes, &error)) {
        case ReadOutcome::kRead:
            break;
        case ReadOutcome::kMissing:
            *err = path + ": no such file";
            return false;
        case ReadOutcome::kDirectory:
            *err = path + ": is a directory, not a layout file";
            return false;
        case ReadOutcome::kNotRegular:
            *err = path + ": is not a regular file (a FIFO, a device or a socket is not read)";
            return false;
        case ReadOutcome::kFailed:
            *err = path + ": cannot be read: " + strerror(error);
            return false;
    }
    const std::string looks = path.substr(0, path.size() - 4) + ".kzi";
    std::string problem;
    switch (ReadRegularFile(looks, &out->look, &error)) {
        case ReadOutcome::kRead:
            out->hasLook = true;
            break;
        // Having no look file is a normal case and gets no note.
        case ReadOutcome::kMissing:
            break;
        case ReadOutcome::kDirectory:
        case ReadOutcome::kNotRegular:
            problem = "is not a regular file";
            break;
        case ReadOutcome::kFailed:
            problem = std::string("cannot be read: ") + strerror(error);
            break;
    }
    if (note && !problem.empty()) *note = looks + ": " + problem + "; the built-in looks are used";
    return true;
}

Session::Session(const std::vector<TagOption>& tags) : tags_(tags) {
    if (!KZWInit()) {
        error_ = std::string("the widget library did not start: ") + KZWLastError();
        return;
    }
    // Set before the later steps, so that the destructor shuts the library down even if one of
    // them fails.
    initialised_ = true;
    if (!InstallTracingReader()) {
        error_ = "the reader could not be watched";
        return;
    }
    for (const TagOption& t : tags_) {
        const KZTypeId type = FourCC(t.tag);
        if (CKZFindInterface(type, type)) {
            error_ = "--tag " + t.tag + ": the tag names a class the tool knows already";
            return;
        }
        PlainDescs().push_back(ClassDesc{});
        if (!RegisterCKZClass(type, TYPE_ELEM, &PlainDescs().back())) {
            error_ = "--tag " + t.tag + ": the class could not be registered";
            return;
        }
        // Listed only once registered, so the destructor does not unregister a class that was
        // refused.
        registered_.push_back(type);
    }
}

Session::~Session() {
    for (auto it = registered_.rbegin(); it != registered_.rend(); ++it) UnregisterCKZClass(*it);
    if (initialised_) KZWUninit();
}

std::map<std::string, TagInfo> Session::Tags() const { return KnownTags(tags_); }

std::map<std::string, TagInfo> KnownTags(const std::vector<TagOption>& options) {
    std::map<std::string, TagInfo> tags;
    tags["cata"].catalog = true;
    tags["elem"];
    KZWClassInfo widget;
    for (int32_t i = 0; KZWClassAt(i, &widget); ++i) {
        TagInfo& info = tags[TagText(widget.tag)];
        info.catalog = widget.catalog != 0;
        info.ownKeysFirst = true;
        info.elemKey = !info.catalog;
        info.ownKeys.assign(widget.keys, widget.keys + widget.keyCount);
    }
    for (const TagOption& t : options) {
        // An option whose tag is in the table already replaces that entry's keys but leaves
        // catalog and elemKey as they were.
        TagInfo& info = tags[t.tag];
        info.keysKnown = t.keysGiven;
        info.ownKeys = t.keys;
        // A host widget reads its own keys before the element's, unless it takes an "elem"
        // block of those, beside which its keys may stand anywhere.
        info.ownKeysFirst = std::find(t.keys.begin(), t.keys.end(), "elem") == t.keys.end();
    }
    return tags;
}

bool Session::CheckLook(const LayoutFile& file, std::string* problem) const {
    // No look file (or one that is not read, which ReadLayoutFile noted): the widgets draw
    // with the library's own looks. The file is read at its own path, so that a fault names it.
    if (!file.hasLook) return true;
    // hasLook is set only after ReadLayoutFile accepted the path, so there are at least five
    // characters to cut from.
    const std::basic_string<KZWChar> looks =
        Widen(file.path.substr(0, file.path.size() - 4) + ".kzi");
    char error[1024];
    if (KZWCheckLook(looks.c_str(), error, sizeof(error))) return true;
    *problem = error;
    return false;
}

Handle* Session::Load(const std::string& base, KZWindow window, LoadTracker* tracker) {
    SetTracker(tracker);
    Handle* env = KZCreateEnv(window, Widen(base).c_str());
    // Cleared as soon as the load ends, so that later reads do not reach a tracker the caller may
    // have destroyed.
    SetTracker(nullptr);
    return env;
}

}  // namespace kzd
