/* A complete kzui host in C99: a canvas and a button class of its own, a layout loaded into a
 * window, the root shown, enabled and fitted, a click routed to a button, painting, an idle
 * tick, a pop-up filled from a layout of its own, and a clean teardown.
 *
 *   consumer LAYOUT                 runs the session below and prints what happened; exit 0
 *                                   when every step did what it should ("clicked target")
 *   consumer LAYOUT --interactive   Windows: the same window to use by hand
 *
 * LAYOUT is the layout's base path, without ".kzd" (docs/examples/button): the host loads
 * LAYOUT.kzd, its canvas reads the colours in LAYOUT.kzi, and the pop-up is LAYOUT_popup.kzd.
 * Built on Linux it runs on the headless platform (kzui/headless.h), which has no pixels: the
 * canvas then counts what it would draw. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <kzui/kzui.h>
#ifndef _WIN32
#include <kzui/headless.h>
#endif

/* The host's own type ids. Four characters, as a layout writes them: "butn { ... }". */
#define TYPE_BUTTON KZ_FOURCC('b', 'u', 't', 'n')
#define TYPE_BOX \
    KZ_FOURCC('x', 'b', 'o', 'x') /* the drawable a button attaches; never in a layout */

/* What a button sends its callback (through ELEM_CALL) when it is clicked. */
#define BUTTON_CLICKED 3001

#define PATH_CHARS 256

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
    char base[PATH_CHARS];
    KZWindow window;
    Handle* env;   /* one reference */
    Handle* popup; /* one reference; null while no pop-up is open */
    KZWindow popupWindow;
    int interactive;
    int wantPopup, wantClose;
    int clicks, ticks, popupsOpened, popupsClosed;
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
    if (message == WM_DESTROY && g_host.interactive) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

static KZWindow OpenWindow(int width, int height) {
    WNDCLASSW wc;
    RECT frame = {0, 0, 0, 0};
    DWORD style = g_host.interactive ? WS_OVERLAPPEDWINDOW | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    frame.right = width;
    frame.bottom = height;
    memset(&wc, 0, sizeof(wc));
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
static KZWord HostMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    UiMessage msg;
    UiEvent* event = NULL;
    int32_t kind;
    (void)wParam;
    if (message == KZ_WM_SIZE && window == g_host.window && g_host.env) {
        ShowAndFit(g_host.env, (int32_t)(lParam & 0xFFFF), (int32_t)((lParam >> 16) & 0xFFFF));
        return 0;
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
        if (!g_host.popup) g_host.wantPopup = 1;
    } else if (a == EV_IDLE) {
        ++g_host.ticks;
        KZInterface(element, FAM_ELEM, ELEM_TIMER_OFF, 0, 0); /* one tick is enough here */
    } else if ((uint32_t)a == EV_FORWARD_BASE + EV_ACTIVATE) {
        /* A deactivation: b is the window being activated (0: another application). The owner
         * of the open pop-up hears it too; a window other than the pop-up's closes it. */
        if (g_host.popup && (KZWindow)b != g_host.popupWindow) g_host.wantClose = 1;
    }
    return 0;
}

static KZWord KZ_CALL OnClose(Handle* element, KZWord a, KZWord b, KZWord userData) {
    (void)element;
    (void)b;
    (void)userData;
    if (a == BUTTON_CLICKED) g_host.wantClose = 1;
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
    char path[PATH_CHARS];
    KZWChar wide[PATH_CHARS];
    /* Below the owner, in the client coordinates of the owner's window. */
    KZInterface(owner, FAM_ELEM, ELEM_GET_ABS_POS, 0, (KZWord)&at);
    KZInterface(owner, FAM_ELEM, ELEM_GET_SIZE, 0, (KZWord)&ownerSize);
    at.y += ownerSize.cy;
    if (snprintf(path, sizeof(path), "%s_popup.kzd", g_host.base) >= (int)sizeof(path) ||
        !KZWidenText(wide, PATH_CHARS, path))
        return 0;
    g_host.popup = KZCreatePopEnv(owner, &at, &size, &slot);
    if (!g_host.popup) return 0;
    g_host.popupWindow = slot;
    if (!FillFromLayout(g_host.popup, wide)) {
        fprintf(stderr, "%s does not load into the pop-up\n", path);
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

/* What the callbacks asked for. */
static void RunPending(void) {
    if (g_host.wantPopup) {
        g_host.wantPopup = 0;
        if (!g_host.popup && g_host.env) OpenPopup(Find(g_host.env, "target"));
    }
    if (g_host.wantClose) {
        g_host.wantClose = 0;
        if (g_host.popup) ClosePopup();
    }
}

static void Settle(void) {
    int round;
    for (round = 0; round < 8; ++round) {
        Pump();
        if (!g_host.wantPopup && !g_host.wantClose) break;
        RunPending();
    }
}

static void Click(KZWindow window, Handle* element) {
    KZPoint p = Centre(element);
    Mouse(window, KZ_WM_MOUSEMOVE, p.x, p.y);
    Settle();
    Mouse(window, KZ_WM_LBUTTONDOWN, p.x, p.y);
    Settle();
    Mouse(window, KZ_WM_LBUTTONUP, p.x, p.y);
    Settle();
}

/* ---- the session ----------------------------------------------------------------------- */
static int Session(void) {
    Handle* target = Find(g_host.env, "target");
    if (!target) {
        fprintf(stderr, "the layout has no element named target\n");
        return 0;
    }
    Settle(); /* the first paint, and with it the first idle pass */
    printf("painted %d boxes, %d idle tick(s)\n", g_boxesDrawn, g_host.ticks);
    Click(g_host.window, target); /* prints "clicked target" and opens the pop-up */
    if (g_host.popup) {
        Handle* close = Find(g_host.popup, "close");
        printf("pop-up painted %d time(s)\n", g_popupPaints);
        if (close) Click(g_host.popupWindow, close);
    }
    return g_boxesDrawn > 0 && g_host.ticks == 1 && g_host.clicks == 1 && g_popupPaints > 0 &&
           g_host.popupsOpened == 1 && g_host.popupsClosed == 1 && !g_host.popup;
}

int main(int argc, char** argv) {
    static const CallbackBinding bindings[] = {{"target", OnTarget, 0}};
    KZWChar base[PATH_CHARS];
    KZSize client = {0, 0};
    Handle* root;
    int ok = 1;
    if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "--interactive") != 0) ||
        !KZWidenText(base, PATH_CHARS, argv[1]) || strlen(argv[1]) >= sizeof(g_host.base)) {
        fprintf(stderr,
                "usage: consumer LAYOUT [--interactive]  (LAYOUT: the path without .kzd)\n");
        return 2;
    }
    strcpy(g_host.base, argv[1]);
#ifdef _WIN32
    g_host.interactive = argc == 3;
#else
    if (argc == 3) {
        fprintf(stderr,
                "consumer: --interactive needs Windows; the headless platform has no screen\n");
        return 2;
    }
#endif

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
    g_host.env = KZCreateEnv(g_host.window, base); /* LAYOUT.kzd; the canvas hears LAYOUT.kzi */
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
        while (GetMessageW(&msg, NULL, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            RunPending();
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
    if (!ok) fprintf(stderr, "consumer: the session did not do what it should\n");
    return ok ? 0 : 1;
}
