// The process-wide UI manager: which environments show in which window and in which stacking
// order, the elements that want idle ticks, and the hidden timer window.
//
// Every environment and element handle stored here is borrowed: registration, subscription and
// the manager's destruction take and drop no reference. Environments unregister themselves when
// they are destroyed, elements unsubscribe themselves.
//
// The window map is a sorted array of (window, list) pairs, searched by halving; windows are
// compared as unsigned numbers. The map is unlocked: every operation runs on the thread of the
// windows' message loop. Each window's environments are a LockedList. Each walk over one (hit
// search, regions, WalkEnvs) calls into host classes that may register or unregister
// environments, even the window's last one: a walk therefore goes through the list's own
// cursor, which insertions and removals keep up to date and which is cut loose when the list
// is freed.
#include "env/ui_manager.h"

#include <string.h>

#include "env/environment.h"
#include "input/events.h"
#include "platform/platform.h"
#include "runtime/locked_list.h"
#include "runtime/word.h"

namespace {

// A window's slot. Item 0 of envs is the back (the oldest registration), the last item the
// front (the newest, topmost). A slot exists only while its list holds at least one item.
struct MapSlot {
    uintptr_t window;
    LockedList* envs;  // the environments, as words
};

struct UiManager {
    MapSlot* slots;  // ascending by window
    int32_t count;
    int32_t capacity;
    LockedList timerSubscribers;  // elements, in subscription order, no duplicates
};

UiManager* gManager = nullptr;

// Process-wide beside the manager: the timer window lives and dies with a manager; the class
// is registered once per process and stays.
KZWindow gTimerWindow = nullptr;
uint16_t gTimerClassAtom = 0;

const KZWChar kTimerClassName[] = {'K', 'Z', 'U', 'I', '_', 'T', 'I', 'M', 'E', 'R', 'W', 'N', 'D',
                                   'C', 'L', 'S', '_', '2', '0', '0', '5', '0', '5', '2', '7', 0};
const KZWChar kEmptyTitle[] = {0};
static_assert(sizeof(kTimerClassName) / sizeof(KZWChar) == sizeof(KZUI_TIMER_WNDCLASS),
              "the timer class name, widened");

uintptr_t Key(KZWindow window) { return reinterpret_cast<uintptr_t>(window); }

// ---- the map ---------------------------------------------------------------------------

// The index of the window's slot, or where it would go; true when it is there.
bool FindSlot(uintptr_t window, int32_t* index) {
    int32_t low = 0, high = gManager->count;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (gManager->slots[mid].window < window) low = mid + 1;
        else high = mid;
    }
    *index = low;
    return low < gManager->count && gManager->slots[low].window == window;
}

LockedList* FindEnvs(KZWindow window) {
    if (!gManager) return nullptr;
    int32_t index = 0;
    return FindSlot(Key(window), &index) ? gManager->slots[index].envs : nullptr;
}

// Grows an array of items by doubling; false leaves it as it was.
template <typename T>
bool Reserve(T** items, int32_t* capacity, int32_t needed) {
    if (needed <= *capacity) return true;
    if (*capacity > INT32_MAX / 2) return false;
    const int32_t grown = *capacity ? *capacity * 2 : 4;
    void* block = PlatHeapRealloc(*items, sizeof(T) * static_cast<size_t>(grown));
    if (!block) return false;
    *items = static_cast<T*>(block);
    *capacity = grown;
    return true;
}

// Takes the window's slot out of the map and frees its list (cutting its cursors loose).
void RemoveSlot(KZWindow window) {
    int32_t index = 0;
    if (!gManager || !FindSlot(Key(window), &index)) return;
    LockedList* envs = gManager->slots[index].envs;
    memmove(gManager->slots + index, gManager->slots + index + 1,
            sizeof(MapSlot) * static_cast<size_t>(gManager->count - index - 1));
    gManager->count--;
    FreeList(envs);
}

// ---- walks over a window's environments ----------------------------------------------

// Walks a window's environments from the front (newest) to the back, or from the back to the
// front, on the list's own cursor: the walk survives any change the visits make to the list,
// and ends when the list is freed.
class EnvCursor {
public:
    EnvCursor(KZWindow window, bool frontToBack)
        : cursor_(FindEnvs(window)), frontToBack_(frontToBack) {
        if (frontToBack) cursor_.FromEnd();
    }
    Handle* Next() {
        KZWord env = 0;
        const bool stepped = frontToBack_ ? cursor_.Previous(&env) : cursor_.Next(&env);
        return stepped ? AsHandle(env) : nullptr;
    }

private:
    ScopedCursor cursor_;
    bool frontToBack_;
};

// The root catalog's rectangle in window coordinates; empty without a root.
KZRect RootRect(Handle* env) {
    Handle* root = AsHandle(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0));
    if (!root) return KZRect{0, 0, 0, 0};
    KZPoint pos = {0, 0};
    KZSize size = {0, 0};
    KZInterface(root, FAM_ELEM, ELEM_GET_ABS_POS, 0, AsWord(&pos));
    KZInterface(root, FAM_ELEM, ELEM_GET_SIZE, 0, AsWord(&size));
    // 32-bit wrap-around, as the platform's rectangles would have it.
    const auto add = [](int32_t x, int32_t w) {
        return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(w));
    };
    return KZRect{pos.x, pos.y, add(pos.x, size.cx), add(pos.y, size.cy)};
}

int32_t SameWord(KZWord item, KZWord key) { return item == key ? 0 : 1; }

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

void CreateUiManager() {
    if (gManager) return;
    auto* manager = static_cast<UiManager*>(PlatHeapAlloc(sizeof(UiManager)));
    if (!manager) return;
    manager->slots = nullptr;
    manager->count = 0;
    manager->capacity = 0;
    CreateList(&manager->timerSubscribers);
    gManager = manager;
}

void DestroyUiManager() {
    UiManager* manager = gManager;
    if (!manager) return;
    // Gone before anything is torn down: the timer window's destruction reaches the library's
    // window procedure, which must find no manager to act on.
    gManager = nullptr;
    for (int32_t i = 0; i < manager->count; ++i) FreeList(manager->slots[i].envs);
    PlatHeapFree(manager->slots);
    DestroyList(&manager->timerSubscribers);
    PlatHeapFree(manager);
    KZWindow timer = gTimerWindow;
    gTimerWindow = nullptr;
    if (timer) PlatDestroyWindow(timer);  // ends its timer too; a dead handle is refused
}

bool UiManagerExists() { return gManager != nullptr; }

// ---- registration -------------------------------------------------------------------------

int32_t RegisterEnv(KZWindow window, Handle* env) {
    if (!gManager || !KZIsTypeOf(env, TYPE_ENV)) return 0;
    int32_t index = 0;
    if (FindSlot(Key(window), &index)) {
        LockedList* envs = gManager->slots[index].envs;
        if (!InsertAt(envs, envs->count, AsWord(env))) return 0;  // the front
    } else {
        // Everything the new slot needs is allocated before the map changes.
        if (!Reserve(&gManager->slots, &gManager->capacity, gManager->count + 1)) return 0;
        LockedList* envs = NewList();
        if (!envs) return 0;
        if (!InsertAt(envs, 0, AsWord(env))) {
            FreeList(envs);
            return 0;
        }
        memmove(gManager->slots + index + 1, gManager->slots + index,
                sizeof(MapSlot) * static_cast<size_t>(gManager->count - index));
        gManager->slots[index] = MapSlot{Key(window), envs};
        gManager->count++;
    }
    SetEnvWindow(env, window);
    return 1;
}

int32_t UnregisterEnv(Handle* env) {
    if (!gManager || !KZIsTypeOf(env, TYPE_ENV)) return 0;
    KZWindow window = GetEnvWindow(env);
    SetEnvWindow(env, nullptr);
    LockedList* envs = FindEnvs(window);
    if (!envs) return 0;
    int32_t index = envs->count - 1;  // searched from the front
    while (index >= 0 && GetAt(envs, index) != AsWord(env)) --index;
    if (index < 0) return 0;
    RemoveAt(envs, index);
    if (CountEnvs(window) > 0) return 1;
    const KZWord w = AsWord(window);
    if (KZUIGetGValue(GV_PAINT_WINDOW) == w) KZUISetGValue(GV_PAINT_WINDOW, 0);
    if (KZUIGetGValue(GV_MODAL_WINDOW) == w) KZUISetGValue(GV_MODAL_WINDOW, 0);
    // Clearing the slots calls no host code today; should it ever, the window's list goes only
    // while it is still there and empty.
    if (CountEnvs(window) == 0) RemoveSlot(window);
    return 1;
}

int32_t CountEnvs(KZWindow window) {
    LockedList* envs = FindEnvs(window);
    return envs ? envs->count : 0;
}

Handle* FindEnvAt(KZWindow window, KZPoint point) {
    EnvCursor cursor(window, true);
    while (Handle* env = cursor.Next()) {
        const KZRect rect = RootRect(env);
        if (PlatPtInRect(&rect, point)) return env;
    }
    return nullptr;
}

void WalkEnvs(KZWindow window, int32_t direction, EnvWalkStep step, void* context) {
    UpdateEnvRegions(window);
    if (!step) return;
    EnvCursor cursor(window, direction != 0);
    while (Handle* env = cursor.Next()) {
        if (!step(env, context)) return;
    }
}

void UpdateEnvRegions(KZWindow window) {
    if (!FindEnvs(window)) return;
    KZRegion covered = PlatCreateRectRgn(0, 0, 0, 0);
    if (!covered) return;
    EnvCursor cursor(window, true);
    while (Handle* env = cursor.Next()) {
        const KZRect rect = RootRect(env);
        KZRegion region = PlatCreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
        if (region) {
            PlatCombineRgn(region, region, covered, KZ_RGN_DIFF);
            // covered + (rect - covered) is covered + rect.
            PlatCombineRgn(covered, covered, region, KZ_RGN_OR);
        }
        // A region that could not be made leaves the environment with none rather than a
        // stale one.
        if (!KZInterface(env, FAM_BASE, ENV_SET_REGION, 0, AsWord(region)) && region)
            PlatDeleteRegion(region);
    }
    PlatDeleteRegion(covered);
}

// ---- idle ticks ---------------------------------------------------------------------------

bool AddTimerSubscriber(Handle* element) {
    if (!gManager || !element) return true;
    LockedList* list = &gManager->timerSubscribers;
    if (FindLinear(list, AsWord(element), SameWord, nullptr)) return true;
    if (list->count == 0) {
        EnsureTimerWindow();
        if (gTimerWindow && !PlatSetTimer(gTimerWindow, TIMER_ID, TIMER_PERIOD_MS)) {
            // The window can no longer take a timer (destroyed behind the library's back):
            // it counts as absent, and a new one is made.
            KZWindow stale = gTimerWindow;
            gTimerWindow = nullptr;
            PlatDestroyWindow(stale);
            EnsureTimerWindow();
            if (gTimerWindow) PlatSetTimer(gTimerWindow, TIMER_ID, TIMER_PERIOD_MS);
        }
    }
    if (InsertAt(list, list->count, AsWord(element))) return true;
    if (list->count == 0 && gTimerWindow)
        PlatKillTimer(gTimerWindow, TIMER_ID);  // nobody after all
    return false;
}

void RemoveTimerSubscriber(Handle* element) {
    if (!gManager) return;
    LockedList* list = &gManager->timerSubscribers;
    int32_t index = 0;
    // A removal at a found index never fails (a shrink that cannot be had keeps the array).
    if (element && FindLinear(list, AsWord(element), SameWord, &index)) RemoveAt(list, index);
    if (list->count == 0 && gTimerWindow) PlatKillTimer(gTimerWindow, TIMER_ID);
}

void RunIdlePass() {
    if (!gManager) return;
    if (PlatPeekWaiting(nullptr, KZ_WM_KEYFIRST, KZ_WM_KEYLAST)) return;
    if (PlatPeekWaiting(nullptr, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST)) return;
    // The cursor follows insertions and removals made by the calls, and is cut loose if a
    // call shuts the library down.
    ScopedCursor cursor(&gManager->timerSubscribers);
    KZWord element = 0;
    while (cursor.Next(&element)) {
        if (element) KZInterface(AsHandle(element), FAM_ELEM, ELEM_CALL, EV_IDLE, 0);
    }
}

void EnsureTimerWindow() {
    if (!gManager || gTimerWindow) return;
    // A failed registration is tried again next time, and the window is asked for all the
    // same: the class may exist already, left registered by an earlier load of the library at
    // the same address (classes outlive the module that registered them).
    if (!gTimerClassAtom) gTimerClassAtom = RegisterLibraryWindowClass(kTimerClassName);
    gTimerWindow = PlatCreateWindow(0, kTimerClassName, kEmptyTitle, KZ_WS_POPUP, -10, -10, 0, 1,
                                    nullptr, PlatModuleInstance());
}

KZWindow TimerWindow() { return gTimerWindow; }
