/* A form with the widget library's keyboard: a name field focused at start, a check box, OK
 * (the default button: Enter) and Cancel (the cancel button: Escape), in that Tab order. OK
 * prints name=TEXT (UTF-8) and news=0 or news=1 and ends with 0; Cancel, Escape or the close
 * box end with 1 and print nothing.
 *
 * Run: form [LAYOUT] [--script STEPS], LAYOUT the path of form.kzd without ".kzd" (default:
 * form). Windows shows the window to a user. The headless platform of Linux has none: STEPS,
 * separated by spaces, are typed into it instead: "type:TEXT" (~ for a space), "tab",
 * "shift+tab", "space", "enter", "escape", "paste:TEXT" (TEXT put on the clipboard, then
 * Ctrl+V). */
#include <stdio.h>
#include <string.h>

#include <kzui/widgets.h>
#ifdef _WIN32
#include <shellapi.h>
#else
#include <kzui/headless.h>
#endif

static KZWFrame* g_frame;
static int g_result = -1; /* 0: OK, 1: cancelled */

static void KZ_CALL OnButton(Handle* widget, int32_t event, int32_t value, void* user) {
    (void)widget;
    (void)value;
    if (event != KZW_CLICKED) return;
    g_result = user ? 0 : 1;
    if (g_result == 0) {
        char name[256];
        KZWGetText(KZWFind(g_frame, "name"), name, sizeof(name));
        printf("name=%s\nnews=%d\n", name, (int)KZWGetChecked(KZWFind(g_frame, "news")));
        fflush(stdout);
    }
    KZWCloseWindow(g_frame);
}

#ifndef _WIN32
/* A key pressed and released, as the kit posts it to the window with the keyboard. */
static void Press(uint32_t vk) {
    KZHKey(KZ_WM_KEYDOWN, vk);
    KZHKey(KZ_WM_KEYUP, vk);
}

static int RunScript(const char* script) {
    char step[256];
    const char* p = script;
    KZHSetFocus(KZWFrameWindow(g_frame));
    while (*p) {
        size_t n = strcspn(p, " ");
        if (n >= sizeof(step)) return 0;
        memcpy(step, p, n);
        step[n] = 0;
        p += n;
        while (*p == ' ') ++p;
        if (n == 0) continue;
        if (strncmp(step, "type:", 5) == 0 || strncmp(step, "paste:", 6) == 0) {
            char* c;
            int paste = step[0] == 'p';
            char* text = step + (paste ? 6 : 5);
            for (c = text; *c; ++c)
                if (*c == '~') *c = ' ';
            if (paste) {
                KZWChar wide[256];
                KZHSetClipboardText(KZWidenText(wide, 256, text));
                KZHKey(KZ_WM_KEYDOWN, KZ_VK_CONTROL);
                Press(KZ_VK_V);
                KZHKey(KZ_WM_KEYUP, KZ_VK_CONTROL);
            } else {
                KZHType(text);
            }
        } else if (strcmp(step, "tab") == 0) {
            Press(KZ_VK_TAB);
        } else if (strcmp(step, "shift+tab") == 0) {
            KZHKey(KZ_WM_KEYDOWN, KZ_VK_SHIFT);
            Press(KZ_VK_TAB);
            KZHKey(KZ_WM_KEYUP, KZ_VK_SHIFT);
        } else if (strcmp(step, "space") == 0) {
            Press(KZ_VK_SPACE);
        } else if (strcmp(step, "enter") == 0) {
            Press(KZ_VK_RETURN);
        } else if (strcmp(step, "escape") == 0) {
            Press(KZ_VK_ESCAPE);
        } else {
            fprintf(stderr, "form: unknown step \"%s\"\n", step);
            return 0;
        }
        KZHPump();
    }
    return 1;
}
#endif

int main(int argc, char** argv) {
    KZWChar layout[512], title[16];
    const char* script = NULL;
    int i;
#ifdef _WIN32
    /* The wide command line: a path in any script opens. */
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    wcsncpy(layout, wargc > 1 && wcscmp(wargv[1], L"--script") != 0 ? wargv[1] : L"form", 511);
    layout[511] = 0;
    LocalFree(wargv);
#else
    KZWidenText(layout, 512, argc > 1 && strcmp(argv[1], "--script") != 0 ? argv[1] : "form");
#endif
    for (i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--script") == 0) script = argv[i + 1];
    if (!KZWInit()) return 2;
    KZWidenText(title, 16, "Form");
    g_frame = KZWCreateWindow(layout, title, 320, 150);
    if (!g_frame) {
        fprintf(stderr, "form: %s\n", KZWLastError());
        KZWUninit();
        return 2;
    }
    KZWSetCallback(KZWFind(g_frame, "ok"), OnButton, (void*)1);
    KZWSetCallback(KZWFind(g_frame, "cancel"), OnButton, NULL);
#ifdef _WIN32
    (void)script;
    KZWRun();
#else
    if (script && !RunScript(script)) g_result = 2;
    KZWRun();
#endif
    KZWDestroyWindow(g_frame);
    KZWUninit();
    KZWReleaseDrawingCaches();
    return g_result == 0 ? 0 : g_result == 2 ? 2 : 1;
}
