/* kzwidgets: the widget library beside the core. A canvas that draws with the platform's own
 * services (GDI on Windows, Cairo and Pango on Linux), widget classes for layouts, the ".kzi"
 * look file, and a window helper that makes and runs a window for a layout. It uses the core
 * only through kzui.h, as any host does: every core call stays available beside it.
 *
 * Ownership follows the core's rules: a call that creates (KZWCreateWindow, KZWCreatePicture,
 * KZWLoad) answers something the caller destroys or releases; handles answered by queries
 * (KZWFind, KZWFrameEnvironment) are borrowed. Text is UTF-8 unless a parameter says wide.
 * Everything runs on the thread that owns the windows, as the core does. */
/* clang-format off: the declaration tables of this header are aligned by hand. */
#ifndef KZUI_WIDGETS_H
#define KZUI_WIDGETS_H

#include "kzui/kzui.h"

#ifdef _WIN32
/* The DLL exports through its .def file; a host importing it may define KZWIDGETS_DLLIMPORT. */
#if defined(KZWIDGETS_DLLIMPORT)
#define KZW_API __declspec(dllimport)
#else
#define KZW_API
#endif
#else
#define KZW_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- widget classes: their layout tags (the type ids' bytes) ---- */
#define KZW_TYPE_PANEL    KZ_FOURCC('p', 'a', 'n', 'l') /* a filled, framed box */
#define KZW_TYPE_LABEL    KZ_FOURCC('l', 'a', 'b', 'l') /* a line of text */
#define KZW_TYPE_BUTTON   KZ_FOURCC('b', 'u', 't', 'n') /* a push button */
#define KZW_TYPE_CHECKBOX KZ_FOURCC('c', 'h', 'k', 'b') /* a check box */
#define KZW_TYPE_LIST     KZ_FOURCC('l', 'i', 's', 't') /* a catalog of rows that scrolls */
#define KZW_TYPE_PROGRESS KZ_FOURCC('p', 'r', 'o', 'g') /* a bar filled to its value */
#define KZW_TYPE_SLIDER   KZ_FOURCC('s', 'l', 'd', 'r') /* a thumb dragged along a track */
#define KZW_TYPE_RADIOGROUP KZ_FOURCC('r', 'g', 'r', 'p') /* a catalog: one of its radios */
#define KZW_TYPE_RADIO    KZ_FOURCC('r', 'd', 'i', 'o') /* one choice of a radio group */
#define KZW_TYPE_IMAGE    KZ_FOURCC('i', 'm', 'a', 'g') /* a BMP picture, scaled to fit */
#define KZW_TYPE_ROWS     KZ_FOURCC('r', 'o', 'w', 's') /* rows of the host's data */
#define KZW_TYPE_DROPDOWN KZ_FOURCC('d', 'r', 'o', 'p') /* one of its items, from a list */
#define KZW_TYPE_SCROLLBAR KZ_FOURCC('s', 'b', 'a', 'r') /* a thumb over a range, for a list */
#define KZW_TYPE_TEXTFIELD KZ_FOURCC('e', 'd', 'i', 't') /* a single line of text to edit */
#define KZW_TYPE_SCROLLPANEL KZ_FOURCC('s', 'c', 'r', 'l') /* a catalog whose children scroll */
/* The objects widgets attach for the canvas to draw; never named in a layout. */
#define KZW_TYPE_DRAWABLE KZ_FOURCC('k', 'z', 'w', 'd')
/* The looks of one ".kzi" file, shared by the canvas and the drawables of an environment. */
#define KZW_TYPE_LOOK     KZ_FOURCC('k', 'z', 'w', 'l')

/* ---- what widgets tell their callbacks (the event argument) ---- */
#define KZW_CLICKED 2001 /* a button was pressed and released over it; value 0 */
#define KZW_TOGGLED 2002 /* a check box changed; value the new state, 0 or 1 */
#define KZW_SCROLLED 2003 /* a list or rows scrolled (value: the first row shown), or a scroll
                         * panel (value: its offset) */
#define KZW_CHANGED 2004 /* a slider's, radio group's, drop-down's or scroll bar's value changed
                       * (value: it), or the user changed a text field's text (value: its length
                       * in characters) */
#define KZW_SELECTED 2005 /* a row was clicked; value the row (KZWIsRowSelected tells its state) */

/* The keyboard role of a button (its "role" key: none, default, cancel): the button that
 * Enter and Escape will press. */
#define KZW_ROLE_NONE    0
#define KZW_ROLE_DEFAULT 1
#define KZW_ROLE_CANCEL  2

/* Text alignment of a label (its "align" key: left, centre, right). */
#define KZW_ALIGN_LEFT   0
#define KZW_ALIGN_CENTRE 1
#define KZW_ALIGN_RIGHT  2

typedef struct KZWFrame KZWFrame;     /* a window made by KZWCreateWindow */
typedef struct KZWPicture KZWPicture; /* an off-screen picture a canvas paints into */

/* The host's text of one row of a rows widget: copies at most capacity bytes (terminator
 * included) of row's UTF-8 text to out and answers 1; 0 for no text. */
typedef int32_t (KZ_CALL *KZWRowText)(Handle* rows, int32_t row, char* out, int32_t capacity,
                                      void* user);
/* A widget's callback: event is one of KZW_CLICKED... above; user is what KZWSetCallback was
 * given. The widget is held for the call: the callback may release the whole tree. */
typedef void (KZ_CALL *KZWCallback)(Handle* widget, int32_t event, int32_t value, void* user);
/* Told every notification a widget receives ("enter", "left down", "clicked", "ticked 1", ...;
 * mouse moves are left out), for logs and tests. */
typedef void (KZ_CALL *KZWTraceHook)(Handle* widget, const char* what, void* user);

/* Sees every key message (WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP,
 * WM_SYSCHAR) that the focused widget and its containers left alone, before the window's own
 * keys (Tab, Enter, Escape, access keys); focus is the focused element (borrowed) or null.
 * Nonzero: the key was the host's, and goes no further. */
typedef int32_t (KZ_CALL *KZWKeyHook)(Handle* focus, uint32_t message, uintptr_t wParam,
                                      intptr_t lParam, void* user);

/* A widget class as layouts name it: its tag, whether it is a catalog (its block holds
 * children), and its own keys (those it reads before or beside the element's). */
typedef struct KZWClassInfo {
    KZTypeId tag;
    int32_t catalog;
    int32_t keyCount;
    const char* const* keys; /* the library's, for as long as it is initialised */
} KZWClassInfo;

/* ---- the library's lifetime ---- */
/* KZInit, then the canvas, the drawable, the look and every widget class. Counted like
 * KZInit; answers 1, or 0 (nothing left registered) when a class could not be registered,
 * for instance because the host registered a canvas of its own. */
KZW_API int32_t     KZ_CALL KZWInit(void);
KZW_API void        KZ_CALL KZWUninit(void);
/* Frees what the drawing services keep for the process (font caches). For programs to call
 * once, after their last picture and KZWUninit, so that leak checkers see only real leaks.
 * On Linux it waits (a second at most) for Pango's font thread to let its fonts go, then lets
 * fontconfig's caches go; Cairo's stay reachable from its own statics. */
KZW_API void        KZ_CALL KZWReleaseDrawingCaches(void);
/* The last failure of a call of this library, as one line of text ("" when none); the
 * library's own buffer, valid until the next call that fails. */
KZW_API const char* KZ_CALL KZWLastError(void);
KZW_API int32_t     KZ_CALL KZWClassCount(void);
KZW_API int32_t     KZ_CALL KZWClassAt(int32_t index, KZWClassInfo* out); /* 0 out of range */

/* ---- looks ---- */
/* Reads a ".kzi" file as the canvas does. Answers 1 when it reads; 0 otherwise, with
 * "FILE:LINE:COL: what" in error (capacity bytes with the terminator; may be null) and in
 * KZWLastError. A file that does not exist answers 0 as well: the caller decides whether the
 * built-in looks are wanted (KZWLoad takes them for a layout without a look file). */
KZW_API int32_t     KZ_CALL KZWCheckLook(const KZWChar* path, char* error, int32_t capacity);
/* The colour that the looks of environment give a setting ("button-hover", "background"...)
 * as 0xRRGGBB in *rgb. 0 for an unknown name or an environment without the library's canvas. */
KZW_API int32_t     KZ_CALL KZWLookColour(Handle* environment, const char* name, uint32_t* rgb);

/* ---- loading into a window of the host's ---- */
/* KZCreateEnv(window, base) where base is the layout's path without ".kzd"; the ".kzi" beside
 * it must read when it exists (none: the built-in looks). One reference, or null with the
 * reason in KZWLastError ("FILE:LINE:COL: ..." for a look file that does not read). */
KZW_API Handle*     KZ_CALL KZWLoad(KZWindow window, const KZWChar* base);
/* Shows and enables the root where its layout left it waiting for a container (1), then fits
 * it to width x height: what a window does after loading and on every resize. The looks take
 * the factor of the window's DPI first (KZWGetWindowDpi). */
KZW_API void        KZ_CALL KZWFitRoot(Handle* environment, int32_t width, int32_t height);
/* The window helper's work for a window of the host's that shows library environments: the
 * three calls of the core, the wheel (the list, rows or scroll panel under the pointer
 * scroll), hover ended
 * when the pointer leaves, drop-down lists closed (a press elsewhere, a deactivation, Escape),
 * WM_DPICHANGED (the window moved to the rectangle the system suggests). The host fits its
 * environments on WM_SIZE itself (KZWFitRoot). Answers what the window procedure should
 * answer; *handled is set to 0 when the host's default procedure should still see the message
 * (handled may be null). */
KZW_API KZWord      KZ_CALL KZWWindowMessage(KZWindow window, uint32_t message, uintptr_t wParam,
                                             intptr_t lParam, int32_t* handled);

/* ---- DPI ---- */
/* The DPI the library draws window's environments at: the one KZWSetWindowDpi gave it, else
 * its monitor's (on Windows per monitor for a per-monitor aware window, else the system's; the
 * kit's window DPI on the headless platform). 96 is the factor 1: fonts, frame widths and
 * spacing of the looks are drawn at DPI / 96, and a frame opens at its size times that. 0 for
 * no window. */
KZW_API uint32_t    KZ_CALL KZWGetWindowDpi(KZWindow window);
/* Draws window at dpi (24 to 1536) in place of its monitor's; 0 returns it to the monitor's.
 * When that changes the DPI, the window is sent WM_DPICHANGED with its rectangle scaled, as a
 * move to another monitor sends it. Kept until the window's WM_DESTROY reaches the library
 * (KZWWindowMessage, a frame) or the library ends. 0 for no window or a DPI out of range. */
KZW_API int32_t     KZ_CALL KZWSetWindowDpi(KZWindow window, uint32_t dpi);

/* ---- the window helper ---- */
/* A top-level window whose client area is width x height at 96 DPI, times its monitor's
 * factor (KZWGetWindowDpi / 96: 1.5 times as large at 144 DPI), titled title (may be null),
 * showing the layout at path (wide; ".kzd" may be left out) with the looks of the ".kzi" beside it.
 * Null with the reason in KZWLastError. Destroy it with KZWDestroyWindow, also after the
 * user closed its window. */
KZW_API KZWFrame*   KZ_CALL KZWCreateWindow(const KZWChar* path, const KZWChar* title,
                                            int32_t width, int32_t height);
KZW_API void        KZ_CALL KZWDestroyWindow(KZWFrame* frame);
/* Asks the frame's window to close, as its close box does, once the message being handled is
 * done: safe from inside a callback (an OK button's). 0 when the window is gone already. */
KZW_API int32_t     KZ_CALL KZWCloseWindow(KZWFrame* frame);
/* Runs the message loop until no frame has a window left; answers 0. The headless platform
 * has no user: it delivers what is waiting and returns. */
KZW_API int32_t     KZ_CALL KZWRun(void);
KZW_API Handle*     KZ_CALL KZWFrameEnvironment(KZWFrame* frame); /* null once closed */
KZW_API KZWindow    KZ_CALL KZWFrameWindow(KZWFrame* frame);      /* null once closed */
/* The element of that name anywhere in the frame's tree (borrowed), or null. */
KZW_API Handle*     KZ_CALL KZWFind(KZWFrame* frame, const char* name);
/* The frame's picture: what its window shows, kept between paints (double buffering). */
KZW_API KZWPicture* KZ_CALL KZWFramePicture(KZWFrame* frame);

/* ---- pop-ups ---- */
/* Opens a pop-up of owner (an element of a shown environment) at pos (window coordinates of
 * owner's window), size pixels, showing the children of the layout at base (wide, without
 * ".kzd"; its first entry a catalog) with the looks of owner's environment. Answers the
 * pop-up environment (one reference: releasing it closes the pop-up) and its window in
 * *window (may be null), or null with the reason in KZWLastError. */
KZW_API Handle*     KZ_CALL KZWOpenPopup(Handle* owner, const KZPoint* pos, const KZSize* size,
                                         const KZWChar* base, KZWindow* window);

/* ---- widgets ---- */
/* Text of a label, button or check box; a list's is empty. KZWGetText copies at most
 * capacity bytes with the terminator and answers the text's full length, -1 for no widget. */
KZW_API int32_t     KZ_CALL KZWSetText(Handle* widget, const char* utf8);
KZW_API int32_t     KZ_CALL KZWGetText(Handle* widget, char* out, int32_t capacity);
/* A check box's state (0 or 1); -1 from KZWGetChecked for anything else. */
KZW_API int32_t     KZ_CALL KZWSetChecked(Handle* widget, int32_t checked);
KZW_API int32_t     KZ_CALL KZWGetChecked(Handle* widget);
/* A widget's value: a check box's or radio button's state; a slider's or progress bar's
 * value (kept within its range); a radio group's chosen radio (-1: none) and a drop-down's
 * chosen item; a list's or rows widget's first row shown; a scroll panel's offset, in design
 * units scrolled away at its top (pixels at the factor 1), kept within 0 and the extent of its
 * children less its height. -1 where it has none. Setting a value tells no callback, except a
 * list's, rows widget's or scroll panel's KZW_SCROLLED. */
KZW_API int32_t     KZ_CALL KZWSetValue(Handle* widget, int32_t value);
KZW_API int32_t     KZ_CALL KZWGetValue(Handle* widget);
/* Enables (1) or disables (0) an element and what it contains; disabled widgets take no
 * input and draw with their disabled looks. */
KZW_API int32_t     KZ_CALL KZWSetEnabled(Handle* element, int32_t enabled);
KZW_API int32_t     KZ_CALL KZWGetEnabled(Handle* element);
/* The callback of one widget (null: none). The element callback of the core (ELEM_SET_CALLBACK,
 * CATA_BIND_CALLBACKS) is called as well, with a = the event and b = the value. */
KZW_API int32_t     KZ_CALL KZWSetCallback(Handle* widget, KZWCallback callback, void* user);
KZW_API void        KZ_CALL KZWSetTraceHook(KZWTraceHook hook, void* user);
/* A button's keyboard role (KZW_ROLE_*), -1 for anything else. */
KZW_API int32_t     KZ_CALL KZWGetRole(Handle* button);
/* The rows of a rows widget: count rows whose text text gives (it is asked for the rows in
 * view at each paint, never for the others); the selection is cleared. 0 when rows is not
 * a rows widget or memory runs out. */
KZW_API int32_t     KZ_CALL KZWSetRows(Handle* rows, int32_t count, KZWRowText text, void* user);
/* 1 when row is selected, 0 when not, -1 when rows is no rows widget or row is out of range. */
KZW_API int32_t     KZ_CALL KZWIsRowSelected(Handle* rows, int32_t row);
/* Selects (1) or clears (0) a row; a rows widget of one selection clears the others. */
KZW_API int32_t     KZ_CALL KZWSelectRow(Handle* rows, int32_t row, int32_t selected);
/* Scrolls a list by rows (positive: later rows come up); rows that leave its view are hidden.
 * A rows widget scrolls by rows too, a scroll panel by steps of its "step" key. 0 when list is
 * none of them. */
KZW_API int32_t     KZ_CALL KZWScrollList(Handle* list, int32_t rows);
/* The list that contains element (element itself included), borrowed, or null. */
KZW_API Handle*     KZ_CALL KZWListOf(Handle* element);

/* ---- the keyboard ---- */
/* The focus: the element in the core's focus slot. KZWSetFocus answers 0 (focus unchanged)
 * for an element that cannot hold it (not a button, check box, list or text field of the
 * library, or hidden, or disabled); null empties the slot and answers 1. */
KZW_API int32_t     KZ_CALL KZWSetFocus(Handle* widget);
KZW_API Handle*     KZ_CALL KZWGetFocus(void);                   /* borrowed, or null */
/* Moves the focus to the next (backward: the previous) widget of environment's Tab order,
 * wrapping, as Tab and Shift+Tab do. 0 when nothing there can hold the focus. */
KZW_API int32_t     KZ_CALL KZWMoveFocus(Handle* environment, int32_t backward);
/* Focuses the first widget of environment's Tab order; answers it (borrowed), or null. */
KZW_API Handle*     KZ_CALL KZWFocusFirst(Handle* environment);
/* A widget's place in the Tab order (its "tab" key): -1 out of the order (a click still
 * focuses it), 0 the layout's order, n > 0 before every widget of place 0, by place.
 * KZWGetTabOrder answers -2 for what cannot hold the focus. */
KZW_API int32_t     KZ_CALL KZWSetTabOrder(Handle* widget, int32_t place);
KZW_API int32_t     KZ_CALL KZWGetTabOrder(Handle* widget);
/* Gives a button a role, KZW_ROLE_* (KZWGetRole reads it); 0 for anything but a button. */
KZW_API int32_t     KZ_CALL KZWSetRole(Handle* button, int32_t role);
/* The host's key hook (null: none). */
KZW_API void        KZ_CALL KZWSetKeyHook(KZWKeyHook hook, void* user);

/* ---- text fields ---- */
/* KZWSetText and KZWGetText read and replace a field's text (UTF-8; the callback hears only
 * the user's changes). Positions are in UTF-16 units of the text, never inside a surrogate
 * pair (a position inside one moves to its start); -1 or past the end is the end. */
KZW_API int32_t     KZ_CALL KZWSetSelection(Handle* field, int32_t anchor, int32_t caret);
KZW_API int32_t     KZ_CALL KZWGetSelection(Handle* field, int32_t* anchor, int32_t* caret);
/* The most characters the user may type or paste (its "max" key); 0: no limit. */
KZW_API int32_t     KZ_CALL KZWSetMaxLength(Handle* field, int32_t characters);
/* Password mode (its "password" key): bullets are shown and nothing is copied or cut. */
KZW_API int32_t     KZ_CALL KZWSetPassword(Handle* field, int32_t on);

/* ---- accessibility ---- */
/* What assistive technology sees of an environment: its widgets in layout order, catalogs
 * (a radio group, a list, a catalog of the layout) holding theirs, a rows widget its host's
 * rows. Panels and elements of no widget class are left out; the root stands for the window.
 * On Windows the same tree answers WM_GETOBJECT (IAccessible); these calls let a host's tests
 * read it anywhere. Roles and states use the numbers of MSAA (ROLE_SYSTEM_*, STATE_SYSTEM_*). */
#define KZW_ACC_ROLE_MENUITEM    12
#define KZW_ACC_ROLE_GROUPING    20
#define KZW_ACC_ROLE_LIST        33
#define KZW_ACC_ROLE_LISTITEM    34
#define KZW_ACC_ROLE_GRAPHIC     40
#define KZW_ACC_ROLE_STATICTEXT  41
#define KZW_ACC_ROLE_TEXT        42 /* editable text */
#define KZW_ACC_ROLE_PUSHBUTTON  43
#define KZW_ACC_ROLE_CHECKBUTTON 44
#define KZW_ACC_ROLE_RADIOBUTTON 45
#define KZW_ACC_ROLE_COMBOBOX    46
#define KZW_ACC_ROLE_PROGRESSBAR 48
#define KZW_ACC_ROLE_SLIDER      51
#define KZW_ACC_ROLE_SCROLLBAR   3

#define KZW_ACC_UNAVAILABLE     0x00000001u /* disabled, or inside something disabled */
#define KZW_ACC_SELECTED        0x00000002u
#define KZW_ACC_FOCUSED         0x00000004u
#define KZW_ACC_PRESSED         0x00000008u
#define KZW_ACC_CHECKED         0x00000010u
#define KZW_ACC_DEFAULT         0x00000100u /* the button Enter presses */
#define KZW_ACC_EXPANDED        0x00000200u /* a drop-down whose list is open */
#define KZW_ACC_COLLAPSED       0x00000400u
#define KZW_ACC_INVISIBLE       0x00008000u /* hidden, or inside something hidden */
#define KZW_ACC_OFFSCREEN       0x00010000u /* a row of a rows widget scrolled out of view */
#define KZW_ACC_FOCUSABLE       0x00100000u
#define KZW_ACC_SELECTABLE      0x00200000u
#define KZW_ACC_MULTISELECTABLE 0x01000000u
#define KZW_ACC_PROTECTED       0x20000000u /* a password field: its value is never told */
#define KZW_ACC_HASPOPUP        0x40000000u

/* One object of the tree. The texts are UTF-8, cut at a character's end when longer than
 * their arrays. */
typedef struct KZWAccessibleInfo {
    Handle*  element;    /* borrowed: the widget or catalog, or the rows widget of a row */
    int32_t  row;        /* the host's row of a rows widget; -1 for an element */
    int32_t  parent;     /* KZWAccessibleTree: the index of the containing object, -1 for none
                          * (the window); KZWAccessibleOf: -1 */
    int32_t  childCount;
    int32_t  role;       /* KZW_ACC_ROLE_* */
    uint32_t state;      /* KZW_ACC_* */
    KZRect   location;   /* screen pixels */
    char     name[256];        /* the text shown (access-key "&" removed), else "description" */
    char     value[256];       /* a field's text, a slider's or progress bar's position... */
    char     description[256]; /* the "description" layout key */
    char     action[32];       /* the default action ("Press", "Check"...), "" for none */
    char     shortcut[32];     /* the access key as "Alt+S", "" for none */
} KZWAccessibleInfo;

/* The tree of environment in layout order, each object before what it contains: writes at
 * most capacity objects to out (may be null with capacity 0) and answers how many there are,
 * -1 for what is no environment. */
KZW_API int32_t     KZ_CALL KZWAccessibleTree(Handle* environment, KZWAccessibleInfo* out,
                                              int32_t capacity);
/* One object, without walking the tree: element with row -1, or a rows widget's row. 0 for
 * what the tree does not hold. */
KZW_API int32_t     KZ_CALL KZWAccessibleOf(Handle* element, int32_t row, KZWAccessibleInfo* out);
/* The object's index-th child (0 first) in *child and *childRow; 0 out of range. */
KZW_API int32_t     KZ_CALL KZWAccessibleChild(Handle* element, int32_t row, int32_t index,
                                               Handle** child, int32_t* childRow);
/* Performs the object's default action: a click through the window's own procedure at its
 * middle, as the mouse gives it (a rows widget's row is scrolled into view first). 0 when it
 * has none, is disabled or hidden, or its window is gone. */
KZW_API int32_t     KZ_CALL KZWAccessibleDoDefault(Handle* element, int32_t row);
/* The innermost object of environment at a screen point: 1 with *element and *row set, 0
 * where none is (the window itself). */
KZW_API int32_t     KZ_CALL KZWAccessibleHitTest(Handle* environment, int32_t screenX,
                                                 int32_t screenY, Handle** element, int32_t* row);

/* ---- pictures ---- */
/* An off-screen picture of width x height pixels, white. Null when it cannot be made. */
KZW_API KZWPicture* KZ_CALL KZWCreatePicture(int32_t width, int32_t height);
KZW_API void        KZ_CALL KZWDestroyPicture(KZWPicture* picture);
/* Makes the canvas paint window into picture (null unbinds): the window's paints draw into
 * the picture, which is then copied to the window in one step where the platform has pixels
 * of its own (Windows). Borrowed: unbind before destroying either. */
KZW_API int32_t     KZ_CALL KZWBindPicture(KZWindow window, KZWPicture* picture);
/* The picture bound to window (a frame's, a pop-up's, or one the host bound), or null. */
KZW_API KZWPicture* KZ_CALL KZWWindowPicture(KZWindow window);
/* Paints the whole of environment's tree into the picture now, as a paint of its window
 * would; answers 0 for a null picture or environment. */
KZW_API int32_t     KZ_CALL KZWPaintPicture(KZWPicture* picture, Handle* environment);
/* A pixel as 0xRRGGBB; 0 outside the picture. */
KZW_API uint32_t    KZ_CALL KZWPicturePixel(KZWPicture* picture, int32_t x, int32_t y);
KZW_API int32_t     KZ_CALL KZWPictureWidth(KZWPicture* picture);
KZW_API int32_t     KZ_CALL KZWPictureHeight(KZWPicture* picture);
/* Writes the picture, or its top-left width x height part (-1: all), as a file of the
 * platform's picture format (KZWPictureExtension: ".png" on Linux, ".bmp" on Windows). */
KZW_API int32_t     KZ_CALL KZWWritePicture(KZWPicture* picture, const char* utf8Path,
                                            int32_t width, int32_t height);
KZW_API const char* KZ_CALL KZWPictureExtension(void);

#ifdef __cplusplus
}
#endif

#endif /* KZUI_WIDGETS_H */
