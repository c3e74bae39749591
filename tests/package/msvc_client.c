/* A client of kzui.dll linked the way the Microsoft toolchain links one: by lld-link, against
 * kzui.lib and the system's import libraries, with no C runtime (its entry point is its own).
 * Run as "msvc_client LAYOUT" (the layout's path without ".kzd"): it initialises the library,
 * creates an element, loads the layout into a window, finds the element named "target",
 * says each step on standard output and exits 0, or exits 1 naming the step that failed. */
#include <kzui/kzui.h>

static void Say(const char* text) {
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)lstrlenA(text), &written, NULL);
}

static void Fail(const char* step) {
    Say("failed: ");
    Say(step);
    Say("\n");
    ExitProcess(1);
}

/* The command line's first argument after the program's name, unquoted, into out. */
static int LayoutArgument(KZWChar* out, int capacity) {
    const wchar_t* p = GetCommandLineW();
    int n = 0;
    wchar_t end = L' ';
    if (*p == L'"') {
        for (++p; *p && *p != L'"'; ++p) {}
        if (*p) ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    if (*p == L'"') {
        end = L'"';
        ++p;
    }
    while (*p && *p != end && !(end == L' ' && *p == L'\t')) {
        if (n + 1 >= capacity) return 0;
        out[n++] = *p++;
    }
    out[n] = 0;
    return n > 0;
}

void __cdecl ClientMain(void) {
    KZWChar layout[256];
    WNDCLASSW wc;
    KZWindow window;
    Handle* element;
    Handle* env;
    Handle* root;
    if (!LayoutArgument(layout, 256)) Fail("usage: msvc_client LAYOUT");

    /* The first call answers 0 and a nested one 1: the built-in classes tell that it worked. */
    KZInit();
    element = KZCreateObj(TYPE_ELEM);
    if (!element || !KZIsTypeOf(element, TYPE_ELEM)) Fail("KZInit, then KZCreateObj(TYPE_ELEM)");
    KZRelease(element);
    Say("initialised; created an element\n");

    wc.style = 0;
    wc.lpfnWndProc = DefWindowProcW;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.hIcon = NULL;
    wc.hCursor = NULL;
    wc.hbrBackground = NULL;
    wc.lpszMenuName = NULL;
    wc.lpszClassName = L"kzui_msvc_client";
    if (!RegisterClassW(&wc)) Fail("RegisterClassW");
    window = CreateWindowExW(0, wc.lpszClassName, L"msvc_client", WS_POPUP, 0, 0, 200, 100, NULL, NULL,
                             wc.hInstance, NULL);
    if (!window) Fail("CreateWindowExW");

    env = KZCreateEnv(window, layout);
    if (!env) Fail("KZCreateEnv");
    root = (Handle*)KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0);
    if (!root || !KZIsTypeOf(root, TYPE_CATA)) Fail("ENV_ROOT");
    if (!KZInterface(root, FAM_CATA, CATA_FIND, 1, (KZWord) "target")) Fail("CATA_FIND target");
    Say("loaded the layout\n");

    KZRelease(env);
    DestroyWindow(window);
    KZUninit();
    Say("done\n");
    ExitProcess(0);
}

#ifdef __GNUC__
/* The object's SafeSEH mark (@feat.00 bit 0), which cl sets on every object and gcc sets on
 * none: /SAFESEH, the default of Visual Studio's Win32 projects, refuses unmarked objects.
 * This object registers no exception handler, so the mark is true of it. */
__asm__(".globl \"@feat.00\"\n.set \"@feat.00\", 1");
#endif
