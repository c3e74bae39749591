// Fuzz harness for loading a layout into an environment. An input is
//     [file bytes] [trailer]
// The file bytes are written as <scratch>.kzd and loaded with KZCreateEnv under a window that
// already shows one environment. The trailer's low 5 bits name an allocation to fail during
// the load (0: none), bit 5 makes every later allocation fail too, bit 6 paints the new
// environment (both passes), searches it for elements and runs an idle pass, bit 7 leaves the
// canvas class unregistered.
//
// Host classes registered for the load: a canvas that checks what it is handed, "butn" (an
// element with two drawables and a sub-element), "lbl_" (an element that reads a text{...}
// entry of its own before the element's attributes) and "pane" (a catalog with a drawable).
//
// Checked on every input: a failed load leaves the window's registrations, the host objects
// and the library's allocations as they were and the file closed; a load that succeeded is
// registered in front, owned by the caller alone, and names itself as the environment of every
// element of its tree; a paint hands the canvas every drawable of the tree once per listing
// and draws once exactly when the root is shown; the element found at a point is shown,
// enabled and hit; releasing the environment brings everything back.
//
// Built two ways: as a libFuzzer program, and compiled into the test suite with
// KZ_FUZZ_REPLAY defined, which replays the corpus through KzLoadFuzzOne.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "env/environment.h"
#include "env/ui_manager.h"
#include "kzui/kzui.h"
#include "platform/platform.h"
#include "runtime/word.h"

namespace kzloadfuzz {

// The input being replayed, named in a failure message; null while fuzzing.
const char* gInputName = nullptr;

[[noreturn]] void Fail(const char* what, int line) {
    fprintf(stderr, "load fuzz check failed: %s (harness.cpp:%d)%s%s\n", what, line,
            gInputName ? " on " : "", gInputName ? gInputName : "");
    abort();
}
#define KZ_LOAD_CHECK(cond)                 \
    do {                                    \
        if (!(cond)) Fail(#cond, __LINE__); \
    } while (0)

Handle* H(KZWord w) { return reinterpret_cast<Handle*>(w); }

constexpr KZTypeId kDrawable = KZ_FOURCC('d', 'r', 'w', 'b');
constexpr KZTypeId kButton = KZ_FOURCC('b', 'u', 't', 'n');
constexpr KZTypeId kLabel = KZ_FOURCC('l', 'b', 'l', '_');
constexpr KZTypeId kPane = KZ_FOURCC('p', 'a', 'n', 'e');

// Live host objects, by kind: every one made must be finished by the end of an input.
int gLiveDrawables = 0, gLiveWidgets = 0, gLiveCanvases = 0;
// What canvases were told during a paint.
int gAdds = 0, gDraws = 0;
std::u16string gResourcePath;  // what CANVAS_LOAD must be handed
int gCanvasLoads = 0;

// ---- drawables ----------------------------------------------------------------------------
ClassDesc gDrawableDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
KZWord KZ_CALL DrawableInit(Handle*) {
    gLiveDrawables++;
    return 1;
}
KZWord KZ_CALL DrawableFinish(Handle*) {
    gLiveDrawables--;
    return 1;
}
KZWord KZ_CALL DrawableProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    return gDrawableDesc.inheritedProc(self, family, selector, a, b);
}

// ---- the canvas ---------------------------------------------------------------------------
ClassDesc gCanvasDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
KZWord KZ_CALL CanvasInit(Handle*) {
    gLiveCanvases++;
    return 1;
}
KZWord KZ_CALL CanvasFinish(Handle*) {
    gLiveCanvases--;
    return 1;
}
KZWord KZ_CALL CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_BASE) {
        switch (selector) {
            case CANVAS_LOAD: {
                const KZWChar* path = reinterpret_cast<const KZWChar*>(b);
                KZ_LOAD_CHECK(path != nullptr);
                KZ_LOAD_CHECK(std::u16string(reinterpret_cast<const char16_t*>(path)) ==
                              gResourcePath);
                gCanvasLoads++;
                return 1;
            }
            case CANVAS_ADD:
                KZ_LOAD_CHECK(a == 0);
                KZ_LOAD_CHECK(KZIsTypeOf(H(b), kDrawable));
                gAdds++;
                return 1;
            case CANVAS_DRAW:
                gDraws++;
                return 1;
            default:
                break;
        }
    }
    return gCanvasDesc.inheritedProc(self, family, selector, a, b);
}

// ---- widgets ------------------------------------------------------------------------------
// One data block for all three: drawables listed as kind 0, an owned sub-element.
struct WidgetData {
    Handle* drawables[2];
    int32_t drawableCount;
    Handle* sub;
};
ClassDesc gButtonDesc = {nullptr, 0,       0,       0,       sizeof(WidgetData),
                         nullptr, nullptr, nullptr, nullptr, nullptr};
ClassDesc gLabelDesc = {nullptr, 0,       0,       0,       sizeof(WidgetData),
                        nullptr, nullptr, nullptr, nullptr, nullptr};
ClassDesc gPaneDesc = {nullptr, 0,       0,       0,       sizeof(WidgetData),
                       nullptr, nullptr, nullptr, nullptr, nullptr};

ClassDesc* DescOf(Handle* h) {
    if (KZIsTypeOf(h, kButton)) return &gButtonDesc;
    if (KZIsTypeOf(h, kLabel)) return &gLabelDesc;
    return &gPaneDesc;
}
WidgetData* DataOf(Handle* h) { return static_cast<WidgetData*>(CKZGetObjDataC(DescOf(h), h)); }

KZWord KZ_CALL WidgetInit(Handle* self) {
    gLiveWidgets++;
    WidgetData* d = DataOf(self);
    *d = WidgetData{{nullptr, nullptr}, 0, nullptr};
    // Made here, so that allocation failures reach them; a widget without them still works.
    const int want = KZIsTypeOf(self, kButton) ? 2 : KZIsTypeOf(self, kPane) ? 1 : 0;
    for (int i = 0; i < want; ++i) {
        Handle* drawable = KZCreateObj(kDrawable);
        d = DataOf(self);
        d->drawables[d->drawableCount++] = drawable;  // may be null: listed, skipped by users
    }
    if (KZIsTypeOf(self, kButton)) {
        Handle* sub = KZCreateObj(TYPE_ELEM);
        DataOf(self)->sub = sub;
    }
    return 1;
}

KZWord KZ_CALL WidgetFinish(Handle* self) {
    gLiveWidgets--;
    WidgetData held = *DataOf(self);
    *DataOf(self) = WidgetData{{nullptr, nullptr}, 0, nullptr};
    for (int i = 0; i < held.drawableCount; ++i) KZRelease(held.drawables[i]);
    KZRelease(held.sub);
    return 1;
}

// A widget is never copied by loading; refusing keeps the data block's references single.
KZWord KZ_CALL WidgetCopy(Handle*, Handle*) { return 0; }

KZWord KZ_CALL WidgetProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    ClassDesc* desc = DescOf(self);
    if (family == FAM_ELEM) {
        WidgetData* d = DataOf(self);
        switch (selector) {
            case ELEM_COUNT_ATTACHED:
                return a == 0 ? d->drawableCount : 0;
            case ELEM_GET_ATTACHED:
                return a == 0 && b >= 0 && b < d->drawableCount ? AsWord(d->drawables[b]) : 0;
            case ELEM_COUNT_SUBELEMS:
                return d->sub ? 1 : 0;
            case ELEM_GET_SUBELEM:
                return a == 0 ? AsWord(d->sub) : 0;
            case ELEM_LOAD:
                if (desc == &gLabelDesc) {
                    // Its own entry first: text{...}, read as a wide string.
                    char tag[8] = {0};
                    Handle* reader = H(a);
                    if (!KZInterface(reader, FAM_READER, READ_TAG, sizeof tag, AsWord(tag)))
                        return 0;
                    KZ_LOAD_CHECK(memchr(tag, 0, sizeof tag) != nullptr);
                    if (strcmp(tag, "text") != 0) return 0;
                    KZWChar text[32];
                    text[31] = 0x5a5a;
                    const KZWord n =
                        KZInterface(reader, FAM_READER, READ_WSTRING, 31, AsWord(text));
                    KZ_LOAD_CHECK(n >= 0 && n < 31 && text[31] == 0x5a5a);
                }
                break;
            default:
                break;
        }
    }
    return desc->inheritedProc(self, family, selector, a, b);
}

bool RegisterHostClasses(bool canvas) {
    gDrawableDesc.init = DrawableInit;
    gDrawableDesc.finish = DrawableFinish;
    gDrawableDesc.messageProc = DrawableProc;
    gCanvasDesc.init = CanvasInit;
    gCanvasDesc.finish = CanvasFinish;
    gCanvasDesc.messageProc = CanvasProc;
    for (ClassDesc* d : {&gButtonDesc, &gLabelDesc, &gPaneDesc}) {
        d->init = WidgetInit;
        d->finish = WidgetFinish;
        d->copy = WidgetCopy;
        d->messageProc = WidgetProc;
    }
    bool ok = RegisterCKZClass(kDrawable, TYPE_ROOT, &gDrawableDesc) == 1;
    ok &= RegisterCKZClass(kButton, TYPE_ELEM, &gButtonDesc) == 1;
    ok &= RegisterCKZClass(kLabel, TYPE_ELEM, &gLabelDesc) == 1;
    ok &= RegisterCKZClass(kPane, TYPE_CATA, &gPaneDesc) == 1;
    if (canvas) ok &= RegisterCKZClass(TYPE_CANVAS, TYPE_ROOT, &gCanvasDesc) == 1;
    return ok;
}

// ---- tree checks --------------------------------------------------------------------------
template <typename Step>
void Walk(Handle* root, uint32_t flags, Step& step) {
    WalkRequest request = {[](Handle* e, KZWord context) -> KZWord {
                               return (*reinterpret_cast<Step*>(context))(e) ? 1 : 0;
                           },
                           AsWord(&step)};
    KZInterface(root, FAM_CATA, CATA_WALK, flags, AsWord(&request));
}

// Every element of the tree (sub-elements included) names env; answers the drawables listed.
int CheckTree(Handle* root, Handle* env) {
    int drawables = 0;
    auto visit = [&](Handle* e) {
        KZ_LOAD_CHECK(H(KZInterface(e, FAM_ELEM, ELEM_GET_ENV, 0, 0)) == env);
        const KZWord n = KZInterface(e, FAM_ELEM, ELEM_COUNT_ATTACHED, 0, 0);
        for (KZWord i = 0; i < n; ++i)
            if (KZInterface(e, FAM_ELEM, ELEM_GET_ATTACHED, 0, i)) drawables++;
        return true;
    };
    Walk(root, WALK_FORWARD | WALK_SUBELEMS, visit);
    return drawables;
}

bool WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

}  // namespace kzloadfuzz

// Runs one input; <scratchBase>.kzd (an ASCII path) is overwritten. window is the host's.
int KzLoadFuzzOne(const uint8_t* data, size_t size, const char* scratchBase, KZWindow window) {
    using namespace kzloadfuzz;
    if (size == 0) return 0;
    const uint8_t trailer = data[size - 1];
    const size_t fileSize = size - 1;
    const std::string base(scratchBase);
    if (!WriteScratch(base + ".kzd", data, fileSize)) return 0;
    const std::u16string wideBase(base.begin(), base.end());
    gResourcePath = wideBase + u".kzi";
    const int32_t failAt = trailer & 31;
    const bool persistent = (trailer & 32) != 0;
    const bool exercise = (trailer & 64) != 0;
    const bool canvas = (trailer & 128) == 0;

    const int32_t live = PlatLiveAllocations();
    KZ_LOAD_CHECK(KZInit() == 0);
    KZ_LOAD_CHECK(RegisterHostClasses(canvas));
    gCanvasLoads = 0;

    // The window already shows an environment covering a corner.
    Handle* existing = KZCreateObj(TYPE_ENV);
    Handle* existingRoot = KZCreateObj(TYPE_CATA);
    KZ_LOAD_CHECK(existing && existingRoot);
    KZInterface(existing, FAM_BASE, ENV_SET_ROOT, 0, AsWord(existingRoot));
    KZRelease(existingRoot);
    KZ_LOAD_CHECK(RegisterEnv(window, existing) == 1);
    const int drawablesBefore = gLiveDrawables, widgetsBefore = gLiveWidgets;
    const int canvasesBefore = gLiveCanvases;

    if (failAt) PlatFailAllocations(failAt, persistent ? 1 : 0);
    Handle* env = KZCreateEnv(window, reinterpret_cast<const KZWChar*>(wideBase.c_str()));
    PlatFailAllocations(0, 0);

    // The reader is gone either way: the file opens again (the platform shares no file).
    PlatFile file =
        PlatFileOpenRead(reinterpret_cast<const KZWChar*>((wideBase + u".kzd").c_str()));
    KZ_LOAD_CHECK(file != nullptr);
    PlatFileClose(file);
    KZ_LOAD_CHECK(gCanvasLoads <= 1);

    if (!env) {
        KZ_LOAD_CHECK(CountEnvs(window) == 1);
        KZ_LOAD_CHECK(gLiveDrawables == drawablesBefore && gLiveWidgets == widgetsBefore);
        KZ_LOAD_CHECK(gLiveCanvases == canvasesBefore);
    } else {
        KZ_LOAD_CHECK(KZRetainCount(env) == 1);
        KZ_LOAD_CHECK(CountEnvs(window) == 2);
        KZ_LOAD_CHECK(GetEnvWindow(env) == window);
        KZ_LOAD_CHECK(gCanvasLoads == (canvas && GetEnvCanvas(env) ? 1 : 0));
        Handle* root = H(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0));
        KZ_LOAD_CHECK(root && KZIsTypeOf(root, TYPE_CATA));
        const int drawables = CheckTree(root, env);
        // Front to back, the new environment is visited first.
        Handle* front = nullptr;
        WalkEnvs(
            window, 1,
            [](Handle* e, void* context) -> KZWord {
                *static_cast<Handle**>(context) = e;
                return 0;
            },
            &front);
        KZ_LOAD_CHECK(front == env);
        if (exercise) {
            gAdds = gDraws = 0;
            PaintContext pc = {0, 0, KZRect{0, 0, 640, 480}, nullptr};
            KZ_LOAD_CHECK(KZInterface(env, FAM_BASE, ENV_PAINT, 0, AsWord(&pc)) == 1);
            const bool shown = KZInterface(root, FAM_ELEM, ELEM_IS_SHOWN, 0, 0) != 0;
            KZ_LOAD_CHECK(gAdds == (GetEnvCanvas(env) ? drawables : 0));
            KZ_LOAD_CHECK(gDraws == (shown && GetEnvCanvas(env) ? 1 : 0));
            gDraws = 0;
            KZ_LOAD_CHECK(KZInterface(env, FAM_BASE, ENV_PAINT_QUIET, 0, AsWord(&pc)) == 1);
            KZ_LOAD_CHECK(gAdds == (GetEnvCanvas(env) ? drawables : 0));  // nothing was due
            for (int i = 0; i < 16; ++i) {
                const KZPoint p = {(i * 37) % 400 - 20, (i * 53) % 300 - 20};
                Handle* hit = FindElementAt(env, &p);
                if (hit) {
                    KZPoint q = p;
                    KZ_LOAD_CHECK(KZInterface(hit, FAM_ELEM, ELEM_IS_SHOWN, 0, 0) != 0);
                    KZ_LOAD_CHECK(KZInterface(hit, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) != 0);
                    KZ_LOAD_CHECK(KZInterface(hit, FAM_ELEM, ELEM_HIT_TEST, 0, AsWord(&q)) != 0);
                }
                Handle* over = FindEnvAt(window, p);
                KZ_LOAD_CHECK(over == nullptr || over == env || over == existing);
            }
            RunIdlePass();
        }
        KZRelease(env);
        KZ_LOAD_CHECK(CountEnvs(window) == 1);
        KZ_LOAD_CHECK(gLiveDrawables == drawablesBefore && gLiveWidgets == widgetsBefore);
        KZ_LOAD_CHECK(gLiveCanvases == canvasesBefore);
    }
    KZRelease(existing);
    KZ_LOAD_CHECK(CountEnvs(window) == 0);
    KZ_LOAD_CHECK(gLiveCanvases == 0 && gLiveWidgets == 0 && gLiveDrawables == 0);
    KZUninit();
    KZ_LOAD_CHECK(PlatLiveAllocations() == live);
    return 0;
}

#ifndef KZ_FUZZ_REPLAY
#include <unistd.h>

#include "kzui/headless.h"

namespace {
char gScratch[64];
KZWindow gWindow = nullptr;

KZWord KZ_CALL HostProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(w, msg, wParam, lParam);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // tmpfs where there is one: the harness writes the input as a file each run.
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    snprintf(gScratch, sizeof gScratch, "%s/kz_fuzz_load_%ld", dir, static_cast<long>(getpid()));
    gWindow = KZHCreateWindow(HostProc, 0, 0, 640, 480);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KzLoadFuzzOne(data, size, gScratch, gWindow);
    KZHPump();  // invalidations of the paint
    return 0;
}
#endif
