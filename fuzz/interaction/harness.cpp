// Fuzz harness for whole interactions on the headless window system. An input is a stream of
// bytes read front to back (0 past the end):
//     [widgets per environment] [4 bytes per widget: x, y, width, height] ... then ops
// Three environments are built: two overlapping ones in one host window (the first loaded
// from a layout file) and one in another, each with its widgets. Each op byte picks an action (low 4 bits) and the bytes after it its
// arguments: mouse moves and buttons over any window (the pop-ups' too), activations, paints,
// clock advances, host-side pop-ups, releases and slot changes, and the behaviour a widget
// shows the next time it is notified (release itself, capture, open or close a pop-up,
// subscribe to ticks, release its environment, ...).
//
// After every op the library's state is checked against what the harness holds: every
// element slot names a live widget or nothing, the pop-up chain is exactly the live pop-ups,
// each with its window, and names no dead owner. At the end everything is released, the
// library shut down, and no allocation of the library may be left.
//
// Built two ways: as a libFuzzer program, and compiled into the test suite with
// KZ_FUZZ_REPLAY defined, which replays the corpus and sweeps allocation failures over a
// scripted interaction through KzInteractionFuzzOne.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "env/ui_manager.h"
#include "kzui/headless.h"
#include "kzui/kzui.h"
#include "platform/platform.h"

namespace kzinteraction {

const char* gInputName = nullptr;  // the input being replayed, named in a failure message

[[noreturn]] void Fail(const char* what, int line) {
    fprintf(stderr, "interaction fuzz check failed: %s (harness.cpp:%d)%s%s\n", what, line,
            gInputName ? " on " : "", gInputName ? gInputName : "");
    abort();
}
#define KZ_INTERACTION_CHECK(cond)          \
    do {                                    \
        if (!(cond)) Fail(#cond, __LINE__); \
    } while (0)

constexpr KZTypeId kWidgetType = KZ_FOURCC('f', 'w', 'i', 'd');  // "fwid" in layouts
// The layout file of the first environment, named after the process: the replay tests run
// side by side in one directory, and each would otherwise remove the other's file.
const std::string& ScratchBase() {
    static const std::string base =
        "kz_interaction_fuzz_" + std::to_string(static_cast<long>(getpid()));
    return base;
}
constexpr int kEnvs = 3;
constexpr int kMaxWidgets = 8;  // per environment
constexpr int kMaxPopups = 8;
constexpr int kWidgetSlots = 2 * (kEnvs * kMaxWidgets + kMaxPopups);

enum Behaviour : uint8_t {
    kNothing,
    kReleaseSelf,
    kCapture,
    kUncapture,
    kOpenPopup,
    kClosePopup,
    kTicksOn,
    kTicksOff,
    kReleaseEnv,
    kFocus,
    kBehaviours
};

struct WidgetBlock {
    int32_t slot;       // index in gWidgets
    uint8_t behaviour;  // run once, at the next notification, hit test or tick
};

struct Interaction {
    const uint8_t* data;
    size_t size, at;
    KZWindow windows[2];
    Handle* envs[kEnvs];            // the harness's references; null once released
    Handle* popups[kMaxPopups];     // the harness's references, oldest first
    Handle* widgets[kWidgetSlots];  // borrowed; cleared by the widget's finish
    int32_t widgetCount;
    bool failing;  // allocations may fail: creations may answer null
};

Interaction* gInteraction = nullptr;
ClassDesc gWidgetDesc = {};
ClassDesc gCanvasDesc = {};

uint8_t Byte() {
    Interaction& s = *gInteraction;
    return s.at < s.size ? s.data[s.at++] : 0;
}

WidgetBlock* Block(Handle* h) { return static_cast<WidgetBlock*>(CKZGetObjDataC(&gWidgetDesc, h)); }

void OpenPopup(Handle* owner, int32_t x, int32_t y, KZWindow window) {
    Interaction& s = *gInteraction;
    const KZPoint at{x, y};
    const KZSize size{40 + x % 60, 30 + y % 50};
    KZWindow slot = window;
    Handle* popup = KZCreatePopEnv(owner, &at, &size, &slot);
    // A creation may fail without injected failures too: handlers run while the window is
    // created and shown, and may destroy it or what it was to be opened under.
    if (!popup) return;
    // Looked for only now: the creation runs handlers, which may have opened pop-ups too.
    int free = -1;
    for (int i = 0; i < kMaxPopups && free < 0; ++i)
        if (!s.popups[i]) free = i;
    if (free < 0) {
        KZRelease(popup);
        return;
    }
    s.popups[free] = popup;
    // Give the pop-up a widget of its own, so that its window has something to hit.
    Handle* root = reinterpret_cast<Handle*>(KZInterface(popup, FAM_BASE, ENV_ROOT, 0, 0));
    Handle* item = KZCreateObj(kWidgetType);
    if (!item) return;
    const KZSize itemSize{size.cx / 2 + 1, size.cy / 2 + 1};
    KZInterface(item, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&itemSize));
    KZInterface(item, FAM_ELEM, ELEM_SET_VISIBILITY, TRI_ON, 0);
    KZInterface(item, FAM_ELEM, ELEM_SET_ENABLE, TRI_ON, 0);
    KZInterface(item, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(root), CATA_POS_LAST);
    KZRelease(item);
}

void ClosePopup(int which) {
    Interaction& s = *gInteraction;
    for (int n = 0; n < kMaxPopups; ++n) {
        const int i = (which + n) % kMaxPopups;
        if (!s.popups[i]) continue;
        Handle* popup = s.popups[i];
        s.popups[i] = nullptr;  // before the release, which runs handlers
        KZRelease(popup);
        return;
    }
}

void ReleaseEnvOf(Handle* element) {
    Interaction& s = *gInteraction;
    Handle* env = reinterpret_cast<Handle*>(KZInterface(element, FAM_ELEM, ELEM_GET_ENV, 0, 0));
    for (int i = 0; i < kEnvs; ++i) {
        if (env && s.envs[i] == env) {
            s.envs[i] = nullptr;
            KZRelease(env);
            return;
        }
    }
    for (int i = 0; i < kMaxPopups; ++i) {
        if (env && s.popups[i] == env) {
            s.popups[i] = nullptr;
            KZRelease(env);
            return;
        }
    }
}

// Runs a widget's pending behaviour once.
void Behave(Handle* self) {
    WidgetBlock* b = Block(self);
    const uint8_t behaviour = b->behaviour;
    b->behaviour = kNothing;
    switch (behaviour) {
        case kReleaseSelf:
            KZInterface(self, FAM_ELEM, ELEM_ATTACH_TO, 0, 0);
            break;
        case kCapture:
            KZUISetGValue(GV_CAPTURE, reinterpret_cast<KZWord>(self));
            break;
        case kUncapture:
            KZUISetGValue(GV_CAPTURE, 0);
            break;
        case kOpenPopup:
            OpenPopup(self, b->slot * 7 % 50, b->slot * 13 % 40, nullptr);
            break;
        case kClosePopup:
            ClosePopup(b->slot);
            break;
        case kTicksOn:
            KZInterface(self, FAM_ELEM, ELEM_TIMER_ON, 0, 0);
            break;
        case kTicksOff:
            KZInterface(self, FAM_ELEM, ELEM_TIMER_OFF, 0, 0);
            break;
        case kReleaseEnv:
            ReleaseEnvOf(self);
            break;
        case kFocus:
            KZUISetGValue(GV_FOCUS, reinterpret_cast<KZWord>(self));
            break;
        default:
            break;
    }
}

KZWord KZ_CALL WidgetProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    // A released handle goes back to the pool, whose memory stays: ASan cannot see a message
    // to it, so every message checks that its receiver is live.
    KZ_INTERACTION_CHECK(KZRetainCount(self) > 0);
    const bool behaves = family == FAM_ELEM && (selector == ELEM_NOTIFY || selector == ELEM_CALL ||
                                                selector == ELEM_HIT_TEST);
    // The element's own handling may reach a nested behaviour that releases it: held until
    // this one has run.
    Handle* held = behaves && KZRetainCount(self) > 0 ? KZRetain(self) : nullptr;
    const KZWord answer = gWidgetDesc.inheritedProc(self, family, selector, a, b);
    if (behaves) Behave(self);
    KZRelease(held);
    return answer;
}

KZWord KZ_CALL WidgetInit(Handle* self) {
    Interaction& s = *gInteraction;
    WidgetBlock* b = Block(self);
    b->slot = -1;
    b->behaviour = kNothing;
    for (int i = 0; i < kWidgetSlots; ++i) {
        if (!s.widgets[i]) {
            s.widgets[i] = self;
            b->slot = i;
            break;
        }
    }
    return 1;
}

KZWord KZ_CALL WidgetFinish(Handle* self) {
    WidgetBlock* b = Block(self);
    if (b->slot >= 0) gInteraction->widgets[b->slot] = nullptr;
    return 1;
}

KZWord KZ_CALL CanvasProc(Handle*, uint32_t, uint32_t, KZWord, KZWord) { return 1; }

KZWord HostProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    UiMessage m{w, msg, wParam, lParam, 0, 0, 0};
    UiEvent* event = nullptr;
    const int32_t kind = KZUIEventKind(&m, &event);
    KZDispatchEvent(&event);
    KZEndUseEvent(&event);
    return kind == UIEV_RESULT_PAINT ? 0 : KZHDefWindowProc(w, msg, wParam, lParam);
}

bool LiveWidget(KZWord value) {
    for (Handle* w : gInteraction->widgets)
        if (w && reinterpret_cast<KZWord>(w) == value) return true;
    return false;
}

void CheckState() {
    Interaction& s = *gInteraction;
    for (int32_t slot : {GV_HOVER, GV_CAPTURE, GV_FOCUS}) {
        const KZWord v = KZUIGetGValue(slot);
        KZ_INTERACTION_CHECK(v == 0 || LiveWidget(v));
    }
    // The chain is the open pop-ups, newest first: the harness keeps them oldest first in
    // creation order only loosely (slots are reused), so compare as sets and check the count.
    // A pop-up whose window was destroyed (its own, or its owner window, which takes the
    // windows it owns along) is closed though the harness still holds it: it has no window
    // and is in no chain.
    int live = 0;
    for (Handle* p : s.popups) {
        if (!p) continue;
        if (KZInterface(p, FAM_BASE, ENV_GET_WINDOW, 0, 0)) {
            ++live;
            continue;
        }
        for (Handle* q = KZGetNextPopEnv(nullptr); q; q = KZGetNextPopEnv(q)) {
            KZ_INTERACTION_CHECK(q != p);
        }
    }
    int chained = 0;
    for (Handle* p = KZGetNextPopEnv(nullptr); p; p = KZGetNextPopEnv(p)) {
        KZ_INTERACTION_CHECK(++chained <= kMaxPopups);
        bool held = false;
        for (Handle* q : s.popups) held = held || q == p;
        KZ_INTERACTION_CHECK(held);
        // A pop-up in the chain always has its window: one whose window went has left it.
        KZWindow w = reinterpret_cast<KZWindow>(KZInterface(p, FAM_BASE, ENV_GET_WINDOW, 0, 0));
        KZ_INTERACTION_CHECK(w != nullptr);
        if (KZInterface(p, FAM_POPENV, POPENV_GET_OWNER, 0, 0)) {
            KZ_INTERACTION_CHECK(LiveWidget(KZInterface(p, FAM_POPENV, POPENV_GET_OWNER, 0, 0)));
        }
    }
    KZ_INTERACTION_CHECK(chained == live);
}

// A window to send to: the two host windows, or a pop-up's.
KZWindow PickWindow(uint8_t pick) {
    Interaction& s = *gInteraction;
    if (pick % 3 < 2) return s.windows[pick % 2];
    Handle* p = s.popups[(pick / 3) % kMaxPopups];
    if (!p) return s.windows[0];
    return reinterpret_cast<KZWindow>(KZInterface(p, FAM_BASE, ENV_GET_WINDOW, 0, 0));
}

Handle* PickWidget(uint8_t pick) { return gInteraction->widgets[pick % kWidgetSlots]; }

// The first environment is loaded from a layout file holding its widgets; the other two are
// put together by hand.
Handle* LoadEnv(const KZRect& rootRect, int perEnv) {
    std::string text = "cata { elem { visi { 2 } enab { 2 } orig { x { " +
                       std::to_string(rootRect.left) + " } y { " + std::to_string(rootRect.top) +
                       " } } size { x { " + std::to_string(rootRect.right - rootRect.left) +
                       " } y { " + std::to_string(rootRect.bottom - rootRect.top) + " } } }";
    for (int i = 0; i < perEnv; ++i) {
        const int x = Byte() % 160, y = Byte() % 120, w = Byte() % 80 + 1, h = Byte() % 60 + 1;
        text += " fwid { visi { 2 } enab { 2 } orig { x { " + std::to_string(x) + " } y { " +
                std::to_string(y) + " } } size { x { " + std::to_string(w) + " } y { " +
                std::to_string(h) + " } } }";
    }
    text += " }";
    const std::string& name = ScratchBase();
    const std::string path = name + ".kzd";
    FILE* f = fopen(path.c_str(), "wb");
    KZ_INTERACTION_CHECK(f != nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    KZWChar base[64] = {};
    for (size_t i = 0; i < name.size() && i + 1 < sizeof base / sizeof base[0]; ++i) {
        base[i] = static_cast<KZWChar>(name[i]);
    }
    Handle* env = KZCreateEnv(gInteraction->windows[0], base);
    remove(path.c_str());
    KZ_INTERACTION_CHECK(env || gInteraction->failing);
    return env;
}

void BuildEnvs(int perEnv) {
    Interaction& s = *gInteraction;
    const KZRect roots[kEnvs] = {{0, 0, 200, 150}, {50, 40, 170, 130}, {0, 0, 120, 100}};
    s.envs[0] = LoadEnv(roots[0], perEnv);
    for (int e = 1; e < kEnvs; ++e) {
        Handle* env = KZCreateObj(TYPE_ENV);
        Handle* root = KZCreateObj(TYPE_CATA);
        if (!env || !root) {
            KZ_INTERACTION_CHECK(s.failing);
            KZRelease(env);
            KZRelease(root);
            continue;
        }
        const KZPoint pos{roots[e].left, roots[e].top};
        const KZSize size{roots[e].right - roots[e].left, roots[e].bottom - roots[e].top};
        KZInterface(root, FAM_ELEM, ELEM_MOVE, 0, reinterpret_cast<KZWord>(&pos));
        KZInterface(root, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&size));
        KZInterface(env, FAM_BASE, ENV_SET_ROOT, 0, reinterpret_cast<KZWord>(root));
        KZInterface(root, FAM_ELEM, ELEM_SET_VISIBILITY, TRI_ON, 0);
        KZInterface(root, FAM_ELEM, ELEM_SET_ENABLE, TRI_ON, 0);
        for (int i = 0; i < perEnv; ++i) {
            Handle* w = KZCreateObj(kWidgetType);
            const KZPoint wp{Byte() % 160, Byte() % 120};
            const KZSize ws{Byte() % 80 + 1, Byte() % 60 + 1};
            if (!w) continue;
            KZInterface(w, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(root), CATA_POS_LAST);
            KZInterface(w, FAM_ELEM, ELEM_MOVE, 0, reinterpret_cast<KZWord>(&wp));
            KZInterface(w, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&ws));
            KZInterface(w, FAM_ELEM, ELEM_SET_VISIBILITY, TRI_ON, 0);
            KZInterface(w, FAM_ELEM, ELEM_SET_ENABLE, TRI_ON, 0);
            KZRelease(w);
        }
        KZRelease(root);
        s.envs[e] = env;
        RegisterEnv(s.windows[e == 2 ? 1 : 0], env);
    }
}

void RunOp() {
    Interaction& s = *gInteraction;
    const uint8_t op = Byte();
    static const uint32_t kMouse[] = {KZ_WM_MOUSEMOVE,     KZ_WM_MOUSEMOVE,   KZ_WM_LBUTTONDOWN,
                                      KZ_WM_LBUTTONUP,     KZ_WM_RBUTTONDOWN, KZ_WM_RBUTTONUP,
                                      KZ_WM_LBUTTONDBLCLK, KZ_WM_MBUTTONDOWN};
    switch (op & 15) {
        case 0:
        case 1: {  // mouse
            KZWindow w = PickWindow(Byte());
            const int32_t x = static_cast<int8_t>(Byte()) + 100,
                          y = static_cast<int8_t>(Byte()) + 60;
            KZHMouse(w, kMouse[(op >> 4) & 7], x, y);
            KZHPump();
            break;
        }
        case 2:  // activation
            if (op & 16) KZHSend(PickWindow(Byte()), KZ_WM_ACTIVATE, 0, 0);
            else KZHSend(PickWindow(Byte()), KZ_WM_ACTIVATEAPP, (op >> 5) & 1, 0);
            break;
        case 3: {  // paint
            KZHPost(PickWindow(Byte()), KZ_WM_PAINT, 0, 0);
            KZHPump();
            break;
        }
        case 4:  // the clock
            KZHAdvanceClock(Byte());
            KZHPump();
            break;
        case 5:  // a behaviour for a widget
            if (Handle* w = PickWidget(Byte()))
                Block(w)->behaviour = static_cast<uint8_t>(Byte() % kBehaviours);
            break;
        case 6:
            ClosePopup(Byte());
            break;
        case 7: {  // a host-side pop-up, sometimes into a window handed in
            const uint8_t pick = Byte(), how = Byte();
            KZWindow handed = nullptr;
            if (how & 1) handed = KZHCreateWindow(HostProc, how, 10, 60, 40);
            // Picked after the window: its creation runs handlers that may release widgets.
            OpenPopup(PickWidget(pick), how % 90, how % 70, handed);
            break;
        }
        case 8: {  // the host releases an environment
            const int e = Byte() % kEnvs;
            Handle* env = s.envs[e];
            s.envs[e] = nullptr;
            KZRelease(env);
            break;
        }
        case 9: {  // the host sets a slot
            const uint8_t which = Byte();
            Handle* w = PickWidget(Byte());
            const int32_t slot = which % 3 == 0   ? GV_CAPTURE
                                 : which % 3 == 1 ? GV_FOCUS
                                                  : GV_MODAL_WINDOW;
            if (slot == GV_MODAL_WINDOW)
                KZUISetGValue(slot, (which & 8) ? reinterpret_cast<KZWord>(PickWindow(which)) : 0);
            else KZUISetGValue(slot, (which & 8) ? reinterpret_cast<KZWord>(w) : 0);
            break;
        }
        case 10: {  // the host detaches a widget
            if (Handle* w = PickWidget(Byte())) KZInterface(w, FAM_ELEM, ELEM_ATTACH_TO, 0, 0);
            break;
        }
        case 11: {  // the host paints with a rectangle of its own
            UiMessage m{PickWindow(Byte()), KZ_WM_PAINT, 0, 0, 0, 0, 0};
            UiEvent* event = nullptr;
            if (KZUIEventKind(&m, &event) == UIEV_RESULT_PAINT) {
                const KZRect r{0, 0, Byte(), Byte()};
                KZUpdate(&event, nullptr, &r, 0);
            }
            KZEndUseEvent(&event);
            break;
        }
        case 12:  // a message the library makes nothing of
            KZHSend(PickWindow(Byte()), KZ_WM_KEYDOWN, Byte(), 0);
            break;
        default: {  // a mouse message straight through the translation, any lParam
            const uint8_t lo = Byte(), hi = Byte();
            const intptr_t lParam = static_cast<intptr_t>(static_cast<int32_t>(
                static_cast<uint32_t>(lo) * 0x01010101u ^ static_cast<uint32_t>(hi) << 16));
            UiMessage m{PickWindow(Byte()), kMouse[op >> 5], 0, lParam, 0, 0, 0};
            UiEvent* event = nullptr;
            KZUIEventKind(&m, &event);
            KZDispatchEvent(&event);
            KZEndUseEvent(&event);
            break;
        }
    }
}

}  // namespace kzinteraction

// One interaction. failAt > 0 makes that allocation after start-up fail (persistent: and every
// later one); the interaction must then neither crash nor leak. With persistent failures, answers
// whether the failing allocation came before the interaction's end (an allocation made after the
// last step tells): a sweep is complete at the first failAt that answers false.
bool KzInteractionRun(const uint8_t* data, size_t size, int32_t failAt, bool persistent) {
    using namespace kzinteraction;
    if (size > 4096) return false;
    const int32_t liveAtStart = KZHLiveAllocations();
    if (KZInit() != 0) Fail("the library was already initialised", __LINE__);
    Interaction interaction{};
    interaction.data = data;
    interaction.size = size;
    gInteraction = &interaction;

    gWidgetDesc = ClassDesc{};
    gWidgetDesc.dataSize = sizeof(WidgetBlock);
    gWidgetDesc.init = WidgetInit;
    gWidgetDesc.finish = WidgetFinish;
    gWidgetDesc.messageProc = WidgetProc;
    gCanvasDesc = ClassDesc{};
    gCanvasDesc.messageProc = CanvasProc;
    KZ_INTERACTION_CHECK(RegisterCKZClass(kWidgetType, TYPE_ELEM, &gWidgetDesc) == 1);
    KZ_INTERACTION_CHECK(RegisterCKZClass(TYPE_CANVAS, TYPE_ROOT, &gCanvasDesc) == 1);
    interaction.windows[0] = KZHCreateWindow(HostProc, 10, 10, 220, 160);
    interaction.windows[1] = KZHCreateWindow(HostProc, 300, 10, 140, 110);
    KZHPump();

    if (failAt > 0) {
        interaction.failing = true;
        KZHFailAllocations(failAt, persistent ? 1 : 0);
    }
    BuildEnvs(Byte() % (kMaxWidgets + 1));
    for (int ops = 0; interaction.at < interaction.size && ops < 512; ++ops) {
        RunOp();
        CheckState();
    }
    void* probe = PlatHeapAlloc(1);
    const bool reached = probe == nullptr;
    PlatHeapFree(probe);
    KZHFailAllocations(0, 0);

    // The host's end of the interaction: its references, the slots it set, the library. No
    // behaviour is left to run (one could open a pop-up while the others close), and a
    // release that opens one anyway is followed by another round.
    for (Handle* w : interaction.widgets)
        if (w) Block(w)->behaviour = kNothing;
    for (bool more = true; more;) {
        more = false;
        for (Handle*& p : interaction.popups) {
            Handle* popup = p;
            p = nullptr;
            more = more || popup;
            KZRelease(popup);
        }
        for (Handle*& e : interaction.envs) {
            Handle* env = e;
            e = nullptr;
            more = more || env;
            KZRelease(env);
        }
    }
    for (int32_t slot : {GV_HOVER, GV_CAPTURE, GV_FOCUS, GV_PAINT_WINDOW, GV_MODAL_WINDOW})
        KZUISetGValue(slot, 0);
    for (Handle* w : interaction.widgets) KZ_INTERACTION_CHECK(w == nullptr);
    KZ_INTERACTION_CHECK(KZGetNextPopEnv(nullptr) == nullptr);
    UnregisterCKZClass(TYPE_CANVAS);
    UnregisterCKZClass(kWidgetType);
    KZUninit();
    KZHReset();
    gInteraction = nullptr;
    KZ_INTERACTION_CHECK(KZHLiveAllocations() == liveAtStart);
    return reached;
}

int KzInteractionFuzzOne(const uint8_t* data, size_t size) {
    KzInteractionRun(data, size, 0, false);
    return 0;
}

#ifndef KZ_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return KzInteractionFuzzOne(data, size);
}
#endif
