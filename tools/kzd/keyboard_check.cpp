// The checks of a layout's keyboard that no load makes: an access key written twice in one
// layout (one window: Alt with it reaches only the first) and two buttons of the same role
// (Enter or Escape presses only the first). Read from the layout's text: the values of its
// "text" and "role" keys, in order.
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "lines.h"

namespace kzd {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the key's value starts after "key" at i (the bytes after its "{"), or npos.
size_t ValueAfterKey(const std::string& b, size_t i, const std::string& key) {
    if (b.compare(i, key.size(), key) != 0) return std::string::npos;
    if (i > 0 && !Blank(b[i - 1]) && b[i - 1] != '{' && b[i - 1] != '}') return std::string::npos;
    size_t j = i + key.size();
    while (j < b.size() && Blank(b[j])) ++j;
    if (j >= b.size() || b[j] != '{') return std::string::npos;
    ++j;
    while (j < b.size() && Blank(b[j])) ++j;
    return j;
}

// The value at j: a quoted string with its escapes, or the bare word up to a blank or brace.
std::string ValueAt(const std::string& b, size_t j) {
    std::string value;
    if (j < b.size() && b[j] == '"') {
        for (++j; j < b.size() && b[j] != '"'; ++j) {
            if (b[j] == '\\' && j + 1 < b.size()) ++j;
            value.push_back(b[j]);
        }
        return value;
    }
    while (j < b.size() && !Blank(b[j]) && b[j] != '{' && b[j] != '}') value.push_back(b[j++]);
    return value;
}

// The access key of a text, as the widget library reads it: the character after a single
// "&" (ASCII letters upper-cased); empty when none.
std::string AccessKey(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        std::string key(1, text[i + 1]);
        // The whole UTF-8 sequence of a character beyond ASCII.
        for (size_t k = i + 2; k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80; ++k)
            key.push_back(text[k]);
        if (key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 'a' + 'A');
        return key;
    }
    return std::string();
}

// "LINE:COL", both from 1, as the check's own places.
std::string Place(const std::string& bytes, size_t offset) {
    const LineIndex lines(bytes);
    const int64_t line = lines.Line(static_cast<int64_t>(offset));
    return std::to_string(line + 1) + ":" + std::to_string(static_cast<int64_t>(offset) - lines.LineStart(line) + 1);
}

}  // namespace

std::vector<Finding> KeyboardFindings(const std::string& bytes) {
    std::vector<Finding> findings;
    std::map<std::string, size_t> keys;   // access key -> where it was first given
    std::map<std::string, size_t> roles;  // default / cancel -> where
    bool quoted = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Inside a quoted value no key starts.
        if (bytes[i] == '"' && (i == 0 || bytes[i - 1] != '\\')) quoted = !quoted;
        if (quoted) continue;
        size_t at = ValueAfterKey(bytes, i, "text");
        if (at != std::string::npos) {
            const std::string key = AccessKey(ValueAt(bytes, at));
            if (key.empty()) continue;
            const auto first = keys.find(key);
            if (first == keys.end()) {
                keys[key] = at;
            } else {
                findings.push_back(Finding{static_cast<int64_t>(at),
                                           "error: the access key '" + key + "' is taken by the text at " +
                                               Place(bytes, first->second) +
                                               ": Alt with it reaches only that one (give this one another "
                                               "letter, or && for a plain &)"});
            }
            continue;
        }
        at = ValueAfterKey(bytes, i, "role");
        if (at != std::string::npos) {
            const std::string role = ValueAt(bytes, at);
            if (role != "default" && role != "cancel") continue;
            const auto first = roles.find(role);
            if (first == roles.end()) {
                roles[role] = at;
            } else {
                findings.push_back(Finding{static_cast<int64_t>(at),
                                           "error: a second " + role + " button: the one at " +
                                               Place(bytes, first->second) + " is the layout's " + role +
                                               " button, which " +
                                               (role == "default" ? "Enter" : "Escape") + " presses"});
            }
        }
    }
    return findings;
}

}  // namespace kzd
