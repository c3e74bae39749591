// The conformance probe on the real window system (Windows, or Wine under a virtual X server).
// Probe windows belong to one class of their own; each carries the test's procedure in its
// user data, installed by the class procedure on the window's first message.
#ifdef _WIN32
#include <windows.h>

#include <stdio.h>

#include "support/probe.h"

namespace {

const wchar_t kProbeClass[] = L"KZProbeWindow";
ATOM gProbeAtom = 0;
ProbeProc gPendingProc = nullptr;  // the procedure of the window being created

// Windows the probe created, for ProbeReset; a dead handle in the list is harmless.
HWND gWindows[256];
int gWindowCount = 0;

LRESULT CALLBACK ProbeClassProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    ProbeProc proc = reinterpret_cast<ProbeProc>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!proc && gPendingProc) {
        proc = gPendingProc;
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(proc));
    }
    if (!proc) return DefWindowProcW(w, msg, wParam, lParam);
    return proc(w, msg, wParam, lParam);
}

bool EnsureClass() {
    if (gProbeAtom) return true;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ProbeClassProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kProbeClass;
    gProbeAtom = RegisterClassExW(&wc);
    return gProbeAtom != 0;
}

bool AlreadyPainted(HWND* painted, int count, HWND w) {
    for (int i = 0; i < count; ++i)
        if (painted[i] == w) return true;
    return false;
}

}  // namespace

KZWindow ProbeCreateWindow(ProbeProc proc, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!proc || !EnsureClass() || gWindowCount == 256) return nullptr;
    // No frame and no caption: the client area is the window rectangle.
    gPendingProc = proc;
    HWND w = CreateWindowExW(0, kProbeClass, L"kzui probe", WS_POPUP | WS_VISIBLE, x, y, width,
                             height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    gPendingProc = nullptr;
    if (w) gWindows[gWindowCount++] = w;
    return w;
}

intptr_t ProbeDefProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProcW(w, msg, wParam, lParam);
}

int32_t ProbeIsWindow(KZWindow w) { return IsWindow(w) ? 1 : 0; }

int32_t ProbePost(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PostMessageW(w, msg, wParam, lParam) ? 1 : 0;
}

int32_t ProbePump(void) {
    // Everything but WM_PAINT first; then WM_PAINT, once per window per call, so that a
    // procedure that never validates cannot keep the pump turning.
    HWND painted[64];
    int paintedCount = 0;
    int32_t count = 0;
    MSG msg;
    for (;;) {
        if (PeekMessageW(&msg, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
            PeekMessageW(&msg, nullptr, WM_PAINT + 1, 0xFFFFFFFFu, PM_REMOVE)) {
            DispatchMessageW(&msg);
            ++count;
            continue;
        }
        if (!PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) break;
        if (AlreadyPainted(painted, paintedCount, msg.hwnd) || paintedCount == 64) break;
        painted[paintedCount++] = msg.hwnd;
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

void ProbeWait(uint32_t ms) {
    // Measured on the tick count, so that a test comparing tick counts sees the whole wait.
    const DWORD start = GetTickCount();
    for (;;) {
        ProbePump();
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
    ProbePump();
}

KZWindow ProbeGetCapture(void) { return GetCapture(); }

int32_t ProbeGetUpdateRect(KZWindow w, KZRect* out) {
    RECT r = {};
    const BOOL pending = GetUpdateRect(w, &r, FALSE);
    if (out) *out = KZRect{r.left, r.top, r.right, r.bottom};
    return pending ? 1 : 0;
}

void ProbeReset(void) {
    for (int i = 0; i < gWindowCount; ++i)
        if (IsWindow(gWindows[i])) DestroyWindow(gWindows[i]);
    gWindowCount = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

int32_t ProbeResize(KZWindow w, int32_t width, int32_t height) {
    return SetWindowPos(w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 1
               : 0;
}

int32_t ProbeClientSize(KZWindow w, KZSize* out) {
    RECT r;
    if (!out || !GetClientRect(w, &r)) return 0;
    *out = KZSize{r.right - r.left, r.bottom - r.top};
    return 1;
}

void ProbeClick(KZWindow w, int32_t x, int32_t y) {
    POINT p = {x, y};
    ClientToScreen(w, &p);
    SetCursorPos(p.x, p.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

void ProbeKey(uint32_t vk, int32_t down) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = static_cast<WORD>(vk);
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(INPUT));
}

KZWindow ProbeActiveWindow(void) { return GetActiveWindow(); }

KZWindow ProbeFocus(void) { return GetFocus(); }

int16_t ProbeKeyState(uint32_t vk) { return GetKeyState(static_cast<int>(vk)); }

int32_t ProbeWindowStyle(KZWindow w, uint32_t* style, uint32_t* exStyle, KZWindow* owner) {
    if (!IsWindow(w)) return 0;
    if (style) *style = static_cast<uint32_t>(GetWindowLongW(w, GWL_STYLE));
    if (exStyle) *exStyle = static_cast<uint32_t>(GetWindowLongW(w, GWL_EXSTYLE));
    if (owner) *owner = GetWindow(w, GW_OWNER);
    return 1;
}

int32_t ProbeScratchPath(const KZWChar* name, KZWChar* out, int32_t outChars) {
    if (!name || !out || outChars <= 0) return 0;
    wchar_t dir[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH) return 0;
    // The process id keeps test programs that run side by side apart.
    const int written = _snwprintf(out, static_cast<size_t>(outChars), L"%lskzui-%lu-%ls", dir,
                                   static_cast<unsigned long>(GetCurrentProcessId()), name);
    if (written < 0 || written >= outChars) return 0;
    return written;
}

int32_t ProbeWriteFile(const KZWChar* path, const void* data, int32_t bytes) {
    if (!path || bytes < 0 || (bytes > 0 && !data)) return 0;
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    const BOOL ok = bytes == 0 || WriteFile(h, data, static_cast<DWORD>(bytes), &written, nullptr);
    CloseHandle(h);
    return ok && written == static_cast<DWORD>(bytes) ? 1 : 0;
}

int32_t ProbeDeleteFile(const KZWChar* path) { return path && DeleteFileW(path) ? 1 : 0; }

#endif  // _WIN32
