// A model of the description reader's window that knows, for every filtered byte, where it
// came from in the file. The tool replays on it each read the loader made, with the answer the
// reader gave, so that the model's cursor is the reader's cursor; its origin is then the exact
// place in the file where the loader stood.
//
// The model follows the reader's rules step by step: the same filter and its state across
// reads, the same chunk sizes (a NUL drops the rest of its chunk, so the chunking decides
// which bytes survive), look-ahead with compaction, consuming with refill at the window's end.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "kzui/kzui.h"

namespace kzd {

class ReaderModel {
public:
    explicit ReaderModel(std::string file) : file_(std::move(file)) {}

    // The reader's answers to each message; the model consumes as the reader did.
    int32_t Open();
    int32_t Skip(int32_t n);
    // Skips an entry; *tag receives its tag (the bytes before its first opening brace).
    int32_t SkipBlock(std::string* tag = nullptr);
    void Peek(int32_t n) { LookAhead(n); }
    int32_t AtEnd();
    // A tag within size bytes: its text in *tag when found (consumed only when consume).
    int32_t Tag(int32_t size, std::string* tag, bool consume = true);
    // A string of at most size bytes with its terminator; *text, when given, receives it
    // unescaped once it was read.
    int32_t String(int32_t size, std::string* text = nullptr);
    int32_t Int();
    // READ_RECT / READ_POINT over the given keys; on failure *failedAtKey tells whether the
    // entry's key (true) or its integer (false) could not be read, and *key names the key.
    int32_t IntBlock(const KeyTableRow* table, int32_t rows, bool* failedAtKey, std::string* key);

    // The file offset of the next unconsumed byte; the file's size at the end of the data.
    int64_t Offset() const;
    const std::string& file() const { return file_; }

private:
    struct Byte {
        uint8_t value;
        int64_t origin;
    };
    int32_t Fill(int32_t s);
    int32_t LookAhead(int32_t n);  // the bytes available after the look-ahead, at most n
    int32_t Consume(int32_t n);
    int32_t Available() const { return filled_ - cursor_; }
    uint8_t At(int32_t i) const { return window_[cursor_ + i].value; }
    int32_t ScanTag(int32_t n) const;

    std::string file_;
    Byte window_[1024];
    int32_t filled_ = 0;
    int32_t cursor_ = 0;
    int64_t totalRead_ = 0;
    bool escape_ = false;
    bool inQuotes_ = false;
    bool open_ = false;
};

// The filtered text of a whole file as one pass sees it (chunks of 1024 bytes), with the
// origin of each kept byte; for tools that do not replay a load.
struct Filtered {
    std::string text;
    std::vector<int64_t> origin;
};
Filtered FilterWhole(const std::string& file);

}  // namespace kzd
