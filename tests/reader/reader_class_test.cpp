// The reader as a class: its registration, fresh state, refused copies, ownership of the
// file (opened without sharing, closed by finish), READ_OPEN's answers, and what it passes
// on to the root.
#include "reader/reader_fixture.h"

#include <string.h>

#include "builtin_classes.h"

namespace {

using kztest::ReaderTest;

class ReaderClass : public ReaderTest {};

TEST_F(ReaderClass, IsABuiltInClassUnderTheRoot) {
    const ClassDesc* d = ReaderClassDesc();
    EXPECT_EQ(d->typeId, TYPE_READER);
    EXPECT_EQ(d->flags & KZ_CLASS_FLAG_BUILTIN, KZ_CLASS_FLAG_BUILTIN);
    EXPECT_EQ(d->dataSize, sizeof(ReaderState));
    ASSERT_NE(d->parent, nullptr);
    EXPECT_EQ(d->parent->typeId, TYPE_ROOT);
    Handle* r = NewReader();
    EXPECT_EQ(KZGetType(r), TYPE_READER);
    EXPECT_EQ(KZIsTypeOf(r, TYPE_ROOT), 1);
}

TEST_F(ReaderClass, StartsFreshWithoutAFile) {
    Handle* r = NewReader();
    const ReaderState* st = State(r);
    EXPECT_EQ(st->filled, 0);
    EXPECT_EQ(st->cursor, 0);
    EXPECT_EQ(st->escape, 0u);
    EXPECT_EQ(st->totalRead, 0);
    EXPECT_EQ(st->inQuotes, 0u);
    EXPECT_EQ(st->file, nullptr);
    EXPECT_EQ(st->utf8, 0u);
    EXPECT_EQ(st->charset, 0u);
    char buf[8];
    EXPECT_EQ(SendP(r, READ_TAG, 8, buf), 0);
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 0);
    EXPECT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), 0);
    EXPECT_EQ(Send(r, READ_SKIP, 0, 0), 1);  // nothing to skip, nothing refused
}

TEST_F(ReaderClass, CannotBeCopied) {
    Handle* r = OpenOn("a{1}");
    EXPECT_EQ(KZCopyObject(r), nullptr);
    int32_t v = 0;
    KZWord ok = 0;
    EXPECT_EQ(Tag(r, 5, &ok), "a");  // the original reads on
    EXPECT_EQ(SendP(r, READ_INT, 0, &v), 1);
    EXPECT_EQ(v, 1);
}

TEST_F(ReaderClass, HoldsItsFileUnsharedUntilReleased) {
    const std::string name = WriteFile("a{1}");
    Handle* first = KZCreateObj(TYPE_READER);
    ASSERT_EQ(Open(first, name), 1);
    Handle* second = NewReader();
    EXPECT_EQ(Open(second, name), 0);  // no sharing with the first reader
    KZRelease(first);                  // finish closes the file
    EXPECT_EQ(Open(second, name), 1);
}

TEST_F(ReaderClass, EmptyFileOpensWithoutDataAndStaysOpen) {
    const std::string name = WriteFile("");
    Handle* r = NewReader();
    EXPECT_EQ(Open(r, name), 0);
    EXPECT_NE(State(r)->file, nullptr);
    Handle* other = NewReader();
    EXPECT_EQ(Open(other, name), 0);
    EXPECT_EQ(State(other)->file, nullptr);
    char buf[8];
    EXPECT_EQ(SendP(r, READ_TAG, 8, buf), 0);
}

TEST_F(ReaderClass, WhitespaceOnlyFileOpensButHoldsNoTag) {
    Handle* r = OpenOn("  \r\n\t \n");
    KZWord ok = 1;
    EXPECT_EQ(Tag(r, 1024, &ok), "");
    EXPECT_EQ(ok, 0);
}

TEST_F(ReaderClass, OpenFailsForAMissingFileAndANullPath) {
    Handle* r = NewReader();
    EXPECT_EQ(Open(r, "kz_reader_no_such_file.kzd"), 0);
    EXPECT_EQ(Send(r, READ_OPEN, 0, 0), 0);
    EXPECT_EQ(State(r)->file, nullptr);
    // Nothing was opened, so the reader may still open a file.
    EXPECT_EQ(Open(r, WriteFile("b{}")), 1);
    KZWord ok = 0;
    EXPECT_EQ(Tag(r, 5, &ok), "b");
}

TEST_F(ReaderClass, SecondOpenIsRefusedAndTheFirstFileReadsOn) {
    Handle* r = OpenOn("first{1}");
    const std::string other = WriteFile("second{2}");
    KZWord ok = 0;
    EXPECT_EQ(Tag(r, 8, &ok), "first");
    EXPECT_EQ(Open(r, other), 0);
    int32_t v = 0;
    EXPECT_EQ(SendP(r, READ_INT, 0, &v), 1);
    EXPECT_EQ(v, 1);
    // The refused file was not left open.
    Handle* r2 = NewReader();
    EXPECT_EQ(Open(r2, other), 1);
}

TEST_F(ReaderClass, OtherMessagesGoToTheRoot) {
    Handle* r = OpenOn("abc{}");
    const uint32_t selectors[] = {0u, 18u, 100u, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t s : selectors) EXPECT_EQ(Send(r, s, 1, 0), 0) << s;
    // A reader selector in another family does nothing.
    EXPECT_EQ(KZInterface(r, FAM_ELEM, READ_SKIP, 2, 0), 0);
    EXPECT_EQ(KZInterface(r, FAM_BASE, READ_SKIP_BLOCK, 0, 0), 0);
    EXPECT_EQ(Buffered(r), "abc{}");
    EXPECT_EQ(KZInterface(nullptr, FAM_READER, READ_AT_END, 0, 0), 0);
}

TEST_F(ReaderClass, ReadsWithoutItsReadAheadBlockWhenMemoryRunsOut) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "v { " + std::to_string(i) + " }\n";
    const std::string name = WriteFile(text);
    Handle* r = NewReader();
    PlatFailAllocations(1, 1);
    ASSERT_EQ(Open(r, name), 1);
    PlatFailAllocations(0, 0);
    EXPECT_EQ(State(r)->block, nullptr);
    for (int i = 0; i < 5000; ++i) {
        KZWord ok = 0;
        ASSERT_EQ(Tag(r, 5, &ok), "v") << i;
        int32_t v = -1;
        ASSERT_EQ(SendP(r, READ_INT, 0, &v), 1) << i;
        ASSERT_EQ(v, i);
    }
    EXPECT_EQ(Buffered(r), "");
}

TEST_F(ReaderClass, ReleaseOfAnUnopenedReaderFreesEverything) {
    Handle* r = KZCreateObj(TYPE_READER);
    ASSERT_NE(r, nullptr);
    KZRelease(r);  // the fixture checks that nothing is left allocated
}

}  // namespace
