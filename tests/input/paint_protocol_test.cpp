// KZUpdate as the environments of a window see it: the window comes from the event's detail
// whatever the event's type, the oldest environment paints first, and an environment that
// answers its paint with 0 ends the walk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/logging_env.h"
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
    // KZUpdate of an event of the given type for the window, with a device context of 0x5150;
    // answers the event pointer as KZUpdate left it.
    UiEvent* Update(int32_t type) {
        UiEvent made{type, W(window), nullptr, 3, 4};
        UiEvent* event = &made;
        const KZRect rect{1, 2, 3, 4};
        Log().Clear();
        KZUpdate(&event, reinterpret_cast<KZDC>(static_cast<intptr_t>(0x5150)), &rect, 0);
        return event == &made ? &made : nullptr;
    }
    static std::string Painted(const char* label) { return std::string(label) + " ENV_PAINT " + rec::Num(0x5150); }
};

TEST_F(PaintProtocolTest, TheWindowIsTheDetailWhateverTheEventsType) {
    Registered(CONF_TYPE_LOGGING_ENV, "A");
    Registered(CONF_TYPE_LOGGING_ENV, "B");
    EXPECT_NE(Update(UIEV_MOUSE), nullptr) << "KZUpdate does not end the event's use";
    EXPECT_THAT(Log().Lines({"ENV_PAINT"}), ElementsAre(Painted("A"), Painted("B")));
}

TEST_F(PaintProtocolTest, AnEnvironmentAnsweringItsPaintWithZeroEndsTheWalk) {
    Registered(CONF_TYPE_REFUSING_ENV, "A");
    Registered(CONF_TYPE_LOGGING_ENV, "B");
    Update(UIEV_PAINT);
    EXPECT_THAT(Log().Lines({"ENV_PAINT", "CANVAS_DRAW"}), ElementsAre(Painted("A")));
}

}  // namespace
