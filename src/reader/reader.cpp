// The description reader class (TYPE_READER): a reader opens one layout file, filters it
// into its window and answers the tokenizing messages of FAM_READER. The window and the
// filter are in reader_window.cpp, the tokens in reader_tokens.cpp.
//
// A reader owns its file and its read-ahead block; finish releases both. Readers cannot be
// copied: two handles on one body would share the file and the block.
#include "reader/reader_state.h"
#include "builtin_classes.h"
#include "runtime/object.h"
#include "runtime/word.h"

namespace {

KZWord KZ_CALL ReaderProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);

KZWord KZ_CALL ReaderInit(Handle* self);
KZWord KZ_CALL ReaderFinish(Handle* self);
KZWord KZ_CALL ReaderCopy(Handle*, Handle*) { return 0; }

ClassDesc gDesc = {
    nullptr,                // parent: set by registration
    0,                      // dataOffset: set by registration
    0,                      // typeId: set by registration
    KZ_CLASS_FLAG_BUILTIN,  // flags
    sizeof(ReaderState),    // dataSize
    ReaderInit,             // init
    ReaderFinish,           // finish
    ReaderCopy,             // copy: always refuses
    ReaderProc,             // messageProc
    nullptr,                // inheritedProc: set by registration
};

// The reader's data block in self's body, as CKZGetObjDataC finds it; inline, since every
// message of a load asks for it.
ReaderState* State(Handle* self) {
    if (!self) return nullptr;
    return reinterpret_cast<ReaderState*>(reinterpret_cast<char*>(self->body) + gDesc.dataOffset);
}

KZWord KZ_CALL ReaderInit(Handle* self) {
    if (ReaderState* st = State(self)) ReaderReset(st);
    return 0;
}

KZWord KZ_CALL ReaderFinish(Handle* self) {
    if (ReaderState* st = State(self)) ReaderClose(st);
    return 0;
}

KZWord KZ_CALL ReaderProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
        case FAM_READER: {
            ReaderState* st = State(self);
            if (!st) return 0;
            switch (selector) {
                case READ_OPEN:
                    return ReaderOpen(st, FromWord<const KZWChar>(b));
                case READ_SKIP:
                    return ReaderConsume(st, Narrow(a));
                case READ_SKIP_BLOCK:
                    return ReadSkipBlock(st);
                case READ_PEEK:
                    return ReadPeek(st, Narrow(a), FromWord<void>(b));
                case READ_AT_END:
                    return ReadAtEnd(st);
                case READ_TAG:
                    return ReadTag(st, FromWord<char>(b), Narrow(a));
                case READ_LOOKUP:
                    return ReadLookup(st, FromWord<const KeyTableRow>(b), Narrow(a));
                case READ_STRING:
                    return ReadString(st, FromWord<char>(b), Narrow(a));
                case READ_INT:
                    return ReadInt(st, FromWord<int32_t>(b));
                case READ_RECT:
                    return ReadRect(st, FromWord<KZRect>(b));
                case READ_POINT:
                    return ReadPoint(st, FromWord<KZPoint>(b));
                case READ_LOOKUP_ROW:
                    return AsWord(ReadLookupRow(st, FromWord<const KeyTableRow>(b), Narrow(a)));
                case READ_SET_UTF8:
                    st->utf8 = static_cast<uint32_t>(Narrow(a));
                    return 0;
                case READ_GET_UTF8:
                    return static_cast<int32_t>(st->utf8);
                case READ_SET_CHARSET:
                    st->charset = static_cast<uint32_t>(Narrow(a));
                    return 0;
                case READ_GET_CHARSET:
                    return static_cast<int32_t>(st->charset);
                case READ_WSTRING:
                    return ReadWString(st, FromWord<KZWChar>(b), Narrow(a));
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
    return gDesc.inheritedProc ? gDesc.inheritedProc(self, family, selector, a, b) : 0;
}

}  // namespace

// The protocol's layout of the reader's state on the 32-bit target.
constexpr bool k32 = sizeof(void*) == 4;
static_assert(offsetof(ReaderState, filled) == 1024, "ReaderState layout");
static_assert(offsetof(ReaderState, cursor) == 1028, "ReaderState layout");
static_assert(offsetof(ReaderState, escape) == 1032, "ReaderState layout");
static_assert(offsetof(ReaderState, totalRead) == 1036, "ReaderState layout");
static_assert(offsetof(ReaderState, inQuotes) == 1040, "ReaderState layout");
static_assert(!k32 || offsetof(ReaderState, file) == 1044, "ReaderState layout");
static_assert(!k32 || offsetof(ReaderState, utf8) == 1048, "ReaderState layout");
static_assert(!k32 || offsetof(ReaderState, charset) == 1052, "ReaderState layout");

ClassDesc* ReaderClassDesc() { return &gDesc; }

ReaderState* BuiltInReaderState(Handle* reader) {
    if (!reader || reader->body->desc != &gDesc || gDesc.messageProc != ReaderProc) return nullptr;
    return State(reader);
}
