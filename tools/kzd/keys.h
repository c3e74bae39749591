// The layout keys as the tool explains them: one row per key of every block the tool knows
// (the element's attributes, the catalog's block, the sample widgets' own keys). This table is
// the only place their meaning, type, default and limits are written: the layout format page
// carries the tables KeyTableMarkdown makes from it (a test compares them), and the language
// server's hover and completion show the same rows.
#pragma once

#include <string>
#include <vector>

namespace kzd {

struct KeyDoc {
    const char* block;  // "elem" (the element's attributes), "cata", or a sample widget's tag
    const char* key;
    const char* type;          // the form of the value
    const char* defaultValue;  // what the element has without the key
    const char* meaning;       // one line
    const char* limits;        // what the value may be, and what happens past it
};

// Every row, grouped by block in the order the page shows them; within a block, keys sorted.
const std::vector<KeyDoc>& KeyDocs();
// The rows of one block, in table order.
std::vector<const KeyDoc*> KeyDocsOf(const std::string& block);
// The row of key in block, or null.
const KeyDoc* FindKeyDoc(const std::string& block, const std::string& key);
// The blocks that have rows, in table order.
std::vector<std::string> KeyDocBlocks();

// The Markdown table of one block's keys, as the layout format page holds it between
// "<!-- keys BLOCK -->" and "<!-- end keys -->".
std::string KeyTableMarkdown(const std::string& block);
// One key's text for an editor's hover: meaning, type, default and limits, in Markdown.
std::string KeyHoverMarkdown(const KeyDoc& doc);

}  // namespace kzd
