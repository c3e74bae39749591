// A catalog reading its layout block: the leading "elem" block, children created from their
// tags and attached before they read themselves, the name prefix of nested catalogs, and the
// failures that end a load.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "elements/element.h"
#include "elements/layout_fixture.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "builtin_classes.h"

namespace kztest {
namespace {

using Lines = std::vector<std::string>;
using rec::Label;
using rec::Log;

#define TEST_TYPE_PREFIX KZ_FOURCC('p', 'f', 'x', 'r')
#define TEST_TYPE_WTEXT  KZ_FOURCC('w', 't', 'x', 't')
#define TEST_TYPE_WATCH  KZ_FOURCC('w', 'r', 'd', 'r')

// What the prefix recorders saw, in load order: (length, buffer).
std::vector<std::pair<int32_t, std::string>> gPrefixes;
// What the wide-text widgets read, in load order.
std::vector<std::u16string> gTexts;

ClassDesc gPrefixDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
ClassDesc gTextDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

// An element that notes the context's name prefix when it is loaded.
KZWord KZ_CALL PrefixProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM && selector == ELEM_LOAD && b) {
        const LoadContext* context = reinterpret_cast<const LoadContext*>(b);
        gPrefixes.emplace_back(context->namePrefixLength, context->name);
        // Its parent and environment are in place before it reads itself.
        Handle* parent = nullptr;
        KZInterface(self, FAM_ELEM, ELEM_GET_PARENT, 0, W(&parent));
        EXPECT_NE(parent, nullptr);
    }
    return gPrefixDesc.inheritedProc(self, family, selector, a, b);
}

// A widget whose block starts with its own entry text{...}, read as a wide string, followed
// by the element's attributes.
KZWord KZ_CALL TextProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM && selector == ELEM_LOAD) {
        Handle* reader = H(a);
        char tag[8] = {0};
        if (!KZInterface(reader, FAM_READER, READ_TAG, sizeof(tag), W(tag)) || strcmp(tag, "text")) {
            return 0;
        }
        KZWChar text[64] = {0};
        const KZWord n = KZInterface(reader, FAM_READER, READ_WSTRING, 64, W(text));
        gTexts.emplace_back(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(n));
    }
    return gTextDesc.inheritedProc(self, family, selector, a, b);
}

class CatalogLoadTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        gPrefixes.clear();
        gTexts.clear();
        gPrefixDesc.messageProc = PrefixProc;
        gTextDesc.messageProc = TextProc;
        ASSERT_EQ(RegisterCKZClass(TEST_TYPE_PREFIX, TYPE_ELEM, &gPrefixDesc), 1);
        ASSERT_EQ(RegisterCKZClass(TEST_TYPE_WTEXT, TYPE_ELEM, &gTextDesc), 1);
    }

    // A root catalog loaded from text (whose first tag must be "cata"); result in *result.
    Handle* LoadRoot(const std::string& text, KZWord* result, LoadContext* context = nullptr) {
        Handle* root = Catalog("root");
        std::string first;
        Handle* reader = ReaderOn(text, &first);
        EXPECT_EQ(first, "cata");
        LoadContext local = Context(nullptr);
        *result = Elem(root, ELEM_LOAD, W(reader), W(context ? context : &local));
        return root;
    }
};

TEST_F(CatalogLoadTest, ReadsItsOwnAttributesThenChildrenInFileOrder) {
    Handle* env = Env("env");
    LoadContext context = Context(env);
    KZWord result = -1;
    Handle* root = LoadRoot(
        "cata {\n"
        "  elem { name { main } size { x { 640 } y { 480 } } visi { 2 } }\n"
        "  rwid { name { first } }\n"
        "  rwid { name { second } orig { x { 3 } } }\n"
        "}\n",
        &result, &context);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(NameOf(root), "main");
    KZSize size = {0, 0};
    Elem(root, ELEM_GET_DESIGN_SIZE, 0, W(&size));
    EXPECT_EQ(size.cx, 640);
    EXPECT_EQ(size.cy, 480);
    EXPECT_EQ(Visibility(root), 2);
    EXPECT_EQ(EnvOf(root), env);
    ASSERT_EQ(Count(root), 2);
    const char* names[] = {"first", "second"};
    for (int32_t i = 0; i < 2; ++i) {
        Handle* child = ChildAt(root, i);
        EXPECT_EQ(KZGetType(child), REC_TYPE_WIDGET);
        EXPECT_EQ(NameOf(child), names[i]);
        EXPECT_EQ(Parent(child), root);
        EXPECT_EQ(EnvOf(child), env);
        EXPECT_EQ(KZRetainCount(child), 1) << "the catalog holds the only reference";
    }
    EXPECT_EQ(context.namePrefixLength, -1) << "restored";
}

// A host catalog whose insertion handler lists the child itself, clears the child's link to
// it, and then passes the insertion on: that second insertion finds the child listed and is
// refused, so each child of the layout is listed exactly once.
#define TEST_TYPE_RELIST KZ_FOURCC('r', 'l', 's', 't')
ClassDesc gRelistDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
std::vector<KZWord> gRelistAnswers;

KZWord KZ_CALL RelistProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_CATA && selector == CATA_INSERT && a) {
        gRelistAnswers.push_back(gRelistDesc.inheritedProc(self, family, selector, a, b));
        KZInterface(H(a), FAM_ELEM, ELEM_SET_PARENT, 0, 0);
    }
    const KZWord answer = gRelistDesc.inheritedProc(self, family, selector, a, b);
    if (family == FAM_CATA && selector == CATA_INSERT && a) gRelistAnswers.push_back(answer);
    return answer;
}

TEST_F(CatalogLoadTest, AChildAHostCatalogListedWhileItWasInsertedIsNotListedTwice) {
    gRelistAnswers.clear();
    gRelistDesc.messageProc = RelistProc;
    ASSERT_EQ(RegisterCKZClass(TEST_TYPE_RELIST, TYPE_CATA, &gRelistDesc), 1);
    KZWord result = -1;
    Handle* root = LoadRoot("cata{elem{}rlst{elem{}elem{}cata{elem{}}elem{}}}", &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(Count(root), 1);
    Handle* relist = ChildAt(root, 0);
    ASSERT_EQ(Count(relist), 3);
    // The relisting catalog's own block, then an element, a catalog and an element.
    EXPECT_NE(ChildAt(relist, 0), ChildAt(relist, 2));
    EXPECT_TRUE(KZIsTypeOf(ChildAt(relist, 1), TYPE_CATA));
    EXPECT_EQ(gRelistAnswers, std::vector<KZWord>({1, 0, 1, 0, 1, 0}));
}

TEST_F(CatalogLoadTest, EachChildIsAttachedBeforeItReadsItself) {
    KZWord result = -1;
    LoadRoot("cata{elem{}rwid{}}", &result);
    ASSERT_EQ(result, 1);
    Lines steps;
    for (const rec::Entry& e : Log().Entries()) {
        if (e.what == "ELEM_SET_PARENT" || e.what == "ELEM_SET_ENV" || e.what == "ELEM_LOAD") {
            const size_t prefix = e.who.size() + 1 + e.what.size();
            const std::string args = e.text.size() > prefix ? e.text.substr(prefix + 1) : "";
            steps.push_back(e.what + "(" + args + ")");
        }
    }
    EXPECT_EQ(steps, Lines({"ELEM_SET_PARENT(root)", "ELEM_SET_ENV(null)", "ELEM_LOAD()"}));
}

TEST_F(CatalogLoadTest, NestedCatalogsBuildTheirTrees) {
    KZWord result = -1;
    Handle* root = LoadRoot("cata{elem{}cata{elem{name{inner}}elem{name{leaf}}}elem{name{after}}}", &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(Count(root), 2);
    Handle* inner = ChildAt(root, 0);
    EXPECT_EQ(KZGetType(inner), TYPE_CATA);
    EXPECT_EQ(NameOf(inner), "inner");
    ASSERT_EQ(Count(inner), 1);
    EXPECT_EQ(KZGetType(ChildAt(inner, 0)), TYPE_ELEM) << "a second elem block is a plain child";
    EXPECT_EQ(NameOf(ChildAt(inner, 0)), "leaf");
    EXPECT_EQ(Parent(ChildAt(inner, 0)), inner);
    EXPECT_EQ(NameOf(ChildAt(root, 1)), "after");
}

TEST_F(CatalogLoadTest, NamePrefixFollowsTheNestingOfCatalogs) {
    KZWord result = -1;
    LoadContext context = Context(nullptr);
    LoadRoot(
        "cata{elem{name{root}}pfxr{}"
        "  cata{elem{name{menu}}pfxr{}"
        "    cata{elem{name{sub}}pfxr{}}"
        "    pfxr{}"
        "  }"
        "  cata{elem{}pfxr{}}"
        "  pfxr{}"
        "}",
        &result, &context);
    ASSERT_EQ(result, 1);
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {0, ""},
        {9, "cata_menu"},
        {18, "cata_menu~cata_sub"},
        {9, "cata_menu"},
        {5, "cata_"},  // an unnamed catalog contributes its separator only
        {0, ""},
    };
    EXPECT_EQ(gPrefixes, expected);
    EXPECT_EQ(context.namePrefixLength, -1);
}

TEST_F(CatalogLoadTest, PrefixStartsFromALengthTheCallerGave) {
    // A host that loads a catalog below its own prefix hands in its length.
    LoadContext context = Context(nullptr);
    strcpy(context.name, "cata_top");
    context.namePrefixLength = 8;
    KZWord result = -1;
    LoadRoot("cata{elem{name{mid}}pfxr{}}", &result, &context);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(gPrefixes.size(), 1u);
    EXPECT_EQ(gPrefixes[0], std::make_pair(17, std::string("cata_top~cata_mid")));
    EXPECT_EQ(context.namePrefixLength, 8);
    EXPECT_STREQ(context.name, "cata_top");
}

TEST_F(CatalogLoadTest, PrefixThatWouldNotFitFailsTheLoad) {
    // Four nested catalogs with 255-character names need more than the 1024-byte buffer.
    const std::string n(255, 'q');
    std::string text = "cata{elem{}";
    for (int i = 0; i < 4; ++i) text += "cata{elem{name{" + n + "}}";
    text += "pfxr{}";
    for (int i = 0; i < 4; ++i) text += "}";
    text += "}";
    LoadContext context = Context(nullptr);
    KZWord result = -1;
    LoadRoot(text, &result, &context);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(gPrefixes.empty()) << "the innermost children are never read";
    EXPECT_LT(context.namePrefixLength, 1024);
    EXPECT_LT(strnlen(context.name, sizeof(context.name)), sizeof(context.name));

    // Three levels fit: 5 + 255 + 2 * (6 + 255) = 782.
    text = "cata{elem{}";
    for (int i = 0; i < 3; ++i) text += "cata{elem{name{" + n + "}}";
    text += "pfxr{}";
    for (int i = 0; i < 3; ++i) text += "}";
    text += "}";
    LoadRoot(text, &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(gPrefixes.size(), 1u);
    EXPECT_EQ(gPrefixes[0].first, 782);
}

TEST_F(CatalogLoadTest, FailuresEndTheLoad) {
    struct Case {
        const char* name;
        const char* text;
        int32_t children;  // attached when the load stopped
    };
    const Case cases[] = {
        {"first block not elem", "cata{rwid{}elem{}}", 0},
        {"first block longer than four", "cata{elemx{}}", 0},
        {"first block shorter", "cata{ele{}}", 0},
        {"element attributes fail", "cata{elem{visi{x}}rwid{}}", 0},
        {"unregistered tag", "cata{elem{}rwid{}zzzz{}}", 1},
        {"tag of five characters", "cata{elem{}rwidx{}}", 0},
        {"short tag", "cata{elem{}ab{}}", 0},
        {"empty tag", "cata{elem{}{}}", 0},
        {"tag of a class that is not an element", "cata{elem{}ratt{}}", 0},
        {"tag of the environment class", "cata{elem{}\x02{}}", 0},
        {"child load fails", "cata{elem{}rwid{}rwid{visi{q}}rwid{}}", 2},
        {"file ends inside", "cata{elem{}rwid{}", 1},
        {"nested catalog fails", "cata{elem{}cata{elem{}zzzz{}}}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KZWord result = -1;
        Handle* root = LoadRoot(c.text, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Count(root), c.children) << "children read so far stay attached";
    }
}

// Classes whose type ids have the bytes of a tag shorter than four characters padded with
// zeros: "ab" and "x". A tag of fewer than four characters is no type id, so the load fails
// without creating anything, even though such classes exist.
int gShortInits = 0;
KZWord KZ_CALL CountInit(Handle*) {
    ++gShortInits;
    return 1;
}

TEST_F(CatalogLoadTest, TagShorterThanFourCharactersFailsEvenWhenItsZeroPaddedIdIsRegistered) {
    static ClassDesc shortAb = {nullptr, 0, 0, 0, 0, CountInit, nullptr, nullptr, nullptr, nullptr};
    static ClassDesc shortX = {nullptr, 0, 0, 0, 0, CountInit, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(RegisterCKZClass(KZ_FOURCC('a', 'b', 0, 0), TYPE_ELEM, &shortAb), 1);
    ASSERT_EQ(RegisterCKZClass(KZ_FOURCC('x', 0, 0, 0), TYPE_ELEM, &shortX), 1);
    gShortInits = 0;
    // The classes are real: created by their ids they work.
    KZRelease(KZCreateObj(KZ_FOURCC('a', 'b', 0, 0)));
    ASSERT_EQ(gShortInits, 1);
    gShortInits = 0;
    const char* texts[] = {"cata{elem{}rwid{}ab{}rwid{}}", "cata{elem{}rwid{}x{}}",
                           "cata{elem{}rwid{}abc{}}"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        KZWord result = -1;
        Handle* root = LoadRoot(text, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Count(root), 1) << "only the child before the short tag";
    }
    EXPECT_EQ(gShortInits, 0) << "nothing is created for a short tag";
    UnregisterCKZClass(KZ_FOURCC('a', 'b', 0, 0));
    UnregisterCKZClass(KZ_FOURCC('x', 0, 0, 0));
}

TEST_F(CatalogLoadTest, NullContextFailsWithoutReading) {
    Handle* root = Catalog("root");
    Handle* reader = ReaderOn("cata{elem{}rwid{}}");
    EXPECT_EQ(Elem(root, ELEM_LOAD, W(reader), 0), 0);
    EXPECT_EQ(Count(root), 0);
}

TEST_F(CatalogLoadTest, UnicInOneElementMakesLaterWideStringsUtf8) {
    KZWord result = -1;
    // "\xc3\xa9" is e-acute in UTF-8, two characters in the ANSI code page.
    LoadRoot(
        "cata{elem{}"
        "wtxt{text{\xc3\xa9}}"
        "rwid{unic{1}}"
        "cata{elem{}wtxt{text{\xc3\xa9}}}"
        "}",
        &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(gTexts.size(), 2u);
    EXPECT_EQ(gTexts[0].size(), 2u) << "before the entry: the ANSI code page";
    EXPECT_EQ(gTexts[1], std::u16string(u"\u00e9")) << "after it, in a later block: UTF-8";
}

TEST_F(CatalogLoadTest, ReleasingALoadedTreeLeavesNothingBehind) {
    KZWord result = -1;
    Handle* root = Own(KZCreateObj(TYPE_CATA));
    Handle* reader = ReaderOn("cata{elem{}cata{elem{}rwid{}cata{elem{}rwid{}}}rwid{}}");
    LoadContext context = Context(nullptr);
    result = Elem(root, ELEM_LOAD, W(reader), W(&context));
    ASSERT_EQ(result, 1);
    // The fixture checks at its end that every allocation of the tree is gone.
}

TEST_F(CatalogLoadTest, LoadUnderAnyAllocationFailureEndsCleanly) {
    const std::string text =
        "cata{elem{name{root}}rwid{name{a}}cata{elem{name{menu}}rwid{}rwid{}rwid{}rwid{}rwid{}}"
        "pfxr{}}";
    for (int nth = 1; nth <= 40; ++nth) {
        SCOPED_TRACE(nth);
        Handle* reader = ReaderOn(text);
        Handle* root = KZCreateObj(TYPE_CATA);
        ASSERT_NE(root, nullptr);
        LoadContext context = Context(nullptr);
        PlatFailAllocations(nth, 0);
        const KZWord result = Elem(root, ELEM_LOAD, W(reader), W(&context));
        PlatFailAllocations(0, 0);
        EXPECT_TRUE(result == 0 || result == 1);
        if (result == 1) {
            EXPECT_EQ(Count(root), 3) << "a successful load lost no child";
            EXPECT_EQ(Count(ChildAt(root, 1)), 5);
        }
        KZRelease(root);  // the fixture checks that nothing is left behind
    }
}

// ---- the reader the load talks to --------------------------------------------------------

// A host class derived from the reader that notes every FAM_READER message ("SELECTOR a") and
// leaves the answer to the reader.
Lines gReads;
ClassDesc gWatchDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

KZWord KZ_CALL WatchProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_READER) {
        const char* name = "READ_OTHER";
        switch (selector) {
            case READ_OPEN: name = "READ_OPEN"; break;
            case READ_AT_END: name = "READ_AT_END"; break;
            case READ_TAG: name = "READ_TAG"; break;
            case READ_LOOKUP: name = "READ_LOOKUP"; break;
            case READ_STRING: name = "READ_STRING"; break;
            case READ_INT: name = "READ_INT"; break;
            case READ_RECT: name = "READ_RECT"; break;
            case READ_POINT: name = "READ_POINT"; break;
            case READ_SKIP_BLOCK: name = "READ_SKIP_BLOCK"; break;
            case READ_SET_UTF8: name = "READ_SET_UTF8"; break;
            case READ_SET_CHARSET: name = "READ_SET_CHARSET"; break;
            default: break;
        }
        gReads.push_back(std::string(name) + " " + std::to_string(a));
    }
    return gWatchDesc.inheritedProc(self, family, selector, a, b);
}

// The same notes, made by a procedure that replaced the reader class's own.
KZMessageProc gReaderProc = nullptr;
KZWord KZ_CALL ReplacedReaderProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    const KZMessageProc inherited = gWatchDesc.inheritedProc;
    gWatchDesc.inheritedProc = gReaderProc;
    const KZWord result = WatchProc(self, family, selector, a, b);
    gWatchDesc.inheritedProc = inherited;
    return result;
}

class LoadReaderTest : public CatalogLoadTest {
protected:
    void SetUp() override {
        CatalogLoadTest::SetUp();
        gReads.clear();
        gWatchDesc.messageProc = WatchProc;
        ASSERT_EQ(RegisterCKZClass(TEST_TYPE_WATCH, TYPE_READER, &gWatchDesc), 1);
    }
    // Loads text (after its first tag "cata") into a new root catalog through a reader of the
    // type; answers the root, the load's result in *result and the reader in *readerOut.
    Handle* LoadThrough(KZTypeId type, const std::string& text, KZWord* result, Handle** readerOut) {
        Handle* reader = ReaderOn(text, nullptr, type);
        Handle* root = Catalog("root");
        LoadContext context = Context(nullptr);
        *result = Elem(root, ELEM_LOAD, W(reader), W(&context));
        *readerOut = reader;
        return root;
    }
    // Every element block below root, root first, depth first; links to other objects cleared.
    static std::vector<ElementData> Blocks(Handle* root) {
        std::vector<ElementData> blocks;
        ElementData d = *ElementDataOf(root);
        d.parent = nullptr;
        blocks.push_back(d);
        for (int32_t i = 0; i < Count(root); ++i) {
            const std::vector<ElementData> inner = Blocks(ChildAt(root, i));
            blocks.insert(blocks.end(), inner.begin(), inner.end());
        }
        return blocks;
    }
};

// The steps of every attribute key, of an unknown key and of a nested catalog, as a reader of
// a host's class hears them, and a reader of the library's class whose procedure a host
// replaced.
TEST_F(LoadReaderTest, AHostReaderHearsEveryStep) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced procedure" : "derived class");
        gReads.clear();
        ClassDesc* desc = ReaderClassDesc();
        gReaderProc = desc->messageProc;
        if (replaced) desc->messageProc = ReplacedReaderProc;
        KZWord result = -1;
        Handle* reader = nullptr;
        LoadThrough(replaced ? TYPE_READER : TEST_TYPE_WATCH,
                    "cata{elem{name{r}}elem{orig{x{1}y{2}}size{x{3}y{4}}bind{left{1}}visi{2}enab{2}"
                    "lnbk{3}abbr{4}maxr{5}halg{6}unic{1}chst{0}zzzz{q}}cata{elem{}}}",
                    &result, &reader);
        desc->messageProc = gReaderProc;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(gReads, Lines({
                              "READ_OPEN 0", "READ_TAG 1024",  // the caller's steps
                              "READ_TAG 5", "READ_AT_END 0", "READ_LOOKUP 12", "READ_STRING 256",
                              "READ_AT_END 0",                       // the root's own block
                              "READ_AT_END 0", "READ_TAG 5",         // the first child
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_POINT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_POINT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_RECT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_INT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_INT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_INT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_INT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_INT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_INT 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_INT 0", "READ_SET_UTF8 1",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_INT 0", "READ_SET_CHARSET 0",
                              "READ_AT_END 0", "READ_LOOKUP 12", "READ_SKIP_BLOCK 0",
                              "READ_AT_END 0",
                              "READ_AT_END 0", "READ_TAG 5",         // the nested catalog
                              "READ_TAG 5", "READ_AT_END 0", "READ_AT_END 0",
                              "READ_AT_END 0",                       // the root's closing brace
                          }));
    }
}

// A load through the library's own reader leaves the reader and the tree exactly as the same
// load through a host reader that hears every message does, across many window fills, names
// at the window's end and a switch to UTF-8 part way.
TEST_F(LoadReaderTest, APlainReaderEndsWhereAHostReaderEnds) {
    std::string text = "cata{elem{name{root}size{x{640}y{480}}}";
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        text += "elem{name{element " + n + std::string(static_cast<size_t>(i % 13), 'x') + "}orig{x{" + n +
                "}y{-" + n + "}}size{x{" + n + "}}visi{" + std::to_string(i % 3) + "}bind{righ{1}bott{" + n +
                "}}skip{{" + n + "}}}";
        if (i == 30) text += "cata{elem{name{'in ner' x\\}y}unic{1}}elem{name{\"q\"}}}";
    }
    text += "}";
    ASSERT_GT(text.size(), 4u * kReaderWindow);
    KZWord plainResult = -1, hostResult = -1;
    Handle* plainReader = nullptr;
    Handle* hostReader = nullptr;
    Handle* plain = LoadThrough(TYPE_READER, text, &plainResult, &plainReader);
    Handle* host = LoadThrough(TEST_TYPE_WATCH, text, &hostResult, &hostReader);
    ASSERT_EQ(plainResult, 1);
    EXPECT_EQ(hostResult, 1);
    EXPECT_GT(gReads.size(), 60u * 10);
    const auto* a = static_cast<const ReaderState*>(CKZGetObjData(TYPE_READER, plainReader));
    const auto* b = static_cast<const ReaderState*>(CKZGetObjData(TYPE_READER, hostReader));
    EXPECT_EQ(memcmp(a, b, offsetof(ReaderState, file)), 0) << "window, filter state, totalRead";
    EXPECT_EQ(a->utf8, b->utf8);
    EXPECT_EQ(a->charset, b->charset);
    const std::vector<ElementData> x = Blocks(plain), y = Blocks(host);
    ASSERT_EQ(x.size(), 63u) << "the root, 60 elements, a catalog and its element";
    ASSERT_EQ(y.size(), x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        // Every field up to the list's own mark, which names each tree's own catalog.
        EXPECT_EQ(memcmp(&x[i], &y[i], offsetof(ElementData, listedIn)), 0) << "element " << i << " " << x[i].name;
    }
}

}  // namespace
}  // namespace kztest
