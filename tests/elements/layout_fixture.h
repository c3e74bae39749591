// A fixture for loading elements and catalogs from layout text: writes the text to a scratch
// file in the working directory, opens a reader on it, reads the first tag as KZCreateEnv
// does, and sends ELEM_LOAD with a fresh LoadContext.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "elements/catalog_fixture.h"

namespace kztest {

class LayoutTest : public CatalogTest {
protected:
    void TearDown() override {
        CatalogTest::TearDown();
        for (const std::string& name : files_) remove(name.c_str());
    }

    // A reader (of the type given, the reader's own by default) on text whose first tag has
    // been read (into *firstTag when given). Owned.
    Handle* ReaderOn(const std::string& text, std::string* firstTag = nullptr, KZTypeId type = TYPE_READER) {
        const std::string name = WriteFile(text);
        Handle* reader = Own(KZCreateObj(type));
        std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(KZInterface(reader, FAM_READER, READ_OPEN, 0, W(wide.c_str())), 1);
        char tag[1024] = {0};
        EXPECT_EQ(KZInterface(reader, FAM_READER, READ_TAG, sizeof(tag), W(tag)), 1) << text;
        if (firstTag) *firstTag = tag;
        return reader;
    }

    // A context as KZCreateEnv fills it.
    static LoadContext Context(Handle* env) {
        LoadContext context;
        memset(&context, 0x5a, sizeof(context));  // nothing may read what was not set
        context.environment = env;
        context.canvas = nullptr;
        context.namePrefixLength = -1;
        context.name[0] = 0;
        return context;
    }

    // Loads text's first block into target with ELEM_LOAD; answers its result.
    KZWord LoadInto(Handle* target, const std::string& text, LoadContext* context = nullptr,
                    Handle** readerOut = nullptr) {
        Handle* reader = ReaderOn(text);
        if (readerOut) *readerOut = reader;
        LoadContext local = Context(nullptr);
        return Elem(target, ELEM_LOAD, W(reader), W(context ? context : &local));
    }

private:
    std::string WriteFile(const std::string& bytes) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kz_layout_") + info->test_suite_name() + "_" + info->name() +
                           "_" + std::to_string(files_.size()) + ".kzd";
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        FILE* f = fopen(name.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        files_.push_back(name);
        return name;
    }

    std::vector<std::string> files_;
};

}  // namespace kztest
