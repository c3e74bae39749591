// The end of a load as a host widget's drawables see it: once the whole tree has been read,
// and before the environment is registered, the placed (kind-2) objects of the tree are made
// relative to their elements, once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "support/env_fixture.h"
#include "support/layout_files.h"

namespace {

using ::testing::ElementsAre;
using envtest::Wide;
using rec::Log;

#define CONF_TYPE_PLACED KZ_FOURCC('c', 'p', 'l', 'c')

// A widget that, when it has been read, attaches one placed object at window point (30, 40)
// and lists it as its only kind-2 object; it holds the object's one reference.
std::map<Handle*, Handle*>& Placed() {
    static std::map<Handle*, Handle*> placed;
    return placed;
}
KZWindow gWindow = nullptr;
int32_t gRegisteredAtLoad = -1;

ClassDesc gPlacedDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

KZWord KZ_CALL PlacedFinish(Handle* self) {
    auto it = Placed().find(self);
    if (it != Placed().end()) {
        KZRelease(it->second);
        Placed().erase(it);
    }
    return 1;
}

KZWord KZ_CALL PlacedProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM) {
        switch (selector) {
            case ELEM_LOAD: {
                const KZWord read = gPlacedDesc.inheritedProc(self, family, selector, a, b);
                Log().Add("placed", "ELEM_LOAD", "", a, b);
                gRegisteredAtLoad = CountEnvs(gWindow);
                if (!Placed().count(self)) Placed()[self] = rec::MakeAttached("att", 2, KZPoint{30, 40});
                return read;
            }
            case ELEM_COUNT_ATTACHED:
                return a == 2 && Placed().count(self) ? 1 : 0;
            case ELEM_GET_ATTACHED:
                return a == 2 && b == 0 && Placed().count(self) ? reinterpret_cast<KZWord>(Placed()[self]) : 0;
            default:
                break;
        }
    }
    return gPlacedDesc.inheritedProc(self, family, selector, a, b);
}

class LoadProtocolTest : public envtest::EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        gPlacedDesc.finish = PlacedFinish;
        gPlacedDesc.messageProc = PlacedProc;
        ASSERT_EQ(RegisterCKZClass(CONF_TYPE_PLACED, TYPE_ELEM, &gPlacedDesc), 1);
        gWindow = window;
        gRegisteredAtLoad = -1;
    }
    void TearDown() override {
        EnvTest::TearDown();
        gWindow = nullptr;
    }
    envtest::LayoutFiles files;
};

TEST_F(LoadProtocolTest, PlacedObjectsAreMadeRelativeOnceAfterTheTreeWasRead) {
    const char layout[] =
        "cata { elem { size { x { 200 } y { 100 } } }\n"
        "  cata { elem { orig { x { 5 } y { 6 } } size { x { 100 } y { 80 } } }\n"
        "    cplc { orig { x { 10 } y { 20 } } size { x { 30 } y { 30 } } } }\n"
        "}\n";
    Handle* env = KZCreateEnv(window, Wide(files.Write(layout)));
    ASSERT_NE(env, nullptr);
    Own(env);
    EXPECT_EQ(gRegisteredAtLoad, 0) << "the environment is registered after the load";
    EXPECT_THAT(Log().Lines({"ELEM_LOAD", "ATT_GET_POS", "ATT_SET_POS"}),
                ElementsAre("placed ELEM_LOAD", "att ATT_GET_POS 0", "att ATT_SET_POS 15,14"));
    EXPECT_EQ(CountEnvs(window), 1);
}

}  // namespace
