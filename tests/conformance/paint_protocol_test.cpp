// KZUpdate as the environments of a window see it: the window comes from the event's detail
// whatever the event's type, the oldest environment paints first, and an environment that
// answers its paint with 0 ends the walk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "conformance/logging_env.h"
#include "support/env_fixture.h"

namespace {

using ::testing::ElementsAre;
using envtest::W;
using rec::Log;

#define CONF_TYPE_REFUSING_ENV KZ_FOURCC('c', 'r', 'e', 'v')

// An environment that logs its paint and answers it with 0 without painting.
ClassDesc gRefusingDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
KZWord KZ_CALL RefusingProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_BASE && selector == ENV_PAINT) {
        rec::Log().Add(rec::Label(self), "ENV_PAINT", rec::Num(a), a, b);
        return 0;
    }
    return gRefusingDesc.inheritedProc(self, family, selector, a, b);
}

class PaintProtocolTest : public envtest::EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        ASSERT_TRUE(conf::RegisterLoggingEnv());
        gRefusingDesc.messageProc = RefusingProc;
        ASSERT_EQ(RegisterCKZClass(CONF_TYPE_REFUSING_ENV, TYPE_ENV, &gRefusingDesc), 1);
    }
    Handle* Registered(KZTypeId type, const std::string& label) {
        Handle* env = Own(KZCreateObj(type));
        rec::SetLabel(env, label);
        Handle* root = Catalog(label + ".root");
        Place(root, 0, 0, 50, 50);
        Switches(root, TRI_ON, TRI_ON);
        Base(env, ENV_SET_ROOT, 0, W(root));
        EXPECT_EQ(RegisterEnv(window, env), 1);
        return env;
    }
    static KZDC Dc() { return reinterpret_cast<KZDC>(static_cast<intptr_t>(0x5150)); }
};

TEST_F(PaintProtocolTest, TheWindowIsTheDetailWhateverTheEventsType) {
    Registered(CONF_TYPE_LOGGING_ENV, "A");
    Registered(CONF_TYPE_LOGGING_ENV, "B");
    Log().Clear();
    UiEvent mouse{UIEV_MOUSE, W(window), nullptr, 3, 4};
    UiEvent* event = &mouse;
    const KZRect rect{1, 2, 3, 4};
    KZUpdate(&event, Dc(), &rect, 0);
    EXPECT_THAT(Log().Lines({"ENV_PAINT"}), ElementsAre("A ENV_PAINT " + rec::Num(0x5150), "B ENV_PAINT " + rec::Num(0x5150)));
    EXPECT_EQ(event, &mouse) << "KZUpdate does not end the event's use";
}

TEST_F(PaintProtocolTest, AnEnvironmentAnsweringItsPaintWithZeroEndsTheWalk) {
    Registered(CONF_TYPE_REFUSING_ENV, "A");
    Registered(CONF_TYPE_LOGGING_ENV, "B");
    Log().Clear();
    UiEvent paint{UIEV_PAINT, W(window), nullptr, 0, 0};
    UiEvent* event = &paint;
    const KZRect rect{0, 0, 10, 10};
    KZUpdate(&event, Dc(), &rect, 0);
    EXPECT_THAT(Log().Lines({"ENV_PAINT", "CANVAS_DRAW"}), ElementsAre("A ENV_PAINT " + rec::Num(0x5150)));
}

}  // namespace
