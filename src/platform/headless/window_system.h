// Internals shared by the files of the headless window system; not a public interface.
//
// The window system is single-threaded, like the thread that owns windows on the platform it
// stands in for: its tables are plain process-wide state touched only from that thread.
// Handles (windows, device contexts, regions) are numbers drawn from one counter that never
// repeats a value, and every call looks them up in the live tables before use: a stale or
// made-up handle is simply not found, it is never dereferenced.
//
// Re-entrancy: window procedures run inside CreateWindowExW, DestroyWindow, SendMessageW,
// BeginPaint, capture changes and the pump, and may create or destroy windows, post, set
// timers or invalidate from there. No code here keeps a WindowRec* across a call into a
// window procedure; it keeps the handle and looks the record up again afterwards.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <type_traits>

#include "platform/platform.h"

// A UTF-16 path as the C library takes it: UTF-8 in a block from malloc, which the caller
// frees; null for an unpaired surrogate or when memory runs out.
char* PathToUtf8(const KZWChar* path);

// A growable array of trivially copyable records on the C heap: the window system's own
// bookkeeping, outside the library's allocation seam. Push answers false when memory runs
// out and leaves the array as it was.
template <typename T>
class PlainArray {
    static_assert(std::is_trivially_copyable<T>::value, "PlainArray holds plain records");

public:
    int32_t Count() const { return count_; }
    T& operator[](int32_t i) { return items_[i]; }
    const T& operator[](int32_t i) const { return items_[i]; }

    bool Push(const T& item) {
        if (count_ == capacity_) {
            int32_t grown = capacity_ ? capacity_ * 2 : 8;
            T* moved = static_cast<T*>(realloc(items_, sizeof(T) * static_cast<size_t>(grown)));
            if (!moved) return false;
            items_ = moved;
            capacity_ = grown;
        }
        items_[count_++] = item;
        return true;
    }
    // Keeps the order of the others.
    void RemoveAt(int32_t i) {
        memmove(items_ + i, items_ + i + 1, sizeof(T) * static_cast<size_t>(count_ - i - 1));
        --count_;
    }
    void Clear() { count_ = 0; }
    void Truncate(int32_t n) {
        if (n < count_) count_ = n;
    }
    // Gives the storage back; process-wide arrays keep theirs.
    void Release() {
        free(items_);
        items_ = nullptr;
        count_ = capacity_ = 0;
    }

private:
    T* items_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

// Window-system numbers beyond those the library shares in platform_types.h.
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmEraseBkgnd = 0x0014;
constexpr uint32_t kWmCaptureChanged = 0x0215;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kUserTimerMinimum = 10;  // shorter periods are raised to this
constexpr uint32_t kUserTimerMaximum = 0x7FFFFFFF;

constexpr uint32_t kWsExNoActivate = 0x08000000;
constexpr uint32_t kDefaultDpi = 96;

constexpr int32_t kMaxClassName = 256;
// Window classes outlive resets, as a process keeps them, yet the kit holds no heap between
// resets: the class table lives in pages of its own, mapped at the first registration and
// given back when the library is unloaded. Registrations beyond this many fail, as they do
// when the platform's atom table is full.
constexpr int32_t kMaxClasses = 1024;
// A window's device context is its handle + kDcOffset (handles are multiples of 4).
constexpr uintptr_t kDcOffset = 2;

// One live window. There is no frame: the client area is the whole window rectangle.
struct WindowRec {
    uintptr_t id;  // the handle's value
    KZWndProc proc;
    KZWChar className[kMaxClassName];
    uint32_t style;
    uint32_t exStyle;
    uint32_t classStyle;  // CS_HREDRAW / CS_VREDRAW decide what a resize invalidates
    uint32_t dpi;
    KZRect screen;       // screen rectangle, which is also the client area
    uintptr_t parent;    // parent (WS_CHILD) or owner as created; 0 for none
    bool destroying;     // WM_DESTROY is under way; the handle is still valid
    bool updatePending;  // the update rectangle below is not empty
    bool erasePending;   // an invalidation asked for the background to be erased
    KZRect update;       // bounding rectangle of the invalid area, client coords
};

// ---- handles (windows.cpp) -------------------------------------------------------------
uintptr_t HeadlessNewHandle();  // a fresh value, a multiple of 4
inline uintptr_t HandleValue(const void* h) { return reinterpret_cast<uintptr_t>(h); }
inline KZWindow WindowHandle(uintptr_t id) { return reinterpret_cast<KZWindow>(id); }

// ---- windows (windows.cpp) -------------------------------------------------------------
// CreateWindowExW; a non-null proc replaces the class's procedure for this window, from
// WM_CREATE on.
KZWindow HeadlessCreateWindow(uint32_t exStyle, const KZWChar* className, uint32_t style, int32_t x,
                              int32_t y, int32_t width, int32_t height, KZWindow parent,
                              KZWndProc proc);
WindowRec* HeadlessFindWindow(uintptr_t id);  // a live window (destroying ones too) or null
int32_t HeadlessWindowCount();
WindowRec* HeadlessWindowAt(int32_t index);                    // in creation order
bool HeadlessIsSelfOrChild(uintptr_t ancestor, uintptr_t id);  // id is ancestor or a
                                                               // WS_CHILD descendant
int32_t HeadlessClassRegistrations(const KZWChar* name);
void HeadlessReleaseClasses();  // the library is unloaded: the class table's pages go
intptr_t HeadlessSend(uintptr_t id, uint32_t msg, uintptr_t wParam, intptr_t lParam);
void HeadlessDestroyAllWindows();
void HeadlessReleaseWindowTable();              // no window is left: the table's storage goes
KZRect HeadlessClientRect(const WindowRec& w);  // (0, 0, width, height)
uintptr_t HeadlessTopLevelOf(uintptr_t id);     // the window itself unless it is a WS_CHILD
uint32_t HeadlessSystemDpi();
void HeadlessSetSystemDpi(uint32_t dpi);
void HeadlessResetDpi();

// ---- queue (queue.cpp) -----------------------------------------------------------------
struct QueuedMessage {
    uintptr_t window;  // 0 for a message to the thread
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;
    bool input;  // keyboard input of the kit: its retrieval updates the key state
};
bool HeadlessPost(uintptr_t window, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                  bool input = false);
void HeadlessDropMessagesOf(uintptr_t window);
void HeadlessResetQueue();  // empties the queue and gives its storage back

// ---- timers (timers.cpp) ---------------------------------------------------------------
// The earliest due timer that matches the filter (window 0: any); with remove, it is
// rescheduled by whole periods past the present, so that several elapsed periods give one
// WM_TIMER.
bool HeadlessTakeDueTimer(uintptr_t filter, bool remove, QueuedMessage* out);
void HeadlessKillTimersOf(uintptr_t window);
void HeadlessResetTimers();  // no timer left, and the table's storage back

// ---- paint (paint.cpp) -----------------------------------------------------------------
void HeadlessInvalidateWhole(uintptr_t window, bool erase);
void HeadlessInvalidatePart(uintptr_t window, const KZRect& client, bool erase);
void HeadlessClipUpdate(uintptr_t window);  // after a resize: the update area within the client

// ---- activation and focus (activation.cpp) -----------------------------------------------
bool HeadlessCanActivate(const WindowRec* w);  // a visible top-level window, not WS_EX_NOACTIVATE
void HeadlessActivateShown(uintptr_t window);  // a visible top-level window was created
// Makes a top-level window active (0: another application takes over) with the platform's
// messages (how: WM_ACTIVATE's wParam), then, with moveFocus, gives it the keyboard focus
// unless the focus is inside it already.
void HeadlessActivate(uintptr_t window, uint32_t how, bool moveFocus = true);
void HeadlessDeactivateDying(uintptr_t window);  // before WM_DESTROY; hands focus and activation on
void HeadlessForgetActive(uintptr_t window);     // the window's storage goes
uintptr_t HeadlessActiveWindow();
uintptr_t HeadlessFocusWindow();
void HeadlessSetFocus(uintptr_t window);  // WM_KILLFOCUS to the old, WM_SETFOCUS to the new
void HeadlessResetActivation();

// ---- input (input.cpp) -----------------------------------------------------------------
void HeadlessForgetCapture(uintptr_t window);   // the window goes away: no message, no count
void HeadlessForgetTracking(uintptr_t window);  // the window goes away: no WM_MOUSELEAVE
// The cursor moved or a window changed size: a tracked window the cursor is no longer over
// is posted WM_MOUSELEAVE, and its tracking ends.
void HeadlessCheckMouseLeave();
void HeadlessResetInput();

// ---- keyboard and clipboard (keyboard.cpp) ---------------------------------------------
uint32_t HeadlessAsyncModifiers();  // MK_SHIFT | MK_CONTROL of the keys held down now
void HeadlessKeyRetrieved(const QueuedMessage& m);  // the key state follows the queue
void HeadlessResetKeyboard();

// ---- clock (clock.cpp) -----------------------------------------------------------------
void HeadlessResetClock();

// ---- regions (regions.cpp) -------------------------------------------------------------
void HeadlessReleaseRegionScratch();  // the scratch lists, and the table when no region lives
