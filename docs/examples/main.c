/* A complete kzui host in C99: a canvas and a button class of its own, a layout loaded into a
 * window, the root shown, enabled and fitted (again on every resize), a click routed to a
 * button, painting, an idle tick and a timer of the host's own, a pop-up filled from a layout
 * of its own and closed every way users close one, hover that ends when the pointer leaves the
 * window, and a clean teardown.
 *
 *   consumer LAYOUT                 runs the session below and prints what happened; exit 0
 *                                   when every step did what it should ("clicked target")
 *   consumer LAYOUT --interactive   Windows: the same window to use by hand
 *
 * LAYOUT is the layout's base path, without ".kzd" (docs/examples/button): the host loads
 * LAYOUT.kzd, its canvas reads the colours in LAYOUT.kzi, and the pop-up is LAYOUT_popup.kzd.
 * On Windows the path is taken from the wide command line, so any folder name works. Built on
 * Linux it runs on the headless platform (kzui/headless.h), which has no pixels: the canvas
 * then counts what it would draw. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <kzui/kzui.h>
#ifdef _WIN32
#include <shellapi.h> /* CommandLineToArgvW */
#else
#include <kzui/headless.h>
#endif

/* The host's own type ids. Four characters, as a layout writes them: "butn { ... }". */
#define TYPE_BUTTON KZ_FOURCC('b', 'u', 't', 'n')
#define TYPE_BOX \
    KZ_FOURCC('x', 'b', 'o', 'x') /* the drawable a button attaches; never in a layout */

/* What a button sends its callback (through ELEM_CALL) when it is clicked. */
#define BUTTON_CLICKED 3001

#define PATH_CHARS 256

/* The host's own message: what the callbacks asked for is done when it arrives, as soon as
 * the message that asked has been handled (see RunPending). */
#define HOST_RUN_PENDING (KZ_WM_USER + 1)
/* The host's own timer: a steady tick, as a caret or an animation needs. */
#define HOST_TIMER_ID 1

/* ---- the look --------------------------------------------------------------------------
 * Every rebuild gives an environment a new canvas, and only the first canvas of KZCreateEnv
 * is sent CANVAS_LOAD (a pop-up's canvas never is). What the .kzi file says is therefore kept
 * here, by the host, and every canvas draws with it. */
typedef struct Look {
    unsigned long background, face, hover, pressed, text;
} Look;

static Look g_look = {0xF0F0F0, 0x2F6FB0, 0x3F86D0, 0x1D4A78, 0xFFFFFF};

/* What the canvases drew, counted on both platforms. */
static int g_boxesDrawn, g_popupPaints;

/* The session: what the callbacks ask for is done by the host after the message that asked. */
static struct Host {
    KZWChar base[PATH_CHARS]; /* LAYOUT, wide */
    KZWindow window;
    Handle* env;   /* one reference */
    Handle* popup; /* one reference; null while no pop-up is open */
    KZWindow popupWindow;
    int interactive;
    int wantPopup, wantClose, runPosted;
    int tracking; /* a WM_MOUSELEAVE is asked for */
    int clicks, ticks, timerTicks, popupsOpened, popupsClosed, sizes;
} g_host;

#ifndef _WIN32
/* Files are opened by narrow path off Windows: the wide path as UTF-8. */
static int NarrowPath(char* out, size_t capacity, const KZWChar* path) {
    size_t n = 0;
    while (*path) {
        unsigned long c = *path++;
        unsigned char bytes[4];
        size_t k, count;
        if (c >= 0xD800 && c < 0xDC00 && *path >= 0xDC00 && *path < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (unsigned long)(*path++ - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        if (c < 0x80) {
            bytes[0] = (unsigned char)c;
            count = 1;
        } else if (c < 0x800) {
            bytes[0] = (unsigned char)(0xC0 | (c >> 6));
            count = 2;
        } else if (c < 0x10000) {
            bytes[0] = (unsigned char)(0xE0 | (c >> 12));
            count = 3;
        } else {
            bytes[0] = (unsigned char)(0xF0 | (c >> 18));
            count = 4;
        }
        for (k = 1; k < count; ++k)
            bytes[k] = (unsigned char)(0x80 | ((c >> (6 * (count - 1 - k))) & 0x3F));
        if (n + count >= capacity) return 0;
        for (k = 0; k < count; ++k) out[n++] = (char)bytes[k];
    }
    out[n] = 0;
    return 1;
}
#endif

/* Reads the "name #rrggbb" lines of the look format (docs/widgets.md) for the five colours
 * this canvas draws; a missing file or line keeps the colours as they are. */
static void LoadLook(const KZWChar* path) {
    static const char* const names[] = {"background", "button", "button-hover", "button-pressed",
                                        "text"};
    unsigned long* fields[5];
    char line[128];
    FILE* file;
#ifdef _WIN32
    file = path ? _wfopen(path, L"r") : NULL;
#else
    char narrow[4 * PATH_CHARS];
    file = path && NarrowPath(narrow, sizeof(narrow), path) ? fopen(narrow, "r") : NULL;
#endif
    fields[0] = &g_look.background;
    fields[1] = &g_look.face;
    fields[2] = &g_look.hover;
    fields[3] = &g_look.pressed;
    fields[4] = &g_look.text;
    if (!file) return;
    while (fgets(line, sizeof(line), file)) {
        char name[16];
        unsigned long value;
        int i;
        if (sscanf(line, "%15s #%lx", name, &value) != 2) continue;
        for (i = 0; i < 5; ++i) {
            if (strcmp(name, names[i]) == 0) *fields[i] = value & 0xFFFFFF;
        }
    }
    fclose(file);
}

/* ---- drawing primitives -------------------------------------------------------------- */
#ifdef _WIN32
static void FillBox(KZDC dc, const KZRect* r, unsigned long rgb) {
    HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    FillRect(dc, (const RECT*)r, brush); /* KZRect is laid out as RECT */
    DeleteObject(brush);
    ++g_boxesDrawn;
}

static void DrawLabel(KZDC dc, const KZRect* r, const char* text, unsigned long rgb) {
    KZWChar wide[64];
    RECT box = {r->left, r->top, r->right, r->bottom};
    if (!KZWidenText(wide, 64, text)) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    DrawTextW(dc, wide, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
#else
static void FillBox(KZDC dc, const KZRect* r, unsigned long rgb) {
    (void)dc;
    (void)r;
    (void)rgb;
    ++g_boxesDrawn;
}

static void DrawLabel(KZDC dc, const KZRect* r, const char* text, unsigned long rgb) {
    (void)dc;
    (void)r;
    (void)text;
    (void)rgb;
}
#endif

/* ---- the box: the drawable a button attaches ------------------------------------------ */
typedef struct BoxData {
    Handle* owner; /* borrowed; the owning button clears it before it lets the box go */
} BoxData;

static KZWord KZ_CALL BoxInit(Handle* self);
static KZWord KZ_CALL BoxProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);

static ClassDesc g_boxClass = {
    NULL,
    0,
    0,
    0,               /* parent, dataOffset, typeId, flags: filled by registration */
    sizeof(BoxData), /* dataSize */
    BoxInit,         /* init */
    NULL,            /* finish: owns nothing */
    NULL,            /* copy: plain data, shared until written */
    BoxProc,         /* messageProc */
    NULL,            /* inheritedProc: filled by registration */
};

static BoxData* BoxOf(Handle* box) { return (BoxData*)CKZGetObjData(TYPE_BOX, box); }

static KZWord KZ_CALL BoxInit(Handle* self) {
    BoxOf(self)->owner = NULL;
    return 0;
}

/* The box reads its owner's place when it is drawn, so it needs none of the ATT_* messages
 * that tell attached objects where their element went: the root class answers them. */
static KZWord KZ_CALL BoxProc(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                              KZWord b) {
    return g_boxClass.inheritedProc(self, family, selector, a, b);
}

static Handle* NewBox(Handle* owner) {
    Handle* box = KZCreateObj(TYPE_BOX);
    if (box) BoxOf(box)->owner = owner;
    return box;
}

/* ---- the button: an element that reads its text, draws a box and reports clicks -------- */
typedef struct ButtonData {
    char text[64];
    Handle* box; /* one reference; the canvas takes its own */
    int pressed; /* a left press began on the button */
} ButtonData;

static KZWord KZ_CALL ButtonInit(Handle* self);
static KZWord KZ_CALL ButtonFinish(Handle* self);
static KZWord KZ_CALL ButtonCopy(Handle* source, Handle* target);
static KZWord KZ_CALL ButtonProc(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                 KZWord b);

static ClassDesc g_buttonClass = {
    NULL,
    0,
    0,
    0,                  /* parent, dataOffset, typeId, flags: filled by registration */
    sizeof(ButtonData), /* dataSize */
    ButtonInit,         /* init: after the element's */
    ButtonFinish,       /* finish: before the element's */
    ButtonCopy,         /* copy: a box of its own */
    ButtonProc,         /* messageProc */
    NULL,               /* inheritedProc: the element's, filled by registration */
};

/* The block of the class itself, on a handle of this class: no class check needed. */
static ButtonData* ButtonOf(Handle* self) {
    return (ButtonData*)CKZGetObjDataC(&g_buttonClass, self);
}

static KZWord KZ_CALL ButtonInit(Handle* self) {
    ButtonData* d = ButtonOf(self);
    memset(d, 0, sizeof(*d));
    return 0;
}

static KZWord KZ_CALL ButtonFinish(Handle* self) {
    ButtonData* d = ButtonOf(self);
    Handle* box = d->box;
    d->box = NULL;
    if (box) {
        BoxOf(box)->owner = NULL; /* a canvas may hold the box a little longer */
        KZRelease(box);
    }
    return 0;
}

/* A copy (source given) and a body duplicated by CopyOnWrite (source null) start with the
 * box of the body they came from, which that body still owns: the target makes its own. The
 * element's copy runs CopyOnWrite on the target first, so this runs twice for a copy. */
static KZWord KZ_CALL ButtonCopy(Handle* source, Handle* target) {
    ButtonData* d = ButtonOf(target);
    (void)source;
    if (d->box && BoxOf(d->box)->owner == target) return 1;
    d->box = NewBox(target); /* null when out of memory: the copy is not drawn */
    return 1;
}

/* The button's own keys come first in its block; the first key that is not its own hands the
 * rest of the block, through its closing brace, to the element. */
static KZWord ButtonLoad(Handle* self, KZWord reader, KZWord context) {
    static const KeyTableRow keys[] = {{"text", 1}}; /* sorted by key; values never 0 */
    Handle* r = (Handle*)reader;
    while (KZInterface(r, FAM_READER, READ_LOOKUP, 1, (KZWord)keys) == 1) {
        ButtonData* d = ButtonOf(self);
        if (!KZInterface(r, FAM_READER, READ_STRING, sizeof(d->text), (KZWord)d->text)) return 0;
    }
    if (!g_buttonClass.inheritedProc(self, FAM_ELEM, ELEM_LOAD, reader, context)) return 0;
    if (!ButtonOf(self)->box) ButtonOf(self)->box = NewBox(self);
    return 1;
}

/* After the element has kept its flags and told the callback: a press takes the capture, so
 * that the release comes here wherever it happens; a release over the button is a click. */
static void ButtonNotified(Handle* self, int32_t kind) {
    ButtonData* d = ButtonOf(self);
    if (kind == EV_LBUTTON_DOWN) {
        d->pressed = 1;
        KZUISetGValue(GV_CAPTURE, (KZWord)self);
    } else if (kind == EV_LBUTTON_UP) {
        uint32_t flags = (uint32_t)KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0);
        int click = d->pressed && (flags & EF_HOVER);
        d->pressed = 0;
        if (KZUIGetGValue(GV_CAPTURE) == (KZWord)self) KZUISetGValue(GV_CAPTURE, 0);
        if (click) KZInterface(self, FAM_ELEM, ELEM_CALL, BUTTON_CLICKED, 0);
    } else if (kind == EV_CAPTURE_LOST) {
        ButtonOf(self)->pressed = 0;
    }
}

static KZWord KZ_CALL ButtonProc(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                 KZWord b) {
    if (family == FAM_ELEM) {
        switch (selector) {
            case ELEM_LOAD:
                return ButtonLoad(self, a, b);
            case ELEM_NOTIFY: {
                KZWord result;
                KZRetain(self); /* the callback may release the button */
                result = g_buttonClass.inheritedProc(self, family, selector, a, b);
                ButtonNotified(self, (int32_t)a);
                KZRelease(self);
                return result;
            }
            case ELEM_STATE_CHANGED: /* hover, pressed, shown or enabled changed: a new look */
                KZInterface(self, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
                return 0;
            case ELEM_COUNT_ATTACHED: /* a = kind; the box is a drawable (kind 0) */
                return a == ATT_KIND_DRAWABLE && ButtonOf(self)->box ? 1 : 0;
            case ELEM_GET_ATTACHED: /* a = kind, b = index */
                return a == ATT_KIND_DRAWABLE && b == 0 ? (KZWord)ButtonOf(self)->box : 0;
            default:
                break;
        }
    }
    return g_buttonClass.inheritedProc(self, family, selector, a, b);
}

/* ---- the canvas: the drawables of one environment, drawn in the order given ------------- */
typedef struct CanvasData {
    Handle** items; /* one reference each, taken at CANVAS_ADD */
    int32_t count, capacity;
} CanvasData;

static KZWord KZ_CALL CanvasInit(Handle* self);
static KZWord KZ_CALL CanvasFinish(Handle* self);
static KZWord KZ_CALL CanvasCopy(Handle* source, Handle* target);
static KZWord KZ_CALL CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                 KZWord b);

static ClassDesc g_canvasClass = {
    NULL,
    0,
    0,
    0,                  /* parent, dataOffset, typeId, flags: filled by registration */
    sizeof(CanvasData), /* dataSize */
    CanvasInit,         /* init */
    CanvasFinish,       /* finish: lets the drawables go */
    CanvasCopy,         /* copy: refused, a canvas belongs to one environment */
    CanvasProc,         /* messageProc */
    NULL,               /* inheritedProc: the root's, filled by registration */
};

static CanvasData* CanvasOf(Handle* self) {
    return (CanvasData*)CKZGetObjDataC(&g_canvasClass, self);
}

static KZWord KZ_CALL CanvasInit(Handle* self) {
    memset(CanvasOf(self), 0, sizeof(CanvasData));
    return 0;
}

static KZWord KZ_CALL CanvasFinish(Handle* self) {
    CanvasData* d = CanvasOf(self);
    Handle** items = d->items;
    int32_t i, count = d->count;
    d->items = NULL;
    d->count = d->capacity = 0;
    for (i = 0; i < count; ++i) KZRelease(items[i]);
    free(items);
    return 0;
}

static KZWord KZ_CALL CanvasCopy(Handle* source, Handle* target) {
    (void)source;
    (void)target;
    return 0;
}

static void CanvasAdd(Handle* self, Handle* drawable) {
    CanvasData* d = CanvasOf(self);
    if (!BoxOf(drawable)) return; /* only boxes are drawn here */
    if (d->count == d->capacity) {
        int32_t capacity = d->capacity ? d->capacity * 2 : 8;
        Handle** grown = (Handle**)realloc(d->items, sizeof(Handle*) * (size_t)capacity);
        if (!grown) return; /* out of memory: this drawable is not drawn */
        d->items = grown;
        d->capacity = capacity;
    }
    d->items[d->count++] = KZRetain(drawable);
}

static void DrawBox(Handle* box, KZDC dc) {
    Handle* owner = BoxOf(box)->owner;
    ButtonData* button = (ButtonData*)CKZGetObjData(TYPE_BUTTON, owner);
    KZPoint at = {0, 0};
    KZSize size = {0, 0};
    KZRect r;
    uint32_t flags;
    unsigned long face;
    if (!button || !KZInterface(owner, FAM_ELEM, ELEM_IS_SHOWN, 0, 0)) return;
    KZInterface(owner, FAM_ELEM, ELEM_GET_ABS_POS, 0, (KZWord)&at); /* client coordinates */
    KZInterface(owner, FAM_ELEM, ELEM_GET_SIZE, 0, (KZWord)&size);
    r.left = at.x;
    r.top = at.y;
    r.right = at.x + size.cx;
    r.bottom = at.y + size.cy;
    flags = (uint32_t)KZInterface(owner, FAM_ELEM, ELEM_GET_FLAGS, 0, 0);
    face = (flags & EF_PRESSED) && (flags & EF_HOVER) ? g_look.pressed
           : (flags & EF_HOVER)                       ? g_look.hover
                                                      : g_look.face;
    FillBox(dc, &r, face);
    DrawLabel(dc, &r, button->text, g_look.text);
}

/* a = the device context, b = the PaintContext (rect: the area to paint, client coordinates). */
static void CanvasDraw(Handle* self, KZDC dc, const PaintContext* paint) {
    int32_t i;
    /* While an environment paints, the paint-window slot names the window it paints. */
    if (g_host.popupWindow && KZUIGetGValue(GV_PAINT_WINDOW) == (KZWord)g_host.popupWindow)
        ++g_popupPaints;
    FillBox(dc, &paint->rect, g_look.background);
    for (i = 0; i < CanvasOf(self)->count; ++i) DrawBox(CanvasOf(self)->items[i], dc);
}

static KZWord KZ_CALL CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                 KZWord b) {
    if (family == FAM_BASE) {
        switch (selector) {
            case CANVAS_LOAD: /* b = the .kzi path beside the layout, whether or not it exists */
                LoadLook((const KZWChar*)b);
                return 0;
            case CANVAS_ADD: /* b = a drawable of the tree, in forward walk order */
                CanvasAdd(self, (Handle*)b);
                return 0;
            case CANVAS_DRAW:
                CanvasDraw(self, (KZDC)a, (const PaintContext*)b);
                return 0;
            default:
                break;
        }
    }
    return g_canvasClass.inheritedProc(self, family, selector, a, b);
}

/* ---- registration ---------------------------------------------------------------------- */
static int RegisterHostClasses(void) {
    if (!RegisterCKZClass(TYPE_CANVAS, TYPE_ROOT, &g_canvasClass)) return 0;
    if (!RegisterCKZClass(TYPE_BOX, TYPE_ROOT, &g_boxClass)) return 0;
    return RegisterCKZClass(TYPE_BUTTON, TYPE_ELEM, &g_buttonClass) != 0;
}

/* ---- the platform: a window, input, the queue ------------------------------------------ */
static KZWord HostMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

#ifdef _WIN32
static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return HostMessage(window, message, wParam, lParam);
}

static KZWord DefaultProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_DESTROY && window == g_host.window && g_host.interactive) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

static KZWindow OpenWindow(int width, int height) {
    WNDCLASSW wc;
    RECT frame = {0, 0, 0, 0};
    DWORD style = g_host.interactive ? WS_OVERLAPPEDWINDOW | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    frame.right = width;
    frame.bottom = height;
    memset(&wc, 0, sizeof(wc));
    wc.style = CS_DBLCLKS; /* a second press soon after the first is WM_LBUTTONDBLCLK */
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.lpszClassName = L"kzui_example_host";
    RegisterClassW(&wc);
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowExW(0, L"kzui_example_host", L"kzui example", style, CW_USEDEFAULT,
                           CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, NULL,
                           NULL, wc.hInstance, NULL);
}

static void DestroyHostWindow(KZWindow window) { DestroyWindow(window); }

static void ClientSize(KZWindow window, KZSize* size) {
    RECT client;
    GetClientRect(window, &client);
    size->cx = client.right;
    size->cy = client.bottom;
}

static void Send(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    SendMessageW(window, message, wParam, lParam);
}

static void Mouse(KZWindow window, uint32_t message, int x, int y) {
    Send(window, message, message == KZ_WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

static void Pump(void) {
    MSG msg;
    int i;
    /* Bounded: the library's timer window ticks every 10 ms while anything is subscribed. */
    for (i = 0; i < 1000 && PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

/* Lets ms milliseconds pass, handling what comes meanwhile. */
static void Wait(unsigned ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MsgWaitForMultipleObjects(0, NULL, FALSE, ms - (GetTickCount() - start), QS_ALLINPUT);
        Pump();
    }
}

static void PostRunPending(KZWindow window) { PostMessageW(window, HOST_RUN_PENDING, 0, 0); }

static void ResizeClient(KZWindow window, int width, int height) {
    /* The session's window has no frame: its window size is its client size. */
    SetWindowPos(window, NULL, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

/* WM_MOUSELEAVE once the pointer has left the window. Only real input moves the pointer: the
 * session's messages are sent straight to the window, wherever the pointer is. */
static void TrackLeave(KZWindow window) {
    TRACKMOUSEEVENT track;
    if (!g_host.interactive) return;
    memset(&track, 0, sizeof(track));
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    g_host.tracking = TrackMouseEvent(&track) != 0;
}

/* What the session acts: another program taking over while the pop-up is active, and the
 * pointer leaving the window. */
static void AnotherProgramTakesOver(void) {
    SendMessageW(g_host.popupWindow, WM_ACTIVATE, WA_INACTIVE, 0);
}

static void PointerLeaves(KZWindow window) { SendMessageW(window, WM_MOUSELEAVE, 0, 0); }

static void StartTimer(KZWindow window) { SetTimer(window, HOST_TIMER_ID, 20, NULL); }

static void StopTimer(KZWindow window) { KillTimer(window, HOST_TIMER_ID); }

/* The package's tests build the program with the version they installed: the DLL that was
 * loaded must carry it in its version resource. */
static int VersionMatches(void) {
#ifdef KZUI_EXPECTED_VERSION
    static char data[4096];
    wchar_t path[MAX_PATH];
    DWORD handle = 0, size;
    unsigned major = 0, minor = 0, patch = 0;
    UINT length = 0;
    VS_FIXEDFILEINFO* info = NULL;
    if (!GetModuleFileNameW(GetModuleHandleW(L"kzui.dll"), path, MAX_PATH)) return 0;
    size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0 || size > sizeof(data) || !GetFileVersionInfoW(path, 0, size, data)) return 0;
    if (!VerQueryValueW(data, L"\\", (void**)&info, &length) || !info) return 0;
    if (sscanf(KZUI_EXPECTED_VERSION, "%u.%u.%u", &major, &minor, &patch) != 3) return 0;
    return HIWORD(info->dwFileVersionMS) == major && LOWORD(info->dwFileVersionMS) == minor &&
           HIWORD(info->dwFileVersionLS) == patch;
#else
    return 1;
#endif
}

static void CursorAndTime(UiMessage* msg) {
    POINT p = {0, 0};
    GetCursorPos(&p);
    msg->cursorX = p.x;
    msg->cursorY = p.y;
    msg->time = (uint32_t)GetMessageTime();
}
#else
static KZWord DefaultProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(window, message, wParam, lParam);
}

static KZWindow OpenWindow(int width, int height) {
    return KZHCreateWindow(HostMessage, 0, 0, width, height);
}

static void DestroyHostWindow(KZWindow window) { KZHDestroyWindow(window); }

static void ClientSize(KZWindow window, KZSize* size) {
    KZHWindowInfo info;
    memset(&info, 0, sizeof(info));
    KZHGetWindowInfo(window, &info); /* no frame: the client area is the window */
    size->cx = info.screen.right - info.screen.left;
    size->cy = info.screen.bottom - info.screen.top;
}

static void Send(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    KZHSend(window, message, wParam, lParam);
}

static void Mouse(KZWindow window, uint32_t message, int x, int y) {
    KZHMouse(window, message, x, y);
}

static void Pump(void) { KZHPump(); }

/* Lets ms milliseconds of the simulated clock pass, handling what comes meanwhile. */
static void Wait(unsigned ms) {
    unsigned i;
    for (i = 0; i < ms; ++i) {
        KZHAdvanceClock(1);
        KZHPump();
    }
}

static void PostRunPending(KZWindow window) { KZHPost(window, HOST_RUN_PENDING, 0, 0); }

static void ResizeClient(KZWindow window, int width, int height) {
    KZHResizeWindow(window, width, height); /* sends WM_SIZE, as the system does */
}

static void TrackLeave(KZWindow window) { g_host.tracking = KZHTrackMouseLeave(window); }

/* Another program takes over: the active window (the pop-up's) is told while the host is not
 * looking, as a message sent to it inside GetMessageW would be. */
static void AnotherProgramTakesOver(void) { KZHActivate(NULL); }

static void PointerLeaves(KZWindow window) {
    KZHWindowInfo info;
    KZHGetWindowInfo(window, &info);
    KZHSetCursor(info.screen.left - 50, info.screen.top - 50); /* outside the window */
}

static void StartTimer(KZWindow window) { KZHSetTimer(window, HOST_TIMER_ID, 20); }

static void StopTimer(KZWindow window) { KZHKillTimer(window, HOST_TIMER_ID); }

static int VersionMatches(void) { return 1; } /* the package's tests check the soname */

static void CursorAndTime(UiMessage* msg) { msg->time = KZHClock(); }
#endif

/* ---- layout ---------------------------------------------------------------------------- */

/* Shows and enables a root its layout left waiting (TRI_SUPPRESSED: the host is its
 * container), then fits it to the client size. A layout that says 0 keeps it hidden. */
static void ShowAndFit(Handle* env, int32_t width, int32_t height) {
    Handle* root = (Handle*)KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0);
    KZSize size;
    size.cx = width;
    size.cy = height;
    if (KZInterface(root, FAM_ELEM, ELEM_GET_VISIBILITY, 0, 0) == TRI_SUPPRESSED)
        KZInterface(root, FAM_ELEM, ELEM_SHOW, 1, 0);
    if (KZInterface(root, FAM_ELEM, ELEM_GET_ENABLE, 0, 0) == TRI_SUPPRESSED)
        KZInterface(root, FAM_ELEM, ELEM_ENABLE, 1, 0);
    KZInterface(root, FAM_ELEM, ELEM_FIT, 0, (KZWord)&size);
    KZInterface(root, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
}

static Handle* Find(Handle* env, const char* name) {
    Handle* root = (Handle*)KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0);
    return (Handle*)KZInterface(root, FAM_CATA, CATA_FIND, 1, (KZWord)name); /* borrowed */
}

static KZPoint Centre(Handle* element) {
    KZPoint p = {0, 0};
    KZSize s = {0, 0};
    KZInterface(element, FAM_ELEM, ELEM_GET_ABS_POS, 0, (KZWord)&p);
    KZInterface(element, FAM_ELEM, ELEM_GET_SIZE, 0, (KZWord)&s);
    p.x += s.cx / 2;
    p.y += s.cy / 2;
    return p;
}

/* ---- the window procedure: the library's three calls for every message ----------------- */
static void RunPending(void);

/* What a callback asks for is noted, and a message of the host's own is posted: it arrives as
 * soon as the message being handled is done, also when that message was sent to a window
 * while the host's loop waited inside GetMessageW (a deactivation, when another program takes
 * over), which no code after GetMessageW would see until the next input. */
static void Want(int* wish) {
    *wish = 1;
    if (!g_host.runPosted && g_host.window) {
        g_host.runPosted = 1;
        PostRunPending(g_host.window);
    }
}

/* The pointer left the window: what it hovered there is hovered no more. */
static void EndHover(Handle* env) {
    Handle* hovered = (Handle*)KZUIGetGValue(GV_HOVER);
    if (hovered && (Handle*)KZInterface(hovered, FAM_ELEM, ELEM_GET_ENV, 0, 0) == env)
        KZUISetGValue(GV_HOVER, 0); /* the element hears EV_MOUSE_LEAVE and repaints */
}

static KZWord HostMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    UiMessage msg;
    UiEvent* event = NULL;
    int32_t kind;
    if (window == g_host.window) {
        switch (message) {
            case HOST_RUN_PENDING:
                g_host.runPosted = 0;
                RunPending();
                return 0;
            case KZ_WM_SIZE:
                ++g_host.sizes;
                if (g_host.env)
                    ShowAndFit(g_host.env, (int32_t)(lParam & 0xFFFF), (int32_t)((lParam >> 16) & 0xFFFF));
                return 0;
            case KZ_WM_TIMER:
                if (wParam != HOST_TIMER_ID) break;
                ++g_host.timerTicks;
                return 0;
            case KZ_WM_MOUSEACTIVATE:
                /* While a pop-up is open, a click here does not activate this window: the press
                 * itself closes the pop-up (below), and the second press of a double click,
                 * WM_LBUTTONDBLCLK, leaves open the pop-up its first click opened. */
                if (g_host.popup) return KZ_MA_NOACTIVATE;
                break;
            case KZ_WM_LBUTTONDOWN:
            case KZ_WM_RBUTTONDOWN:
            case KZ_WM_MBUTTONDOWN:
                /* A press outside the pop-up: the library refuses it; the host closes the pop-up. */
                if (g_host.popup) Want(&g_host.wantClose);
                break;
            case KZ_WM_MOUSEMOVE:
                if (!g_host.tracking) TrackLeave(window);
                break;
            case KZ_WM_MOUSELEAVE:
                g_host.tracking = 0;
                if (g_host.env) EndHover(g_host.env);
                break;
            default:
                break;
        }
    }
#ifdef _WIN32
    if (message == WM_DESTROY && window == g_host.window && g_host.interactive) {
        /* The environments go while their window still exists. */
        if (g_host.popup) KZRelease(g_host.popup);
        g_host.popup = NULL;
        if (g_host.env) KZRelease(g_host.env);
        g_host.env = NULL;
    }
#endif
    memset(&msg, 0, sizeof(msg));
    msg.window = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    CursorAndTime(&msg);
    kind = KZUIEventKind(&msg, &event);
    if (kind != UIEV_RESULT_NONE) KZDispatchEvent(&event); /* a paint event paints here */
    KZEndUseEvent(&event);                                 /* frees it; runs the idle pass */
    if (kind == UIEV_RESULT_PAINT) return 0;               /* painted and validated */
    return DefaultProc(window, message, wParam, lParam);
}

/* ---- callbacks --------------------------------------------------------------------------
 * They run inside the library's dispatch: they note what they want and the host does it when
 * the message that asked has been handled. */
static KZWord KZ_CALL OnTarget(Handle* element, KZWord a, KZWord b, KZWord userData) {
    (void)userData;
    if (a == BUTTON_CLICKED) {
        ++g_host.clicks;
        printf("clicked target\n");
        if (!g_host.popup) Want(&g_host.wantPopup);
    } else if (a == EV_IDLE) {
        ++g_host.ticks;
        KZInterface(element, FAM_ELEM, ELEM_TIMER_OFF, 0, 0); /* one tick is enough here */
    } else if ((uint32_t)a == EV_FORWARD_BASE + EV_ACTIVATE) {
        /* A deactivation: b is the window being activated (0: another application). The owner
         * of the open pop-up hears it too; a window other than the pop-up's closes it. */
        if (g_host.popup && (KZWindow)b != g_host.popupWindow) Want(&g_host.wantClose);
    }
    return 0;
}

static KZWord KZ_CALL OnClose(Handle* element, KZWord a, KZWord b, KZWord userData) {
    (void)element;
    (void)b;
    (void)userData;
    if (a == BUTTON_CLICKED) Want(&g_host.wantClose);
    return 0;
}

/* ---- the pop-up ------------------------------------------------------------------------ */

/* Fills a pop-up's root (a catalog the library made) from a layout file, as KZCreateEnv fills
 * an environment's: the file's first tag must be "cata"; the root then reads its own "elem"
 * block and creates its children. */
static int FillFromLayout(Handle* popup, const KZWChar* path) {
    Handle* root = (Handle*)KZInterface(popup, FAM_BASE, ENV_ROOT, 0, 0);
    Handle* reader = KZCreateObj(TYPE_READER);
    char tag[8] = {0};
    int loaded = KZInterface(reader, FAM_READER, READ_OPEN, 0, (KZWord)path) &&
                 KZInterface(reader, FAM_READER, READ_TAG, sizeof(tag), (KZWord)tag) &&
                 strcmp(tag, "cata") == 0;
    if (loaded) {
        LoadContext context;
        memset(&context, 0, sizeof(context));
        context.environment = popup;
        context.canvas = (Handle*)KZInterface(popup, FAM_BASE, ENV_GET_CANVAS, 0, 0);
        context.namePrefixLength = -1; /* the root of a load */
        loaded = KZInterface(root, FAM_ELEM, ELEM_LOAD, (KZWord)reader, (KZWord)&context) != 0;
        KZInterface(root, FAM_ELEM, ELEM_MAKE_RELATIVE, 0, 0);
    }
    KZRelease(reader);
    /* The library switched the root on before it had children; those loaded since wait at
     * TRI_SUPPRESSED for their container to pass its switches on, which it does when it is
     * switched again: back to waiting here, and on in ShowAndFit. */
    KZInterface(root, FAM_ELEM, ELEM_SET_VISIBILITY, TRI_SUPPRESSED, 0);
    KZInterface(root, FAM_ELEM, ELEM_SET_ENABLE, TRI_SUPPRESSED, 0);
    return loaded;
}

static int OpenPopup(Handle* owner) {
    static const CallbackBinding bindings[] = {{"close", OnClose, 0}};
    KZPoint at = {0, 0};
    KZSize size = {120, 60};
    KZSize ownerSize = {0, 0};
    KZWindow slot = NULL; /* null: the library makes the window */
    static const char suffix[] = "_popup.kzd";
    KZWChar path[PATH_CHARS];
    size_t n = 0, i;
    /* Below the owner, in the client coordinates of the owner's window. */
    KZInterface(owner, FAM_ELEM, ELEM_GET_ABS_POS, 0, (KZWord)&at);
    KZInterface(owner, FAM_ELEM, ELEM_GET_SIZE, 0, (KZWord)&ownerSize);
    at.y += ownerSize.cy;
    while (g_host.base[n]) ++n;
    if (n + sizeof(suffix) > PATH_CHARS) return 0;
    for (i = 0; i < n; ++i) path[i] = g_host.base[i];
    for (i = 0; i < sizeof(suffix); ++i) path[n + i] = (KZWChar)suffix[i]; /* ASCII, and the NUL */
    g_host.popup = KZCreatePopEnv(owner, &at, &size, &slot);
    if (!g_host.popup) return 0;
    g_host.popupWindow = slot;
    if (!FillFromLayout(g_host.popup, path)) {
        fprintf(stderr, "LAYOUT_popup.kzd does not load into the pop-up\n");
        KZRelease(g_host.popup); /* closes its window */
        g_host.popup = NULL;
        return 0;
    }
    KZInterface((Handle*)KZInterface(g_host.popup, FAM_BASE, ENV_ROOT, 0, 0), FAM_CATA,
                CATA_BIND_CALLBACKS, 1, (KZWord)bindings);
    ShowAndFit(g_host.popup, size.cx, size.cy);
    ++g_host.popupsOpened;
    printf("pop-up opened\n");
    return 1;
}

static void ClosePopup(void) {
    Handle* popup = g_host.popup;
    g_host.popup = NULL;
    g_host.popupWindow = NULL;
    KZRelease(popup); /* destroys its window */
    ++g_host.popupsClosed;
    printf("pop-up closed\n");
}

/* What the callbacks asked for, done once the message that asked has been handled. A pop-up
 * whose window the system closed (Alt+F4) is closed already; the host lets its reference go. */
static void RunPending(void) {
    if (g_host.popup && !KZInterface(g_host.popup, FAM_BASE, ENV_GET_WINDOW, 0, 0))
        g_host.wantClose = 1;
    if (g_host.wantPopup) {
        g_host.wantPopup = 0;
        if (!g_host.popup && g_host.env) OpenPopup(Find(g_host.env, "target"));
    }
    if (g_host.wantClose) {
        g_host.wantClose = 0;
        if (g_host.popup) ClosePopup();
    }
}

static void Click(KZWindow window, Handle* element) {
    KZPoint p = Centre(element);
    Mouse(window, KZ_WM_MOUSEMOVE, p.x, p.y);
    Pump();
    Mouse(window, KZ_WM_LBUTTONDOWN, p.x, p.y);
    Pump();
    Mouse(window, KZ_WM_LBUTTONUP, p.x, p.y);
    Pump();
}

/* ---- the session ----------------------------------------------------------------------- */

/* Opens the pop-up with a click on the target; 1 when it is open. */
static int OpenByClick(Handle* target) {
    Click(g_host.window, target);
    return g_host.popup != NULL;
}

static int Closed(const char* how) {
    printf("pop-up closed by %s: %s\n", how, g_host.popup ? "no" : "yes");
    return !g_host.popup && !KZGetNextPopEnv(NULL);
}

static int Session(void) {
    Handle* target = Find(g_host.env, "target");
    KZSize size = {0, 0};
    KZPoint corner;
    int ok = 1, opened = 0, sizes;
    if (!target) {
        fprintf(stderr, "the layout has no element named target\n");
        return 0;
    }
    Pump(); /* the first paint, and with it the first idle pass */
    printf("painted %d boxes, %d idle tick(s)\n", g_boxesDrawn, g_host.ticks);

    /* A bigger window: WM_SIZE refits the layout to it, and the button grows with it. */
    sizes = g_host.sizes;
    ResizeClient(g_host.window, 400, 200);
    Pump();
    KZInterface(target, FAM_ELEM, ELEM_GET_SIZE, 0, (KZWord)&size);
    printf("resized to 400x200: the button is %dx%d\n", (int)size.cx, (int)size.cy);
    ok = ok && g_host.sizes == sizes + 1 && size.cx == 120 && size.cy == 60;

    /* Opened by a click, closed by its own button. */
    if (OpenByClick(target)) {
        Handle* close = Find(g_host.popup, "close");
        ++opened;
        printf("pop-up painted %d time(s)\n", g_popupPaints);
        if (close) Click(g_host.popupWindow, close);
        ok = Closed("its Close button") && ok;
    }
    /* The three ways users close a pop-up besides its own button. A press elsewhere in the
     * window (a corner the layout leaves empty): */
    corner.x = 395;
    corner.y = 195;
    if (OpenByClick(target)) {
        ++opened;
        Mouse(g_host.window, KZ_WM_LBUTTONDOWN, corner.x, corner.y);
        Mouse(g_host.window, KZ_WM_LBUTTONUP, corner.x, corner.y);
        Pump();
        ok = Closed("a press outside it") && ok;
    }
    /* Another program taking over: the close comes at once, with no input after it. */
    if (OpenByClick(target)) {
        ++opened;
        AnotherProgramTakesOver();
        Pump();
        ok = Closed("its deactivation") && ok;
    }
    /* Its window closed by the system (Alt+F4 answers with WM_CLOSE): */
    if (OpenByClick(target)) {
        ++opened;
        Send(g_host.popupWindow, KZ_WM_CLOSE, 0, 0);
        Pump();
        ok = Closed("its window closed") && ok;
    }
    /* A double click on the button: its second press is WM_LBUTTONDBLCLK, which leaves open
     * the pop-up the first click opened. */
    {
        KZPoint p = Centre(target);
        Click(g_host.window, target);
        Mouse(g_host.window, KZ_WM_LBUTTONDBLCLK, p.x, p.y);
        Mouse(g_host.window, KZ_WM_LBUTTONUP, p.x, p.y);
        Pump();
        printf("a double click leaves the pop-up open: %s\n", g_host.popup ? "yes" : "no");
        ok = ok && g_host.popup;
        if (g_host.popup) {
            ++opened;
            Click(g_host.popupWindow, Find(g_host.popup, "close"));
        }
        ok = ok && !g_host.popup;
    }
    /* The hover ends when the pointer leaves the window. */
    {
        KZPoint p = Centre(target);
        uint32_t hovered, after;
        Mouse(g_host.window, KZ_WM_MOUSEMOVE, p.x, p.y);
        Pump();
        hovered = (uint32_t)KZInterface(target, FAM_ELEM, ELEM_GET_FLAGS, 0, 0) & EF_HOVER;
        PointerLeaves(g_host.window);
        Pump();
        after = (uint32_t)KZInterface(target, FAM_ELEM, ELEM_GET_FLAGS, 0, 0) & EF_HOVER;
        printf("hovered, then left: %s\n", hovered && !after ? "yes" : "no");
        ok = ok && hovered && !after;
    }
    /* The host's own timer ticks steadily. */
    StartTimer(g_host.window);
    Wait(200);
    StopTimer(g_host.window);
    printf("host timer ticked %s\n", g_host.timerTicks >= 2 ? "steadily" : "too little");
    ok = ok && g_host.timerTicks >= 2;

    return ok && g_boxesDrawn > 0 && g_host.ticks == 1 && g_host.clicks == 5 &&
           g_popupPaints > 0 && opened == 5 && g_host.popupsOpened == 5 &&
           g_host.popupsClosed == 5 && !g_host.popup;
}

/* LAYOUT, wide: on Windows from the wide command line (argv holds it in the ANSI code page,
 * which cannot spell every folder name), elsewhere from argv's UTF-8. */
static int TakeLayoutPath(char** argv) {
#ifdef _WIN32
    int count = 0, ok;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    (void)argv;
    ok = wide && count >= 2 && wcslen(wide[1]) < PATH_CHARS;
    if (ok) wcscpy(g_host.base, wide[1]);
    LocalFree(wide);
    return ok;
#else
    return KZWidenText(g_host.base, PATH_CHARS, argv[1]) != NULL;
#endif
}

int main(int argc, char** argv) {
    static const CallbackBinding bindings[] = {{"target", OnTarget, 0}};
    KZSize client = {0, 0};
    Handle* root;
    int ok = 1;
    if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "--interactive") != 0) ||
        !TakeLayoutPath(argv)) {
        fprintf(stderr,
                "usage: consumer LAYOUT [--interactive]  (LAYOUT: the path without .kzd)\n");
        return 2;
    }
#ifdef _WIN32
    g_host.interactive = argc == 3;
#else
    if (argc == 3) {
        fprintf(stderr,
                "consumer: --interactive needs Windows; the headless platform has no screen\n");
        return 2;
    }
#endif

    /* Each line as it happens, also into a pipe or a file (a script watching a window used by
     * hand reads them as they come). */
    setvbuf(stdout, NULL, _IONBF, 0);
    if (!VersionMatches()) {
        fprintf(stderr, "kzui.dll does not carry the version the package says\n");
        return 1;
    }

    KZInit();
    if (!RegisterHostClasses()) {
        fprintf(stderr, "the host's classes could not be registered\n");
        KZUninit();
        return 1;
    }
    g_host.window = OpenWindow(200, 100);
    g_host.env = KZCreateEnv(g_host.window, g_host.base); /* LAYOUT.kzd; its canvas: LAYOUT.kzi */
    if (!g_host.env) {
        fprintf(stderr, "%s.kzd does not load\n", argv[1]);
        DestroyHostWindow(g_host.window);
        KZUninit();
        return 1;
    }
    root = (Handle*)KZInterface(g_host.env, FAM_BASE, ENV_ROOT, 0, 0);
    KZInterface(root, FAM_CATA, CATA_BIND_CALLBACKS, 1, (KZWord)bindings);
    KZInterface(Find(g_host.env, "target"), FAM_ELEM, ELEM_TIMER_ON, 0, 0); /* idle ticks */
    ClientSize(g_host.window, &client);
    Send(g_host.window, KZ_WM_SIZE, 0,
         (intptr_t)(((uint32_t)client.cy << 16) | (uint32_t)client.cx));

#ifdef _WIN32
    if (g_host.interactive) {
        MSG msg;
        /* Nothing after DispatchMessageW: the callbacks' wishes come as HOST_RUN_PENDING. */
        while (GetMessageW(&msg, NULL, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        KZUninit();
        return 0;
    }
#endif
    ok = Session();

    /* Teardown: the pop-up, the environment (while its window exists), the window, the
     * library. The classes go with the last KZUninit. */
    if (g_host.popup) ClosePopup();
    KZRelease(g_host.env);
    g_host.env = NULL;
    DestroyHostWindow(g_host.window);
    KZUninit();
#ifndef _WIN32
    KZHReset(); /* the kit's own memory too: nothing of the library or the kit remains */
#endif
    if (!ok) fprintf(stderr, "consumer: the session did not do what it should\n");
    return ok ? 0 : 1;
}
