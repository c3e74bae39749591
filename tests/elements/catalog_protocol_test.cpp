// The messages the catalog and the attribute loop send, with their arguments and in their
// order: what a catalog load asks of its reader, which read each attribute key makes, what
// the walk asks of each node and when, and which steps the catalog asks of itself (so that a
// subclass answering them is followed) or reads straight from its lists.
#include <gtest/gtest.h>

#include <string.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "elements/element.h"
#include "elements/layout_fixture.h"

namespace kztest {
namespace {

using Lines = std::vector<std::string>;
using rec::Label;
using rec::Log;

// ---- a scripted reader -----------------------------------------------------------------------

#define TEST_TYPE_SCRIPT KZ_FOURCC('t', 's', 'c', 'r')

// One expected reader call: its selector and what the reader does and answers.
struct Step {
    uint32_t selector;
    std::function<KZWord(KZWord a, KZWord b)> answer;
};

std::deque<Step> gScript;
Lines gCalls;  // "<selector> <a> <b>", b as "null" or "ptr"

const char* ReaderSelectorName(uint32_t selector) {
    switch (selector) {
        case READ_SKIP_BLOCK: return "READ_SKIP_BLOCK";
        case READ_AT_END: return "READ_AT_END";
        case READ_TAG: return "READ_TAG";
        case READ_LOOKUP: return "READ_LOOKUP";
        case READ_STRING: return "READ_STRING";
        case READ_INT: return "READ_INT";
        case READ_RECT: return "READ_RECT";
        case READ_POINT: return "READ_POINT";
        case READ_SET_UTF8: return "READ_SET_UTF8";
        case READ_SET_CHARSET: return "READ_SET_CHARSET";
        default: return "READ_OTHER";
    }
}

KZWord KZ_CALL ScriptProc(Handle*, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family != FAM_READER) return 0;
    gCalls.push_back(std::string(ReaderSelectorName(selector)) + " " + std::to_string(a) +
                     (b ? " ptr" : " null"));
    if (gScript.empty() || gScript.front().selector != selector) {
        gCalls.push_back("unexpected");
        return 0;
    }
    Step step = gScript.front();
    gScript.pop_front();
    return step.answer ? step.answer(a, b) : 0;
}

ClassDesc gScriptDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, ScriptProc, nullptr};

Step Answer(uint32_t selector, KZWord result) {
    return {selector, [result](KZWord, KZWord) { return result; }};
}

Step Tag(const char* tag) {
    return {READ_TAG, [tag](KZWord a, KZWord b) -> KZWord {
                if (a < static_cast<KZWord>(strlen(tag)) + 1) return 0;
                strcpy(reinterpret_cast<char*>(b), tag);
                return 1;
            }};
}

// READ_LOOKUP answering the value of key's row in the table it is given, after checking that
// the table is the one the attribute loop must hand over: 12 rows in ascending byte order.
Step Lookup(const char* key) {
    return {READ_LOOKUP, [key](KZWord a, KZWord b) -> KZWord {
                const KeyTableRow* rows = reinterpret_cast<const KeyTableRow*>(b);
                EXPECT_EQ(a, 12);
                for (KZWord i = 1; i < a; ++i) EXPECT_LT(strcmp(rows[i - 1].key, rows[i].key), 0);
                for (KZWord i = 0; i < a; ++i) {
                    if (strcmp(rows[i].key, key) == 0) return rows[i].value;
                }
                return 0;
            }};
}

class CatalogProtocolTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        gScript.clear();
        gCalls.clear();
        ASSERT_EQ(RegisterCKZClass(TEST_TYPE_SCRIPT, TYPE_ROOT, &gScriptDesc), 1);
        reader = Own(KZCreateObj(TEST_TYPE_SCRIPT));
        ASSERT_NE(reader, nullptr);
    }
    KZWord Load(Handle* target, LoadContext* context) {
        return Elem(target, ELEM_LOAD, W(reader), W(context));
    }
    Handle* reader = nullptr;
};

TEST_F(CatalogProtocolTest, CatalogLoadAsksItsReaderForTagsAndEndsInOrder) {
    Handle* root = Catalog("root");
    gScript = {
        Tag("elem"),                // the catalog's own attribute block
        Answer(READ_AT_END, 1),     //   ... is empty
        Answer(READ_AT_END, 0),     // a child follows
        Tag("rwid"),                //
        Answer(READ_AT_END, 1),     //   its block is empty
        Answer(READ_AT_END, 1),     // the catalog's closing brace
    };
    LoadContext context = Context(nullptr);
    EXPECT_EQ(Load(root, &context), 1);
    EXPECT_EQ(gCalls, Lines({"READ_TAG 5 ptr", "READ_AT_END 0 null", "READ_AT_END 0 null",
                             "READ_TAG 5 ptr", "READ_AT_END 0 null", "READ_AT_END 0 null"}));
    EXPECT_TRUE(gScript.empty());
    ASSERT_EQ(Count(root), 1);
    EXPECT_EQ(KZGetType(ChildAt(root, 0)), REC_TYPE_WIDGET);
}

TEST_F(CatalogProtocolTest, EachAttributeKeyMakesItsReadAndSetsItsField) {
    struct Case {
        const char* key;
        Step read;                 // the handler's read, answering 1
        Lines calls;               // what follows READ_LOOKUP, up to the closing READ_AT_END
        std::vector<Step> after;   // further steps the handler takes
        std::function<void(const ElementData&)> check;
    };
    auto Int = [](int32_t v) {
        return Step{READ_INT, [v](KZWord, KZWord b) -> KZWord {
                        *reinterpret_cast<int32_t*>(b) = v;
                        return 1;
                    }};
    };
    Handle* e = Element("e");
    ElementData* d = ElementDataOf(e);
    ASSERT_NE(d, nullptr);
    auto InPlace = [d](uint32_t selector, void* expected, std::function<void(KZWord)> write) {
        return Step{selector, [expected, write](KZWord, KZWord b) -> KZWord {
                        EXPECT_EQ(b, W(expected)) << "the reader writes straight into the element";
                        write(b);
                        return 1;
                    }};
    };
    const Case cases[] = {
        {"abbr", Int(-7), {"READ_INT 0 ptr"}, {}, [](const ElementData& x) { EXPECT_EQ(x.abbr, -7); }},
        {"bind",
         {READ_RECT, [](KZWord, KZWord b) -> KZWord {
              int32_t* r = reinterpret_cast<int32_t*>(b);
              r[0] = 0; r[1] = 3; r[2] = 0; r[3] = -1;
              return 1;
          }},
         {"READ_RECT 0 ptr"}, {},
         [](const ElementData& x) {
             EXPECT_EQ(x.bind[0], 0); EXPECT_EQ(x.bind[1], 1);
             EXPECT_EQ(x.bind[2], 0); EXPECT_EQ(x.bind[3], 1);
         }},
        {"chst", Int(4), {"READ_INT 0 ptr", "READ_SET_CHARSET 1 null"}, {Answer(READ_SET_CHARSET, 0)},
         nullptr},
        {"enab", Int(2), {"READ_INT 0 ptr"}, {},
         [](const ElementData& x) { EXPECT_EQ(x.enable, 2); EXPECT_NE(x.flags & EF_ENABLED, 0u); }},
        {"halg", Int(3), {"READ_INT 0 ptr"}, {}, [](const ElementData& x) { EXPECT_EQ(x.halg, 3); }},
        {"lnbk", Int(5), {"READ_INT 0 ptr"}, {}, [](const ElementData& x) { EXPECT_EQ(x.lnbk, 5); }},
        {"maxr", Int(80), {"READ_INT 0 ptr"}, {}, [](const ElementData& x) { EXPECT_EQ(x.maxr, 80); }},
        {"name", InPlace(READ_STRING, d->name, [](KZWord b) { strcpy(reinterpret_cast<char*>(b), "nm"); }),
         {"READ_STRING 256 ptr"}, {}, [](const ElementData& x) { EXPECT_STREQ(x.name, "nm"); }},
        {"orig", InPlace(READ_POINT, &d->pos, [](KZWord b) { *reinterpret_cast<KZPoint*>(b) = {4, 5}; }),
         {"READ_POINT 0 ptr"}, {},
         [](const ElementData& x) { EXPECT_EQ(x.designPos.x, 4); EXPECT_EQ(x.designPos.y, 5); }},
        {"size", InPlace(READ_POINT, &d->size, [](KZWord b) { *reinterpret_cast<KZSize*>(b) = {6, 9}; }),
         {"READ_POINT 0 ptr"}, {},
         [](const ElementData& x) { EXPECT_EQ(x.designSize.cx, 6); EXPECT_EQ(x.designSize.cy, 9); }},
        {"unic", Int(0), {"READ_INT 0 ptr", "READ_SET_UTF8 0 null"}, {Answer(READ_SET_UTF8, 0)}, nullptr},
        {"visi", Int(2), {"READ_INT 0 ptr"}, {},
         [](const ElementData& x) { EXPECT_EQ(x.visibility, 2); EXPECT_NE(x.flags & EF_VISIBLE, 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        gCalls.clear();
        gScript = {Answer(READ_AT_END, 0), Lookup(c.key), c.read};
        for (const Step& s : c.after) gScript.push_back(s);
        gScript.push_back(Answer(READ_AT_END, 1));
        LoadContext context = Context(nullptr);
        EXPECT_EQ(Load(e, &context), 1);
        Lines expected = {"READ_AT_END 0 null", "READ_LOOKUP 12 ptr"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        expected.push_back("READ_AT_END 0 null");
        EXPECT_EQ(gCalls, expected);
        EXPECT_TRUE(gScript.empty());
        if (c.check) c.check(*d);
    }
}

TEST_F(CatalogProtocolTest, UnknownKeyIsSkippedAndAFailedSkipEndsTheLoad) {
    Handle* e = Element("e");
    gScript = {Answer(READ_AT_END, 0), Lookup("zzzz"), Answer(READ_SKIP_BLOCK, 1),
               Answer(READ_AT_END, 1)};
    LoadContext context = Context(nullptr);
    EXPECT_EQ(Load(e, &context), 1);
    EXPECT_EQ(gCalls, Lines({"READ_AT_END 0 null", "READ_LOOKUP 12 ptr", "READ_SKIP_BLOCK 0 null",
                             "READ_AT_END 0 null"}));

    gCalls.clear();
    gScript = {Answer(READ_AT_END, 0), Lookup("zzzz"), Answer(READ_SKIP_BLOCK, 0)};
    EXPECT_EQ(Load(e, &context), 0);
    EXPECT_EQ(gCalls, Lines({"READ_AT_END 0 null", "READ_LOOKUP 12 ptr", "READ_SKIP_BLOCK 0 null"}));
}

// A reader may answer READ_TAG with a buffer it filled to the end, without a terminator: the
// child's tag is judged within the buffer, and the load fails before anything is created.
TEST_F(CatalogProtocolTest, AChildTagThatFillsItsBufferFailsTheLoad) {
    Handle* root = Catalog("root");
    gScript = {
        Tag("elem"), Answer(READ_AT_END, 1),  // the catalog's own block
        Answer(READ_AT_END, 0),               // a child follows
        {READ_TAG, [](KZWord a, KZWord b) -> KZWord {
             memset(reinterpret_cast<char*>(b), 'r', static_cast<size_t>(a));
             return 1;
         }},
    };
    LoadContext context = Context(nullptr);
    EXPECT_EQ(Load(root, &context), 0);
    EXPECT_TRUE(gScript.empty());
    EXPECT_EQ(Count(root), 0);
}

// ---- what the catalog asks of itself and what it reads straight from the lists --------------

// C (a recording container) holds sub-element S and catalog child K, inside plain catalog R.
class CatalogQueryTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        r = Catalog("R");
        c = Widget("C", REC_TYPE_CONTAINER);
        rec::AddSubElement(c, Element("S"));
        k = Widget("K");
        Attach(k, c);
        Attach(c, r);
    }
    // The walk's visits and the queries to C, in order ("C F20:5" is C's CATA_COUNT).
    Lines WalkSteps(uint32_t flags) {
        Log().Clear();
        WalkRequest request = {&LogVisit, 0};
        EXPECT_EQ(Cata(r, CATA_WALK, static_cast<KZWord>(flags), W(&request)), 0);
        Lines lines;
        for (const rec::Entry& e : Log().Entries()) {
            const bool query = e.who == "C" && (e.what == "ELEM_COUNT_SUBELEMS" || e.what == "ELEM_GET_SUBELEM" ||
                                                e.what.rfind("F20:", 0) == 0);
            if (e.what == "VISIT" || query) lines.push_back(e.who + " " + e.what);
        }
        return lines;
    }
    static KZWord KZ_CALL LogVisit(Handle* element, KZWord) {
        Log().Add(Label(element), "VISIT", "", 0, 0);
        return 1;
    }
    Handle* r = nullptr;
    Handle* c = nullptr;
    Handle* k = nullptr;
};

TEST_F(CatalogQueryTest, WalkAsksEachCountWhenItsStepComesAndReadsChildrenFromTheList) {
    // Forward: the node, its sub-elements, and only then its CATA_COUNT. Backward: CATA_COUNT
    // first, the sub-element count only once the children are done. No CATA_GET either way.
    EXPECT_EQ(WalkSteps(WALK_FORWARD | WALK_SUBELEMS),
              Lines({"R VISIT", "C VISIT", "C ELEM_COUNT_SUBELEMS", "C ELEM_GET_SUBELEM", "S VISIT",
                     "C ELEM_GET_SUBELEM", "C F20:5", "K VISIT"}));
    EXPECT_EQ(WalkSteps(WALK_BACKWARD | WALK_SUBELEMS),
              Lines({"C F20:5", "K VISIT", "C ELEM_COUNT_SUBELEMS", "C ELEM_GET_SUBELEM", "S VISIT",
                     "C VISIT", "R VISIT"}));
    EXPECT_EQ(WalkSteps(WALK_FORWARD), Lines({"R VISIT", "C VISIT", "C F20:5", "K VISIT"}));
    EXPECT_EQ(WalkSteps(WALK_BACKWARD), Lines({"C F20:5", "K VISIT", "C VISIT", "R VISIT"}));
}

TEST_F(CatalogQueryTest, WalkLooksAtCatalogChildrenOnlyWhenTheCountIsPositive) {
    rec::SetHook(c, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord* result) {
        if (family != FAM_CATA || selector != CATA_COUNT) return false;
        *result = 0;
        return true;
    });
    EXPECT_EQ(Walk(r, WALK_FORWARD), Lines({"R", "C"}));
    EXPECT_EQ(Walk(r, WALK_BACKWARD), Lines({"C", "R"}));
    EXPECT_EQ(Walk(r, WALK_FORWARD | WALK_SUBELEMS), Lines({"R", "C", "S"}));
    EXPECT_EQ(Walk(r, WALK_BACKWARD | WALK_SUBELEMS), Lines({"S", "C", "R"}));
}

TEST_F(CatalogQueryTest, WalkTakesChildrenFromListsOnlyWhateverTheCountSays) {
    // A widget that is no catalog but claims two children, served by CATA_GET: it has no list,
    // so nothing below it is visited and CATA_GET is never asked.
    Handle* pretender = Widget("P");
    Handle* ghost = Element("ghost");
    rec::SetHook(pretender, [ghost](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord,
                                    KZWord* result) {
        if (family != FAM_CATA) return false;
        if (selector == CATA_COUNT) {
            *result = 2;
        } else if (selector == CATA_GET) {
            *result = W(ghost);
        } else {
            return false;
        }
        return true;
    });
    Attach(pretender, r);
    // C claims far more children than its list holds: the empty places are passed over.
    rec::SetHook(c, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord* result) {
        if (family != FAM_CATA || selector != CATA_COUNT) return false;
        *result = 0x7fffffff;
        return true;
    });
    Log().Clear();
    EXPECT_EQ(Walk(r, WALK_FORWARD), Lines({"R", "C", "K", "P"}));
    EXPECT_EQ(Walk(r, WALK_BACKWARD), Lines({"P", "K", "C", "R"}));
    EXPECT_EQ(Walk(r, WALK_BACKWARD | WALK_SUBELEMS), Lines({"P", "K", "S", "C", "R"}));
    for (const rec::Entry& e : Log().Entries()) EXPECT_NE(e.what, "F20:6") << e.text;
    // The claims end before the tree is released (the element class's own loops ask them).
    for (Handle* h : {pretender, c}) {
        rec::SetHook(h, [](Handle*, uint32_t, uint32_t, KZWord, KZWord, KZWord*) { return false; });
    }
}

TEST_F(CatalogQueryTest, ClipTakesCountAndChildrenFromItsOwnAnswers) {
    Handle* k2 = Widget("K2");
    Attach(k2, c);
    // C claims one child, and that its first child is K2.
    rec::SetHook(c, [k2](Handle*, uint32_t family, uint32_t selector, KZWord a, KZWord, KZWord* result) {
        if (family != FAM_CATA) return false;
        if (selector == CATA_COUNT) {
            *result = 1;
        } else if (selector == CATA_GET && a == 0) {
            *result = W(k2);
        } else {
            return false;
        }
        return true;
    });
    Log().Clear();
    EXPECT_EQ(Elem(c, ELEM_CLIP, 0, 0), 1);
    Lines clipped;
    for (const rec::Entry& e : Log().Entries()) {
        if (e.what == "ELEM_CLIP" && e.who != "C") clipped.push_back(e.who);
    }
    EXPECT_EQ(clipped, Lines({"K2"}));
}

TEST_F(CatalogQueryTest, DeepFindReadsNestedCatalogsChildrenDirectly) {
    Name(k, "k");
    // C answers every FAM_CATA query with 0: a search that asked it would find nothing.
    rec::SetHook(c, [](Handle*, uint32_t family, uint32_t, KZWord, KZWord, KZWord* result) {
        if (family != FAM_CATA) return false;
        *result = 0;
        return true;
    });
    Log().Clear();
    EXPECT_EQ(H(Cata(r, CATA_FIND, 1, W("k"))), k);
    for (const rec::Entry& e : Log().Entries()) {
        EXPECT_FALSE(e.who == "C" && e.what.rfind("F20:", 0) == 0) << e.text;
    }
    EXPECT_EQ(H(Cata(r, CATA_FIND, 0, W("k"))), nullptr) << "direct children only";
}

KZWord KZ_CALL BoundCallback(Handle*, KZWord, KZWord, KZWord) { return 1; }

TEST_F(CatalogQueryTest, BindWalksItselfBackwardWithoutSubElementsAndSetsEachRow) {
    Handle* root = Widget("root", REC_TYPE_CONTAINER);
    Handle* one = NamedWidget("one");
    Handle* two = NamedWidget("two");
    Attach(one, root);
    Attach(two, root);
    const CallbackBinding rows[] = {{"two", BoundCallback, 22}, {"one", BoundCallback, 11}};
    Log().Clear();
    EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, 2, W(rows)), 0);
    Lines steps;
    for (const rec::Entry& e : Log().Entries()) {
        if (e.who == "root" && e.what == "F20:7") {
            EXPECT_EQ(e.a, WALK_BACKWARD) << "a = 1: backward, no sub-elements";
            steps.push_back("root CATA_WALK");
        }
        if (e.what == "ELEM_SET_CALLBACK") {
            EXPECT_EQ(e.a, reinterpret_cast<KZWord>(&BoundCallback));
            EXPECT_EQ(e.b, e.who == "one" ? 11 : 22);
            steps.push_back(e.who + " ELEM_SET_CALLBACK");
        }
    }
    EXPECT_EQ(steps, Lines({"root CATA_WALK", "two ELEM_SET_CALLBACK", "one ELEM_SET_CALLBACK"}));
}

// ---- a failed load keeps the prefix it had reached -----------------------------------------

TEST_F(CatalogProtocolTest, FailedLoadLeavesTheNamePrefixWhereItStopped) {
    Handle* root = Catalog("root");
    LoadContext context = Context(nullptr);
    EXPECT_EQ(LoadInto(root, "cata{elem{}cata{elem{name{menu}}zzzz{}}}", &context), 0);
    EXPECT_EQ(context.namePrefixLength, 9);
    EXPECT_STREQ(context.name, "cata_menu");

    // A successful load of the same shape gives both back.
    context = Context(nullptr);
    EXPECT_EQ(LoadInto(root, "cata{elem{}cata{elem{name{menu}}rwid{}}}", &context), 1);
    EXPECT_EQ(context.namePrefixLength, -1);
}

// Insertion sends the container exactly its own steps (no look up its chain of parents), and
// a loaded child is sent nothing between its attachment and its load.
TEST_F(CatalogProtocolTest, InsertAndLoadSendOnlyTheirOwnSteps) {
    Handle* root = Widget("root", REC_TYPE_CONTAINER);
    Attach(root, Catalog("outer"));
    Handle* w = Widget("w");
    Log().Clear();
    Attach(w, root);
    EXPECT_EQ(Log().LinesOf("root"),
              Lines({"root F20:0x80000001", "root ELEM_GET_ENV", "root ELEM_GET_ABS_POS"}));

    Log().Clear();
    LoadContext context = Context(nullptr);
    ASSERT_EQ(LoadInto(root, "cata{elem{}rwid{}}", &context), 1);
    ASSERT_EQ(Count(root), 2);
    const Lines child = Log().LinesOf(Label(ChildAt(root, 1)));
    ASSERT_GE(child.size(), 3u);
    EXPECT_EQ(child.front().substr(child.front().find(' ') + 1), "ELEM_ATTACH_TO root -1");
    const std::string who = Label(ChildAt(root, 1)) + " ";
    EXPECT_EQ(Lines(child.end() - 2, child.end()),
              Lines({who + "ELEM_INVALIDATE null", who + "ELEM_LOAD"}));
}

}  // namespace
}  // namespace kztest
