// A fixture for environment and UI manager tests: the recording classes, a real window of the
// platform (a probe window: the headless kit natively, a real one under Wine), real
// environments, and root catalogs placed directly through their element data so that set-up
// leaves the log empty.
#pragma once

#include <string>
#include <vector>

#include "elements/element.h"
#include "env/environment.h"
#include "env/ui_manager.h"
#include "platform/platform.h"
#include "runtime/word.h"
#include "support/probe.h"
#include "support/recording.h"

namespace envtest {

inline intptr_t KZ_WINAPI PlainProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return ProbeDefProc(w, msg, wParam, lParam);
}

inline constexpr auto& W = AsWord;
// A rectangle as "left,top,right,bottom", for comparing in one expectation.
inline std::string RectText(const KZRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
inline constexpr auto& H = AsHandle;

class EnvTest : public rec::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        window = NewWindow(20, 20, 300, 200);
    }
    void TearDown() override {
        RecordingTest::TearDown();
        ProbeReset();
    }

    // A visible window with nothing left to paint.
    KZWindow NewWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
        KZWindow win = ProbeCreateWindow(PlainProc, x, y, w, h);
        EXPECT_NE(win, nullptr);
        ProbePump();
        return win;
    }

    // A real environment, owned by the test.
    Handle* NewEnv(const std::string& label) {
        Handle* env = Own(KZCreateObj(TYPE_ENV));
        if (env) rec::SetLabel(env, label);
        return env;
    }
    // A real environment with a plain root catalog (owned by the test, as *root), unregistered.
    Handle* EnvAndRoot(const std::string& label, Handle** root) {
        Handle* env = NewEnv(label);
        *root = Catalog(label + ".root");
        KZInterface(env, FAM_BASE, ENV_SET_ROOT, 0, W(*root));
        return env;
    }
    // A real environment registered under win, with a root catalog at (x, y, w, h).
    Handle* EnvWithRoot(const std::string& label, KZWindow win, int32_t x, int32_t y, int32_t w,
                        int32_t h) {
        Handle* env = NewEnv(label);
        Handle* root = Catalog(label + ".root");
        Place(root, x, y, w, h);
        KZInterface(env, FAM_BASE, ENV_SET_ROOT, 0, W(root));
        EXPECT_EQ(RegisterEnv(win, env), 1);
        return env;
    }

    // A real environment registered under the window whose root is a shown, enabled recording
    // container (owned by the test, as *root), so that the root's messages are logged.
    Handle* ShownEnv(const std::string& label, Handle** root) {
        Handle* env = NewEnv(label);
        *root = Widget(label + ".root", REC_TYPE_CONTAINER);
        Switches(*root, TRI_ON, TRI_ON);
        Base(env, ENV_SET_ROOT, 0, W(*root));
        EXPECT_EQ(RegisterEnv(window, env), 1);
        return env;
    }

    static void Place(Handle* h, int32_t x, int32_t y, int32_t w, int32_t hh) {
        ElementData* d = ElementDataOf(h);
        d->pos = KZPoint{x, y};
        d->size = KZSize{w, hh};
    }
    static void Switches(Handle* h, int32_t visibility, int32_t enable) {
        ElementData* d = ElementDataOf(h);
        d->visibility = visibility;
        d->enable = enable;
    }
    static KZWord Base(Handle* h, uint32_t selector, KZWord a = 0, KZWord b = 0) {
        return KZInterface(h, FAM_BASE, selector, a, b);
    }
    static Handle* RootOf(Handle* env) { return H(Base(env, ENV_ROOT)); }
    static Handle* CanvasOf(Handle* env) { return H(Base(env, ENV_GET_CANVAS)); }
    static uint32_t EnvFlags(Handle* env) {
        // The flags are the only state that tells a due pass from none without painting.
        struct Head {
            KZWindow window;
            Handle* root;
            Handle* canvas;
            uint32_t flags;
        };
        return static_cast<const Head*>(CKZGetObjData(TYPE_ENV, env))->flags;
    }
    // ENV_PAINT (or ENV_PAINT_QUIET) with a paint context whose rectangle is rect.
    static KZWord Paint(Handle* env, bool quiet = false, KZRect rect = KZRect{0, 0, 10, 10}) {
        PaintContext pc = {0, 0, rect, nullptr};
        return Base(env, quiet ? ENV_PAINT_QUIET : ENV_PAINT, 0, W(&pc));
    }

    // Whether a region covers exactly the union of the rectangles given.
    static bool RegionIs(KZRegion region, const std::vector<KZRect>& rects) {
        if (!region) return false;
        KZRegion expected = PlatCreateRectRgn(0, 0, 0, 0);
        for (const KZRect& r : rects) {
            KZRegion part = PlatCreateRectRgn(r.left, r.top, r.right, r.bottom);
            PlatCombineRgn(expected, expected, part, KZ_RGN_OR);
            PlatDeleteRegion(part);
        }
        KZRegion difference = PlatCreateRectRgn(0, 0, 0, 0);
        const int32_t kind = PlatCombineRgn(difference, region, expected, KZ_RGN_XOR);
        PlatDeleteRegion(difference);
        PlatDeleteRegion(expected);
        return kind == KZ_NULLREGION;
    }

    KZWindow window = nullptr;
};

}  // namespace envtest
