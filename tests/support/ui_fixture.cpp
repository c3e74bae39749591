/*
 * Drives real windows through the library's three event calls and sets up the environments and
 * widgets that tests send input to. A message reaches the library either from the window system
 * through HostProc or directly from a test through Deliver. Painting of the logging environment
 * class passes through PaintEnvProc, which consults a hook table shared by the whole program and
 * keyed by environment address. The class must be registered before such an environment is
 * created.
 */
#include "support/ui_fixture.h"

#include <map>

#include "env/ui_manager.h"

namespace ui {
namespace {

std::map<Handle*, std::function<void(Handle*, KZWord, KZWord)>>& PaintHooks() {
    static std::map<Handle*, std::function<void(Handle*, KZWord, KZWord)>> hooks;
    return hooks;
}

KZWord KZ_CALL PaintEnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
KZWord KZ_CALL PaintEnvFinish(Handle* self) {
    // Keys are bare addresses, so a stale entry could fire for a later environment allocated at
    // the same place.
    PaintHooks().erase(self);
    rec::Log().Add(rec::Label(self), "FINISH", "", 0, 0);
    return 1;
}
ClassDesc gPaintEnvDesc = {nullptr, 0, 0, 0, 0, nullptr, PaintEnvFinish, nullptr, PaintEnvProc,
                           nullptr};

KZWord KZ_CALL PaintEnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_BASE && selector == ENV_PAINT) {
        rec::Log().Add(rec::Label(self), "ENV_PAINT", "", a, b);
        auto it = PaintHooks().find(self);
        if (it != PaintHooks().end()) {
            auto hook = it->second;  // the hook may release the environment and erase itself
            hook(self, a, b);
        }
    }
    // Runs for ENV_PAINT too, after the log entry and the hook. If the hook released self, this
    // call relies on the reference the painter holds.
    return gPaintEnvDesc.inheritedProc(self, family, selector, a, b);
}

}  // namespace

void SetPaintHook(Handle* env, std::function<void(Handle* env, KZWord a, KZWord b)> hook) { PaintHooks()[env] = hook; }

intptr_t KZ_WINAPI HostProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    UiMessage m{w, msg, wParam, lParam, 0, 0, 0};
    UiEvent* event = nullptr;
    const int32_t kind = KZUIEventKind(&m, &event);
    KZDispatchEvent(&event);
    KZEndUseEvent(&event);
    // Only paint stops here; other kinds still reach the default procedure after being dispatched.
    // The kind was saved earlier because the event has already been ended.
    if (kind == UIEV_RESULT_PAINT) return 0;
    return ProbeDefProc(w, msg, wParam, lParam);
}

void UiTest::SetUp() {
    RecordingTest::SetUp();
    ASSERT_EQ(RegisterCKZClass(UI_TYPE_PAINT_ENV, TYPE_ENV, &gPaintEnvDesc), 1);
    KZUISetCallBack(nullptr);
}

void UiTest::TearDown() {
    // Goes first, so owned environments are released while the hook table and windows still exist.
    // The clear then drops hooks set on plain environments, which never run PaintEnvFinish.
    RecordingTest::TearDown();
    PaintHooks().clear();
    ProbeReset();
}

KZWindow UiTest::Window(int32_t x, int32_t y, int32_t width, int32_t height) {
    KZWindow w = ProbeCreateWindow(HostProc, x, y, width, height);
    EXPECT_NE(w, nullptr);
    ProbePump();  // creation and activation messages go before the test's own
    return w;
}

Handle* UiTest::Env(KZWindow window, KZRect rect, const std::string& label, bool paintLogging) {
    Handle* env = Own(KZCreateObj(paintLogging ? UI_TYPE_PAINT_ENV : TYPE_ENV));
    if (!env) return nullptr;
    rec::SetLabel(env, label);
    Handle* root = KZCreateObj(TYPE_CATA);
    rec::SetLabel(root, label + ".root");
    const KZPoint pos{rect.left, rect.top};
    // A rect of {10, 20, 110, 70} gives position (10, 20) and size 100 by 50.
    const KZSize size{rect.right - rect.left, rect.bottom - rect.top};
    Elem(root, ELEM_MOVE, 0, W(&pos));
    Elem(root, ELEM_PUT_SIZE, 0, W(&size));
    KZInterface(env, FAM_BASE, ENV_SET_ROOT, 0, W(root));
    KZRelease(root);  // the environment holds it
    Elem(root, ELEM_SET_VISIBILITY, TRI_ON);
    Elem(root, ELEM_SET_ENABLE, TRI_ON);
    // Comes last, so the window gets an environment whose root is already placed, shown and
    // enabled. A failure is recorded, but the environment is still returned.
    EXPECT_EQ(RegisterEnv(window, env), 1);
    return env;
}

Handle* UiTest::Root(Handle* env) {
    return reinterpret_cast<Handle*>(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0));
}

Handle* UiTest::Place(const std::string& label, Handle* container, int32_t x, int32_t y, int32_t w,
                      int32_t h) {
    Handle* widget = rec::MakeWidget(label);
    // Must precede the release, which gives up the only reference made here. The returned pointer
    // is borrowed and lasts only while something else holds the widget.
    Attach(widget, container);
    KZRelease(widget);  // the container holds it
    const KZPoint pos{x, y};
    const KZSize size{w, h};
    Elem(widget, ELEM_MOVE, 0, W(&pos));
    Elem(widget, ELEM_PUT_SIZE, 0, W(&size));
    Elem(widget, ELEM_SET_VISIBILITY, TRI_ON);
    Elem(widget, ELEM_SET_ENABLE, TRI_ON);
    return widget;
}

int32_t UiTest::Translate(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                          UiEvent** event) {
    UiMessage m{window, message, wParam, lParam, 0, 0, 0};
    return KZUIEventKind(&m, event);
}

KZWord UiTest::Deliver(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    UiEvent* event = nullptr;
    Translate(window, message, wParam, lParam, &event);
    // The result is kept before the event is ended. Unlike HostProc, this path never calls the
    // default procedure.
    const KZWord result = KZDispatchEvent(&event);
    KZEndUseEvent(&event);
    return result;
}

}  // namespace ui
