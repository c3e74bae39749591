// A fixture for the reader tests: writes layout bytes to a file in the working directory
// (which the C library and the platform resolve alike on both platforms), creates readers
// and sends them FAM_READER messages.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "reader/reader_state.h"

namespace kztest {

inline std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }
inline const KZWChar* WPtr(const std::u16string& s) {
    return reinterpret_cast<const KZWChar*>(s.c_str());
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveBefore_ = PlatLiveAllocations();
        KZInit();
    }
    void TearDown() override {
        for (Handle* h : readers_) KZRelease(h);
        readers_.clear();
        PlatFailAllocations(0, 0);
        KZUninit();  // frees the handle pool and the registry
        EXPECT_EQ(PlatLiveAllocations(), liveBefore_) << "the reader leaked";
        for (const std::string& name : files_) remove(name.c_str());
    }

    // Writes bytes to a new file and answers its name.
    std::string WriteFile(const std::string& bytes) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kz_reader_") + info->test_suite_name() + "_" +
                           info->name() + "_" + std::to_string(files_.size()) + ".kzd";
        FILE* f = fopen(name.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        files_.push_back(name);
        return name;
    }

    // A new reader, released by the fixture.
    Handle* NewReader() {
        Handle* h = KZCreateObj(TYPE_READER);
        EXPECT_NE(h, nullptr);
        readers_.push_back(h);
        return h;
    }

    KZWord Open(Handle* r, const std::string& name) {
        std::u16string w = Widen(name);
        return Send(r, READ_OPEN, 0, reinterpret_cast<KZWord>(WPtr(w)));
    }

    // A reader opened on the given bytes; READ_OPEN must succeed.
    Handle* OpenOn(const std::string& bytes) {
        Handle* r = NewReader();
        EXPECT_EQ(Open(r, WriteFile(bytes)), 1);
        return r;
    }

    static KZWord Send(Handle* r, uint32_t selector, KZWord a, KZWord b) {
        return KZInterface(r, FAM_READER, selector, a, b);
    }
    template <typename T>
    static KZWord SendP(Handle* r, uint32_t selector, KZWord a, T* b) {
        return Send(r, selector, a, reinterpret_cast<KZWord>(b));
    }

    static ReaderState* State(Handle* r) {
        return static_cast<ReaderState*>(CKZGetObjData(TYPE_READER, r));
    }
    // The unconsumed filtered bytes buffered in the window.
    static std::string Buffered(Handle* r) {
        const ReaderState* st = State(r);
        return std::string(reinterpret_cast<const char*>(st->window) + st->cursor,
                           static_cast<size_t>(st->filled - st->cursor));
    }
    // Everything the reader has not consumed yet, through to the end of the file. Consumes
    // it: use last.
    static std::string Drain(Handle* r) {
        std::string all;
        for (;;) {
            std::string part = Buffered(r);
            if (part.empty()) return all;
            all += part;
            if (Send(r, READ_SKIP, static_cast<KZWord>(part.size()), 0) != 1) return all;
        }
    }

    static std::string Tag(Handle* r, int32_t size, KZWord* result) {
        std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 1), '\x7f');
        *result = SendP(r, READ_TAG, size, buf.data());
        return *result ? std::string(buf.data()) : std::string();
    }

private:
    std::vector<std::string> files_;
    std::vector<Handle*> readers_;
    int32_t liveBefore_ = 0;
};

}  // namespace kztest
