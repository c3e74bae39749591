/* A settings window with the widget library: a list of fonts from the program's data, a
 * drop-down, check boxes, a slider and OK/Cancel. OK prints the choices and closes; Cancel and
 * the close box close. Run: settings [LAYOUT], LAYOUT the path of settings.kzd without ".kzd"
 * (default: settings beside the current directory). On the headless platform of Linux there is
 * no user: the window is made, painted and closed, and the choices it starts with printed. */
#include <stdio.h>
#include <string.h>

#include <kzui/widgets.h>
#ifdef _WIN32
#include <shellapi.h>
#endif

static const char* const kFonts[] = {"Sans", "Serif", "Monospace", "DejaVu Sans", "Liberation Serif",
                                     "Noto Sans", "Ubuntu", "Cantarell", "Fira Sans", "Source Code Pro"};
enum { FONT_COUNT = sizeof(kFonts) / sizeof(kFonts[0]) };

static KZWFrame* g_frame;

static int32_t KZ_CALL FontText(Handle* rows, int32_t row, char* out, int32_t capacity, void* user) {
    (void)rows;
    (void)user;
    if (row < 0 || row >= FONT_COUNT) return 0;
    snprintf(out, (size_t)capacity, "%s", kFonts[row]);
    return 1;
}

static void PrintChoices(const char* how) {
    char theme[64];
    int32_t font = -1, i;
    Handle* fonts = KZWFind(g_frame, "fonts");
    for (i = 0; i < FONT_COUNT; ++i)
        if (KZWIsRowSelected(fonts, i) == 1) font = i;
    KZWGetText(KZWFind(g_frame, "theme"), theme, sizeof(theme));
    printf("%s: font=%s theme=%s sounds=%d autostart=%d volume=%d\n", how,
           font >= 0 ? kFonts[font] : "-", theme, (int)KZWGetChecked(KZWFind(g_frame, "sounds")),
           (int)KZWGetChecked(KZWFind(g_frame, "autostart")),
           (int)KZWGetValue(KZWFind(g_frame, "volume")));
    fflush(stdout);
}

static void KZ_CALL OnButton(Handle* widget, int32_t event, int32_t value, void* user) {
    (void)widget;
    (void)value;
    if (event != KZW_CLICKED) return;
    if (user) PrintChoices("ok");
    else printf("cancelled\n");
    KZWCloseWindow(g_frame);
}

int main(int argc, char** argv) {
    KZWChar layout[512], title[16];
    int code = 0;
#ifdef _WIN32
    /* The wide command line: a path in any script opens. */
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    (void)argv;
    wcsncpy(layout, wargc > 1 ? wargv[1] : L"settings", 511);
    layout[511] = 0;
    LocalFree(wargv);
#else
    KZWidenText(layout, 512, argc > 1 ? argv[1] : "settings");
#endif
    (void)argc;
    if (!KZWInit()) return 1;
    KZWidenText(title, 16, "Settings");
    g_frame = KZWCreateWindow(layout, title, 400, 300);
    if (!g_frame) {
        fprintf(stderr, "settings: %s\n", KZWLastError());
        KZWUninit();
        return 1;
    }
    KZWSetRows(KZWFind(g_frame, "fonts"), FONT_COUNT, FontText, NULL);
    KZWSelectRow(KZWFind(g_frame, "fonts"), 0, 1);
    KZWSetCallback(KZWFind(g_frame, "ok"), OnButton, (void*)1);
    KZWSetCallback(KZWFind(g_frame, "cancel"), OnButton, NULL);
    printf("settings: ready\n");
    fflush(stdout);
    KZWRun();
#ifndef _WIN32
    PrintChoices("headless");
#endif
    KZWDestroyWindow(g_frame);
    KZWUninit();
    return code;
}
