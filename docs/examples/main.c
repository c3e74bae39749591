/* A kzui host in C99: loads the layout at argv[1] (without ".kzd") into a window, routes a
 * mouse click to the element named "target" and prints "clicked target". */
#include <stdio.h>
#include <string.h>

#include <kzui/kzui.h>
#ifndef _WIN32
#include <kzui/headless.h>
#endif

static int clicks;

static KZWord KZ_CALL OnTarget(Handle* element, KZWord a, KZWord b, KZWord userData) {
    (void)element;
    (void)b;
    (void)userData;
    if ((uint32_t)a == EV_FORWARD_BASE + EV_LBUTTON_DOWN) ++clicks;
    return 0;
}

/* The host's window procedure: the library's three calls for every message. */
static KZWord Route(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    UiMessage msg;
    UiEvent* event = NULL;
    int32_t kind;
    memset(&msg, 0, sizeof(msg));
    msg.window = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    kind = KZUIEventKind(&msg, &event);
    if (kind != UIEV_RESULT_NONE) KZDispatchEvent(&event);
    KZEndUseEvent(&event);
    return kind;
}

#ifdef _WIN32
static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Route(window, message, wParam, lParam) == UIEV_RESULT_PAINT) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

static KZWindow OpenWindow(void) {
    WNDCLASSW wc;
    memset(&wc, 0, sizeof(wc));
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"kzui_consumer";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"kzui_consumer", L"consumer", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, NULL, NULL,
                           wc.hInstance, NULL);
}

static void Click(KZWindow window, int x, int y) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

/* The DLL that was loaded carries the version the package says. */
static int VersionMatches(void) {
    wchar_t path[MAX_PATH];
    DWORD handle = 0, size;
    unsigned major = 0, minor = 0, patch = 0;
    UINT length = 0;
    VS_FIXEDFILEINFO* info = NULL;
    static char data[4096];
    if (!GetModuleFileNameW(GetModuleHandleW(L"kzui.dll"), path, MAX_PATH)) return 0;
    size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0 || size > sizeof(data) || !GetFileVersionInfoW(path, 0, size, data)) return 0;
    if (!VerQueryValueW(data, L"\\", (void**)&info, &length) || !info) return 0;
    sscanf(KZUI_EXPECTED_VERSION, "%u.%u.%u", &major, &minor, &patch);
    return HIWORD(info->dwFileVersionMS) == major && LOWORD(info->dwFileVersionMS) == minor &&
           HIWORD(info->dwFileVersionLS) == patch;
}
#else
static KZWindow OpenWindow(void) { return KZHCreateWindow(Route, 0, 0, 200, 100); }

static void Click(KZWindow window, int x, int y) {
    KZHMouse(window, KZ_WM_LBUTTONDOWN, x, y);
    KZHMouse(window, KZ_WM_LBUTTONUP, x, y);
    KZHPump();
}

static int VersionMatches(void) { return 1; }
#endif

int main(int argc, char** argv) {
    KZWChar base[256];
    size_t i, n;
    KZWindow window;
    Handle* env;
    Handle* root;
    CallbackBinding binding;
    if (argc != 2 || (n = strlen(argv[1])) >= 252) {
        fprintf(stderr, "usage: consumer LAYOUT (the path without .kzd)\n");
        return 2;
    }
    for (i = 0; i <= n; ++i) base[i] = (KZWChar)(unsigned char)argv[1][i];
    if (!VersionMatches()) {
        fprintf(stderr, "kzui.dll does not carry version %s\n", KZUI_EXPECTED_VERSION);
        return 1;
    }
    KZInit();
    window = OpenWindow();
    env = KZCreateEnv(window, base);
    if (!env) {
        fprintf(stderr, "%s.kzd does not load\n", argv[1]);
        KZUninit();
        return 1;
    }
    root = (Handle*)KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0);
    binding.name = "target";
    binding.callback = OnTarget;
    binding.userData = 0;
    KZInterface(root, FAM_CATA, CATA_BIND_CALLBACKS, 1, (KZWord)&binding);
    Click(window, 30, 20);
    if (clicks == 1) printf("clicked target\n");
    else printf("%d clicks reached the target\n", clicks);
    KZRelease(env);
    KZUninit();
    return clicks == 1 ? 0 : 1;
}
