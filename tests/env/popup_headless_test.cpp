// Pop-up environments on the headless window system, where the host kit shows what the
// window system was asked: the class registered once with its values, the exact window
// parameters, and every failure of creation leaving nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "env/environment.h"
#include "env/ui_manager.h"
#include "kzui/headless.h"
#include "platform/platform.h"
#include "support/ui_fixture.h"

namespace {

const KZWChar kClass[] = KZ_WTEXT("KZUI_POPWNDCLS_20021219");
const KZSize kSize{80, 60};
const KZPoint kPos{10, 20};

std::u16string Text(const KZWChar* w) {
    std::u16string out;
    for (; *w; ++w) out += static_cast<char16_t>(*w);
    return out;
}

class PopupHeadlessTest : public ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Window(200, 100, 300, 200);
        env = Env(window, KZRect{0, 0, 300, 200}, "env");
        owner = Place("owner", Root(env), 10, 10, 40, 40);
    }
    KZWindow window = nullptr;
    Handle* env = nullptr;
    Handle* owner = nullptr;
};

TEST_F(PopupHeadlessTest, TheWindowHasExactlyTheGivenParametersAndTheClassIsRegisteredOnce) {
    const int32_t before = KZHClassRegistrations(kClass);
    KZWindow w1 = nullptr, w2 = nullptr;
    Handle* p1 = Own(KZCreatePopEnv(owner, &kPos, &kSize, &w1));
    Handle* p2 = Own(KZCreatePopEnv(owner, &kPos, &kSize, &w2));
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(KZHClassRegistrations(kClass), before == 0 ? 1 : before);
    KZHWindowInfo info{};
    ASSERT_EQ(KZHGetWindowInfo(w1, &info), 1);
    EXPECT_EQ(Text(info.className), u"KZUI_POPWNDCLS_20021219");
    EXPECT_EQ(info.style, 0x90000008u);
    EXPECT_EQ(info.exStyle, 0x00000008u);
    EXPECT_EQ(info.parent, window);
    EXPECT_EQ(info.screen.left, 210);
    EXPECT_EQ(info.screen.top, 120);
    EXPECT_EQ(info.screen.right, 290);
    EXPECT_EQ(info.screen.bottom, 180);
}

TEST_F(PopupHeadlessTest, AFailedClassRegistrationMakesNoWindowAndLeavesAZeroSlot) {
    if (KZHClassRegistrations(kClass) > 0) GTEST_SKIP() << "the class is registered in this process";
    // A class of that name registered first makes the library's registration fail.
    PlatWndClass cls{};
    cls.proc = ui::HostProc;
    cls.className = kClass;
    ASSERT_NE(PlatRegisterClass(&cls), 0);
    const int32_t windows = KZHWindowCount();
    KZWindow slot = nullptr;
    EXPECT_EQ(KZCreatePopEnv(owner, &kPos, &kSize, &slot), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(KZHWindowCount(), windows);
    EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
    EXPECT_EQ(KZHClassRegistrations(kClass), 1) << "only the test's own";
}

// Every allocation of a pop-up's creation, failing once or for good: the creation either
// succeeds or leaves no window of its own, no chain entry, no registration and no
// allocation behind; a handed-in window is left alone with its slot unchanged.
TEST_F(PopupHeadlessTest, EveryAllocationFailureOfACreationLeavesNothingBehind) {
    KZWindow handed = Window(20, 20, 60, 60);
    for (bool handIn : {false, true}) {
        for (int persistent = 0; persistent <= 1; ++persistent) {
            bool succeeded = false;
            for (int32_t nth = 1; nth < 200 && !succeeded; ++nth) {
                SCOPED_TRACE(testing::Message() << "hand in " << handIn << " persistent "
                                                << persistent << " nth " << nth);
                const int32_t live = PlatLiveAllocations();
                const int32_t windows = KZHWindowCount();
                const int32_t ownerEnvs = CountEnvs(window);
                KZWindow slot = handIn ? handed : nullptr;
                KZHFailAllocations(nth, persistent);
                Handle* popup = KZCreatePopEnv(owner, &kPos, &kSize, &slot);
                KZHFailAllocations(0, 0);
                if (popup) {
                    succeeded = true;
                    EXPECT_EQ(KZGetNextPopEnv(nullptr), popup);
                    EXPECT_EQ(slot, GetEnvWindow(popup));
                    if (handIn) {
                        // Keep the handed-in window for the next round: take it back first.
                        UnregisterEnv(popup);
                    }
                    KZRelease(popup);
                    if (handIn) {
                        EXPECT_EQ(KZHIsWindow(handed), 1);
                    }
                } else {
                    EXPECT_EQ(slot, handIn ? handed : nullptr);
                    EXPECT_EQ(KZHWindowCount(), windows);
                    EXPECT_EQ(KZHIsWindow(handed), 1);
                    EXPECT_EQ(CountEnvs(handed), 0);
                    EXPECT_EQ(CountEnvs(window), ownerEnvs);
                }
                EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
                EXPECT_EQ(PlatLiveAllocations(), live);
            }
            EXPECT_TRUE(succeeded);
        }
    }
}

}  // namespace
