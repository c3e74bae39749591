// The exported interface: the library's lifetime, looks, loading, the window helper's entry
// points, widget state and pictures. Each call checks what it is given and answers 0, -1 or
// null for what is not the library's, as the core does.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "accessible.h"
#include "canvas.h"
#include "dpi.h"
#include "drawable.h"
#include "keyboard.h"
#include "library.h"
#include "painter.h"
#include "platform/platform.h"
#include "text.h"
#include "widget.h"

namespace kzw {
namespace {

// Counts calls to KZWInit that have not been matched by KZWUninit. It becomes 1 only once the
// classes are registered, and the teardown runs when it falls back to 0.
int32_t g_initCount = 0;
// One fixed buffer holds the message, so the pointer from KZWLastError stays valid, but its text
// changes with the next failure. KZWLoad also empties it before creating an environment.
char g_lastError[1024] = "";
KZWTraceHook g_trace = nullptr;
void* g_traceUser = nullptr;

// A KZWPicture is a Picture behind an opaque pointer, with no wrapper between them, so the cast
// costs nothing and null stays null.
Picture* PictureOf(KZWPicture* picture) { return reinterpret_cast<Picture*>(picture); }

Handle* RootOf(Handle* environment) {
    return reinterpret_cast<Handle*>(KZInterface(environment, FAM_BASE, ENV_ROOT, 0, 0));
}

// The drawable that shows a widget's text, or null.
Handle* TextDrawable(WidgetData* d) {
    // The test of d is in the loop condition so that null widget data simply finds nothing.
    // KZWSetText relies on this, as it calls here before it checks d.
    for (int32_t i = 0; d && i < d->count; ++i) {
        DrawableData* dd = Drawable(d->drawables[i]);
        if (dd && (dd->shape == SHAPE_TEXT || dd->shape == SHAPE_SQUARE_TEXT))
            return d->drawables[i];
    }
    return nullptr;
}

// Kinds are told apart by address, which works as long as each kind function returns a reference
// to one lasting object, as LabelKind does with its static.
bool IsCheckBox(Handle* widget) { return KindOf(widget) == &CheckBoxKind(); }
bool IsRadio(Handle* widget) { return KindOf(widget) == &RadioKind(); }
bool IsList(Handle* widget) { return KindOf(widget) == &ListKind(); }
bool IsRows(Handle* widget) { return KindOf(widget) == &RowsKind(); }
bool IsRange(Handle* widget) {
    return KindOf(widget) == &SliderKind() || KindOf(widget) == &ProgressKind();
}

}  // namespace

void SetLastError(const std::string& text) {
    // The "%s" keeps a percent sign in a path or message from being read as a format. Text longer
    // than 1023 bytes is cut to leave room for the terminator.
    snprintf(g_lastError, sizeof(g_lastError), "%s", text.c_str());
}

void Trace(Handle* widget, const char* what) {
    if (g_trace) g_trace(widget, what, g_traceUser);
}

}  // namespace kzw

using namespace kzw;

extern "C" {

KZW_API int32_t KZ_CALL KZWInit(void) {
    // A nested call only raises the count, so each successful call needs its own KZWUninit.
    if (g_initCount > 0) {
        ++g_initCount;
        return 1;
    }
    KZInit();  // answers 1 when it was started already, 0 when this call started it
    if (!RegisterClasses()) {
        SetLastError("KZWInit: the library's classes could not be registered (a canvas or a "
                     "widget class of the same type id is registered already)");
        // Undoes the KZInit above. The count is still 0, so the caller owes no KZWUninit and a
        // later KZWInit starts from the beginning.
        KZUninit();
        return 0;
    }
    g_initCount = 1;
    return 1;
}

KZW_API void KZ_CALL KZWUninit(void) {
    // The test for 0 comes first so that an unmatched call cannot drive the count negative. From 2
    // the count drops to 1 and the call returns; from 1 it drops to 0 and the teardown goes on.
    if (g_initCount == 0 || --g_initCount > 0) return;
    // The teardown mirrors KZWInit in reverse: what the library remembers goes first, then its
    // classes, then the core that the classes are registered with.
    ForgetAccessibleObjects(nullptr);
    ForgetPopupPictures(true);
    ForgetWindowDpi(nullptr);
    ForgetAllFocusMemory();
    ResetFocusCues();
    UnregisterClasses();
    KZUninit();
}

KZW_API void KZ_CALL KZWReleaseDrawingCaches(void) { ReleaseDrawingCaches(); }

KZW_API const char* KZ_CALL KZWLastError(void) { return g_lastError; }

KZW_API int32_t KZ_CALL KZWClassCount(void) { return WidgetKindCount(); }

KZW_API int32_t KZ_CALL KZWClassAt(int32_t index, KZWClassInfo* out) {
    // A refused call leaves *out as it was, so callers must look at the answer before reading the
    // structure.
    if (!out || index < 0 || index >= WidgetKindCount()) return 0;
    const WidgetKind& kind = WidgetKindAt(index);
    out->tag = kind.type;
    out->catalog = kind.parent == TYPE_CATA;
    // The list holds the kind's own names followed by the keyboard's, and the same call writes
    // their number into keyCount.
    out->keys = ClassKeyNames(kind, &out->keyCount);
    return 1;
}

KZW_API int32_t KZ_CALL KZWCheckLook(const KZWChar* path, char* error, int32_t capacity) {
    std::string why;
    bool missing = false;
    // The look is read into a local that is dropped on return, so a check changes no look already
    // in use.
    Look look = DefaultLook();
    // Testing path first keeps ReadLook from being called with null; the reason for that case is
    // filled in below. The missing flag is not consulted here, whereas KZWLoad lets a missing look
    // file pass.
    const bool ok = path && ReadLook(path, &look, &why, &missing);
    if (!path) why = "KZWCheckLook: no path";
    if (!ok) SetLastError(why);
    // On success the caller's buffer receives an empty string, so it never keeps an old message,
    // while the text behind KZWLastError is left alone.
    if (error && capacity > 0) snprintf(error, static_cast<size_t>(capacity), "%s", ok ? "" : why.c_str());
    return ok ? 1 : 0;
}

KZW_API int32_t KZ_CALL KZWLookColour(Handle* environment, const char* name, uint32_t* rgb) {
    Handle* canvas = reinterpret_cast<Handle*>(KZInterface(environment, FAM_BASE, ENV_GET_CANVAS, 0, 0));
    const int32_t role = RoleByName(name);
    // Every check comes before the write, so *rgb is untouched when the answer is 0. The negative
    // role of an unknown name must be stopped here because role indexes the colours below.
    if (!rgb || role < 0 || !KZIsTypeOf(canvas, TYPE_CANVAS) || !LookOf(CanvasLook(canvas)))
        return 0;
    *rgb = CanvasLookOrDefault(canvas).colours[role].Rgb();
    return 1;
}

KZW_API Handle* KZ_CALL KZWLoad(KZWindow window, const KZWChar* base) {
    if (!base) {
        SetLastError("KZWLoad: no layout path");
        return nullptr;
    }
    // The look file first: one that does not read fails the load, with its place.
    const std::basic_string<KZWChar> looks = std::basic_string<KZWChar>(base) + Widen(".kzi");
    Look look = DefaultLook();
    std::string why;
    bool missing = false;
    // Only a look file that exists but does not read stops the load. The look read here serves as
    // a check and is not passed to KZCreateEnv.
    if (!ReadLook(looks.c_str(), &look, &why, &missing) && !missing) {
        SetLastError(why);
        return nullptr;
    }
    // A widget that fails the load (an image that is not one) leaves its reason here.
    g_lastError[0] = 0;
    Handle* env = KZCreateEnv(window, base);
    if (!env) {
        // The reason is copied out first because SetLastError writes into the same buffer. With
        // base "main" and the reason "bad image" the message becomes "main.kzd: the layout does
        // not load: bad image".
        const std::string why = g_lastError;
        SetLastError(Narrow(base) + ".kzd: the layout does not load" +
                     (why.empty() ? std::string(" (kzd check tells where)") : ": " + why));
    }
    SyncLookScale(env);
    return env;
}

KZW_API void KZ_CALL KZWFitRoot(Handle* environment, int32_t width, int32_t height) {
    Handle* root = RootOf(environment);
    if (!root) return;
    // The window may have moved to a monitor of another DPI since the last fit.
    SyncLookScale(environment);
    // A root left at 1 by its layout waits for a container it will never have: the window is
    // its container. A layout that says 0 keeps it hidden or disabled.
    if (KZInterface(root, FAM_ELEM, ELEM_GET_VISIBILITY, 0, 0) == TRI_SUPPRESSED)
        KZInterface(root, FAM_ELEM, ELEM_SHOW, 1, 0);
    if (KZInterface(root, FAM_ELEM, ELEM_GET_ENABLE, 0, 0) == TRI_SUPPRESSED)
        KZInterface(root, FAM_ELEM, ELEM_ENABLE, 1, 0);
    // The size travels as an address inside a KZWord, so this local has to outlive the call that
    // uses it.
    KZSize size = {width, height};
    KZInterface(root, FAM_ELEM, ELEM_FIT, 0, reinterpret_cast<KZWord>(&size));
    GeometryChanged();
}

KZW_API KZWord KZ_CALL KZWWindowMessage(KZWindow window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam, int32_t* handled) {
    // Gives WindowMessage somewhere to write when the caller passes null for handled.
    int32_t ignored = 0;
    return WindowMessage(window, message, wParam, lParam, handled ? handled : &ignored);
}

KZW_API uint32_t KZ_CALL KZWGetWindowDpi(KZWindow window) {
    return PlatIsWindow(window) ? WindowDpi(window) : 0;
}

KZW_API int32_t KZ_CALL KZWSetWindowDpi(KZWindow window, uint32_t dpi) {
    // A DPI of 0 is a valid request that returns the window to its monitor's DPI.
    if (!SetWindowDpiOverride(window, dpi)) {
        SetLastError("KZWSetWindowDpi: a window and a DPI from " + std::to_string(kLeastDpi) +
                     " to " + std::to_string(kMostDpi) + " (0: the monitor's) are needed");
        return 0;
    }
    return 1;
}

KZW_API KZWFrame* KZ_CALL KZWCreateWindow(const KZWChar* path, const KZWChar* title,
                                         int32_t width, int32_t height) {
    return CreateFrame(path, title, width, height);
}

KZW_API void KZ_CALL KZWDestroyWindow(KZWFrame* frame) { DestroyFrame(frame); }

KZW_API int32_t KZ_CALL KZWCloseWindow(KZWFrame* frame) {
    KZWindow window = FrameWindow(frame);
    if (!window) return 0;
    // The answer 1 means that the close message was handed over, not that the window is already
    // gone.
    PlatPost(window, KZ_WM_CLOSE);
    return 1;
}

KZW_API int32_t KZ_CALL KZWRun(void) {
    RunFrames();
    return 0;
}

KZW_API Handle* KZ_CALL KZWFrameEnvironment(KZWFrame* frame) { return FrameEnvironment(frame); }
KZW_API KZWindow KZ_CALL KZWFrameWindow(KZWFrame* frame) { return FrameWindow(frame); }

KZW_API Handle* KZ_CALL KZWFind(KZWFrame* frame, const char* name) {
    if (!name) return nullptr;
    return reinterpret_cast<Handle*>(KZInterface(RootOf(FrameEnvironment(frame)), FAM_CATA,
                                                 CATA_FIND, 1, reinterpret_cast<KZWord>(name)));
}

KZW_API KZWPicture* KZ_CALL KZWFramePicture(KZWFrame* frame) {
    return reinterpret_cast<KZWPicture*>(FramePicture(frame));
}

KZW_API Handle* KZ_CALL KZWOpenPopup(Handle* owner, const KZPoint* pos, const KZSize* size,
                                    const KZWChar* base, KZWindow* window) {
    return OpenPopup(owner, pos, size, base, window);
}

KZW_API int32_t KZ_CALL KZWSetText(Handle* widget, const char* utf8) {
    // Text fields come first because they keep their text in their own way, and because a reader
    // is told of a changed value here, where the other kinds report a changed name.
    if (IsTextField(widget)) {
        const int32_t set = FieldSetText(widget, utf8);
        if (set) AccessibleNotify(widget, -1, ACC_VALUE);
        return set;
    }
    WidgetData* d = WidgetOf(widget);
    Handle* drawable = TextDrawable(d);
    const WidgetKind* kind = KindOf(widget);
    // The widgets whose text is theirs to set (a drop-down's is its chosen item's).
    if (!d || (kind != &LabelKind() && kind != &ButtonKind() && kind != &CheckBoxKind() &&
               kind != &RadioKind()))
        return 0;
    // Stays null for both a null and an empty string, so either one clears the text.
    char* text = nullptr;
    if (utf8 && *utf8) {
        const size_t n = strlen(utf8) + 1;
        if (!(text = static_cast<char*>(malloc(n)))) return 0;
        memcpy(text, utf8, n);
    }
    // The drawable gets the text as shown, while d->text keeps the access-key marks for
    // AccessKeyOf: "&Save" is stored and "Save" is drawn. If the drawable refuses, the new copy is
    // freed and the widget keeps its old text.
    if (drawable && !SetDrawableText(drawable, text ? ShownText(text).c_str() : nullptr)) {
        free(text);
        return 0;
    }
    // The old text is released only after the new copy is made and accepted. That order also lets
    // utf8 point into the old text.
    free(d->text);
    d->text = text;
    Invalidate(widget);
    AccessibleNotify(widget, -1, ACC_NAME);
    return 1;
}

KZW_API int32_t KZ_CALL KZWGetText(Handle* widget, char* out, int32_t capacity) {
    if (IsTextField(widget)) return FieldGetText(widget, out, capacity);
    WidgetData* d = WidgetOf(widget);
    if (!d) return -1;
    // A drop-down shows its chosen item, so its text comes from there and not from d->text.
    const char* text = KindOf(widget) == &DropDownKind() ? DropDownChoice(widget) : d->text;
    if (!text) text = "";
    const size_t n = strlen(text);
    if (out && capacity > 0) {
        // One byte is kept back for the terminator: "Hello" with a capacity of 4 copies "Hel" and
        // still answers 5.
        const size_t keep = n < static_cast<size_t>(capacity) ? n : static_cast<size_t>(capacity) - 1;
        memcpy(out, text, keep);
        out[keep] = 0;
    }
    // Answers the full length in bytes even when the copy was cut, so a caller can pass a null out
    // to measure and then come back with a buffer of that length plus one.
    return static_cast<int32_t>(n);
}

KZW_API int32_t KZ_CALL KZWSetChecked(Handle* widget, int32_t checked) {
    if (IsRadio(widget)) {
        // Checking one radio can change others in its group, so the notification goes to the
        // group, or to the radio itself when it has none.
        Handle* group = RadioGroupOf(widget);
        const int32_t set = CheckRadio(widget, checked);
        if (set) AccessibleTold(group ? group : widget, KZW_CHANGED, 0);
        return set;
    }
    WidgetData* d = IsCheckBox(widget) ? WidgetOf(widget) : nullptr;
    if (!d) return 0;
    const int32_t before = d->checked;
    // Any non-zero value is stored as 1, so setting 5 on a checked box compares equal below and
    // sends no notification.
    d->checked = checked != 0;
    // Drawable 1 is the check mark. It is hidden or shown to match the state, so the two must
    // change together.
    if (DrawableData* mark = DrawableAt(d, 1)) mark->hidden = !d->checked;
    Invalidate(widget);
    if (before != d->checked) AccessibleNotify(widget, -1, ACC_STATE);
    return 1;
}

KZW_API int32_t KZ_CALL KZWGetChecked(Handle* widget) {
    WidgetData* d = IsCheckBox(widget) || IsRadio(widget) ? WidgetOf(widget) : nullptr;
    return d ? d->checked : -1;
}

KZW_API int32_t KZ_CALL KZWSetValue(Handle* widget, int32_t value) {
    WidgetData* d = WidgetOf(widget);
    if (!d) return 0;
    // KZWSetChecked sends its own notification, so this returns before the shared one at the end.
    if (IsCheckBox(widget) || IsRadio(widget)) return KZWSetChecked(widget, value);
    // ScrollList takes a step and not a position, so the current scroll is subtracted: value 12
    // with the list at 5 asks for 7 rows.
    if (IsList(widget) || IsRows(widget))
        return ScrollList(widget, static_cast<int32_t>(static_cast<int64_t>(value) - d->scroll));
    if (KindOf(widget) == &ScrollPanelKind()) return ScrollPanelTo(widget, value);
    // Stays 0 for a kind that has no settable value, such as a label, and then no notification is
    // sent.
    int32_t set = 0;
    if (IsRange(widget)) set = SetRangeValue(widget, d, value, false);
    else if (KindOf(widget) == &RadioGroupKind()) set = SelectRadio(widget, value, false);
    else if (KindOf(widget) == &DropDownKind()) set = SetDropDownValue(widget, value);
    else if (KindOf(widget) == &ScrollBarKind()) {
        // Clamps into the bar's range: with a minimum of 0 and a maximum of 10, 14 is stored as 10
        // and -3 as 0. Out-of-range input therefore still answers 1.
        d->value = value < d->minimum ? d->minimum : value > d->maximum ? d->maximum : value;
        Invalidate(widget);
        set = 1;
    }
    // What a reader hears of it: the value, or the radios' states.
    if (set) AccessibleTold(widget, KZW_CHANGED, value);
    return set;
}

KZW_API int32_t KZ_CALL KZWGetValue(Handle* widget) {
    WidgetData* d = WidgetOf(widget);
    if (!d) return -1;
    if (IsCheckBox(widget) || IsRadio(widget)) return d->checked;
    // For scrolling kinds the value is the scroll position, matching what KZWSetValue sets.
    if (IsList(widget) || IsRows(widget) || KindOf(widget) == &ScrollPanelKind()) return d->scroll;
    if (IsRange(widget) || KindOf(widget) == &RadioGroupKind() ||
        KindOf(widget) == &DropDownKind() || KindOf(widget) == &ScrollBarKind())
        return d->value;
    return -1;
}

KZW_API int32_t KZ_CALL KZWGetRole(Handle* button) {
    WidgetData* d = KindOf(button) == &ButtonKind() ? WidgetOf(button) : nullptr;
    return d ? d->role : -1;
}

KZW_API int32_t KZ_CALL KZWSetEnabled(Handle* element, int32_t enabled) {
    if (!KZIsTypeOf(element, TYPE_ELEM)) return 0;
    KZInterface(element, FAM_ELEM, ELEM_ENABLE, enabled ? 1 : 0, 0);
    return 1;
}

KZW_API int32_t KZ_CALL KZWGetEnabled(Handle* element) {
    if (!KZIsTypeOf(element, TYPE_ELEM)) return -1;
    return KZInterface(element, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) ? 1 : 0;
}

KZW_API int32_t KZ_CALL KZWSetCallback(Handle* widget, KZWCallback callback, void* user) {
    WidgetData* d = WidgetOf(widget);
    if (!d) return 0;
    // The callback and its user pointer are stored as a pair, replacing any earlier pair.
    d->callback = callback;
    d->user = user;
    return 1;
}

KZW_API void KZ_CALL KZWSetTraceHook(KZWTraceHook hook, void* user) {
    g_trace = hook;
    g_traceUser = user;
}

KZW_API int32_t KZ_CALL KZWScrollList(Handle* list, int32_t rows) { return ScrollList(list, rows); }

KZW_API Handle* KZ_CALL KZWListOf(Handle* element) {
    // Bounded by the deepest tree the core allows, against a parent chain that loops.
    Handle* h = element;
    // The walk starts at the element itself, so a list passed in is its own answer.
    for (int32_t depth = 0; h && depth <= CATA_MAX_DEPTH + 1; ++depth) {
        if (IsList(h) || IsRows(h)) return h;
        // Reset on each round, so a call that writes no parent ends the walk instead of repeating
        // the last one.
        Handle* parent = nullptr;
        KZInterface(h, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
        h = parent;
    }
    return nullptr;
}

KZW_API KZWPicture* KZ_CALL KZWCreatePicture(int32_t width, int32_t height) {
    // Both ways of failing end in null with one message: a failed allocation gives null at once,
    // and a picture that reports itself not ok is deleted. A picture that is returned belongs to
    // the caller, who frees it with KZWDestroyPicture.
    Picture* picture = new (std::nothrow) Picture(width, height);
    if (picture && !picture->ok()) {
        delete picture;
        picture = nullptr;
    }
    if (!picture) SetLastError("KZWCreatePicture: no picture of that size could be made");
    return reinterpret_cast<KZWPicture*>(picture);
}

KZW_API void KZ_CALL KZWDestroyPicture(KZWPicture* picture) { delete PictureOf(picture); }

KZW_API int32_t KZ_CALL KZWBindPicture(KZWindow window, KZWPicture* picture) {
    if (!window) return 0;
    BindWindowPicture(window, PictureOf(picture));
    return 1;
}

KZW_API KZWPicture* KZ_CALL KZWWindowPicture(KZWindow window) {
    return reinterpret_cast<KZWPicture*>(WindowPicture(window));
}

KZW_API int32_t KZ_CALL KZWPaintPicture(KZWPicture* picture, Handle* environment) {
    Picture* p = PictureOf(picture);
    if (!p || !environment) return 0;
    PaintContext context;
    // Zeroes the fields that are not set below, so that the paint reads no leftover stack
    // contents.
    memset(&context, 0, sizeof(context));
    context.rect = KZRect{0, 0, p->width(), p->height()};
    context.dc = p->dc();
    // Names the picture being painted for the length of the paint and is cleared right after it.
    // An early return added between the two calls would leave the pointer set after the picture
    // may have been destroyed.
    SetPaintingPicture(p);
    KZInterface(environment, FAM_BASE, ENV_PAINT_QUIET, reinterpret_cast<KZWord>(p->dc()),
                reinterpret_cast<KZWord>(&context));
    SetPaintingPicture(nullptr);
    return 1;
}

KZW_API uint32_t KZ_CALL KZWPicturePixel(KZWPicture* picture, int32_t x, int32_t y) {
    Picture* p = PictureOf(picture);
    return p ? p->Pixel(x, y).Rgb() : 0;
}

KZW_API int32_t KZ_CALL KZWPictureWidth(KZWPicture* picture) {
    return picture ? PictureOf(picture)->width() : 0;
}

KZW_API int32_t KZ_CALL KZWPictureHeight(KZWPicture* picture) {
    return picture ? PictureOf(picture)->height() : 0;
}

KZW_API int32_t KZ_CALL KZWWritePicture(KZWPicture* picture, const char* utf8Path, int32_t width,
                                        int32_t height) {
    Picture* p = PictureOf(picture);
    return p ? p->Write(utf8Path, width, height) : 0;
}

KZW_API const char* KZ_CALL KZWPictureExtension(void) { return Picture::Extension(); }

}  // extern "C"
