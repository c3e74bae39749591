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
#include "support/fresh_process.h"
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

using PopupHeadlessTest = ui::PopupOwnerTest;

const rec::Hook kNoHook = [](Handle*, uint32_t, uint32_t, KZWord, KZWord, KZWord*) { return false; };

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

// The class registered by somebody else before the library's first pop-up, which only a
// process that has done nothing else yet can show (a class stays registered for the process).
TEST_F(PopupHeadlessTest, AFailedClassRegistrationMakesNoWindowAndLeavesAZeroSlot) {
    fresh::RunInFreshProcess([this] {
        ASSERT_EQ(KZHClassRegistrations(kClass), 0) << "nothing registered it before";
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
    });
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

// The active pop-up's window destroyed by the system: its owner hears the deactivation while
// the pop-up is still open (the window being activated is the owner's), which is a host's cue
// to let its reference go; the capture, hover and paint-window slots its window and tree held
// end up empty, and the window system's capture with them.
TEST_F(PopupHeadlessTest, TheOwnerHearsTheDeactivationWhenTheActivePopupsWindowIsDestroyed) {
    KZWindow slot = nullptr;
    Handle* popup = Own(KZCreatePopEnv(owner, &kPos, &kSize, &slot));
    ASSERT_NE(popup, nullptr);
    Handle* item = Place("item", Root(popup), 0, 0, 20, 20);
    KZHMouse(slot, KZ_WM_MOUSEMOVE, 5, 5);
    KZHPump();
    KZUISetGValue(GV_CAPTURE, W(item));
    KZInterface(popup, FAM_BASE, ENV_INVALIDATE, 0, 0);
    ASSERT_EQ(KZHGetCapture(), slot);
    ASSERT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), W(slot));
    bool openWhenTold = false;
    rec::SetHook(owner, [&](Handle*, uint32_t family, uint32_t selector, KZWord a, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_NOTIFY && a == EV_ACTIVATE)
            openWhenTold = KZGetNextPopEnv(nullptr) == popup;
        return false;
    });
    rec::Log().Clear();

    KZHDestroyWindow(slot);

    int told = 0;
    for (const rec::Entry& e : rec::Log().Entries())
        told += e.who == "owner" && e.what == "ELEM_NOTIFY" && e.a == EV_ACTIVATE && e.b == W(window);
    EXPECT_EQ(told, 1) << "told once, naming the window activated in the pop-up's place";
    EXPECT_TRUE(openWhenTold);
    EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);
    EXPECT_EQ(KZHGetCapture(), nullptr);
    rec::SetHook(owner, kNoHook);
}

// A host may let its reference go from any handler the destruction runs: from the owner's
// deactivation (before the pop-up closes), or from inside the close itself. Either way the
// pop-up closes once, its window is destroyed once, and nothing of it is left.
TEST_F(PopupHeadlessTest, ReleasingThePopupFromAHandlerOfItsWindowsDestruction) {
    const struct {
        const char* who;
        const char* message;
        int32_t kind;  // of ELEM_NOTIFY, or 0 for any message
    } cases[] = {
        {"owner", "ELEM_NOTIFY", EV_ACTIVATE},
        {"item", "ELEM_SET_ENV", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        KZWindow slot = nullptr;
        Handle* popup = KZCreatePopEnv(owner, &kPos, &kSize, &slot);
        ASSERT_NE(popup, nullptr);
        Handle* item = Place("item", Root(popup), 0, 0, 20, 20);
        Handle* host = std::string(c.who) == "owner" ? owner : item;
        Handle* held = popup;
        const uint32_t selector = std::string(c.message) == "ELEM_NOTIFY" ? ELEM_NOTIFY : ELEM_SET_ENV;
        rec::SetHook(host, [&, selector](Handle*, uint32_t family, uint32_t sel, KZWord a, KZWord, KZWord*) {
            if (held && family == FAM_ELEM && sel == selector && (!c.kind || a == c.kind)) {
                Handle* p = held;
                held = nullptr;
                KZRelease(p);
            }
            return false;
        });
        const int32_t windows = KZHWindowCount();

        KZHDestroyWindow(slot);

        EXPECT_EQ(held, nullptr) << "the handler ran";
        EXPECT_EQ(KZHWindowCount(), windows - 1);
        EXPECT_EQ(KZHIsWindow(window), 1);
        EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
        EXPECT_EQ(CountEnvs(slot), 0);
        rec::SetHook(owner, kNoHook);
        if (held) KZRelease(held);
    }
}

}  // namespace
