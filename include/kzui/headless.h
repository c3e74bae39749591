/* kzui headless host kit (Linux builds): drive the library's own window system without a
 * display. Deterministic: time moves only through KZHAdvanceClock. Single-threaded, like the
 * window system it stands in for. */
/* clang-format off: the declaration tables of this header are aligned by hand. */
#ifndef KZUI_HEADLESS_H
#define KZUI_HEADLESS_H

#include "kzui.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef KZWord (*KZHWndProc)(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

typedef struct KZHWindowInfo {
    KZWChar className[64];
    uint32_t style, exStyle;
    KZRect screen;
    KZPoint clientOrigin;
    KZWindow parent;
} KZHWindowInfo;

/* a visible top-level host window whose client area starts at screen (x, y); its own class */
KZ_API KZWindow KZHCreateWindow(KZHWndProc proc, int32_t x, int32_t y, int32_t width,
                                int32_t height);
KZ_API int32_t KZHDestroyWindow(KZWindow w);
KZ_API int32_t KZHIsWindow(KZWindow w);
KZ_API int32_t KZHGetWindowInfo(KZWindow w, KZHWindowInfo* out); /* 0 for a dead window */
KZ_API int32_t KZHWindowCount(void);                             /* live windows, any class */
KZ_API KZWindow KZHWindowAt(int32_t index);                      /* in creation order */
KZ_API int32_t KZHClassRegistrations(const KZWChar* className);  /* successful RegisterClassExW */
KZ_API KZWord KZHSend(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
KZ_API int32_t KZHPost(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
KZ_API int32_t KZHPostThread(uint32_t msg, uintptr_t wParam, intptr_t lParam); /* no window */
/* dispatch posted messages, then WM_PAINT, then due WM_TIMER, until nothing waits (a window's
 * WM_PAINT at most once per call, so a procedure that never validates cannot loop it);
 * answers how many */
KZ_API int32_t KZHPump(void);
/* the default procedure; on WM_PAINT it validates, as the platform's */
KZ_API KZWord KZHDefWindowProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
KZ_API int32_t KZHPending(void); /* posted messages waiting */
/* cursor to that client point of w, then msg posted, lParam packed as the platform packs it,
 * to the capture window, else to w when the point is in its client area, else to nobody; a
 * press first activates the top-level window it reaches */
KZ_API void KZHMouse(KZWindow w, uint32_t msg, int32_t x, int32_t y);
/* cursor to that client point of w, then WM_MOUSEWHEEL to w when the point is in its client
 * area (delta: KZ_WHEEL_DELTA per notch, positive away from the user) */
KZ_API void KZHWheel(KZWindow w, int32_t x, int32_t y, int32_t delta);
KZ_API void KZHSetCursor(int32_t screenX, int32_t screenY);
KZ_API void KZHAdvanceClock(uint32_t ms); /* tick count and timers */
KZ_API uint32_t KZHClock(void);
KZ_API KZWindow KZHGetCapture(void);
KZ_API int32_t KZHCaptureReleases(void);                  /* ReleaseCapture calls so far */
KZ_API int32_t KZHGetUpdateRect(KZWindow w, KZRect* out); /* 0 when nothing is pending */
KZ_API int32_t KZHTimerPeriod(KZWindow w, uintptr_t id);  /* 0 when no such timer */
KZ_API KZWindow KZHDCWindow(KZDC dc);                     /* the window a DC paints */
KZ_API int32_t KZHLiveRegions(void);
KZ_API int32_t KZHRegionRects(KZRegion r, KZRect* out,
                              int32_t max);                      /* disjoint rectangles, count */
KZ_API void KZHFailAllocations(int32_t nth, int32_t persistent); /* 0 switches injection off */
KZ_API int32_t KZHLiveAllocations(void);                         /* the library's, right now */
/* a new client size, the screen origin kept; WM_SIZE is sent at once when the size changed */
KZ_API int32_t KZHResizeWindow(KZWindow w, int32_t width, int32_t height);
KZ_API int32_t KZHSetTimer(KZWindow w, uintptr_t id, uint32_t ms); /* WM_TIMER(id) every ms */
KZ_API int32_t KZHKillTimer(KZWindow w, uintptr_t id);

/* activation and the keyboard focus; a press of KZHMouse activates as a click does */
KZ_API KZWindow KZHGetActiveWindow(void);
KZ_API int32_t KZHActivate(KZWindow w);      /* w's top-level window, as a click activates it */
KZ_API KZWindow KZHGetFocus(void);           /* the window that has the keyboard, or null */
KZ_API KZWindow KZHSetFocus(KZWindow w);     /* answers the previous focus window */

/* keyboard input to the focus window, posted with lParam packed as the platform packs it */
KZ_API void KZHKey(uint32_t msg, uint32_t vk);      /* KZ_WM_KEYDOWN, _KEYUP, _SYSKEYDOWN, _SYSKEYUP */
KZ_API void KZHChar(uint32_t codePoint);            /* WM_CHAR: one, or a surrogate pair */
KZ_API void KZHType(const char* utf8);              /* KZHChar for each character */
KZ_API int16_t KZHGetKeyState(uint32_t vk);         /* as GetKeyState: negative while down */
KZ_API int32_t KZHSetClipboardText(const KZWChar* text);     /* the kit's own clipboard */
KZ_API int32_t KZHGetClipboardText(KZWChar* out, int32_t max); /* length; -1 when empty */
KZ_API int32_t KZHTrackMouseLeave(KZWindow w); /* one WM_MOUSELEAVE when the cursor leaves w */

/* dots per inch: 96 unless set; a change sends WM_DPICHANGED as the system does */
KZ_API uint32_t KZHGetWindowDpi(KZWindow w);
KZ_API int32_t KZHSetWindowDpi(KZWindow w, uint32_t dpi);
KZ_API void KZHSetSystemDpi(uint32_t dpi);       /* the DPI of windows created afterwards */

/* destroy every window, empty the queue, clock and capture-release count to 0, injection off,
 * no focus, no key down, the clipboard empty, the system DPI 96, and the kit's own memory
 * freed; live allocations, window classes and their registration counts stay, as a process
 * keeps them */
KZ_API void KZHReset(void);

#ifdef __cplusplus
}
#endif

#endif
