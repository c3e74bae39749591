// KZCreateEnv: a layout file into an environment registered under a real window. The order of
// its steps as the tree's own widgets and the canvas see them, the first-tag check, the paths,
// and failures that leave nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/env_fixture.h"
#include "support/layout_files.h"

namespace {

using ::testing::ElementsAre;
using envtest::H;
using envtest::W;
using envtest::Wide;
using rec::Log;

#define PROBE_TYPE KZ_FOURCC('p', 'r', 'b', 'w')

// What a probe widget saw while it was loaded.
struct Seen {
    Handle* environment;
    Handle* canvas;
    int32_t prefixLength;
    std::string name;
    KZWindow envWindow;   // the environment's window at that moment
    Handle* parentEnv;    // the environment of the catalog it was attached to
};
std::vector<Seen> gSeen;

ClassDesc gProbeDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

KZWord KZ_CALL ProbeProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM && selector == ELEM_LOAD && b) {
        const LoadContext* c = reinterpret_cast<const LoadContext*>(b);
        Handle* parent = nullptr;
        KZInterface(self, FAM_ELEM, ELEM_GET_PARENT, 0, W(&parent));
        gSeen.push_back(Seen{c->environment, c->canvas, c->namePrefixLength, c->name,
                             GetEnvWindow(c->environment),
                             H(KZInterface(parent, FAM_ELEM, ELEM_GET_ENV, 0, 0))});
        Log().Add("probe", "ELEM_LOAD", "", a, b);
    }
        return gProbeDesc.inheritedProc(self, family, selector, a, b);
}

class LoadTest : public envtest::EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        gSeen.clear();
        gProbeDesc.messageProc = ProbeProc;
        ASSERT_EQ(RegisterCKZClass(PROBE_TYPE, TYPE_ELEM, &gProbeDesc), 1);
    }
    void TearDown() override {
        EnvTest::TearDown();  // the last shut-down unregisters the probe class with the rest
        gSeen.clear();
    }
    // KZCreateEnv on text; the environment is owned by the test.
    Handle* Load(const std::string& text, KZWindow win) {
        Handle* env = KZCreateEnv(win, Wide(files.Write(text)));
        if (env) Own(env);
        return env;
    }
    envtest::LayoutFiles files;
};

const char kTwoProbes[] =
    "cata { elem { name { main } size { x { 100 } y { 80 } } }\n"
    "  prbw { name { one } }\n"
    "  cata { elem { name { inner } } prbw { name { two } } }\n"
    "}\n";

TEST_F(LoadTest, ALayoutBecomesARegisteredEnvironment) {
    Handle* env = Load(kTwoProbes, window);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(KZRetainCount(env), 1) << "the caller's only";
    EXPECT_EQ(GetEnvWindow(env), window);
    EXPECT_EQ(CountEnvs(window), 1);
    Handle* root = RootOf(env);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(KZIsTypeOf(root, TYPE_CATA));
    EXPECT_EQ(KZRetainCount(root), 1) << "the environment's only";
    EXPECT_EQ(H(Elem(root, ELEM_GET_ENV)), env);
    EXPECT_EQ(KZInterface(root, FAM_CATA, CATA_COUNT, 0, 0), 2);
    Handle* two = H(KZInterface(root, FAM_CATA, CATA_FIND, 1, W("two")));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(H(Elem(two, ELEM_GET_ENV)), env);
    EXPECT_EQ(FindEnvAt(window, KZPoint{99, 79}), env);
    EXPECT_EQ(FindEnvAt(window, KZPoint{100, 79}), nullptr);
    // Releasing it unregisters it.
    Disown(env);
    KZRelease(env);
    EXPECT_EQ(CountEnvs(window), 0);
}

TEST_F(LoadTest, TheCanvasGetsTheResourcePathBeforeTheTreeIsRead) {
    const std::u16string base = files.Write(kTwoProbes);
    Handle* env = Own(KZCreateEnv(window, Wide(base)));
    ASSERT_NE(env, nullptr);
    const std::string narrow(base.begin(), base.end());
    EXPECT_THAT(Log().Lines({"CANVAS_LOAD", "ELEM_LOAD"}),
                ElementsAre("canvas CANVAS_LOAD " + narrow + ".kzi", "probe ELEM_LOAD", "probe ELEM_LOAD"));
    ASSERT_EQ(gSeen.size(), 2u);
    for (const Seen& s : gSeen) {
        EXPECT_EQ(s.environment, env);
        EXPECT_EQ(s.canvas, CanvasOf(env));
        EXPECT_EQ(s.envWindow, nullptr) << "the window is learnt only at registration";
        EXPECT_EQ(s.parentEnv, env) << "the root was the environment's before the load";
    }
    EXPECT_EQ(gSeen[0].prefixLength, 0);
    EXPECT_EQ(gSeen[0].name, "");
    EXPECT_EQ(gSeen[1].name, "cata_inner");
}

TEST_F(LoadTest, TheFirstTagMustBeExactlyCata) {
    Handle* existing = EnvWithRoot("existing", window, 0, 0, 500, 500);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"elem", "elem { name { x } }"},
        {"longer", "catalog { elem { } }"},
        {"shorter", "cat { elem { } }"},
        {"prefix", "catax { elem { } }"},
        {"empty", ""},
        {"no tag", "{ elem { } }x"},
        {"widget", "prbw { name { x } }"},
        {"unknown child", "cata { elem { } zzzz { } }"},
        {"unclosed", "cata { elem { } prbw { name { x } }"},
        {"no elem block", "cata { prbw { } }"},
        {"bad child", "cata { elem { } prbw { name { x } size { x { y } } } }"},
    };
    const int32_t live = PlatLiveAllocations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        EXPECT_EQ(Load(c.text, window), nullptr);
        EXPECT_EQ(CountEnvs(window), 1);
        EXPECT_EQ(FindEnvAt(window, KZPoint{1, 1}), existing);
        EXPECT_EQ(PlatLiveAllocations(), live) << "nothing left behind";
    }
    EXPECT_NE(Load("cata{elem{}}", window), nullptr) << "the shortest that loads";
    EXPECT_EQ(CountEnvs(window), 2);
}

TEST_F(LoadTest, AMissingFileOrANullPathYieldsNull) {
    KZRelease(KZCreateObj(TYPE_READER));  // the handle pool's first block stays
    const int32_t live = PlatLiveAllocations();
    EXPECT_EQ(KZCreateEnv(window, KZ_WTEXT("kz_env_no_such_layout")), nullptr);
    EXPECT_EQ(KZCreateEnv(window, nullptr), nullptr);
    EXPECT_TRUE(Log().Lines().empty()) << "no canvas was made";
    EXPECT_EQ(PlatLiveAllocations(), live);
    EXPECT_EQ(CountEnvs(window), 0);
}

TEST_F(LoadTest, BasePathsOfUpTo251CharactersAreTried) {
    // "./" segments lengthen a path without lengthening the file's name.
    std::string dots;
    for (int i = 0; i < 120; ++i) dots += "./";
    const std::string fits = dots + "kz_env_long";     // 251 characters
    const std::string over = dots + "kz_env_long2";    // 252
    ASSERT_EQ(fits.size(), 251u);
    ASSERT_EQ(over.size(), 252u);
    files.WriteAs(fits, "cata { elem { } }");
    files.WriteAs(over, "cata { elem { } }");
    const std::u16string wideFits(fits.begin(), fits.end());
    const std::u16string wideOver(over.begin(), over.end());
    Handle* env = KZCreateEnv(window, Wide(wideFits));
    ASSERT_NE(env, nullptr);
    Own(env);
    const int32_t live = PlatLiveAllocations();
    EXPECT_EQ(KZCreateEnv(window, Wide(wideOver)), nullptr) << "refused, although the file is there";
    EXPECT_EQ(KZCreateEnv(window, Wide(u"./" + wideOver + u"/../" + wideFits)), nullptr);
    EXPECT_EQ(PlatLiveAllocations(), live);
    EXPECT_EQ(CountEnvs(window), 1);
}

TEST_F(LoadTest, TwoLoadsForOneWindowPutTheLaterInFront) {
    Handle* first = Load(kTwoProbes, window);
    Handle* second = Load(kTwoProbes, window);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(CountEnvs(window), 2);
    EXPECT_EQ(FindEnvAt(window, KZPoint{5, 5}), second);
    std::vector<Handle*> order;
    WalkEnvs(window, 0, [](Handle* env, void* context) -> KZWord {
        static_cast<std::vector<Handle*>*>(context)->push_back(env);
        return 1;
    }, &order);
    EXPECT_THAT(order, ElementsAre(first, second)) << "painted last";
}

TEST_F(LoadTest, ANullWindowIsAKeyLikeAnyOther) {
    Handle* env = Load("cata { elem { size { x { 10 } y { 10 } } } }", nullptr);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(CountEnvs(nullptr), 1);
    EXPECT_EQ(FindEnvAt(nullptr, KZPoint{1, 1}), env);
}

TEST_F(LoadTest, WithoutACanvasClassTheLayoutStillLoads) {
    UnregisterCKZClass(TYPE_CANVAS);
    Handle* env = Load(kTwoProbes, window);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(CanvasOf(env), nullptr);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].canvas, nullptr);
}

}  // namespace
