// Canonical indentation. The output filters to exactly the text the input filters to, so it
// loads to the same tree: only whitespace outside quoted sections changes, and a value or tag
// whose filtered text holds whitespace is written between double quotes.
#include <stdio.h>

#include "commands.h"
#include "files.h"

namespace kzd {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Filtered text written back so that filtering it again gives it unchanged. Its first byte
// is never preceded by an odd backslash run here (it follows a brace, a line start or a kept
// non-backslash), so an opening quote is dropped as it should be; the closing quote follows a
// byte that ends no odd run either, as every piece ends before an unescaped brace.
std::string Emit(const std::string& text) {
    for (char c : text) {
        if (IsSpace(c)) return "\"" + text + "\"";
    }
    return text;
}

// The end of the piece starting at i: the first unescaped brace, or the end.
size_t ScanToBrace(const std::string& f, size_t i, size_t end) {
    bool escape = false;
    for (; i < end; ++i) {
        const char c = f[i];
        if (c == '\\') {
            escape = !escape;
            continue;
        }
        if ((c == '{' || c == '}') && !escape) return i;
        escape = false;
    }
    return end;
}

// The unescaped brace that closes the value opened just before i, or end; *nested tells
// whether the value holds an unescaped opening brace of its own. A brace ends every
// backslash run, so each scan from one brace to the next starts with no escape pending.
size_t ValueEnd(const std::string& f, size_t i, size_t end, bool* nested) {
    int depth = 0;
    *nested = false;
    for (;;) {
        i = ScanToBrace(f, i, end);
        if (i == end) return end;
        if (f[i] == '{') {
            ++depth;
            *nested = true;
        } else if (depth-- == 0) {
            return i;
        }
        ++i;
    }
}

// A block of scalar entries only, as one line ("size { x { 10 } y { 20 } }"), when it is
// short; empty otherwise.
std::string Inline(const std::string& f, size_t i, size_t end) {
    std::string line;
    while (i < end) {
        const size_t brace = ScanToBrace(f, i, end);
        if (brace == end || f[brace] == '}') return "";
        bool nested = false;
        const size_t close = ValueEnd(f, brace + 1, end, &nested);
        if (nested || close >= end) return "";
        const std::string value = f.substr(brace + 1, close - brace - 1);
        line += " " + Emit(f.substr(i, brace - i)) + " {" +
                (value.empty() ? "" : " " + Emit(value)) + " }";
        if (line.size() > 60) return "";
        i = close + 1;
    }
    return line;
}

// Deeper than this, an entry's inside is written on one line, as it filters: indentation (and
// the recursion that writes it) would otherwise grow with the nesting, and a skipped entry may
// nest as deep as its file is long.
constexpr int kMaxIndentedDepth = 32;

// The pieces between braces of [i, end) and the braces themselves, in order, on the current
// line; each piece is written as Entries writes one.
void Flat(const std::string& f, size_t i, size_t end, std::string* out) {
    while (i < end) {
        const size_t brace = ScanToBrace(f, i, end);
        if (brace > i) *out += Emit(f.substr(i, brace - i));
        if (brace < end) *out += f[brace];
        i = brace + 1;
    }
}

void Entries(const std::string& f, size_t i, size_t end, int depth, std::string* out) {
    const std::string indent(2 * depth, ' ');
    while (i < end) {
        const size_t brace = ScanToBrace(f, i, end);
        if (brace == end || f[brace] == '}') {
            // Text that is no entry, and a closing brace that closes nothing here: kept as they
            // are, on lines of their own.
            if (brace > i) *out += indent + Emit(f.substr(i, brace - i)) + "\n";
            if (brace < end) *out += indent + "}\n";
            i = brace + 1;
            continue;
        }
        const std::string tag = Emit(f.substr(i, brace - i));
        bool nested = false;
        const size_t close = ValueEnd(f, brace + 1, end, &nested);
        if (!nested) {
            const std::string value = f.substr(brace + 1, close - brace - 1);
            *out += indent + tag + " {" + (value.empty() ? "" : " " + Emit(value)) +
                    (close < end ? " }" : "") + "\n";
        } else if (close < end && !Inline(f, brace + 1, close).empty()) {
            *out += indent + tag + " {" + Inline(f, brace + 1, close) + " }\n";
        } else if (depth + 1 >= kMaxIndentedDepth) {
            *out += indent + tag + " {";
            Flat(f, brace + 1, close, out);
            *out += close < end ? "}\n" : "\n";
        } else {
            *out += indent + tag + " {\n";
            Entries(f, brace + 1, close, depth + 1, out);
            if (close < end) *out += indent + "}\n";
        }
        i = close + 1;
    }
}

}  // namespace

std::string CanonicalEntries(const std::string& filtered, size_t begin, size_t end, int depth) {
    std::string out;
    Entries(filtered, begin, end, depth, &out);
    return out;
}

std::string Canonical(const std::string& bytes) {
    const Filtered filtered = FilterWhole(bytes);
    std::string out;
    Entries(filtered.text, 0, filtered.text.size(), 0, &out);
    return out;
}

int Format(const Options& o, std::string* out, std::string* err) {
    LayoutFile file;
    {
        // Only a layout that loads is rewritten: its tree is what the new text must give.
        Options quiet = o;
        quiet.werror = false;
        CommandLoad load(quiet, err);
        if (!load.Prepare()) return load.code();
        file = load.file();
        if (file.bytes.find('\0') != std::string::npos) {
            *err += "kzd: " + file.path +
                    ": holds NUL bytes, which end what the reader keeps of a read; left as it is\n";
            return 1;
        }
        if (!load.Load(nullptr)) return load.code();
    }
    const std::string text = Canonical(file.bytes);
    if (!o.write) {
        *out += text;
        return 0;
    }
    if (text == file.bytes) return 0;
    // The new text replaces the old in one step: a failure leaves the old file as it was.
    if (!WriteInPlace(file.path, text)) {
        *err += "kzd: " + file.path + ": could not be written\n";
        return 1;
    }
    return 0;
}

}  // namespace kzd
