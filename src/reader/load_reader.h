// The description reader as the loading code of the element classes talks to it. Each step is
// the FAM_READER message of its name, with the same arguments and the same answer. A reader
// of exactly the library's class has the step run on its state, which is what that class
// does with the message; any other reader (a host class derived from the reader, a stand-in
// of the host's own) is sent the message.
//
// The reader's class is looked at when the object is made: make one for a run of steps during
// which no host code can run (between two steps that may run some, make another).
#pragma once

#include "kzui/kzui.h"
#include "reader/reader_state.h"
#include "runtime/word.h"

class LoadReader {
public:
    explicit LoadReader(Handle* reader) : reader_(reader), st_(BuiltInReaderState(reader)) {}

    KZWord AtEnd() { return st_ ? ReadAtEnd(st_) : Send(READ_AT_END, 0, nullptr); }
    KZWord SkipBlock() { return st_ ? ReadSkipBlock(st_) : Send(READ_SKIP_BLOCK, 0, nullptr); }
    KZWord Tag(int32_t size, char* buffer) {
        return st_ ? ReadTag(st_, buffer, size) : Send(READ_TAG, size, buffer);
    }
    // READ_LOOKUP with the index's table.
    KZWord Lookup(const KeyIndex4& index) {
        return st_ ? ReadLookupIndexed(st_, index) : Send(READ_LOOKUP, index.rows, index.table);
    }
    KZWord String(int32_t size, char* dst) {
        return st_ ? ReadString(st_, dst, size) : Send(READ_STRING, size, dst);
    }
    KZWord Int(int32_t* out) { return st_ ? ReadInt(st_, out) : Send(READ_INT, 0, out); }
    KZWord Rect(KZRect* out) { return st_ ? ReadRect(st_, out) : Send(READ_RECT, 0, out); }
    KZWord Point(KZPoint* out) { return st_ ? ReadPoint(st_, out) : Send(READ_POINT, 0, out); }
    // READ_SET_UTF8 / READ_SET_CHARSET with v.
    KZWord SetUtf8(int32_t v) {
        if (!st_) return Send(READ_SET_UTF8, v, nullptr);
        st_->utf8 = static_cast<uint32_t>(v);
        return 0;
    }
    KZWord SetCharset(int32_t v) {
        if (!st_) return Send(READ_SET_CHARSET, v, nullptr);
        st_->charset = static_cast<uint32_t>(v);
        return 0;
    }

private:
    KZWord Send(uint32_t selector, KZWord a, const void* b) {
        return KZInterface(reader_, FAM_READER, selector, a, AsWord(b));
    }

    Handle* reader_;
    ReaderState* st_;
};
