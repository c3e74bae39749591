/*
 * Rebuilds what a load did from the messages its reader answered. Replay repeats each message on a
 * model of the text, compares the two answers and keeps a stack of the open blocks. From that
 * stack come the warnings about skipped keys, with an edit that may mend them, and the check that
 * nested catalog names still fit the name path. Messages must arrive in the order the reader
 * answered them, because the model's offset is the sum of the earlier ones. After the load,
 * Finished serves a success, and Failure turns the last replayed call into an error text.
 */
#include "tracker.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "keys.h"

namespace kzd {
namespace {

// The reader's own sub-entry tables of READ_RECT and READ_POINT.
const KeyTableRow kRectKeys[] = {{"bott", 13}, {"left", 1}, {"righ", 9}, {"top", 5}};
const KeyTableRow kPointKeys[] = {{"x", 1}, {"y", 5}};

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Each item is quoted, so {"x", "y"} gives 'x', 'y'; an empty list gives an empty string.
std::string List(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Quoted(items[i]);
    return out;
}

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbours each count one; any distance of limit or more answers limit. Three rows of
// the table are kept, in one buffer reused from call to call: a load may ask once for every
// key it skips.
size_t Distance(const std::string& a, const std::string& b, size_t limit) {
    // The difference in length is a lower bound for the distance, so "a" against "abcd" with limit
    // 3 is settled here without a table. The larger size comes first because the sizes are
    // unsigned.
    const size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap >= limit) return limit;
    const size_t width = b.size() + 1;
    static std::vector<size_t> rows;
    // This may move the buffer, so the row pointers are taken only afterwards.
    rows.assign(3 * width, 0);
    size_t* before = &rows[0];    // row i - 2
    size_t* last = &rows[width];  // row i - 1
    size_t* row = &rows[2 * width];
    // Row 0 of the table: making the first j characters of b out of nothing takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
    size_t lastLeast = 0;
    for (size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        size_t least = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
            // The swap case: for "ab" and "ba" the last cell becomes before[0] + 1 = 1, where
            // substitutions alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
            least = std::min(least, row[j]);
        }
        // A later row's values come from this row, or (a swap) from the one before plus one:
        // when neither holds less than limit, no later one does.
        if (least >= limit && lastLeast >= limit) return limit;
        lastLeast = least;
        // The three rows rotate by pointer. The finished row becomes last, which is why the answer
        // is read from last after the loop; with an empty a that is still row 0.
        size_t* spare = before;
        before = last;
        last = row;
        row = spare;
    }
    return std::min(last[b.size()], limit);
}

// A key as it may be shown: at most 40 bytes, control bytes as \xNN.
std::string Printable(const std::string& key) {
    std::string out;
    // The limit counts bytes of the key, not of the output, where one control byte takes four
    // characters. Bytes from 0x80 up are copied unchanged.
    for (size_t i = 0; i < key.size() && i < 40; ++i) {
        // Where plain char is signed, a byte from 0x80 up would be negative and pass for a control
        // byte without this cast.
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (key.size() > 40) out += "...";
    return out;
}

// Finds tag in a table passed as a message's raw words; a null table has no rows, and the first of
// equal keys wins.
const KeyTableRow* Row(KZWord table, KZWord rows, const std::string& tag) {
    const KeyTableRow* t = reinterpret_cast<const KeyTableRow*>(table);
    if (!t || tag.size() > 11) return nullptr;
    for (KZWord r = 0; r < rows; ++r) {
        // A key that fills its whole field has no terminator, so the field's size bounds the
        // length.
        if (tag == std::string(t[r].key, strnlen(t[r].key, sizeof(t[r].key)))) return &t[r];
    }
    return nullptr;
}

}  // namespace

const std::vector<std::string>& ElementKeys() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const KeyDoc* d : KeyDocsOf("elem")) k.push_back(d->key);
        return k;
    }();
    return keys;
}

std::string Closest(const std::string& key, const std::vector<std::string>& known,
                    const std::vector<std::string>& more) {
    std::string best;
    // Starting at 3 admits at most two changes. Each better match lowers the limit, so Distance
    // can give up sooner on the rest, and an equally close later key does not replace the first.
    size_t bestDistance = 3;
    for (const std::vector<std::string>* list : {&known, &more}) {
        for (const std::string& k : *list) {
            const size_t d = Distance(key, k, bestDistance);
            // The second test refuses a suggestion that would change the entire key: for "x", only
            // an exact match with distance 0 passes. An exact match is returned as the key itself,
            // which Skipped relies on.
            if (d < bestDistance && d < key.size()) {
                best = k;
                bestDistance = d;
            }
        }
    }
    return best;
}

LoadTracker::LoadTracker(std::string file, std::map<std::string, TagInfo> tags)
    : model_(std::move(file)), tags_(std::move(tags)) {}

// Only zero against non-zero is compared, so an answer of 7 agrees with a model's 1. The first
// disagreement is kept, because the offsets after it come from a model that has already left the
// reader's path.
void LoadTracker::Check(const char* what, KZWord result, int32_t model) {
    if ((result != 0) == (model != 0) || !lost_.empty()) return;
    char text[160];
    snprintf(text, sizeof(text), "%s at offset %lld: the reader answered %ld, the model %d", what,
             static_cast<long long>(last_.start), static_cast<long>(result),
             static_cast<int>(model));
    lost_ = text;
}

// Turns an entry the loader skipped into a warning about the innermost open block. Nothing is
// reported outside a block, or for a tag whose keys are not known.
void LoadTracker::Skipped(const std::string& key, int64_t at) {
    if (blocks_.empty()) return;
    const std::string& tag = blocks_.back().tag;
    const bool hadElem = blocks_.back().hadElem;
    auto it = tags_.find(tag);
    if (it == tags_.end() || !it->second.keysKnown) return;
    const TagInfo& info = it->second;
    const bool own = std::find(info.ownKeys.begin(), info.ownKeys.end(), key) != info.ownKeys.end();
    // A reference, so that setting it below also marks the block for the entries that follow.
    std::string& firstOther = blocks_.back().firstOther;
    // The host's class reads it, wherever it stands, or before the block's first other key,
    // where it hands the rest of the block to the element.
    if (own && (!info.ownKeysFirst || hadElem || firstOther.empty())) return;
    Finding finding{at, ""};
    finding.skipped = true;
    finding.key = key;
    std::string message;
    if (own) {
        finding.fix = Finding::kMoveFirst;
        finding.target = blocks_.back().body;
        const std::vector<std::string>& element = ElementKeys();
        const bool afterElement =
            std::find(element.begin(), element.end(), firstOther) != element.end();
        message = "warning: " + Quoted(Printable(key)) + " comes after " +
                  (afterElement ? std::string("the element's keys")
                                : Quoted(Printable(firstOther)) + ", where " + tag +
                                      " hands its block to the element") +
                  ", so " + tag + " never reads it (skipped); " + tag + " reads its own keys (" +
                  List(info.ownKeys) + ") before the element's" +
                  (info.elemKey ? ", or anywhere beside an 'elem { }' block" : "");
    } else {
        // A skipped foreign key also counts as the block's first other key, so an own key after it
        // is reported as too late when ownKeysFirst holds and there is no elem block.
        if (firstOther.empty()) firstOther = key;
        // The key is not one of the class's own here, so an exact match can only be an element
        // key. Those are searched first and win a tie with an own key.
        const std::string closest = Closest(key, ElementKeys(), info.ownKeys);
        if (closest == key && hadElem) {
            // A key the block knows, in the wrong place: beside its elem block a widget reads
            // only its own keys.
            message = "warning: " + Quoted(Printable(key)) + " is not read by " + tag +
                      " here (skipped): beside its 'elem { }' block " + tag +
                      " reads only its own keys (" + List(info.ownKeys) +
                      "); the element's keys go inside that block";
            finding.fix = Finding::kMoveInto;
            // Still -1 if the end of the elem block was not seen; the fix is then dropped below.
            finding.target = blocks_.back().elemClose;
        } else if (closest == key) {
            message = "warning: " + Quoted(Printable(key)) + " is not read by " + tag +
                      " at this place (skipped)";
        } else {
            message =
                "warning: " + Quoted(Printable(key)) + " is not read by " + tag + " (skipped)";
            // An empty answer means that no key is close enough, and the warning stands without a
            // suggestion.
            if (!closest.empty()) {
                message += "; did you mean " + Quoted(closest) + "?";
                finding.fix = Finding::kRename;
                finding.replacement = closest;
            }
        }
    }
    // A move needs to know where to.
    if (finding.fix != Finding::kRename && finding.target < 0) finding.fix = Finding::kNoFix;
    finding.message = message;
    warnings_.push_back(finding);
}

void LoadTracker::Replay(uint32_t selector, KZWord a, KZWord b, KZWord result) {
    // Starts from a blank record, so Failure never sees a tag or key left over from an earlier
    // call. The start offset has to be taken before the model moves.
    last_ = Call();
    last_.selector = selector;
    last_.a = a;
    last_.result = result;
    last_.start = model_.Offset();
    // A read without somewhere to put its result answers 0 before it looks at the text, so it
    // looks ahead nothing either.
    const bool noTarget =
        (selector == READ_PEEK || selector == READ_TAG || selector == READ_STRING ||
         selector == READ_INT || selector == READ_LOOKUP || selector == READ_LOOKUP_ROW) &&
        (b == 0 || (selector != READ_INT && a <= 0));
    if (noTarget || (selector == READ_WSTRING && b == 0 && a > 0)) {
        Check("a read without a target", result, 0);
        // The model must not move here, or every later offset would be wrong.
        last_.end = last_.start;
        return;
    }
    switch (selector) {
        case READ_OPEN:
            Check("READ_OPEN", result, model_.Open());
            break;
        case READ_SKIP:
            Check("READ_SKIP", result, model_.Skip(static_cast<int32_t>(a)));
            break;
        case READ_SKIP_BLOCK: {
            // The tag is stored even when the skip fails, since Failure names the entry that was
            // not closed; the warning needs a skip that succeeded.
            const int32_t m = model_.SkipBlock(&last_.tag);
            Check("READ_SKIP_BLOCK", result, m);
            if (m) Skipped(last_.tag, last_.start);
            break;
        }
        case READ_PEEK:
            // Repeated for its effect on the model; the answer is not compared.
            model_.Peek(static_cast<int32_t>(a));
            break;
        case READ_AT_END: {
            const int32_t m = model_.AtEnd();
            Check("READ_AT_END", result, m);
            // Only an answer of true closes a block; otherwise more entries follow and the stack
            // stays as it is.
            if (!m || blocks_.empty()) break;
            // What the parent needs from an elem block is handed over before the pop, while the
            // parent still stands at size() - 2.
            if (blocks_.back().catalogElem && blocks_.size() >= 2) CatalogNamed(blocks_.size() - 2);
            if (blocks_.back().widgetElem && blocks_.size() >= 2)
                blocks_[blocks_.size() - 2].elemClose = last_.start;
            // paths_ holds one entry for each open catalog, so it shrinks together with the
            // catalog's block.
            if (blocks_.back().catalog && !paths_.empty()) paths_.pop_back();
            blocks_.pop_back();
            break;
        }
        case READ_TAG: {
            const int32_t m = model_.Tag(static_cast<int32_t>(a), &last_.tag);
            Check("READ_TAG", result, m);
            if (!m) break;
            // Noted before the flag is cleared below, so that Failure can still tell that an elem
            // block was due.
            last_.elemExpected = expectElem_;
            blocks_.push_back(NewBlock(last_.tag, last_.start));
            blocks_.back().body = model_.Offset();
            // A catalog's tag raises expectElem_, and the next tag read clears it whatever it is,
            // so just that one tag can be taken for the catalog's own elem block.
            if (expectElem_) {
                expectElem_ = false;
                blocks_.back().catalogElem = last_.tag == "elem";
            } else {
                auto it = tags_.find(last_.tag);
                expectElem_ = it != tags_.end() && it->second.catalog;
                blocks_.back().catalog = expectElem_;
                // A placeholder until CatalogNamed computes the length at the end of the elem
                // block.
                if (expectElem_) paths_.push_back(-1);
            }
            break;
        }
        case READ_LOOKUP:
        case READ_LOOKUP_ROW: {
            std::string tag;
            if (b && a > 0 && !blocks_.empty()) {
                const KeyTableRow* t = reinterpret_cast<const KeyTableRow*>(b);
                std::vector<std::string> keys;
                for (KZWord r = 0; r < a; ++r)
                    keys.emplace_back(t[r].key, strnlen(t[r].key, sizeof(t[r].key)));
                // The set keeps a table once, however many lookups in blocks of this tag search
                // it.
                keyTables_[blocks_.back().tag].insert(keys);
            }
            const bool found = model_.Tag(12, &tag, false) != 0;
            const KeyTableRow* row = found ? Row(b, a, tag) : nullptr;
            // READ_LOOKUP answers the row's value, so a row with value 0 looks like no match,
            // while READ_LOOKUP_ROW counts any row found.
            const bool matches = row && (selector == READ_LOOKUP_ROW || row->value != 0);
            Check("READ_LOOKUP", result, matches);
            last_.tag = tag;
            if (matches) {
                // Only a match moves past the key and the one byte after it, 5 bytes for "left".
                // Without a match the entry stays in place for a following skip.
                model_.Skip(static_cast<int32_t>(tag.size()) + 1);
                // Kept across calls: the value is read by a later message, which does not carry
                // the key.
                lastKey_ = tag;
                if (blocks_.empty()) break;
                auto it = tags_.find(blocks_.back().tag);
                const bool elemKey = it != tags_.end() && it->second.elemKey && tag == "elem";
                // A widget's "elem" key opens the block of its element attributes.
                if (elemKey) {
                    // Must come before the push, after which back() is the new elem block and no
                    // longer the widget's.
                    blocks_.back().hadElem = true;
                    blocks_.push_back(NewBlock("elem", last_.start));
                    blocks_.back().widgetElem = true;
                    blocks_.back().body = model_.Offset();
                } else if (it != tags_.end() && blocks_.back().firstOther.empty() &&
                           std::find(it->second.ownKeys.begin(), it->second.ownKeys.end(), tag) ==
                               it->second.ownKeys.end()) {
                    // From this key on, a class with ownKeysFirst no longer reads its own keys in
                    // this block.
                    blocks_.back().firstOther = tag;
                }
            }
            break;
        }
        case READ_STRING: {
            std::string text;
            const int32_t m = model_.String(static_cast<int32_t>(a), &text);
            Check("READ_STRING", result, m);
            // The name stands in the elem block but belongs to the catalog around it, one place
            // down the stack, where CatalogNamed looks for it.
            if (m && lastKey_ == "name" && !blocks_.empty() && blocks_.back().catalogElem &&
                blocks_.size() >= 2)
                blocks_[blocks_.size() - 2].name = text;
            break;
        }
        case READ_WSTRING: {
            // The string is consumed even when the conversion then answers 0.
            const int32_t m = model_.String(1024);
            // An answer of 0 may come from the conversion alone, so it says nothing about the
            // model and is not compared.
            if (result) Check("READ_WSTRING", result, m);
            break;
        }
        case READ_INT:
            Check("READ_INT", result, model_.Int());
            break;
        case READ_RECT:
        case READ_POINT:
            if (b) {
                const bool rect = selector == READ_RECT;
                // On failure the model reports whether it stopped at a sub-key or at that key's
                // integer, which Failure words differently.
                const int32_t m = model_.IntBlock(rect ? kRectKeys : kPointKeys, rect ? 4 : 2,
                                                  &last_.failedAtKey, &last_.key);
                Check(rect ? "READ_RECT" : "READ_POINT", result, m);
            }
            break;
        default:
            break;
    }
    last_.end = model_.Offset();
}

void LoadTracker::Finished() {
    // The model stands where the reader stopped; a kept byte after it is text nobody reads.
    const int64_t at = model_.Offset();
    // The size is cast to signed to match the offset; a model that stands at the end of the file
    // gives no warning.
    if (at < static_cast<int64_t>(model_.file().size()))
        warnings_.push_back(Finding{
            at, "warning: the layout ended at the '}' before this: what follows is not read"});
}

// The catalog at blocks_[catalog] has read its elem block: its children's name path is its
// parent's with "cata_" (directly in the root) or "~cata_" and its name added, and the path
// with its terminator must fit the load context's 1024 bytes.
void LoadTracker::CatalogNamed(size_t catalog) {
    if (!blocks_[catalog].catalog || paths_.empty()) return;
    int64_t parent = -1;
    int32_t depth = 0;
    // Counts the catalogs around this one, so the root itself has depth 0.
    for (size_t i = 0; i < catalog; ++i) depth += blocks_[i].catalog ? 1 : 0;
    if (paths_.size() >= 2) parent = paths_[paths_.size() - 2];
    // The root adds nothing. A catalog "menu" directly in it gives 0 + 5 + 4 = 9, and "item"
    // inside that gives 9 + 6 + 4 = 19.
    const int64_t length = parent < 0 ? 0
                                      : parent + (parent == 0 ? 5 : 6) +
                                            static_cast<int64_t>(blocks_[catalog].name.size());
    paths_.back() = length;
    // A length of 1023 just fits with its terminator, and 1024 does not. The first catalog that
    // fails is kept, as those nested in it would only repeat the error.
    if (length + 1 <= static_cast<int64_t>(sizeof(LoadContext{}.name)) ||
        !pathFailure_.message.empty())
        return;
    pathFailure_ = Finding{
        blocks_[catalog].start,
        "error: the name path does not fit here: with this catalog, nested " +
            std::to_string(depth) + " deep below the root, it would be " + std::to_string(length) +
            " bytes, and it holds at most 1023 (shorter catalog names, or fewer levels)"};
}

Finding LoadTracker::Failure() const {
    // A path that does not fit takes precedence over whatever call happened to be the last.
    if (!pathFailure_.message.empty()) return pathFailure_;
    // The cases below read the last replayed call: a result of 0 means the read itself failed, and
    // any other result means the loader stopped after a read that worked.
    const Call& c = last_;
    const std::string key = Quoted(lastKey_);
    std::vector<std::string> known;
    for (const auto& entry : tags_) {
        known.push_back(entry.first);
    }
    switch (c.selector) {
        case 0:
            return Finding{0, "error: the loader could not open the file"};
        case READ_OPEN:
            return Finding{
                0, "error: the file is empty: expected 'cata {' (a layout is one catalog entry)"};
        case READ_TAG:
            // A tag read with a limit of 1024 is taken as the one for the layout's outermost
            // entry.
            if (c.a == 1024) {
                if (!c.result)
                    return Finding{
                        c.start,
                        "error: expected a tag and '{': a layout is one entry, 'cata { ... }'"};
                return Finding{c.start, "error: expected 'cata' as the first tag, found " +
                                            Quoted(Printable(c.tag))};
            }
            // Tested before the unknown class below, because both cases have a tag that was read
            // successfully.
            if (c.result && c.elemExpected)
                return Finding{c.start,
                               "error: expected 'elem {' (a catalog's block starts with its own "
                               "attributes), found " +
                                   Quoted(Printable(c.tag))};
            if (c.result)
                return Finding{c.start, "error: no class is registered for the tag " +
                                            Quoted(Printable(c.tag)) + " (known: " + List(known) +
                                            "; name others with --tag)"};
            // A failed tag read leaves Replay before elemExpected is noted and before expectElem_
            // is cleared, so the member still tells that the elem block was due.
            if (c.elemExpected || expectElem_)
                return Finding{
                    c.start,
                    "error: expected 'elem {' (a catalog's block starts with its own attributes)"};
            return Finding{
                c.start,
                "error: expected a child's tag of at most 4 characters and '{', or the '}' "
                "closing " +
                    (blocks_.empty() ? std::string("the block") : Quoted(blocks_.back().tag))};
        case READ_STRING:
        case READ_WSTRING: {
            char text[160];
            // The limit includes the terminator, so a limit of 32 is reported as at most 31 bytes.
            snprintf(text, sizeof(text),
                     "error: expected a string of at most %ld bytes and '}' for ",
                     static_cast<long>(c.selector == READ_STRING ? c.a - 1 : 1023));
            return Finding{c.start, text + key};
        }
        case READ_INT:
            return Finding{c.start, "error: expected an integer and '}' for " + key};
        case READ_RECT:
        case READ_POINT: {
            const std::vector<std::string> sub =
                c.selector == READ_RECT ? std::vector<std::string>{"left", "top", "righ", "bott"}
                                        : std::vector<std::string>{"x", "y"};
            // Both messages point at the end offset, where the model stopped inside the block, and
            // not at the block's start.
            if (c.failedAtKey)
                return Finding{c.end, "error: expected one of " + List(sub) + " or '}' in " + key};
            return Finding{
                c.end, "error: expected an integer and '}' for " + Quoted(c.key) + " in " + key};
        }
        case READ_SKIP_BLOCK:
            // Without a tag or any movement there was no entry to skip, so the enclosing block is
            // the one left open; otherwise the entry itself is.
            if (c.tag.empty() || c.end == c.start)
                return Finding{c.start, "error: the file ends here: expected '}' closing " +
                                            (blocks_.empty() ? std::string("the layout")
                                                             : Quoted(blocks_.back().tag))};
            return Finding{c.start, "error: the file ends inside this entry: " +
                                        Quoted(Printable(c.tag)) + " has no closing '}'"};
        // Reached when the last call has no case of its own, such as a lookup or READ_AT_END.
        default:
            return Finding{c.start, "error: the load stopped here"};
    }
}

}  // namespace kzd
