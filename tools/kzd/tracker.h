// Follows a load as it happens: every message the loader sends to its reader is replayed on a
// ReaderModel, so that the tool knows where in the file each read stood, which block it was
// in and what it was looking for. Built by the load commands; installed for one load at a time.
#pragma once

#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "reader_model.h"

namespace kzd {

// What the tool knows of a block tag: whether it is a catalog, and its own keys (a null list:
// its keys are not known, so none is reported as skipped).
struct TagInfo {
    bool catalog = false;
    bool keysKnown = true;
    bool ownKeysFirst = false;  // a sample widget: its own keys count only before the element's,
    bool elemKey = false;       // unless it reads an "elem" key with the element's attributes
    std::vector<std::string> ownKeys;
};

struct Finding {
    Finding(int64_t at = 0, std::string text = "") : offset(at), message(std::move(text)) {}
    int64_t offset;
    std::string message;
    // For a skipped entry (which starts at offset): how an editor may mend it.
    enum Fix { kNoFix, kRename, kMoveFirst, kMoveInto };
    bool skipped = false;
    Fix fix = kNoFix;
    std::string key;          // the entry's key as the loader read it
    std::string replacement;  // kRename: the key it is a small edit away from
    // kMoveFirst: the start of its block's first entry (a widget's own key read only there);
    // kMoveInto: the closing brace of the widget's elem block, inside which it is read.
    int64_t target = -1;
};

class LoadTracker {
public:
    LoadTracker(std::string file, std::map<std::string, TagInfo> tags);

    // One top-level message to the reader and its answer, after the reader answered it.
    void Replay(uint32_t selector, KZWord a, KZWord b, KZWord result);
    // After a failed load: where it stopped and what was expected there.
    Finding Failure() const;
    // After a load that succeeded: warns of text after the layout's last brace, which the
    // loader never reads.
    void Finished();
    const std::vector<Finding>& warnings() const { return warnings_; }
    // Set when the model and the reader disagreed: the positions cannot be trusted.
    const std::string& lost() const { return lost_; }
    const ReaderModel& model() const { return model_; }
    // The keys of every table that a READ_LOOKUP searched, by the tag of the block it was in:
    // what the classes really read, for checking what the tool says about them.
    const std::map<std::string, std::set<std::vector<std::string>>>& keyTables() const {
        return keyTables_;
    }

private:
    struct Block {
        std::string tag;  // the tag of the block being read ("elem" for a catalog's own)
        int64_t start = 0;
        bool hadElem =
            false;  // a widget's block that held an "elem" block: it skips the rest itself
        bool catalog = false;      // a catalog's block (the library's catalog load reads it)
        bool catalogElem = false;  // a catalog's own "elem" block
        std::string firstOther;    // the block's first key that is not the class's own
        std::string name;          // a catalog's name, once its elem block gave one
        int64_t body = -1;         // where its first entry stands
        bool widgetElem = false;   // a widget's "elem" block of element attributes
        int64_t elemClose = -1;    // a widget's: the closing brace of its elem block
    };
    static Block NewBlock(const std::string& tag, int64_t start) {
        Block b;
        b.tag = tag;
        b.start = start;
        return b;
    }
    void CatalogNamed(size_t catalog);
    struct Call {
        uint32_t selector = 0;
        KZWord a = 0;
        KZWord result = 0;
        int64_t start = 0;  // the model's offset before the call
        int64_t end = 0;    // and after it
        std::string tag;    // a tag read, or the key looked up
        std::string key;    // READ_RECT / READ_POINT: the entry it stopped at
        bool failedAtKey = false;
        bool elemExpected = false;  // a catalog's "elem" block was due at this tag
    };
    void Check(const char* what, KZWord result, int32_t model);
    void Skipped(const std::string& key, int64_t at);

    ReaderModel model_;
    std::map<std::string, TagInfo> tags_;
    std::vector<Block> blocks_;
    bool expectElem_ = false;
    Call last_;
    std::string lastKey_;  // the key of the entry whose value is being read
    // The name path's length that each open catalog's children see, innermost last (-1 before
    // the root's elem block ended), and the failure when one did not fit.
    std::vector<int64_t> paths_;
    Finding pathFailure_{0, ""};
    std::vector<Finding> warnings_;
    std::string lost_;
    std::map<std::string, std::set<std::vector<std::string>>> keyTables_;
};

// The element's own keys, as the library reads them.
const std::vector<std::string>& ElementKeys();
// The closest key of known, then of more, a small edit away (at most two single-character
// changes, fewer than the key's length), or empty; the first of equally close ones.
std::string Closest(const std::string& key, const std::vector<std::string>& known,
                    const std::vector<std::string>& more = {});

// Replaces the reader class for the life of the process by one that reports its messages to
// the current tracker (none: it only passes them on). Answers 0 when it cannot.
int32_t InstallTracingReader();
void SetTracker(LoadTracker* tracker);
// While set, a watched load asks interrupt(context) now and then whether to stop; once it
// answers true, every further read fails and Interrupted() is true until the next call.
void SetInterrupt(bool (*interrupt)(void*), void* context);
bool Interrupted();

}  // namespace kzd
