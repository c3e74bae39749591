// What may stand at a place of a layout's text, for completion and hover. The text is read
// as the reader reads it (the same filter, so quotes, escapes and NUL bytes count as they do
// for the loader), and the blocks around the place are told apart as the loader tells them:
// a catalog's first entry is its elem block, its later entries are children, a widget's block
// holds its own keys and the element's.
#include <algorithm>

#include "keys.h"
#include "lsp.h"
#include "reader_model.h"
#include "tracker.h"

namespace kzd {
namespace {

// CompletionItemKind values of the protocol.
constexpr int kProperty = 10, kClass = 7, kField = 5;

enum class Kind { kTop, kCatalog, kElement, kWidget, kRect, kPoint, kValue };

struct Frame {
    Frame(Kind k, std::string t) : kind(k), tag(std::move(t)) {}
    Kind kind;
    std::string tag;  // the block's tag: a catalog's or widget's class, a key
    int entries = 0;  // entries closed in it so far
    bool elemSeen = false;
};

bool Has(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

Kind ValueKind(const std::string& key) {
    if (key == "bind") return Kind::kRect;
    if (key == "orig" || key == "size") return Kind::kPoint;
    return Kind::kValue;
}

// The frame an entry tagged tag opens inside parent.
Frame Child(Frame& parent, const std::string& tag, const std::map<std::string, TagInfo>& tags) {
    auto info = tags.find(tag);
    auto own = tags.find(parent.tag);
    switch (parent.kind) {
        case Kind::kTop:
            return Frame{tag == "cata" && parent.entries == 0 ? Kind::kCatalog : Kind::kValue, tag};
        case Kind::kCatalog:
            if (!parent.elemSeen) {
                if (tag == "elem") {
                    parent.elemSeen = true;
                    return Frame{Kind::kElement, tag};
                }
                // A catalog-derived widget's own keys come before its elem block.
                return Frame{Kind::kValue, tag};
            }
            if (info == tags.end()) return Frame{Kind::kValue, tag};
            if (info->second.catalog) return Frame{Kind::kCatalog, tag};
            if (tag == "elem") return Frame{Kind::kElement, tag};
            return Frame{Kind::kWidget, tag};
        case Kind::kElement:
            return Frame{ValueKind(tag), tag};
        case Kind::kWidget: {
            const bool elemBlock =
                own != tags.end() && (own->second.elemKey || Has(own->second.ownKeys, "elem"));
            if (tag == "elem" && elemBlock) return Frame{Kind::kElement, tag};
            if (own != tags.end() && Has(own->second.ownKeys, tag)) return Frame{Kind::kValue, tag};
            return Frame{ValueKind(tag), tag};
        }
        default:
            return Frame{Kind::kValue, tag};
    }
}

// The filtered text with its origins, and the index of the first kept byte at or after offset.
struct Place {
    Filtered f;
    size_t index;
};

Place Locate(const std::string& text, int64_t offset) {
    Place p{FilterWhole(text), 0};
    p.index = static_cast<size_t>(std::lower_bound(p.f.origin.begin(), p.f.origin.end(), offset) -
                                  p.f.origin.begin());
    return p;
}

// The blocks open at index of the filtered text, innermost last; *entryStart is where the
// entry being written there begins.
std::vector<Frame> Blocks(const std::string& f, size_t index,
                          const std::map<std::string, TagInfo>& tags, size_t* entryStart) {
    std::vector<Frame> stack = {Frame{Kind::kTop, ""}};
    size_t start = 0;
    bool escape = false;
    for (size_t i = 0; i < index && i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\\') {
            escape = !escape;
            continue;
        }
        if (!escape && c == '{') {
            const Frame child = Child(stack.back(), f.substr(start, i - start), tags);
            stack.push_back(child);
            start = i + 1;
        } else if (!escape && c == '}') {
            if (stack.size() > 1) stack.pop_back();
            stack.back().entries++;
            start = i + 1;
        }
        escape = false;
    }
    *entryStart = start;
    return stack;
}

Completion KeyItem(const KeyDoc& d, const char* order) {
    return Completion{d.key, kProperty, std::string(d.type) + ", default " + d.defaultValue,
                      KeyHoverMarkdown(d), std::string(order) + d.key};
}

void ElementKeys(std::vector<Completion>* out) {
    for (const KeyDoc* d : KeyDocsOf("elem")) out->push_back(KeyItem(*d, "2"));
}

// A widget's own keys first: they must come before the element's.
void OwnKeys(const std::string& tag, const std::map<std::string, TagInfo>& tags,
             std::vector<Completion>* out) {
    auto info = tags.find(tag);
    if (info == tags.end()) return;
    for (const std::string& key : info->second.ownKeys) {
        if (const KeyDoc* d = FindKeyDoc(tag, key)) {
            out->push_back(KeyItem(*d, "1"));
        } else {
            out->push_back(
                Completion{key, kProperty, "a key of " + tag + " (--tag)", "", "1" + key});
        }
    }
    if (const KeyDoc* d = FindKeyDoc(tag, "elem")) {
        if (!info->second.catalog) out->push_back(KeyItem(*d, "1"));
    }
}

std::string TagDetail(const std::string& tag, const TagInfo& info) {
    if (tag == "cata") return "child: a catalog";
    if (tag == "elem") return "child: a plain element";
    if (!FindKeyDoc(tag, "elem") && KeyDocsOf(tag).empty())
        return "child: a class named with --tag";
    return std::string("child: the sample ") +
           (info.catalog ? "list (a catalog)" : "widget " + tag);
}

}  // namespace

std::vector<Completion> CompleteAt(const std::string& text, int64_t offset,
                                   const std::map<std::string, TagInfo>& tags) {
    const Place p = Locate(text, offset);
    size_t entryStart = 0;
    std::vector<Frame> stack = Blocks(p.f.text, p.index, tags, &entryStart);
    // Inside a tag being written: only the bytes since the entry began belong to it.
    const std::string typed = p.f.text.substr(entryStart, p.index - entryStart);
    if (typed.find('\\') != std::string::npos) return {};
    const Frame& here = stack.back();
    std::vector<Completion> items;
    switch (here.kind) {
        case Kind::kTop:
            if (here.entries == 0)
                items.push_back(Completion{"cata", kClass, "the root catalog", "", "1cata"});
            break;
        case Kind::kCatalog:
            if (!here.elemSeen) {
                if (here.tag != "cata") OwnKeys(here.tag, tags, &items);
                const KeyDoc* d = FindKeyDoc(here.tag == "cata" ? "cata" : here.tag, "elem");
                if (!d) d = FindKeyDoc("cata", "elem");
                items.push_back(KeyItem(*d, "0"));
            } else {
                for (const auto& entry : tags)
                    items.push_back(Completion{entry.first, kClass,
                                               TagDetail(entry.first, entry.second), "",
                                               "1" + entry.first});
            }
            break;
        case Kind::kElement:
            ElementKeys(&items);
            break;
        case Kind::kWidget:
            OwnKeys(here.tag, tags, &items);
            ElementKeys(&items);
            break;
        case Kind::kRect:
            for (const char* k : {"left", "top", "righ", "bott"})
                items.push_back(Completion{k, kField, "integer: nonzero anchors the edge", "", k});
            break;
        case Kind::kPoint:
            for (const char* k : {"x", "y"})
                items.push_back(Completion{k, kField, "integer", "", k});
            break;
        case Kind::kValue:
            break;
    }
    return items;
}

bool HoverAt(const std::string& text, int64_t offset, const std::map<std::string, TagInfo>& tags,
             Hover* out) {
    const Place p = Locate(text, offset);
    const std::string& f = p.f.text;
    if (f.empty()) return false;
    // The kept byte under the cursor, or the one just before it (the cursor after a key).
    size_t at = p.index;
    if (at >= f.size() || p.f.origin[at] != offset || f[at] == '{' || f[at] == '}') {
        if (at == 0) return false;
        --at;
    }
    if (f[at] == '{' || f[at] == '}') return false;
    size_t entryStart = 0;
    std::vector<Frame> stack = Blocks(f, at + 1, tags, &entryStart);
    // The entry's tag ends at the next unescaped opening brace; anything else first is a value.
    size_t end = at;
    bool escape = false;
    for (size_t i = entryStart; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\\') {
            escape = !escape;
            continue;
        }
        if (!escape && (c == '{' || c == '}')) {
            end = i;
            break;
        }
        escape = false;
        end = i + 1;
    }
    if (end >= f.size() || f[end] != '{' || end <= at) return false;
    const std::string key = f.substr(entryStart, end - entryStart);
    const Frame& here = stack.back();
    const KeyDoc* d = nullptr;
    switch (here.kind) {
        case Kind::kElement:
            d = FindKeyDoc("elem", key);
            break;
        case Kind::kWidget:
            d = FindKeyDoc(here.tag, key);
            if (!d) d = FindKeyDoc("elem", key);
            break;
        case Kind::kCatalog:
            if (!here.elemSeen) {
                d = FindKeyDoc(here.tag, key);
                if (!d && key == "elem") d = FindKeyDoc("cata", "elem");
            }
            break;
        default:
            break;
    }
    if (!d) return false;
    out->markdown = KeyHoverMarkdown(*d);
    out->start = p.f.origin[entryStart];
    out->end = p.f.origin[end - 1] + 1;
    return true;
}

}  // namespace kzd
