// The window-system probe that the platform conformance tests are written against: the
// headless kit on Linux (probe_headless.cpp), the real window system under Wine
// (probe_win32.cpp). Everything else the tests need they call through the platform seam.
#pragma once

#include <stdint.h>

#include "kzui/platform_types.h"

typedef intptr_t (KZ_WINAPI *ProbeProc)(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// A visible, frameless top-level window (WS_POPUP | WS_VISIBLE) of a probe class of its own
// whose client area starts at screen point (x, y).
KZWindow ProbeCreateWindow(ProbeProc proc, int32_t x, int32_t y, int32_t width, int32_t height);
// The platform's default window procedure.
intptr_t ProbeDefProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
int32_t  ProbeIsWindow(KZWindow w);
int32_t  ProbePost(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Removes and dispatches every waiting message, WM_PAINT and due WM_TIMER included; answers
// how many were dispatched.
int32_t  ProbePump(void);
// Lets at least ms milliseconds pass (virtual time on the headless platform), pumping.
void     ProbeWait(uint32_t ms);
KZWindow ProbeGetCapture(void);
// GetUpdateRect: 0 when nothing is pending.
int32_t  ProbeGetUpdateRect(KZWindow w, KZRect* out);
// Destroys every window the probe created and empties the queue: run after each test.
void     ProbeReset(void);

// Resizes a window's client area, its screen origin kept (SetWindowPos without a move); 1 on
// success. ProbeClientSize: its client width and height; 0 for a dead window.
int32_t  ProbeResize(KZWindow w, int32_t width, int32_t height);
int32_t  ProbeClientSize(KZWindow w, KZSize* out);
// Input as the user makes it: a left click at a client point of w (on Windows, the cursor put
// there and the buttons pressed through SendInput), and a key going down or up.
void     ProbeClick(KZWindow w, int32_t x, int32_t y);
void     ProbeKey(uint32_t vk, int32_t down);
KZWindow ProbeActiveWindow(void);
KZWindow ProbeFocus(void);
int16_t  ProbeKeyState(uint32_t vk);  // GetKeyState

// Style, extended style and owner of any live window (GetWindowLongW, GetWindow GW_OWNER);
// 0 for a dead window.
int32_t  ProbeWindowStyle(KZWindow w, uint32_t* style, uint32_t* exStyle, KZWindow* owner);
// A UTF-16 path for a scratch file called name, in a directory the tests may write; the
// length written, 0 when out is too small.
int32_t  ProbeScratchPath(const KZWChar* name, KZWChar* out, int32_t outChars);
// Creates or replaces the file at a UTF-16 path with the bytes given; 1 on success.
int32_t  ProbeWriteFile(const KZWChar* path, const void* data, int32_t bytes);
int32_t  ProbeDeleteFile(const KZWChar* path);
