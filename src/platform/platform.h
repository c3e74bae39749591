// The platform seam: everything the library uses of the operating system, and nothing more.
// win32/ forwards each call to the operating system; headless/ is the library's own window
// system for Linux. Semantics, argument order and results are those of the Win32 function
// named beside each declaration, including the answers for invalid handles (0 / FALSE).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kzui/platform_types.h"

// ---- memory: the one allocation seam ---------------------------------------------------
// Every allocation of the library goes through these, so that tests can make the Nth one fail
// (PlatFailAllocations) and count what is live. Null results are failures; freeing null is
// allowed.
void* PlatHeapAlloc(size_t bytes);                 // ordinary heap (malloc)
void* PlatHeapRealloc(void* block, size_t bytes);  // may grow in place; null leaves block intact
void PlatHeapFree(void* block);
void* PlatGlobalAllocFixed(size_t bytes);  // GlobalAlloc(GMEM_FIXED): not cleared
void PlatGlobalFree(void* block);          // GlobalFree

// Fault injection: nth > 0 makes the nth allocation from now fail; with persistent, that one
// and every later one fail. nth = 0 switches injection off. Counts every seam allocation
// (heap, realloc, global) of every thread.
void PlatFailAllocations(int32_t nth, int32_t persistent);
int32_t PlatLiveAllocations(void);  // blocks allocated through the seam and not yet freed

// ---- re-entrant locks (CRITICAL_SECTION) -----------------------------------------------
struct PlatLock {
    alignas(16) unsigned char opaque[64];
};
void PlatLockInit(PlatLock* lock);    // InitializeCriticalSection
void PlatLockDelete(PlatLock* lock);  // DeleteCriticalSection
void PlatLockEnter(PlatLock* lock);   // EnterCriticalSection: re-entrant for the owning thread
void PlatLockLeave(PlatLock* lock);   // LeaveCriticalSection

// ---- files by UTF-16 path --------------------------------------------------------------
typedef struct PlatFile_* PlatFile;  // null: no file
// CreateFileW(path, GENERIC_READ, no sharing, OPEN_EXISTING): a second open of a file that is
// open fails until the first is closed.
PlatFile PlatFileOpenRead(const KZWChar* path);
int64_t PlatFileSize(PlatFile file);                               // GetFileSizeEx; -1 on failure
int32_t PlatFileRead(PlatFile file, void* buffer, int32_t bytes);  // ReadFile: bytes read, 0 at end
void PlatFileClose(PlatFile file);                                 // CloseHandle

// ---- text ------------------------------------------------------------------------------
// MultiByteToWideChar(codePage, 0, ...): KZ_CP_UTF8 or KZ_CP_ACP (Windows-1252 on the headless
// platform). srcBytes -1 converts through the terminator; dstChars 0 asks the size needed.
// Answers the wide characters written (or needed), 0 on failure (including a short dst).
int32_t PlatMultiByteToWide(uint32_t codePage, const char* src, int32_t srcBytes, KZWChar* dst,
                            int32_t dstChars);

// ---- time ------------------------------------------------------------------------------
uint32_t PlatGetTickCount(void);  // GetTickCount

// ---- module instance and process entry -------------------------------------------------
void* PlatModuleInstance(void);  // the library's HINSTANCE (recorded at process attach)
void PlatSetModuleInstance(void* instance);
// Defined by the runtime; called by the platform's library entry point (DllMain on Windows,
// a constructor / destructor pair in the Linux shared object).
void KZProcessAttach(void* instance);
void KZProcessDetach(void);

// ---- windows ---------------------------------------------------------------------------
struct PlatWndClass {  // the WNDCLASSEXW fields the library sets
    uint32_t style;
    KZWndProc proc;
    void* instance;
    void* cursor;
    const KZWChar* className;
};
uint16_t PlatRegisterClass(const PlatWndClass* cls);  // RegisterClassExW: atom, 0 on failure
void* PlatLoadArrowCursor(void);                      // LoadCursorW(NULL, IDC_ARROW)
KZWindow PlatCreateWindow(uint32_t exStyle, const KZWChar* className, const KZWChar* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          KZWindow parent, void* instance);  // CreateWindowExW, no menu/param
int32_t PlatDestroyWindow(KZWindow window);                  // DestroyWindow
intptr_t PlatDefWindowProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
uintptr_t PlatSetTimer(KZWindow window, uintptr_t id, uint32_t periodMs);  // no TIMERPROC
int32_t PlatKillTimer(KZWindow window, uintptr_t id);
KZWindow PlatSetCapture(KZWindow window);  // answers the previous capture
int32_t PlatReleaseCapture(void);
int32_t PlatGetCursorPos(KZPoint* out);  // screen coordinates
int32_t PlatClientToScreen(KZWindow window, KZPoint* point);
int32_t PlatInvalidateRect(KZWindow window, const KZRect* rect,
                           int32_t erase);  // null: whole client

struct PlatPaint {  // PAINTSTRUCT, as BeginPaint fills it
    KZDC dc;
    KZRect paint;  // the paint rectangle (rcPaint)
    int32_t erase;
    alignas(8) unsigned char opaque[80];
};
KZDC PlatBeginPaint(KZWindow window, PlatPaint* ps);
int32_t PlatEndPaint(KZWindow window, const PlatPaint* ps);

// PeekMessageW(NULL-or-window, first, last, PM_NOREMOVE): 1 when a message in the range waits.
int32_t PlatPeekWaiting(KZWindow window, uint32_t first, uint32_t last);

// ---- rectangles (IntersectRect, PtInRect, IsRectEmpty, SetRect) ------------------------
int32_t PlatIntersectRect(KZRect* out, const KZRect* a, const KZRect* b);
int32_t PlatPtInRect(const KZRect* rect, KZPoint point);
int32_t PlatIsRectEmpty(const KZRect* rect);
int32_t PlatSetRect(KZRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);

// ---- regions (CreateRectRgn, CombineRgn, DeleteObject) ---------------------------------
KZRegion PlatCreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t PlatCombineRgn(KZRegion dst, KZRegion a, KZRegion b, int32_t mode);  // KZ_RGN_*; result
int32_t PlatDeleteRegion(KZRegion region);                                   // DeleteObject
