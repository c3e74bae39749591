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

// What a block takes, which settles what is offered, shown on hover or outlined inside it. kValue
// also stands for blocks that are not understood: whatever opens inside one is kValue again, so
// nothing below it is taken for an element.
enum class Kind { kTop, kCatalog, kElement, kWidget, kRect, kPoint, kValue };

// The state of one open block while the text is scanned. Child() reads the parent's state to tell
// the next block's kind, so these fields must be kept up to date entry by entry, in text order.
struct Frame {
    Frame(Kind k, std::string t) : kind(k), tag(std::move(t)) {}
    Kind kind;
    std::string tag;  // the block's tag: a catalog's or widget's class, a key
    int entries = 0;  // entries closed in it so far
    // Set by Child() when a catalog's elem block opens, not when it closes; it stays false for the
    // other kinds.
    bool elemSeen = false;
    std::vector<std::string> keys;  // the tags of the entries opened in it so far
};

bool Has(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// A bind block holds edges, orig and size hold x and y; any other key holds a plain value.
Kind ValueKind(const std::string& key) {
    if (key == "bind") return Kind::kRect;
    if (key == "orig" || key == "size") return Kind::kPoint;
    return Kind::kValue;
}

// The frame an entry tagged tag opens inside parent.
Frame Child(Frame& parent, const std::string& tag, const std::map<std::string, TagInfo>& tags) {
    // info describes the class named by the new tag, own the class of the block around it; either
    // may be unknown.
    auto info = tags.find(tag);
    auto own = tags.find(parent.tag);
    switch (parent.kind) {
        // Only a cata with no closed entry before it is the root: in cata{}cata{} the second sees
        // entries at 1 and becomes a plain value.
        case Kind::kTop:
            return Frame{tag == "cata" && parent.entries == 0 ? Kind::kCatalog : Kind::kValue, tag};
        case Kind::kCatalog:
            if (!parent.elemSeen) {
                if (tag == "elem") {
                    // This changes the parent, so a caller that needs to know whether this elem
                    // was the catalog's first must read elemSeen before the call.
                    parent.elemSeen = true;
                    return Frame{Kind::kElement, tag};
                }
                // A catalog-derived widget's own keys come before its elem block.
                return Frame{Kind::kValue, tag};
            }
            // An unknown tag makes no element, and its whole content is read as values. The map
            // must therefore hold elem and cata themselves for such children to be recognised.
            if (info == tags.end()) return Frame{Kind::kValue, tag};
            if (info->second.catalog) return Frame{Kind::kCatalog, tag};
            if (tag == "elem") return Frame{Kind::kElement, tag};
            return Frame{Kind::kWidget, tag};
        case Kind::kElement:
            return Frame{ValueKind(tag), tag};
        // The order of the tests matters. A class may list elem among its own keys, and that must
        // still open an element block, not a value. Own keys then win over the element's: a class
        // with its own key called size gets a plain value there, not a point.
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
    // index counts in f.text, not in the original text; f.origin leads back from the one to the
    // other.
    Filtered f;
    size_t index;
};

// The binary search needs the origins in ascending order. With origins 0, 2, 3 and offset 1 the
// index is 1, the byte that came from 2; an offset past the last kept byte gives the filtered
// text's length.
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
    // True when the byte before was a backslash that is itself unescaped. In \{ the brace is plain
    // text; in \\{ the second backslash clears the flag and the brace opens a block.
    bool escape = false;
    for (size_t i = 0; i < index && i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\\') {
            escape = !escape;
            continue;
        }
        if (!escape && c == '{') {
            const std::string tag = f.substr(start, i - start);
            // The child is made before anything is pushed, since pushing onto the stack may move
            // the parent it is made from. The tag then goes to the parent's keys while the parent
            // is still the innermost frame.
            const Frame child = Child(stack.back(), tag, tags);
            stack.back().keys.push_back(tag);
            stack.push_back(child);
            start = i + 1;
        } else if (!escape && c == '}') {
            // The top frame is never popped, so the stack is never empty. The count below is
            // raised after the pop and so belongs to the enclosing block; a closing brace with no
            // block open counts as an entry of the top.
            if (stack.size() > 1) stack.pop_back();
            stack.back().entries++;
            start = i + 1;
        }
        escape = false;
    }
    *entryStart = start;
    return stack;
}

// order is a one-digit prefix that groups the sorted list: "0" for a catalog's elem block, "1" for
// own keys, "2" for the element's. Thus "1" before any key sorts ahead of "2size".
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
        // Keys named with --tag may have no row in the key table; they are still offered, only
        // without type, default or documentation.
        if (const KeyDoc* d = FindKeyDoc(tag, key)) {
            out->push_back(KeyItem(*d, "1"));
        } else {
            out->push_back(
                Completion{key, kProperty, "a key of " + tag + " (--tag)", "", "1" + key});
        }
    }
    // A catalog's elem block is left out here because CompleteAt adds it itself, ahead of the own
    // keys.
    if (const KeyDoc* d = FindKeyDoc(tag, "elem")) {
        if (!info->second.catalog) out->push_back(KeyItem(*d, "1"));
    }
}

// Both fixed tags are told apart first, then classes without a single row in the key table. The
// "child: " in front suits the completion list; OtherHover cuts it off again.
std::string TagDetail(const std::string& tag, const TagInfo& info) {
    if (tag == "cata") return "child: a catalog";
    if (tag == "elem") return "child: a plain element";
    if (!FindKeyDoc(tag, "elem") && KeyDocsOf(tag).empty())
        return "child: a class named with --tag";
    return std::string("child: the sample ") +
           (info.catalog ? "list (a catalog)" : "widget " + tag);
}

// ---- the whole text's structure ---------------------------------------------------------

struct Node {
    // One entry of the text. Its frame is a copy taken when the block opened, so the kind and tag
    // hold, but entries, elemSeen and keys are not kept up to date in it.
    Node(Frame f) : frame(std::move(f)) {}
    Frame frame;
    // close stays npos for a block the text never closes; users of the node must test for that
    // before mapping it.
    size_t tagBegin = 0, open = 0, close = std::string::npos;  // indices of the filtered text
    // Index into Structure::nodes, or -1 at the top. Nodes are stored in the order they open, so a
    // parent's index is smaller than its children's.
    int parent = -1;
    bool element = false;  // an entry the loader makes an element of
    std::string name;
    std::vector<int> children;
};

// The filtered bytes from begin up to, but not including, end; node is the block that holds them,
// or -1 outside every block.
struct Value {
    size_t begin, end;
    int node;
};

struct Structure {
    // The length before filtering, which Origin answers for an index past the last kept byte.
    int64_t size = 0;  // the text's
    Filtered f;
    std::vector<Node> nodes;
    std::vector<Value> values;
};

// Reads the whole text once, with the same brace and escape rules as the scan for a place above.
// Tags decide only the kinds and which nodes are elements: called with an empty map, the nesting
// and the brace positions still come out the same.
Structure Walk(const std::string& text, const std::map<std::string, TagInfo>& tags) {
    Structure s;
    s.size = static_cast<int64_t>(text.size());
    s.f = FilterWhole(text);
    const std::string& f = s.f.text;
    std::vector<Frame> frames = {Frame{Kind::kTop, ""}};
    // Pushed and popped together with frames, so it holds one entry fewer than frames, which also
    // has the top.
    std::vector<int> open;  // the nodes of frames[1...]
    size_t start = 0;
    bool escape = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\\') {
            escape = !escape;
            continue;
        }
        if (!escape && c == '{') {
            Frame& parent = frames.back();
            // Copied first because Child() may set it. In cata{elem{}elem{}} the first elem finds
            // false and is the catalog's own block; the second finds true and is a child element.
            const bool elemSeen = parent.elemSeen;
            const std::string tag = f.substr(start, i - start);
            Node node(Child(parent, tag, tags));
            node.tagBegin = start;
            node.open = i;
            node.parent = open.empty() ? -1 : open.back();
            node.element =
                (parent.kind == Kind::kTop && node.frame.kind == Kind::kCatalog) ||
                (parent.kind == Kind::kCatalog && elemSeen && node.frame.kind != Kind::kValue);
            const int index = static_cast<int>(s.nodes.size());
            if (node.parent >= 0)
                s.nodes[static_cast<size_t>(node.parent)].children.push_back(index);
            // From here on parent may dangle, since the push can move the frames. The frame must
            // also be copied before the node is moved away on the next line.
            frames.push_back(node.frame);
            s.nodes.push_back(std::move(node));
            open.push_back(index);
            start = i + 1;
        } else if (!escape && c == '}') {
            // Text is a value only if it stands directly before a closing brace and is not empty:
            // x{12} yields 12, x{} nothing. Text still open at the end of the input is not
            // recorded.
            if (i > start) s.values.push_back(Value{start, i, open.empty() ? -1 : open.back()});
            if (!open.empty()) {
                Node& closed = s.nodes[static_cast<size_t>(open.back())];
                closed.close = i;
                // A name gives its element its name: the element whose block holds it, or
                // whose elem block does.
                if (closed.frame.tag == "name" && i > start && closed.parent >= 0) {
                    // In cata{elem{name{A}}} the name lies in the elem block, which is no element
                    // itself, so the owner moves up to the cata. In a child elem{name{B}} the
                    // holder is an element and keeps the name. The first non-empty name wins;
                    // later ones are passed over.
                    int owner = closed.parent;
                    const Node& holder = s.nodes[static_cast<size_t>(owner)];
                    if (!holder.element && holder.frame.tag == "elem") owner = holder.parent;
                    if (owner >= 0 && s.nodes[static_cast<size_t>(owner)].element &&
                        s.nodes[static_cast<size_t>(owner)].name.empty())
                        s.nodes[static_cast<size_t>(owner)].name = f.substr(start, i - start);
                }
                open.pop_back();
                frames.pop_back();
            }
            // After the pop, so the entry is counted in the block that held it.
            frames.back().entries++;
            start = i + 1;
        }
        escape = false;
    }
    return s;
}

// To get the end of a range, callers map its last byte and add one. Mapping the index after it
// would take in the bytes the filter dropped in between.
int64_t Origin(const Structure& s, size_t index) {
    return index < s.f.origin.size() ? s.f.origin[index] : s.size;
}

bool IsInteger(const std::string& s, size_t begin, size_t end) {
    size_t i = begin + (begin < end && s[begin] == '-' ? 1 : 0);
    if (i >= end) return false;
    for (; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Children that are not elements are left out with all they hold. No element is lost by that:
// elements stand at the top or directly in a catalog, and Walk marks each catalog as an element.
Symbol SymbolOf(const Structure& s, const Node& node, int64_t textSize) {
    Symbol out;
    out.tag = node.frame.tag;
    out.name = node.name.empty() ? node.frame.tag : node.name;
    if (out.name.empty()) out.name = "?";
    // Namespace for a catalog, Class for a widget, Object for a plain element.
    out.kind = node.frame.kind == Kind::kCatalog ? 3 : node.frame.kind == Kind::kWidget ? 5 : 19;
    out.start = Origin(s, node.tagBegin);
    // An unclosed entry reaches to the end of the text, so the outline still covers what is being
    // written.
    out.end = node.close == std::string::npos ? textSize : Origin(s, node.close) + 1;
    out.tagStart = out.start;
    // With an empty tag there is no last byte to map; the range is then empty and lies at the
    // brace.
    out.tagEnd = node.open > node.tagBegin ? Origin(s, node.open - 1) + 1 : Origin(s, node.open);
    for (int child : node.children) {
        const Node& c = s.nodes[static_cast<size_t>(child)];
        if (c.element) out.children.push_back(SymbolOf(s, c, textSize));
    }
    return out;
}

// The sub-entries of a point and a rectangle.
std::string SubKeyText(const std::string& block, const std::string& key) {
    // An empty answer means there is nothing to show. Blocks other than bind are read as points,
    // with size giving x and y the sense of width and height and any other block that of a
    // position.
    if (block == "bind") {
        const char* edge = key == "left"   ? "left"
                           : key == "top"  ? "top"
                           : key == "righ" ? "right"
                           : key == "bott" ? "bottom"
                                           : nullptr;
        if (!edge) return "";
        return "**" + key + "** (integer, default 0): nonzero anchors the element's " + edge +
               " edge to its container's " + edge + " edge when the tree is fitted.";
    }
    const bool size = block == "size";
    if (key == "x")
        return std::string("**x** (integer): the ") + (size ? "width" : "left position") +
               ", in design units.";
    if (key == "y")
        return std::string("**y** (integer): the ") + (size ? "height" : "top position") +
               ", in design units.";
    return "";
}

// Hover for what has no row of the key table: a child's tag, a point's or rectangle's entry,
// or a key the block's class does not read (with the key it is a small edit away from).
bool OtherHover(const Frame& here, const std::string& key,
                const std::map<std::string, TagInfo>& tags, std::string* out) {
    // Here an entry is a child or the root, so the word under the cursor is a class and not a key.
    if ((here.kind == Kind::kCatalog && here.elemSeen) || here.kind == Kind::kTop) {
        auto info = tags.find(key);
        if (info == tags.end() || (here.kind == Kind::kTop && key != "cata")) return false;
        std::string detail = TagDetail(key, info->second);
        if (detail.compare(0, 7, "child: ") == 0) detail = detail.substr(7);
        *out = "**" + key + "**: " + detail + ".";
        if (!info->second.ownKeys.empty()) {
            *out += "\n\nIts own keys: ";
            for (size_t i = 0; i < info->second.ownKeys.size(); ++i)
                *out += (i ? ", `" : "`") + info->second.ownKeys[i] + "`";
            *out += info->second.ownKeysFirst ? ", read before the element's." : ".";
        }
        return true;
    }
    if (here.kind == Kind::kRect || here.kind == Kind::kPoint) {
        *out = SubKeyText(here.tag, key);
        return !out->empty();
    }
    // Left over are plain values and catalogs still before their elem block, where a tag that is
    // not in the key table gets no hover.
    if (here.kind != Kind::kElement && here.kind != Kind::kWidget) return false;
    const std::string block = here.kind == Kind::kElement ? "elem" : here.tag;
    auto info = tags.find(block);
    // Without a full list of the class's keys, an unlisted one cannot be called unread. This test
    // also ensures that info is valid where a widget's own keys are used below.
    if (here.kind == Kind::kWidget && (info == tags.end() || !info->second.keysKnown)) return false;
    static const std::vector<std::string> none;
    // The kzd:: is needed: unqualified, the name would find the helper above that fills a
    // completion list.
    const std::string closest =
        Closest(key, kzd::ElementKeys(), here.kind == Kind::kWidget ? info->second.ownKeys : none);
    *out = "**" + key + "** is not a key " + block + " reads: the loader skips it.";
    if (!closest.empty()) {
        *out += " Did you mean **" + closest + "**?";
        // The class's own row comes first, as it may document the same key differently from the
        // element's.
        const KeyDoc* meant = FindKeyDoc(block, closest);
        if (!meant) meant = FindKeyDoc("elem", closest);
        if (meant) *out += "\n\n---\n\n" + KeyHoverMarkdown(*meant);
    }
    return true;
}

}  // namespace

std::vector<Highlight> Highlights(const std::string& text,
                                  const std::map<std::string, TagInfo>& tags,
                                  const std::vector<int64_t>& skipped) {
    const Structure s = Walk(text, tags);
    // skipped must be sorted, as it is searched by halves. One pass is enough to hand the mark
    // down, because each parent comes before its children.
    std::vector<bool> dim(s.nodes.size(), false);
    for (size_t n = 0; n < s.nodes.size(); ++n) {
        const Node& node = s.nodes[n];
        dim[n] = (node.parent >= 0 && dim[static_cast<size_t>(node.parent)]) ||
                 std::binary_search(skipped.begin(), skipped.end(), Origin(s, node.tagBegin));
    }
    std::vector<Highlight> out;
    // Drops empty ranges, such as a missing tag, which also keeps end - 1 from wrapping below
    // zero. The skipped mark overrides whatever piece was asked for.
    auto add = [&](size_t begin, size_t end, Piece piece, int node) {
        if (end <= begin) return;
        if (node >= 0 && dim[static_cast<size_t>(node)]) piece = Piece::kSkipped;
        out.push_back(Highlight{Origin(s, begin), Origin(s, end - 1) + 1, piece});
    };
    for (size_t n = 0; n < s.nodes.size(); ++n) {
        const Node& node = s.nodes[n];
        const int i = static_cast<int>(n);
        add(node.tagBegin, node.open, node.element ? Piece::kTag : Piece::kKey, i);
        add(node.open, node.open + 1, Piece::kBrace, i);
        if (node.close != std::string::npos) add(node.close, node.close + 1, Piece::kBrace, i);
    }
    for (const Value& v : s.values)
        add(v.begin, v.end, IsInteger(s.f.text, v.begin, v.end) ? Piece::kNumber : Piece::kString,
            v.node);
    // Tags and braces were added node by node and the values after them, so text order has to be
    // restored here.
    std::sort(out.begin(), out.end(),
              [](const Highlight& a, const Highlight& b) { return a.start < b.start; });
    return out;
}

std::vector<Symbol> Outline(const std::string& text, const std::map<std::string, TagInfo>& tags) {
    const Structure s = Walk(text, tags);
    std::vector<Symbol> out;
    for (const Node& node : s.nodes) {
        // At most one node passes, since only the first entry at the top can be the root catalog.
        if (node.parent < 0 && node.element)
            out.push_back(SymbolOf(s, node, static_cast<int64_t>(text.size())));
    }
    return out;
}

std::vector<Block> Blocks(const std::string& text) {
    // Only the braces matter here, so no tags are needed. Nodes come in opening order, which puts
    // an outer block before those inside it.
    const Structure s = Walk(text, {});
    std::vector<Block> out;
    for (const Node& node : s.nodes) {
        if (node.close != std::string::npos)
            out.push_back(Block{Origin(s, node.open), Origin(s, node.close)});
    }
    return out;
}

std::vector<int64_t> EntryEnds(const std::string& text, const std::vector<int64_t>& offsets) {
    const Structure s = Walk(text, {});
    std::map<int64_t, int64_t> ends;
    for (const Node& node : s.nodes) {
        // Entries without a tag are left out. An offset must be exactly that of a tag's first byte
        // to be found; one inside the tag answers -1.
        if (node.tagBegin < node.open)
            ends[Origin(s, node.tagBegin)] =
                node.close == std::string::npos ? -1 : Origin(s, node.close) + 1;
    }
    std::vector<int64_t> out;
    for (int64_t offset : offsets) {
        auto it = ends.find(offset);
        out.push_back(it == ends.end() ? -1 : it->second);
    }
    return out;
}

bool FormatRange(const std::string& text, int64_t from, int64_t to, int64_t* start, int64_t* end,
                 std::string* replacement) {
    const Structure s = Walk(text, {});
    // The innermost closed block whose braces hold the range, and its nesting level.
    int holder = -1;
    for (size_t n = 0; n < s.nodes.size(); ++n) {
        const Node& node = s.nodes[n];
        // A range that begins on the opening brace is not inside the block, while one that ends at
        // the closing brace is.
        if (node.close != std::string::npos && Origin(s, node.open) < from &&
            to <= Origin(s, node.close))
            holder = static_cast<int>(n);  // later nodes lie inside earlier ones
    }
    // Counts the holder and all blocks around it: 0 at the top, 2 inside the elem of
    // cata{elem{...}}. The canonical form is asked for at this level.
    int depth = 0;
    for (int p = holder; p >= 0; p = s.nodes[static_cast<size_t>(p)].parent) ++depth;
    const Node* first = nullptr;
    const Node* last = nullptr;
    for (const Node& node : s.nodes) {
        if (node.parent != holder) continue;
        // An unclosed entry directly in the holder gives up the whole request, even when the range
        // does not reach it.
        if (node.close == std::string::npos) return false;
        // Touching at an edge counts: an entry that covers bytes 4 to 9 is taken for a range that
        // starts at 10, but not at 11.
        if (Origin(s, node.close) + 1 < from || Origin(s, node.tagBegin) > to) continue;
        if (!first) first = &node;
        last = &node;
    }
    // Up to here the results are untouched. Below they are filled in before the final test, so a
    // caller may use them only when the answer is true.
    if (!first || depth >= 32) return false;
    *start = Origin(s, first->tagBegin);
    *end = Origin(s, last->close) + 1;
    *replacement = CanonicalEntries(s.f.text, first->tagBegin, last->close + 1, depth);
    // Whole lines when the entries stand alone on theirs; else within the line.
    int64_t a = *start, b = *end;
    // For a{1} b{2} with only the second entry touched, a moves from 5 back to 4 and meets the
    // first entry's brace. The start then stays at 5 and the replacement loses its leading spaces.
    // At the start of a line the old indentation is replaced too.
    while (a > 0 &&
           (text[static_cast<size_t>(a - 1)] == ' ' || text[static_cast<size_t>(a - 1)] == '\t'))
        --a;
    const int64_t size = static_cast<int64_t>(text.size());
    while (b < size &&
           (text[static_cast<size_t>(b)] == ' ' || text[static_cast<size_t>(b)] == '\t'))
        ++b;
    if (a == 0 || text[static_cast<size_t>(a - 1)] == '\n' ||
        text[static_cast<size_t>(a - 1)] == '\r')
        *start = a;
    else replacement->erase(0, replacement->find_first_not_of(' '));
    // The old line end is taken into the range, with CR LF as one. If other text follows on the
    // line, the replacement gives up its last byte instead, so that text stays where it is.
    if (b < size && text[static_cast<size_t>(b)] == '\r' && b + 1 < size &&
        text[static_cast<size_t>(b + 1)] == '\n')
        *end = b + 2;
    else if (b < size &&
             (text[static_cast<size_t>(b)] == '\n' || text[static_cast<size_t>(b)] == '\r'))
        *end = b + 1;
    else if (b == size) *end = b;
    else if (!replacement->empty()) replacement->pop_back();
    // The form changes only whitespace: anything else (a quote at the edge, say) gives up.
    std::string changed = text;
    // Tried on a copy: the edit stands only if the changed text filters to the same bytes as
    // before.
    changed.replace(static_cast<size_t>(*start), static_cast<size_t>(*end - *start), *replacement);
    return FilterWhole(changed).text == s.f.text;
}

std::vector<Completion> CompleteAt(const std::string& text, int64_t offset,
                                   const std::map<std::string, TagInfo>& tags) {
    const Place p = Locate(text, offset);
    size_t entryStart = 0;
    std::vector<Frame> stack = Blocks(p.f.text, p.index, tags, &entryStart);
    // Inside a tag being written: only the bytes since the entry began belong to it.
    const std::string typed = p.f.text.substr(entryStart, p.index - entryStart);
    // A tag with a backslash in it gets no offers. Otherwise the typed bytes do not narrow the
    // list; all that fits the block is returned.
    if (typed.find('\\') != std::string::npos) return {};
    const Frame& here = stack.back();
    std::vector<Completion> items;
    switch (here.kind) {
        case Kind::kTop:
            // Once an entry is closed at the top, a further cata would not be the root, so nothing
            // is offered.
            if (here.entries == 0)
                items.push_back(Completion{"cata", kClass, "the root catalog", "", "1cata"});
            break;
        case Kind::kCatalog:
            // A derived catalog offers its own keys beside the elem block; a plain cata has the
            // elem block alone. Classes without an elem row of their own borrow that of cata,
            // which the key table must therefore hold.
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
        case Kind::kWidget: {
            // What the widget would skip here is left out: its own keys once one of the
            // element's came first (unless it reads them anywhere beside an elem block), the
            // element's once its elem block holds them.
            auto info = tags.find(here.tag);
            const bool ownFirst = info != tags.end() && info->second.ownKeysFirst;
            bool other = false, elemBlock = false;
            // Take a widget that reads its own keys first. After size, other is true and only the
            // element's keys are offered. After an elem block on a class with elemKey, it is the
            // reverse: just its own keys remain. Only entries opened before the place are known,
            // so a key further down in the block does not count.
            for (const std::string& key : here.keys) {
                const bool own = info != tags.end() && Has(info->second.ownKeys, key);
                elemBlock =
                    elemBlock || (key == "elem" && info != tags.end() && info->second.elemKey);
                other = other || (!own && key != "elem");
            }
            if (!ownFirst || elemBlock || !other) OwnKeys(here.tag, tags, &items);
            if (!elemBlock) ElementKeys(&items);
            break;
        }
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
    // A key the block holds already is not offered again (child tags may repeat).
    if (here.kind != Kind::kCatalog || !here.elemSeen) {
        // Matched by label against the tags opened before the place.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const Completion& c) { return Has(here.keys, c.label); }),
                    items.end());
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
    // Steps back when the offset is past the end, on a byte the filter dropped, or on a brace. In
    // size{ the offset 4 is the brace, so the e at 3 is used and the key still answers.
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
    // Starts at the entry's first byte, not at the cursor, so that a backslash before the cursor
    // is counted. If no brace comes, end reaches the text's length and the test below refuses it.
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
            // A widget's own row wins over the element's row for the same key.
            d = FindKeyDoc(here.tag, key);
            if (!d) d = FindKeyDoc("elem", key);
            break;
        case Kind::kCatalog:
            // After the elem block the tag names a child, which OtherHover describes.
            if (!here.elemSeen) {
                d = FindKeyDoc(here.tag, key);
                if (!d && key == "elem") d = FindKeyDoc("cata", "elem");
            }
            break;
        default:
            break;
    }
    // Set before it is known whether there is a hover text, so the range means something only when
    // the answer is true.
    out->start = p.f.origin[entryStart];
    out->end = p.f.origin[end - 1] + 1;
    if (d) {
        out->markdown = KeyHoverMarkdown(*d);
        return true;
    }
    return OtherHover(here, key, tags, &out->markdown);
}

}  // namespace kzd
