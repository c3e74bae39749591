/*
 * Keeps the reference texts of the layout keys in one constant table and serves them as rows or as
 * Markdown. KeyDocsOf and FindKeyDoc pick rows out of it by exact names and hand back pointers
 * into the table, not copies; KeyTableMarkdown builds on KeyDocsOf, while KeyHoverMarkdown formats
 * a single row that its caller has already found. The rows of a block must stand together, because
 * KeyDocBlocks tells blocks apart only by a change of name from one row to the next. Nothing here
 * changes the table after it is built, so the lookups can be called in any order and as often as
 * needed.
 */
#include "keys.h"

namespace kzd {
namespace {

// A macro and not a constant, because rows add their own ending by placing a string literal right
// after it, and the compiler joins only literals. The row for sbar's page writes
// KZD_INTEGER_LIMITS "; at least 1", which gives one text ending in "the nearest 32-bit value; at
// least 1". The shared text therefore ends without punctuation, and an addition brings its own ";
// " in front. An edit here changes the limits of every row that uses it, so a rule for one key
// belongs in that key's row.
#define KZD_INTEGER_LIMITS                                                                    \
    "an optional `-` and decimal digits; the number and its `}` within 32 bytes; beyond the " \
    "32-bit range, the nearest 32-bit value"
// Both arguments must be string literals, as they are joined with the pieces around them. The x
// and y between backquotes lie inside literals, where the preprocessor replaces nothing, so they
// stay the entry names; only the bare x and y are replaced. For orig, called with "left" and
// "top", the text starts "entries `x` (left) and `y` (top), integers, in any order"; for size the
// words in brackets are width and height.
#define KZD_POINT_LIMITS(x, y)                                                 \
    "entries `x` (" x ") and `y` (" y                                          \
    "), integers, in any order; an entry left out keeps its value; any other " \
    "entry fails the load"
// The type shown for each elem row, kept in one place so that the rows cannot drift apart. It is
// only a text for the reader: no lookup follows it from a widget's elem row to the keys inside.
// Those are the rows whose block is "elem", which a caller asks for by that name.
#define KZD_ELEM_BLOCK_TYPE "block of the element's keys"

// ORDER: grouped by block as the page shows them; keys sorted within a block.
const std::vector<KeyDoc> kDocs = {
    // The element's attributes: a plain element's block, a catalog's "elem" block, a sample
    // widget's block after its own keys.
    {"elem", "abbr", "integer", "0",
     "A number kept for widget classes, which read it with `ELEM_GET_ABBR`; the library does "
     "nothing else with it.",
     KZD_INTEGER_LIMITS},
    {"elem", "bind", "rectangle", "all off",
     "Anchors to the container's edges, used when the tree is fitted: with `righ` (or `bott`) the "
     "element keeps its scaled distance to that edge, with `left` and `righ` (or `top` and `bott`) "
     "it stretches between both.",
     "entries `left`, `top`, `righ`, `bott`, integers, in any order; an entry left out is off "
     "(every `bind` sets all four); any other entry fails the load"},
    {"elem", "chst", "integer", "0",
     "Sets the reader's charset flag (1 for nonzero, 0 for zero) from here to the end of the file; "
     "host classes may read it with `READ_GET_CHARSET`, the library does not.",
     KZD_INTEGER_LIMITS},
    {"elem", "enab", "integer", "1",
     "The enable switch: 2 enabled, 1 enabled when its container is, 0 disabled (stays so when the "
     "container is enabled).",
     KZD_INTEGER_LIMITS "; any other number is kept as it is and counts as disabled"},
    {"elem", "halg", "integer", "0",
     "Where a width limited by `maxr` sits in the stretched span: 1 at its left, 2 at its right, "
     "anything else centred.",
     KZD_INTEGER_LIMITS},
    {"elem", "lnbk", "integer", "0",
     "A number kept for widget classes, which read it with `ELEM_GET_LNBK`; the library does "
     "nothing else with it.",
     KZD_INTEGER_LIMITS},
    {"elem", "maxr", "integer", "0",
     "For an element anchored left and right: the most its width may stretch, in percent of its "
     "height's stretch; 0 sets no limit.",
     KZD_INTEGER_LIMITS},
    {"elem", "name", "string", "empty",
     "The element's name: callbacks are bound by it and `CATA_FIND` looks for it, byte for byte, "
     "letter case counting; a catalog's name is also part of the name path.",
     "at most 255 bytes after unescaping, the text and its `}` within 1023 bytes; longer fails the "
     "load"},
    {"elem", "orig", "point", "x 0, y 0",
     "The design position, relative to the container's top left corner.",
     KZD_POINT_LIMITS("left", "top")},
    {"elem", "size", "point", "x 0, y 0", "The design size.", KZD_POINT_LIMITS("width", "height")},
    {"elem", "unic", "integer", "0",
     "From here to the end of the file, wide strings that host classes read (`READ_WSTRING`) "
     "decode as UTF-8 when nonzero, in the ANSI code page when 0.",
     KZD_INTEGER_LIMITS},
    {"elem", "visi", "integer", "1",
     "The visibility switch: 2 shown, 1 shown when its container is, 0 hidden (stays so when the "
     "container is shown).",
     KZD_INTEGER_LIMITS "; any other number is kept as it is and counts as hidden"},
    // The catalog's block: its own attributes first, then its children.
    {"cata", "elem", KZD_ELEM_BLOCK_TYPE, "required",
     "The catalog's own attributes; the children's blocks follow it.",
     "must be the block's first entry, or the load fails; a later `elem { }` is a child, a plain "
     "element"},
    // The widget library's widgets.
    {"butn", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"butn", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"butn", "role", "word", "none",
     "The button's keyboard role: default (Enter presses it; drawn with the default-frame "
     "colour), cancel (Escape presses it) or none.",
     "any other word fails the load"},
    {"butn", "tab", "integer", "0",
     "The widget's place in the Tab order: 0 in the layout's order, n > 0 before those, by n; "
     "-1 out of the order (a click still focuses it).",
     KZD_INTEGER_LIMITS "; below -1 counts as -1"},
    {"butn", "text", "string", "empty",
     "The caption, drawn centred; an & marks the next character as the access key (Alt with it "
     "presses the button), && is an &.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"chkb", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"chkb", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"chkb", "tab", "integer", "0",
     "The widget's place in the Tab order: 0 in the layout's order, n > 0 before those, by n; "
     "-1 out of the order (a click still focuses it).",
     KZD_INTEGER_LIMITS "; below -1 counts as -1"},
    {"chkb", "text", "string", "empty",
     "The caption beside the box; an & marks the access key (Alt with it ticks the box), && is "
     "an &.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"chkb", "tick", "integer", "0", "Nonzero: the box starts ticked.", KZD_INTEGER_LIMITS},
    {"drop", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"drop", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"drop", "item", "string", "none",
     "One item of the list, in order: the entry may be repeated, once per item.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"drop", "value", "integer", "0",
     "The item chosen at first, counted from 0; -1 or an index past the items: none.",
     KZD_INTEGER_LIMITS},
    {"imag", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"imag", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"imag", "file", "string", "none",
     "The picture: an uncompressed 24- or 32-bit BMP file, relative to the layout's folder unless "
     "absolute; scaled to the element.",
     "a missing file or one that is not such a BMP picture fails the load"},
    {"edit", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"edit", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"edit", "max", "integer", "0",
     "The most characters the user may type or paste; 0 for no limit.",
     KZD_INTEGER_LIMITS "; a negative number fails the load"},
    {"edit", "password", "integer", "0",
     "Nonzero: the field shows bullets and its text is never copied or cut.", KZD_INTEGER_LIMITS},
    {"edit", "tab", "integer", "0",
     "The widget's place in the Tab order: 0 in the layout's order, n > 0 before those, by n; "
     "-1 out of the order (a click still focuses it).",
     KZD_INTEGER_LIMITS "; below -1 counts as -1"},
    {"edit", "text", "string", "empty", "The text the field starts with.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"labl", "align", "word", "left",
     "Where the text stands: left, centre (or center) or right; text that does not fit ends "
     "with an ellipsis.",
     "any other word fails the load"},
    {"labl", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"labl", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"labl", "text", "string", "empty",
     "The text, drawn as align says; an & marks the access key, which focuses the widget that "
     "follows the label in the Tab order, && is an &.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"list", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"list", "elem", KZD_ELEM_BLOCK_TYPE, "required",
     "The list's own attributes: the list is a catalog, and its rows (child blocks) follow this "
     "block.",
     "after the list's own keys, before its rows; without it the load fails"},
    {"list", "step", "integer", "20",
     "The row pitch in design units: scrolling by one row moves the rows by this much.",
     KZD_INTEGER_LIMITS "; kept within 1 to 10000"},
    {"list", "tab", "integer", "0",
     "The widget's place in the Tab order: 0 in the layout's order, n > 0 before those, by n; "
     "-1 out of the order (a click still focuses it).",
     KZD_INTEGER_LIMITS "; below -1 counts as -1"},

    {"panl", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own; a panel with one is in the accessible tree.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"panl", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, every other entry of the panel's "
     "block is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"prog", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"prog", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"prog", "max", "integer", "100", "The value of a full bar.", KZD_INTEGER_LIMITS "; at least min + 1"},
    {"prog", "min", "integer", "0", "The value of an empty bar.", KZD_INTEGER_LIMITS},
    {"prog", "value", "integer", "min", "How far the bar is filled.", "kept within min to max"},
    {"rdio", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"rdio", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"rdio", "text", "string", "empty", "The caption beside the button.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"rdio", "tick", "integer", "0",
     "Nonzero: chosen at first (the first such radio of a group, unless the group says value).",
     KZD_INTEGER_LIMITS},
    {"rgrp", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"rgrp", "elem", KZD_ELEM_BLOCK_TYPE, "required",
     "The group's own attributes: the group is a catalog, and its radios (child blocks) follow "
     "this block.",
     "after the group's own keys, before its children; without it the load fails"},
    {"rgrp", "value", "integer", "none",
     "The radio chosen at first, counted among the group's rdio children from 0; -1: none.",
     "an index past the radios chooses none"},
    {"rows", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"rows", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"rows", "multi", "integer", "0", "Nonzero: a click toggles a row, so many may be selected.",
     KZD_INTEGER_LIMITS},
    {"rows", "step", "integer", "20", "The row pitch in design units.",
     KZD_INTEGER_LIMITS "; kept within 1 to 10000"},
    {"scrl", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"scrl", "elem", KZD_ELEM_BLOCK_TYPE, "required",
     "The panel's own attributes: the panel is a catalog, and its children (child blocks) "
     "follow this block.",
     "after the panel's own keys, before its children; without it the load fails"},
    {"scrl", "step", "integer", "20",
     "How far one notch of the wheel scrolls, in design units.",
     KZD_INTEGER_LIMITS "; kept within 1 to 10000"},
    {"sbar", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"sbar", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"sbar", "for", "string", "none",
     "The name of a list, rows widget or scroll panel of the same tree: the bar scrolls it and "
     "follows it, its range what can scroll away, its page what is in view (rows of a list, "
     "design units of a panel).",
     "at most 1023 bytes; a name that finds no list leaves the bar on its own"},
    {"sbar", "max", "integer", "100", "The value with the thumb at the end.", KZD_INTEGER_LIMITS},
    {"sbar", "min", "integer", "0", "The value with the thumb at the start.", KZD_INTEGER_LIMITS},
    {"sbar", "page", "integer", "1",
     "The part of the range in view: the thumb's share of the track, and how far a press on the "
     "track moves.",
     KZD_INTEGER_LIMITS "; at least 1"},
    {"sbar", "value", "integer", "min", "The value at first.", "kept within min to max"},
    {"sldr", "description", "string", "empty",
     "What assistive technology is told of the widget: its description, and the name of a "
     "widget without text of its own.",
     "at most 1023 bytes after unescaping; longer fails the load"},
    {"sldr", "elem", KZD_ELEM_BLOCK_TYPE, "none",
     "The element's attributes in a block of their own; with it, the widget's keys may stand "
     "anywhere in its block and every other entry is skipped.",
     "a second `elem` block is read too: a key in both takes the later value"},
    {"sldr", "max", "integer", "100", "The value at the right end.", KZD_INTEGER_LIMITS "; at least min + 1"},
    {"sldr", "min", "integer", "0", "The value at the left end.", KZD_INTEGER_LIMITS},
    {"sldr", "step", "integer", "20 (1 when the range is shorter)",
     "How far a press on the track beside the thumb moves the value.", KZD_INTEGER_LIMITS},
    {"sldr", "value", "integer", "min", "The value at first.", "kept within min to max"},
};

}  // namespace

// Hands out the table itself, in its written order, without a copy; references and pointers to its
// rows stay good until the program ends. The table is filled while this file's globals are
// initialised, and C++ does not fix that order between source files, so the initialiser of a
// global elsewhere must not call this or the lookups below.
const std::vector<KeyDoc>& KeyDocs() { return kDocs; }

// Goes through the whole table and collects the rows of one block in table order, which is the
// order of the keys on the page. For "cata" that is the single row elem; for "panl" it is
// description and then elem. A block the table does not know gives an empty vector, not an error.
// Only the keys listed under the block itself come back: the attributes a widget takes in its elem
// block are not added.
std::vector<const KeyDoc*> KeyDocsOf(const std::string& block) {
    std::vector<const KeyDoc*> rows;
    // The loop variable has to be a reference: the address of a copy would be left dangling as
    // soon as the next row came up.
    for (const KeyDoc& d : kDocs) {
        // With a std::string on the left this compares the characters, not addresses; letter case
        // counts, and the start of a name does not match.
        if (block == d.block) rows.push_back(&d);
    }
    return rows;
}

// Returns the row for a key within a block, or null when the pair is not in the table, so a caller
// checks the result before passing it on to KeyHoverMarkdown, which takes a reference. There is no
// fallback from a widget's block to the element's attributes: "butn" with "name" gives null,
// although "elem" with "name" has a row. A caller that wants both asks twice.
const KeyDoc* FindKeyDoc(const std::string& block, const std::string& key) {
    for (const KeyDoc& d : kDocs) {
        // Both names have to match, since the same key stands in several blocks with different
        // texts: max is 100 by default in prog but 0, for no limit, in edit. The table has one row
        // for a pair; were there a second, this would hide it, while KeyDocsOf would still list
        // both.
        if (block == d.block && key == d.key) return &d;
    }
    return nullptr;
}

// Lists each block's name once, in the order in which the blocks first appear in the table: elem,
// cata, butn and so on down to sldr. The names are copies, which the caller may keep or change.
std::vector<std::string> KeyDocBlocks() {
    std::vector<std::string> blocks;
    for (const KeyDoc& d : kDocs) {
        // Only the last name is compared, which is enough while a block's rows are adjacent: the
        // first elem row adds "elem", the other elem rows find it at the back and add nothing, and
        // the cata row then adds "cata". A row placed apart from its block would make that block's
        // name appear twice. The test for empty comes first because back() on an empty vector is
        // undefined.
        if (blocks.empty() || blocks.back() != d.block) blocks.push_back(d.block);
    }
    return blocks;
}

// Builds the Markdown table of one block, one line for each row that KeyDocsOf finds. The texts go
// into the cells as they are, with no escaping, so a text in the table must hold neither a
// vertical bar, which would start another cell, nor a line end, which would cut the row in two.
// Backquotes in them are meant to work as Markdown. A block the table does not know gives the two
// heading lines alone.
std::string KeyTableMarkdown(const std::string& block) {
    // The second line is what makes Markdown take this as a table, and it needs as many cells as
    // the first; a new column has to be added to both and to the row below.
    std::string out = "| Key | Type | Default | Effect | Limits |\n|---|---|---|---|---|\n";
    // The vector returned here lives until the loop ends, and its pointers lead into the constant
    // table, so no row is copied.
    for (const KeyDoc* d : KeyDocsOf(block)) {
        // The first piece is made a std::string so that each + joins text; two plain character
        // pointers could not be added. For size in block elem the line starts "| `size` | point |
        // x 0, y 0 | The design size. |" and goes on with the limits.
        out += std::string("| `") + d->key + "` | " + d->type + " | " + d->defaultValue + " | " +
               d->meaning + " | " + d->limits + " |\n";
    }
    // The text ends with the last row's line end and no blank line. A caller that puts a paragraph
    // after it adds one, or Markdown would take the paragraph for another row.
    return out;
}

// Formats one row as three paragraphs: the key with its type and default, the effect, and the
// limits. For tick of chkb the first reads "**tick** (integer, default 0)" and the second
// "Nonzero: the box starts ticked." The block is not named in the text, so a caller for whom it
// matters has to show it itself.
std::string KeyHoverMarkdown(const KeyDoc& d) {
    // The full stop after the limits is added here, so the limits in the table end without one,
    // while each meaning brings its own; a row written otherwise would show two stops or none. The
    // doubled line ends are needed because Markdown runs lines parted by a single one together.
    return std::string("**") + d.key + "** (" + d.type + ", default " + d.defaultValue + ")\n\n" +
           d.meaning + "\n\nLimits: " + d.limits + ".";
}

}  // namespace kzd
