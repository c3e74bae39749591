// Window classes and windows of the headless window system: registration, creation with
// WM_CREATE, destruction in the platform's order, direct sends and the default procedure.
//
// Classes live for the process (there is no unregistration); windows live from
// CreateWindowExW to DestroyWindow or KZHReset. Both tables are plain process-wide state of
// the thread that owns the windows (see window_system.h).
#include <sys/mman.h>

#include "platform/headless/window_system.h"

namespace {

struct ClassRec {
    KZWChar name[kMaxClassName];
    uint32_t style;
    KZWndProc proc;
    void* instance;
    void* cursor;
    uint16_t atom;
};

ClassRec* gClasses = nullptr;  // kMaxClasses records, in registration order; never shrinks
int32_t gClassCount = 0;
PlainArray<WindowRec*> gWindows;  // live windows in creation order, each malloc'ed
uintptr_t gNextHandle = 0x10000;
uint16_t gNextAtom = 0xC000;  // the platform's range of string atoms
uint32_t gSystemDpi = kDefaultDpi;

// Class names compare without regard to letter case, as the platform compares them.
KZWChar Fold(KZWChar c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    return c;
}

bool SameName(const KZWChar* a, const KZWChar* b) {
    for (;; ++a, ++b) {
        if (Fold(*a) != Fold(*b)) return false;
        if (!*a) return true;
    }
}

// Length of a class name that fits the table, or -1 (null, empty or too long).
int32_t NameLength(const KZWChar* name) {
    if (!name) return -1;
    int32_t n = 0;
    while (name[n]) {
        if (++n >= kMaxClassName) return -1;
    }
    return n > 0 ? n : -1;
}

// A class named by string or by atom (a "pointer" below 0x10000 is an atom, never read).
ClassRec* FindClass(const KZWChar* name) {
    uintptr_t value = HandleValue(name);
    if (value == 0) return nullptr;
    for (int32_t i = 0; i < gClassCount; ++i) {
        if (value < 0x10000 ? gClasses[i].atom == value : SameName(gClasses[i].name, name))
            return &gClasses[i];
    }
    return nullptr;
}

int32_t IndexOfWindow(uintptr_t id) {
    for (int32_t i = 0; i < gWindows.Count(); ++i)
        if (gWindows[i]->id == id) return i;
    return -1;
}

int32_t ClampToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Takes the window out of every table and frees it. No message is sent.
void RemoveWindow(uintptr_t id) {
    HeadlessKillTimersOf(id);
    HeadlessDropMessagesOf(id);
    HeadlessForgetCapture(id);
    HeadlessForgetTracking(id);
    HeadlessForgetActive(id);
    int32_t i = IndexOfWindow(id);
    if (i < 0) return;
    WindowRec* w = gWindows[i];
    gWindows.RemoveAt(i);
    free(w);
}

// Owned windows first (newest first, as they stack above older ones), then WM_DESTROY to the
// window, then its child windows the same way, then the window's storage.
void DestroyTree(uintptr_t id) {
    WindowRec* self = HeadlessFindWindow(id);
    if (!self || self->destroying) return;
    self->destroying = true;
    for (;;) {
        uintptr_t owned = 0;
        for (int32_t i = gWindows.Count() - 1; i >= 0; --i) {
            const WindowRec* w = gWindows[i];
            if (w->parent == id && !(w->style & kWsChild) && !w->destroying) {
                owned = w->id;
                break;
            }
        }
        if (!owned) break;
        DestroyTree(owned);
    }
    HeadlessForgetCapture(id);
    HeadlessDeactivateDying(id);
    HeadlessSend(id, KZ_WM_DESTROY, 0, 0);
    for (;;) {
        uintptr_t child = 0;
        for (int32_t i = 0; i < gWindows.Count(); ++i) {
            const WindowRec* w = gWindows[i];
            if (w->parent == id && (w->style & kWsChild) && !w->destroying) {
                child = w->id;
                break;
            }
        }
        if (!child) break;
        DestroyTree(child);
    }
    RemoveWindow(id);
}

}  // namespace

uintptr_t HeadlessNewHandle() {
    gNextHandle += 4;
    return gNextHandle;
}

WindowRec* HeadlessFindWindow(uintptr_t id) {
    if (!id) return nullptr;
    int32_t i = IndexOfWindow(id);
    return i < 0 ? nullptr : gWindows[i];
}

int32_t HeadlessWindowCount() { return gWindows.Count(); }

WindowRec* HeadlessWindowAt(int32_t index) {
    if (index < 0 || index >= gWindows.Count()) return nullptr;
    return gWindows[index];
}

bool HeadlessIsSelfOrChild(uintptr_t ancestor, uintptr_t id) {
    // Child chains are finite: a parent always exists before its children.
    for (const WindowRec* w = HeadlessFindWindow(id); w; w = HeadlessFindWindow(w->parent)) {
        if (w->id == ancestor) return true;
        if (!(w->style & kWsChild)) return false;
    }
    return false;
}

uintptr_t HeadlessTopLevelOf(uintptr_t id) {
    const WindowRec* w = HeadlessFindWindow(id);
    while (w && (w->style & kWsChild) && HeadlessFindWindow(w->parent))
        w = HeadlessFindWindow(w->parent);
    return w ? w->id : 0;
}

uint32_t HeadlessSystemDpi() { return gSystemDpi; }

void HeadlessSetSystemDpi(uint32_t dpi) { gSystemDpi = dpi; }

void HeadlessResetDpi() { gSystemDpi = kDefaultDpi; }

void HeadlessReleaseWindowTable() {
    if (gWindows.Count() == 0) gWindows.Release();
}

KZRect HeadlessClientRect(const WindowRec& w) {
    return KZRect{0, 0, w.screen.right - w.screen.left, w.screen.bottom - w.screen.top};
}

intptr_t HeadlessSend(uintptr_t id, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    const WindowRec* w = HeadlessFindWindow(id);
    if (!w) return 0;
    KZWndProc proc = w->proc;  // the record may be gone when the procedure returns
    return proc(WindowHandle(id), msg, wParam, lParam);
}

void HeadlessDestroyAllWindows() {
    // Top-level windows first, newest first; each takes its owned and child windows along.
    while (gWindows.Count() > 0) {
        uintptr_t id = 0;
        for (int32_t i = gWindows.Count() - 1; i >= 0 && !id; --i)
            if (!(gWindows[i]->style & kWsChild) && !gWindows[i]->destroying) id = gWindows[i]->id;
        if (!id) id = gWindows[gWindows.Count() - 1]->id;
        if (HeadlessFindWindow(id)->destroying) {
            RemoveWindow(id);  // a destruction interrupted from its own WM_DESTROY
            continue;
        }
        DestroyTree(id);
    }
}

void HeadlessReleaseClasses() {
    if (gClasses) munmap(gClasses, sizeof(ClassRec) * kMaxClasses);
    gClasses = nullptr;
    gClassCount = 0;
}

int32_t HeadlessClassRegistrations(const KZWChar* name) {
    if (NameLength(name) < 0) return 0;
    const ClassRec* c = FindClass(name);
    return c ? 1 : 0;  // there is no unregistration: a name succeeds at most once
}

uint16_t PlatRegisterClass(const PlatWndClass* cls) {
    if (!cls || !cls->proc) return 0;
    int32_t len = NameLength(cls->className);
    if (len < 0 || FindClass(cls->className)) return 0;
    if (gNextAtom == 0xFFFF || gClassCount == kMaxClasses) return 0;  // the atom table is full
    if (!gClasses) {
        // Anonymous pages are zero and committed only as records are written.
        void* pages = mmap(nullptr, sizeof(ClassRec) * kMaxClasses, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) return 0;
        gClasses = static_cast<ClassRec*>(pages);
    }
    ClassRec rec{};
    memcpy(rec.name, cls->className, sizeof(KZWChar) * static_cast<size_t>(len + 1));
    rec.style = cls->style;
    rec.proc = cls->proc;
    rec.instance = cls->instance;
    rec.cursor = cls->cursor;
    rec.atom = gNextAtom;
    gClasses[gClassCount++] = rec;
    return gNextAtom++;
}

void* PlatLoadArrowCursor(void) {
    // A token standing for the shared arrow cursor: the same value on every call.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0x10000 | KZ_IDC_ARROW));
}

KZWindow PlatCreateWindow(uint32_t exStyle, const KZWChar* className, const KZWChar* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          KZWindow parent, void* instance) {
    (void)title;
    (void)instance;
    return HeadlessCreateWindow(exStyle, className, style, x, y, width, height, parent, nullptr);
}

KZWindow HeadlessCreateWindow(uint32_t exStyle, const KZWChar* className, uint32_t style, int32_t x,
                              int32_t y, int32_t width, int32_t height, KZWindow parent,
                              KZWndProc proc) {
    const ClassRec* cls = FindClass(className);
    if (!cls) return nullptr;
    const WindowRec* parentRec = nullptr;
    if (parent) {
        parentRec = HeadlessFindWindow(HandleValue(parent));
        if (!parentRec || parentRec->destroying) return nullptr;
    }
    if ((style & kWsChild) && !parentRec) return nullptr;  // a child needs its parent
    WindowRec* w = static_cast<WindowRec*>(calloc(1, sizeof(WindowRec)));
    if (!w) return nullptr;
    w->id = HeadlessNewHandle();
    w->proc = proc ? proc : cls->proc;
    memcpy(w->className, cls->name, sizeof(w->className));
    w->style = style;
    w->exStyle = exStyle;
    w->classStyle = cls->style;
    w->dpi = (style & kWsChild) ? parentRec->dpi : gSystemDpi;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    int64_t left = x, top = y;
    if (style & kWsChild) {
        // A child's position is relative to its parent's client area.
        left += parentRec->screen.left;
        top += parentRec->screen.top;
        w->parent = parentRec->id;
    } else if (parentRec) {
        // The owner of a top-level window is the top-level window of the one given.
        const WindowRec* owner = parentRec;
        while ((owner->style & kWsChild) && HeadlessFindWindow(owner->parent))
            owner = HeadlessFindWindow(owner->parent);
        w->parent = owner->id;
    }
    w->screen = KZRect{ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + width),
                       ClampToInt32(top + height)};
    if (!gWindows.Push(w)) {
        free(w);
        return nullptr;
    }
    uintptr_t id = w->id;
    if (HeadlessSend(id, KZ_WM_CREATE, 0, 0) == -1) {
        // Creation refused: the window goes without WM_DESTROY, as on the platform.
        WindowRec* still = HeadlessFindWindow(id);
        if (still && !still->destroying) RemoveWindow(id);
        return nullptr;
    }
    w = HeadlessFindWindow(id);
    if (!w || w->destroying) return nullptr;  // destroyed from its own WM_CREATE
    // Showing the window activates it (a top-level one), makes its whole client area invalid
    // and erases its background at once; the WM_PAINT comes from the queue.
    if (w->style & KZ_WS_VISIBLE) {
        HeadlessActivateShown(id);
        HeadlessInvalidateWhole(id, false);
        HeadlessSend(id, kWmEraseBkgnd, id + kDcOffset, 0);
    }
    w = HeadlessFindWindow(id);
    if (!w || w->destroying) return nullptr;
    return WindowHandle(id);
}

int32_t PlatDestroyWindow(KZWindow window) {
    const WindowRec* w = HeadlessFindWindow(HandleValue(window));
    if (!w) return 0;
    // A second call while WM_DESTROY is under way changes nothing: the window is going.
    if (!w->destroying) DestroyTree(w->id);
    return 1;
}

intptr_t PlatDefWindowProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)wParam;
    (void)lParam;
    uintptr_t id = HandleValue(window);
    if (!HeadlessFindWindow(id)) return 0;
    switch (message) {
        case KZ_WM_PAINT: {
            // Painting nothing still validates, or WM_PAINT would come back at once.
            PlatPaint ps;
            if (PlatBeginPaint(window, &ps)) PlatEndPaint(window, &ps);
            return 0;
        }
        case kWmClose:
            PlatDestroyWindow(window);
            return 0;
        case KZ_WM_MOUSEACTIVATE: {
            // A child window asks its parent first; the answer of the first that has one
            // stands, else the click activates.
            const WindowRec* w = HeadlessFindWindow(id);
            if (w->style & kWsChild) {
                intptr_t parents = HeadlessSend(w->parent, message, wParam, lParam);
                if (parents) return parents;
            }
            return KZ_MA_ACTIVATE;
        }
        default:
            return 0;  // WM_ERASEBKGND included: the classes have no background brush
    }
}
