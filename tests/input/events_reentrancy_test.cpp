// Handlers that pull the ground from under the dispatch: during a mouse notification, a
// hover change, a hit test, a deactivation, an idle tick or a paint, a handler releases its
// own element, its environment or the open pop-up, or opens another pop-up. Nothing may touch
// freed memory (the native build runs this under ASan), each released object is finished
// exactly once, and the session goes on working afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "env/ui_manager.h"
#include "platform/platform.h"
#include "support/ui_fixture.h"

namespace {

using rec::Log;

const KZSize kPopupSize{60, 40};

enum class Phase { Move, Enter, Leave, HitTest, Deactivate, Idle, Paint };
enum class Action { ReleaseElement, ReleaseEnv, ReleasePopup, OpenPopup };

const char* Name(Phase p) {
    const char* names[] = {"move", "enter", "leave", "hit test", "deactivate", "idle", "paint"};
    return names[static_cast<int>(p)];
}
const char* Name(Action a) {
    const char* names[] = {"release element", "release env", "release pop-up", "open pop-up"};
    return names[static_cast<int>(a)];
}

class DispatchReentrancyTest : public ui::UiTest {
protected:
    // One row's objects; every reference the row still holds is released at its end.
    struct Scene {
        Handle* env = nullptr;    // the row's reference
        Handle* popup = nullptr;  // the row's reference
        Handle* opened = nullptr; // a pop-up opened by a handler
        Handle* a = nullptr;      // held by the root
        Handle* b = nullptr;      // held by the root; the hover element before a
    };

    void Act(Action action, Handle* element) {
        if (acted) return;
        acted = true;
        switch (action) {
            case Action::ReleaseElement:
                Elem(element, ELEM_ATTACH_TO, 0, 0);  // the root drops its reference
                break;
            case Action::ReleaseEnv:
                KZRelease(scene.env);  // the whole tree goes with it
                scene.env = nullptr;
                break;
            case Action::ReleasePopup:
                KZRelease(scene.popup);
                scene.popup = nullptr;
                break;
            case Action::OpenPopup: {
                const KZPoint at{5, 5};
                if (!scene.opened) scene.opened = KZCreatePopEnv(element, &at, &kPopupSize, nullptr);
                break;
            }
        }
    }

    void Build() {
        acted = false;
        scene = Scene{};
        scene.env = KZCreateObj(UI_TYPE_PAINT_ENV);
        rec::SetLabel(scene.env, "env");
        Handle* root = KZCreateObj(TYPE_CATA);
        const KZSize size{300, 200};
        Elem(root, ELEM_PUT_SIZE, 0, W(&size));
        KZInterface(scene.env, FAM_BASE, ENV_SET_ROOT, 0, W(root));
        KZRelease(root);
        Elem(root, ELEM_SET_VISIBILITY, TRI_ON);
        Elem(root, ELEM_SET_ENABLE, TRI_ON);
        RegisterEnv(window, scene.env);
        scene.b = Place("b", root, 100, 10, 50, 50);
        scene.a = Place("a", root, 10, 10, 50, 50);
        const KZPoint at{0, 0};
        scene.popup = KZCreatePopEnv(scene.a, &at, &kPopupSize, nullptr);
        ProbePump();
        Log().Clear();
    }

    void Finish() {
        KZUISetGValue(GV_CAPTURE, 0);
        KZUISetGValue(GV_HOVER, 0);
        KZUISetGValue(GV_FOCUS, 0);
        Elem(scene.a, ELEM_TIMER_OFF);
        KZRelease(scene.opened);
        KZRelease(scene.popup);
        KZRelease(scene.env);
        ProbePump();
        scene = Scene{};
    }

    // Another round of every kind of event, which must find nothing stale.
    void Exercise() {
        Mouse(window, KZ_WM_MOUSEMOVE, 20, 20);
        Mouse(window, KZ_WM_LBUTTONDOWN, 120, 20);
        Deliver(window, KZ_WM_ACTIVATE, 0, 0);
        PlatInvalidateRect(window, nullptr, 1);
        ProbePump();
        UiEvent* event = nullptr;
        if (Translate(window, KZ_WM_PAINT, 0, 0, &event)) KZEndUseEvent(&event);
    }

    KZWindow window = nullptr;
    Scene scene;
    bool acted = false;
};

TEST_F(DispatchReentrancyTest, HandlersThatReleaseOrOpenDuringADispatchLeaveNothingStale) {
    window = Window(20, 20, 300, 200);
    const Phase phases[] = {Phase::Move, Phase::Enter, Phase::Leave, Phase::HitTest,
                            Phase::Deactivate, Phase::Idle, Phase::Paint};
    const Action actions[] = {Action::ReleaseElement, Action::ReleaseEnv, Action::ReleasePopup,
                              Action::OpenPopup};
    for (Phase phase : phases) {
        for (Action action : actions) {
            SCOPED_TRACE(testing::Message() << Name(phase) << ", " << Name(action));
            Build();
            ASSERT_NE(scene.popup, nullptr);
            // The handler: a's hook for element phases, b's for the leave, the environment's
            // paint hook for a paint.
            auto trigger = [this, phase, action](Handle* self, uint32_t family, uint32_t selector,
                                                KZWord a, KZWord, KZWord* result) {
                bool mine = false;
                if (family == FAM_ELEM && selector == ELEM_NOTIFY) {
                    mine = (phase == Phase::Move && a == EV_MOUSE_MOVE) ||
                           (phase == Phase::Enter && a == EV_MOUSE_ENTER) ||
                           (phase == Phase::Leave && a == EV_MOUSE_LEAVE) ||
                           (phase == Phase::Deactivate && a == EV_ACTIVATE);
                }
                if (family == FAM_ELEM && selector == ELEM_HIT_TEST) mine = phase == Phase::HitTest;
                if (family == FAM_ELEM && selector == ELEM_CALL) mine = phase == Phase::Idle && a == EV_IDLE;
                if (!mine || acted) return false;
                Act(action, self);
                *result = 0;
                return true;
            };
            rec::SetHook(phase == Phase::Leave ? scene.b : scene.a, trigger);
            ui::SetPaintHook(scene.env, [this, phase, action](Handle*, KZWord, KZWord) {
                if (phase == Phase::Paint) Act(action, scene.a);
            });

            switch (phase) {
                case Phase::Move:
                case Phase::Enter:
                case Phase::HitTest:
                    KZUISetGValue(GV_CAPTURE, W(scene.a));  // past the open pop-up's refusal
                    Mouse(window, KZ_WM_MOUSEMOVE, 20, 20);
                    break;
                case Phase::Leave:
                    KZUISetGValue(GV_CAPTURE, W(scene.a));
                    KZUISetGValue(GV_HOVER, W(scene.b));
                    Mouse(window, KZ_WM_MOUSEMOVE, 20, 20);
                    break;
                case Phase::Deactivate:
                    KZUISetGValue(GV_HOVER, W(scene.a));
                    KZUISetGValue(GV_FOCUS, W(scene.a));
                    Deliver(window, KZ_WM_ACTIVATE, 0, 0);
                    break;
                case Phase::Idle:
                    Elem(scene.a, ELEM_TIMER_ON);
                    Deliver(window, KZ_WM_ACTIVATEAPP, 0, 0);
                    break;
                case Phase::Paint:
                    PlatInvalidateRect(window, nullptr, 1);
                    ProbePump();
                    break;
            }
            EXPECT_TRUE(acted) << "the handler ran";
            if (action == Action::ReleaseElement) {
                const bool b = phase == Phase::Leave;
                EXPECT_EQ(Log().Count(b ? "b FINISH" : "a FINISH"), 1);
                (b ? scene.b : scene.a) = nullptr;
            }
            if (action == Action::ReleaseEnv) {
                EXPECT_EQ(Log().Count("env FINISH"), 1);
                EXPECT_EQ(Log().Count("a FINISH"), 1);
                scene.a = scene.b = nullptr;
            }
            Exercise();
            Finish();
        }
    }
}

// A hit test that releases its own element while accepting the point: the search then ends
// on a handle without an object, and the routing must send it nothing.
TEST_F(DispatchReentrancyTest, AHitTestThatReleasesItsElementEndsTheRouting) {
    window = Window(20, 20, 300, 200);
    Handle* env = Env(window, KZRect{0, 0, 300, 200}, "env");
    Handle* a = Place("a", Root(env), 10, 10, 50, 50);
    rec::SetHook(a, [](Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord* result) {
        if (family != FAM_ELEM || selector != ELEM_HIT_TEST) return false;
        Elem(self, ELEM_ATTACH_TO, 0, 0);
        *result = 1;
        return true;
    });
    Log().Clear();
    EXPECT_EQ(Mouse(window, KZ_WM_LBUTTONDOWN, 20, 20), 0);
    EXPECT_EQ(Log().Count("a FINISH"), 1);
    EXPECT_TRUE(Log().Lines({"ELEM_NOTIFY"}).empty());
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
}

// The element losing the capture releases the one about to gain it: the gaining element is
// held through the rest of the change (left without an environment, it gains no window
// capture), then goes, and takes its slot with it.
TEST_F(DispatchReentrancyTest, TheLoserOfTheCaptureMayReleaseTheGainer) {
    window = Window(20, 20, 300, 200);
    Handle* env = Env(window, KZRect{0, 0, 300, 200}, "env");
    Handle* a = Place("a", Root(env), 10, 10, 50, 50);
    Handle* b = Place("b", Root(env), 100, 10, 50, 50);
    KZUISetGValue(GV_CAPTURE, W(a));
    rec::SetHook(a, [b](Handle*, uint32_t family, uint32_t selector, KZWord kind, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_NOTIFY && kind == EV_CAPTURE_LOST) {
            Elem(b, ELEM_ATTACH_TO, 0, 0);
        }
        return false;
    });
    Log().Clear();
    KZUISetGValue(GV_CAPTURE, W(b));
    EXPECT_EQ(Log().Count("b ELEM_GET_ENV"), 1) << "asked for its environment while alive";
    EXPECT_EQ(Log().Count("b FINISH"), 1);
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
}

}  // namespace
