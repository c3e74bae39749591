// The process-wide UI manager: which environments show in which window and in which stacking
// order, the elements that want idle ticks, and the hidden timer window.
//
// Every environment and element handle stored here is borrowed: registration, subscription and
// the manager's destruction take and drop no reference. Environments unregister themselves when
// they are destroyed, elements unsubscribe themselves.
//
// The window map is a sorted array of (window, entry) pairs, searched by halving; windows are
// compared as unsigned numbers. It and the entries are unlocked: every operation runs on the
// thread of the windows' message loop. Each walk over an entry (hit search, regions, WalkEnvs)
// calls into host classes that may register or unregister environments, even the entry's
// last one: a walk therefore goes through a position that the entry keeps up to date, and that
// is cut loose when the entry is freed.
#include "env/ui_manager.h"

#include <string.h>

#include "env/environment.h"
#include "input/events.h"
#include "platform/platform.h"
#include "runtime/locked_list.h"

namespace {

struct EntryWalk;

// The environments of one window. items[0] is the back (the oldest registration), items[count
// - 1] the front (the newest, topmost). Exists only while count is at least 1.
struct WindowEntry {
    Handle** items;
    int32_t count;
    int32_t capacity;
    EntryWalk* walks;  // positions of the walks under way over this entry
};

// A walk position over an entry: the index of the item visited last, kept right by removals
// and insertions; entry becomes null when the entry is freed. A descending walk (front to
// back) goes on below its position, an ascending one above it.
struct EntryWalk {
    EntryWalk* next;
    WindowEntry* entry;
    int32_t position;
    bool descending;
};

struct MapSlot {
    uintptr_t window;
    WindowEntry* entry;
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
KZWord Word(const void* p) { return reinterpret_cast<KZWord>(p); }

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

WindowEntry* FindEntry(KZWindow window) {
    if (!gManager) return nullptr;
    int32_t index = 0;
    return FindSlot(Key(window), &index) ? gManager->slots[index].entry : nullptr;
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

void FreeEntry(WindowEntry* entry) {
    for (EntryWalk* w = entry->walks; w; w = w->next) w->entry = nullptr;
    PlatHeapFree(entry->items);
    PlatHeapFree(entry);
}

// Takes the window's entry out of the map and frees it.
void RemoveEntry(KZWindow window) {
    int32_t index = 0;
    if (!gManager || !FindSlot(Key(window), &index)) return;
    WindowEntry* entry = gManager->slots[index].entry;
    memmove(gManager->slots + index, gManager->slots + index + 1,
            sizeof(MapSlot) * static_cast<size_t>(gManager->count - index - 1));
    gManager->count--;
    FreeEntry(entry);
}

// ---- entries and walks over them --------------------------------------------------------

void InsertInEntry(WindowEntry* entry, int32_t index, Handle* env) {
    memmove(entry->items + index + 1, entry->items + index,
            sizeof(Handle*) * static_cast<size_t>(entry->count - index));
    entry->items[index] = env;
    entry->count++;
    for (EntryWalk* w = entry->walks; w; w = w->next)
        if (w->position >= index) w->position++;
}

void RemoveFromEntry(WindowEntry* entry, int32_t index) {
    memmove(entry->items + index, entry->items + index + 1,
            sizeof(Handle*) * static_cast<size_t>(entry->count - index - 1));
    entry->count--;
    // The item visited last going away: an ascending walk goes on at the index it left, a
    // descending one below it.
    for (EntryWalk* w = entry->walks; w; w = w->next)
        if (w->position > index || (w->position == index && !w->descending)) w->position--;
}

// Walks a window's environments from the front (newest) to the back, or from the back to the
// front, surviving any change to the entry that the visits make.
class EntryCursor {
public:
    EntryCursor(KZWindow window, bool frontToBack) {
        walk_.next = nullptr;
        walk_.entry = FindEntry(window);
        walk_.descending = frontToBack;
        walk_.position = 0;
        if (!walk_.entry) return;
        // Before the first visit: one past the end, or one before the start.
        walk_.position = frontToBack ? walk_.entry->count : -1;
        walk_.next = walk_.entry->walks;
        walk_.entry->walks = &walk_;
    }
    ~EntryCursor() {
        if (!walk_.entry) return;
        for (EntryWalk** link = &walk_.entry->walks; *link; link = &(*link)->next) {
            if (*link == &walk_) {
                *link = walk_.next;
                break;
            }
        }
    }
    EntryCursor(const EntryCursor&) = delete;
    EntryCursor& operator=(const EntryCursor&) = delete;

    Handle* Next() {
        WindowEntry* entry = walk_.entry;
        if (!entry) return nullptr;
        if (walk_.descending) {
            if (walk_.position > entry->count) walk_.position = entry->count;
            if (--walk_.position < 0) {
                walk_.position = -1;
                return nullptr;
            }
        } else {
            if (++walk_.position >= entry->count) {
                walk_.position = entry->count;
                return nullptr;
            }
        }
        return entry->items[walk_.position];
    }

private:
    EntryWalk walk_;
};

// The root catalog's rectangle in window coordinates; empty without a root.
KZRect RootRect(Handle* env) {
    Handle* root = reinterpret_cast<Handle*>(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0));
    if (!root) return KZRect{0, 0, 0, 0};
    KZPoint pos = {0, 0};
    KZSize size = {0, 0};
    KZInterface(root, FAM_ELEM, ELEM_GET_ABS_POS, 0, Word(&pos));
    KZInterface(root, FAM_ELEM, ELEM_GET_SIZE, 0, Word(&size));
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
    for (int32_t i = 0; i < manager->count; ++i) FreeEntry(manager->slots[i].entry);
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
    WindowEntry* entry = nullptr;
    if (FindSlot(Key(window), &index)) {
        entry = gManager->slots[index].entry;
        if (!Reserve(&entry->items, &entry->capacity, entry->count + 1)) return 0;
    } else {
        // Everything the new entry needs is allocated before the map changes.
        if (!Reserve(&gManager->slots, &gManager->capacity, gManager->count + 1)) return 0;
        entry = static_cast<WindowEntry*>(PlatHeapAlloc(sizeof(WindowEntry)));
        if (!entry) return 0;
        *entry = WindowEntry{nullptr, 0, 0, nullptr};
        if (!Reserve(&entry->items, &entry->capacity, 1)) {
            PlatHeapFree(entry);
            return 0;
        }
        memmove(gManager->slots + index + 1, gManager->slots + index,
                sizeof(MapSlot) * static_cast<size_t>(gManager->count - index));
        gManager->slots[index] = MapSlot{Key(window), entry};
        gManager->count++;
    }
    InsertInEntry(entry, entry->count, env);  // the front
    SetEnvWindow(env, window);
    return 1;
}

int32_t UnregisterEnv(Handle* env) {
    if (!gManager || !KZIsTypeOf(env, TYPE_ENV)) return 0;
    KZWindow window = GetEnvWindow(env);
    SetEnvWindow(env, nullptr);
    WindowEntry* entry = FindEntry(window);
    if (!entry) return 0;
    int32_t index = entry->count - 1;  // searched from the front
    while (index >= 0 && entry->items[index] != env) --index;
    if (index < 0) return 0;
    RemoveFromEntry(entry, index);
    if (CountEnvs(window) > 0) return 1;
    const KZWord w = Word(window);
    if (KZUIGetGValue(GV_PAINT_WINDOW) == w) KZUISetGValue(GV_PAINT_WINDOW, 0);
    if (KZUIGetGValue(GV_MODAL_WINDOW) == w) KZUISetGValue(GV_MODAL_WINDOW, 0);
    // Clearing the slots calls no host code today; should it ever, the entry goes only while
    // it is still there and empty.
    if (CountEnvs(window) == 0) RemoveEntry(window);
    return 1;
}

int32_t CountEnvs(KZWindow window) {
    WindowEntry* entry = FindEntry(window);
    return entry ? entry->count : 0;
}

Handle* FindEnvAt(KZWindow window, KZPoint point) {
    EntryCursor cursor(window, true);
    while (Handle* env = cursor.Next()) {
        const KZRect rect = RootRect(env);
        if (PlatPtInRect(&rect, point)) return env;
    }
    return nullptr;
}

void WalkEnvs(KZWindow window, int32_t direction, EnvWalkStep step, void* context) {
    UpdateEnvRegions(window);
    if (!step) return;
    EntryCursor cursor(window, direction != 0);
    while (Handle* env = cursor.Next()) {
        if (!step(env, context)) return;
    }
}

void UpdateEnvRegions(KZWindow window) {
    if (!FindEntry(window)) return;
    KZRegion covered = PlatCreateRectRgn(0, 0, 0, 0);
    if (!covered) return;
    EntryCursor cursor(window, true);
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
        if (!KZInterface(env, FAM_BASE, ENV_SET_REGION, 0, Word(region)) && region)
            PlatDeleteRegion(region);
    }
    PlatDeleteRegion(covered);
}

// ---- idle ticks ---------------------------------------------------------------------------

void AddTimerSubscriber(Handle* element) {
    if (!gManager || !element) return;
    LockedList* list = &gManager->timerSubscribers;
    if (FindLinear(list, Word(element), SameWord, nullptr)) return;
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
    if (!InsertAt(list, list->count, Word(element)) && list->count == 0 && gTimerWindow)
        PlatKillTimer(gTimerWindow, TIMER_ID);  // nobody subscribed after all
}

void RemoveTimerSubscriber(Handle* element) {
    if (!gManager) return;
    LockedList* list = &gManager->timerSubscribers;
    int32_t index = 0;
    // A removal at a found index never fails (a shrink that cannot be had keeps the array).
    if (element && FindLinear(list, Word(element), SameWord, &index)) RemoveAt(list, index);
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
        if (element) KZInterface(reinterpret_cast<Handle*>(element), FAM_ELEM, ELEM_CALL, EV_IDLE, 0);
    }
}

void EnsureTimerWindow() {
    if (!gManager || gTimerWindow) return;
    if (!gTimerClassAtom) {
        PlatWndClass cls = {};
        cls.style = KZ_CS_VREDRAW | KZ_CS_HREDRAW;
        cls.proc = LibraryWindowProc;
        cls.instance = PlatModuleInstance();
        cls.cursor = PlatLoadArrowCursor();
        cls.className = kTimerClassName;
        // A failed registration is tried again next time, and the window is asked for all
        // the same: the class may exist already, left registered by an earlier load of the
        // library at the same address (classes outlive the module that registered them).
        gTimerClassAtom = PlatRegisterClass(&cls);
    }
    gTimerWindow = PlatCreateWindow(0, kTimerClassName, kEmptyTitle, KZ_WS_POPUP, -10, -10, 0, 1,
                                    nullptr, PlatModuleInstance());
}

KZWindow TimerWindow() { return gTimerWindow; }
