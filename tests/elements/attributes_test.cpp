// Element attributes read by ELEM_LOAD: every key with its value form and effect, entries in
// any order and repeated, unknown keys skipped whole, failures that end the load, and the
// reader settings that hold for the rest of the file.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>

#include "elements/element.h"
#include "elements/layout_fixture.h"

namespace kztest {
namespace {

using rec::Log;

class AttributesTest : public LayoutTest {
protected:
    // A fresh element loaded from the block "e{" + body + "}"; result in *result.
    Handle* Load(const std::string& body, KZWord* result, Handle** reader = nullptr) {
        Handle* e = Element("e");
        *result = LoadInto(e, "e{" + body + "}", nullptr, reader);
        return e;
    }
    static const ElementData& Data(Handle* e) { return *ElementDataOf(e); }
};

struct Expect {
    const char* body;
    std::function<void(const ElementData&)> check;
};

TEST_F(AttributesTest, KeysSetTheirFields) {
    const Expect cases[] = {
        {"",
         [](const ElementData& d) {
             EXPECT_EQ(d.visibility, TRI_SUPPRESSED);
             EXPECT_EQ(d.enable, TRI_SUPPRESSED);
             EXPECT_EQ(d.size.cx, 0);
             EXPECT_EQ(d.size.cy, 0);
             EXPECT_STREQ(d.name, "");
             EXPECT_EQ(d.flags, 0u);
         }},
        {"visi{2}", [](const ElementData& d) {
             EXPECT_EQ(d.visibility, 2);
             EXPECT_EQ(d.flags, EF_VISIBLE);
         }},
        {"visi{1}", [](const ElementData& d) {
             EXPECT_EQ(d.visibility, 1);
             EXPECT_EQ(d.flags, 0u);
         }},
        {"visi{0}", [](const ElementData& d) { EXPECT_EQ(d.visibility, 0); }},
        {"visi{7}", [](const ElementData& d) {
             EXPECT_EQ(d.visibility, 7);
             EXPECT_EQ(d.flags, 0u);
         }},
        {"visi{2}visi{1}", [](const ElementData& d) {
             EXPECT_EQ(d.visibility, 1);
             EXPECT_EQ(d.flags, 0u) << "the later entry clears the flag again";
         }},
        {"enab{2}", [](const ElementData& d) {
             EXPECT_EQ(d.enable, 2);
             EXPECT_EQ(d.flags, EF_ENABLED);
         }},
        {"enab{-3}", [](const ElementData& d) {
             EXPECT_EQ(d.enable, -3);
             EXPECT_EQ(d.flags, 0u);
         }},
        {"bind{righ{1}}", [](const ElementData& d) {
             EXPECT_EQ(d.bind[0], 0);
             EXPECT_EQ(d.bind[1], 0);
             EXPECT_EQ(d.bind[2], 1);
             EXPECT_EQ(d.bind[3], 0);
         }},
        {"bind{left{5}top{-1}righ{0}bott{1}}", [](const ElementData& d) {
             EXPECT_EQ(d.bind[0], 1) << "any nonzero value is stored as 1";
             EXPECT_EQ(d.bind[1], 1);
             EXPECT_EQ(d.bind[2], 0);
             EXPECT_EQ(d.bind[3], 1);
         }},
        {"bind{left{1}top{1}righ{1}bott{1}}bind{}", [](const ElementData& d) {
             for (int i = 0; i < 4; ++i) EXPECT_EQ(d.bind[i], 0) << i;
         }},
        {"orig{x{5}}", [](const ElementData& d) {
             EXPECT_EQ(d.pos.x, 5);
             EXPECT_EQ(d.pos.y, 0);
             EXPECT_EQ(d.designPos.x, 5);
             EXPECT_EQ(d.designPos.y, 0);
         }},
        {"orig{y{-9}x{4}}orig{y{3}}", [](const ElementData& d) {
             EXPECT_EQ(d.pos.x, 4) << "a missing coordinate keeps its value";
             EXPECT_EQ(d.pos.y, 3);
             EXPECT_EQ(d.designPos.x, 4);
             EXPECT_EQ(d.designPos.y, 3);
         }},
        {"size{x{640}y{480}}", [](const ElementData& d) {
             EXPECT_EQ(d.size.cx, 640);
             EXPECT_EQ(d.size.cy, 480);
             EXPECT_EQ(d.designSize.cx, 640);
             EXPECT_EQ(d.designSize.cy, 480);
         }},
        {"name{first}name{second}", [](const ElementData& d) { EXPECT_STREQ(d.name, "second"); }},
        {"name{}", [](const ElementData& d) { EXPECT_STREQ(d.name, ""); }},
        {"name{\"two words\"}", [](const ElementData& d) { EXPECT_STREQ(d.name, "two words"); }},
        {"lnbk{3}abbr{-4}maxr{80}halg{2}", [](const ElementData& d) {
             EXPECT_EQ(d.lnbk, 3);
             EXPECT_EQ(d.abbr, -4);
             EXPECT_EQ(d.maxr, 80);
             EXPECT_EQ(d.halg, 2);
         }},
        {" size { x { 10 } } \n\t visi { 2 } ", [](const ElementData& d) {
             EXPECT_EQ(d.size.cx, 10);
             EXPECT_EQ(d.visibility, 2);
         }},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.body);
        KZWord result = -1;
        Handle* e = Load(c.body, &result);
        EXPECT_EQ(result, 1);
        c.check(Data(e));
    }
}

TEST_F(AttributesTest, LoadStoresOnlyTheEnvironmentOfTheContext) {
    Handle* env = Env("env");
    Handle* e = Element("e");
    LoadContext context = Context(env);
    Log().Clear();
    EXPECT_EQ(LoadInto(e, "e{}", &context), 1);
    EXPECT_EQ(EnvOf(e), env);
    EXPECT_TRUE(Log().LinesOf("env").empty()) << "no marks: the environment is stored directly";
    EXPECT_EQ(context.namePrefixLength, -1);
}

TEST_F(AttributesTest, UnknownKeysAreSkippedWhole) {
    const Expect cases[] = {
        {"zzzz{a{b{}}c{\\}}}visi{2}", [](const ElementData& d) { EXPECT_EQ(d.visibility, 2); }},
        {"Visi{2}NAME{x}", [](const ElementData& d) {
             EXPECT_EQ(d.visibility, 1) << "letter case matters";
             EXPECT_STREQ(d.name, "");
         }},
        {"visibility{2}", [](const ElementData& d) { EXPECT_EQ(d.visibility, 1); }},
        {"visi_visi_vi{2}name{n}", [](const ElementData& d) {
             EXPECT_EQ(d.visibility, 1) << "a 12-character key never matches";
             EXPECT_STREQ(d.name, "n");
         }},
        {"text{he said \\}{no}}visi{2}", [](const ElementData& d) {
             EXPECT_EQ(d.visibility, 2) << "a widget key's value, whatever it holds, is skipped";
         }},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.body);
        KZWord result = -1;
        Handle* e = Load(c.body, &result);
        EXPECT_EQ(result, 1);
        c.check(Data(e));
    }
}

TEST_F(AttributesTest, FirstFailingReadEndsTheLoadAndKeepsWhatWasRead) {
    const Expect cases[] = {
        {"visi{2}abbr{x}enab{2}", [](const ElementData& d) {
             EXPECT_EQ(d.visibility, 2) << "earlier entries stay";
             EXPECT_EQ(d.abbr, 0);
             EXPECT_EQ(d.enable, 1) << "later entries are not read";
         }},
        {"enab{2x}", [](const ElementData& d) {
             EXPECT_EQ(d.enable, 1) << "field and flag change together or not at all";
             EXPECT_EQ(d.flags, 0u);
         }},
        {"bind{left{1}wide{1}}", [](const ElementData& d) {
             for (int i = 0; i < 4; ++i) EXPECT_EQ(d.bind[i], 0) << i;
         }},
        {"orig{x{5}q{1}}", [](const ElementData& d) {
             EXPECT_EQ(d.pos.x, 5) << "the reader wrote straight into pos";
             EXPECT_EQ(d.designPos.x, 0) << "the design value follows only a complete read";
         }},
        {"size{y{7}y{z}}", [](const ElementData& d) {
             EXPECT_EQ(d.size.cy, 7);
             EXPECT_EQ(d.designSize.cy, 0);
         }},
        {"unic{yes}", [](const ElementData&) {}},
        {"zzzz{unterminated", [](const ElementData&) {}},
        {"visi{2}", [](const ElementData&) {}},  // the block's own brace is missing: see below
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.body);
        Handle* e = Element("e");
        // Without the block's closing brace: every case ends the file inside the block.
        EXPECT_EQ(LoadInto(e, std::string("e{") + c.body), 0);
        c.check(Data(e));
    }
}

TEST_F(AttributesTest, AFailedReadOfEachKeyLeavesWhatAnEarlierEntrySet) {
    // Each case sets the key once, then gives it a value of the wrong form: the load fails,
    // and the first value stays (for "orig" and "size" only the design value is guarded).
    struct Case {
        const char* body;
        std::function<void(const ElementData&, Handle* reader)> check;
    };
    const Case cases[] = {
        {"abbr{4}abbr{x}", [](const ElementData& d, Handle*) { EXPECT_EQ(d.abbr, 4); }},
        {"bind{left{1}top{1}}bind{righ{1}wide{1}}", [](const ElementData& d, Handle*) {
             EXPECT_EQ(d.bind[0], 1);
             EXPECT_EQ(d.bind[1], 1);
             EXPECT_EQ(d.bind[2], 0) << "the failed block is not applied in part";
             EXPECT_EQ(d.bind[3], 0);
         }},
        {"chst{1}chst{1-}", [](const ElementData&, Handle* reader) {
             EXPECT_EQ(KZInterface(reader, FAM_READER, READ_GET_CHARSET, 0, 0), 1);
         }},
        {"enab{2}enab{+1}", [](const ElementData& d, Handle*) {
             EXPECT_EQ(d.enable, 2);
             EXPECT_EQ(d.flags, EF_ENABLED);
         }},
        {"halg{1}halg{0x2}", [](const ElementData& d, Handle*) { EXPECT_EQ(d.halg, 1); }},
        {"lnbk{6}lnbk{six}", [](const ElementData& d, Handle*) { EXPECT_EQ(d.lnbk, 6); }},
        {"maxr{90}maxr{9a}", [](const ElementData& d, Handle*) { EXPECT_EQ(d.maxr, 90); }},
        {"orig{x{3}y{4}}orig{x{8}z{1}}", [](const ElementData& d, Handle*) {
             EXPECT_EQ(d.designPos.x, 3);
             EXPECT_EQ(d.designPos.y, 4);
         }},
        {"size{x{30}y{40}}size{y{z}}", [](const ElementData& d, Handle*) {
             EXPECT_EQ(d.designSize.cx, 30);
             EXPECT_EQ(d.designSize.cy, 40);
         }},
        {"unic{1}unic{no}", [](const ElementData&, Handle* reader) {
             EXPECT_EQ(KZInterface(reader, FAM_READER, READ_GET_UTF8, 0, 0), 1);
         }},
        {"visi{2}visi{1.5}", [](const ElementData& d, Handle*) {
             EXPECT_EQ(d.visibility, 2);
             EXPECT_EQ(d.flags, EF_VISIBLE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        KZWord result = -1;
        Handle* reader = nullptr;
        Handle* e = Load(c.body, &result, &reader);
        EXPECT_EQ(result, 0);
        c.check(Data(e), reader);
    }
}

TEST_F(AttributesTest, NameOf255CharactersIsReadAnd256FailsTerminated) {
    KZWord result = -1;
    const std::string fits(255, 'n');
    Handle* e = Load("name{" + fits + "}", &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(NameOf(e), fits);
    EXPECT_EQ(Elem(e, ELEM_GET_NAME), 255);

    Handle* f = Load("name{short}name{" + std::string(256, 'x') + "}", &result);
    EXPECT_EQ(result, 0);
    EXPECT_LE(strnlen(Data(f).name, 256), 255u) << "the name ends within its buffer";
    EXPECT_LE(Elem(f, ELEM_GET_NAME), 255);
}

TEST_F(AttributesTest, UnicAndChstSetTheReaderForTheRestOfTheFile) {
    struct Case {
        const char* body;
        KZWord utf8;
        KZWord charset;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"unic{1}", 1, 0},
        {"unic{5}", 1, 0},
        {"unic{1}unic{0}", 0, 0},
        {"chst{9}", 0, 1},
        {"chst{-1}chst{0}", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        KZWord result = -1;
        Handle* reader = nullptr;
        Handle* e = Load(c.body, &result, &reader);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(KZInterface(reader, FAM_READER, READ_GET_UTF8, 0, 0), c.utf8);
        EXPECT_EQ(KZInterface(reader, FAM_READER, READ_GET_CHARSET, 0, 0), c.charset);
        EXPECT_EQ(Data(e).flags, 0u) << "nothing is stored in the element";
    }
}

}  // namespace
}  // namespace kztest
