// The procedure every widget class shares: loading its own keys, listing its drawables,
// pressing and clicking with capture, and what it tells its callbacks. The kinds' own parts
// are in panel.cpp, label.cpp, button.cpp, checkbox.cpp and list.cpp.
#include "widget.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "canvas.h"
#include "accessible.h"
#include "keyboard.h"
#include "library.h"

namespace kzw {
namespace {

template <int K>
KZWord WidgetProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
template <int K>
KZWord WidgetInit(Handle* self);
template <int K>
KZWord WidgetFinish(Handle* self);
template <int K>
KZWord WidgetCopy(Handle* source, Handle* target);

#define KZW_WIDGET_DESC(K)                                                                   \
    ClassDesc {                                                                              \
        nullptr, 0, 0, 0, sizeof(WidgetData), WidgetInit<K>, WidgetFinish<K>, WidgetCopy<K>, \
            WidgetProc<K>, nullptr                                                           \
    }

constexpr int kKindCount = 15;
// ORDER: the template index K of each class is its place here and in Kinds().
ClassDesc g_descs[kKindCount] = {KZW_WIDGET_DESC(0), KZW_WIDGET_DESC(1), KZW_WIDGET_DESC(2),
                                 KZW_WIDGET_DESC(3), KZW_WIDGET_DESC(4), KZW_WIDGET_DESC(5),
                                 KZW_WIDGET_DESC(6), KZW_WIDGET_DESC(7), KZW_WIDGET_DESC(8),
                                 KZW_WIDGET_DESC(9), KZW_WIDGET_DESC(10), KZW_WIDGET_DESC(11),
                                 KZW_WIDGET_DESC(12), KZW_WIDGET_DESC(13),
                                 KZW_WIDGET_DESC(14)};

const WidgetKind* const* Kinds() {
    static const WidgetKind* const kinds[kKindCount] = {
        &PanelKind(),      &LabelKind(),     &ButtonKind(),     &CheckBoxKind(),
        &ListKind(),       &ProgressKind(),  &SliderKind(),     &RadioGroupKind(),
        &RadioKind(),      &ImageKind(),     &RowsKind(),       &DropDownKind(),
        &ScrollBarKind(), &TextFieldKind(), &ScrollPanelKind()};
    return kinds;
}

// A malloc'd copy of size bytes, or null (also for null or empty).
void* Duplicate(const void* bytes, size_t size) {
    if (!bytes || size == 0) return nullptr;
    void* copy = malloc(size);
    if (copy) memcpy(copy, bytes, size);
    return copy;
}

char* DuplicateText(const char* text) {
    return text ? static_cast<char*>(Duplicate(text, strlen(text) + 1)) : nullptr;
}

void FreeOwned(WidgetData* d) {
    free(d->text);
    free(d->selection);
    free(d->file);
    free(d->pixels);
    free(d->items);
    free(d->target);
    free(d->description);
    d->description = nullptr;
    d->text = d->file = d->items = d->target = nullptr;
    d->selection = nullptr;
    d->pixels = nullptr;
    d->itemsSize = d->itemCount = 0;
}

template <int K>
WidgetData* Data(Handle* self) {
    return static_cast<WidgetData*>(CKZGetObjDataC(&g_descs[K], self));
}

template <int K>
KZWord WidgetInit(Handle* self) {
    WidgetData* d = Data<K>(self);
    if (!d) return 0;
    memset(d, 0, sizeof(*d));
    d->step = 20;
    d->maximum = 100;
    d->value = kUnset;
    return 1;
}

void ReleaseDrawables(WidgetData* d) {
    const int32_t count = d->count;
    Handle* drawables[kMaxDrawables];
    memcpy(drawables, d->drawables, sizeof(drawables));
    d->count = 0;
    for (int32_t i = 0; i < count; ++i) {
        // A canvas may hold the drawable a little longer: it must not reach this widget.
        if (DrawableData* dd = Drawable(drawables[i])) dd->owner = nullptr;
        KZRelease(drawables[i]);
    }
}

template <int K>
KZWord WidgetFinish(Handle* self) {
    if (WidgetData* d = Data<K>(self)) {
        ReleaseDrawables(d);
        FreeOwned(d);
        Handle* popup = d->popup;
        d->popup = nullptr;
        if (popup) ForgetDropDown(self);
        KZRelease(popup);  // closes a drop-down's open list
        ForgetScrollBar(self);  // a scroll bar that follows a list
        ForgetScrollPanel(self);
        FreeFieldState(d);
    }
    return 1;
}

// A body duplicated for copy-on-write (source null) or a copy of a widget (source given)
// starts with the source's drawable handles and text pointer: the target takes copies of its
// own, so that nothing has two owners.
template <int K>
KZWord WidgetCopy(Handle* source, Handle* target) {
    WidgetData* d = Data<K>(target);
    if (!d) return 0;
    // What the heap holds is the body's: shared with the source's body until it is made
    // private, then copied (what memory does not allow is left out, never shared).
    if (!source) {
        d->text = DuplicateText(d->text);
        d->file = DuplicateText(d->file);
        d->target = DuplicateText(d->target);
        d->description = DuplicateText(d->description);
        d->selection = static_cast<uint8_t*>(Duplicate(d->selection, static_cast<size_t>(d->rows)));
        if (!d->selection) d->rows = 0;
        d->pixels = static_cast<uint32_t*>(
            Duplicate(d->pixels, sizeof(uint32_t) * static_cast<size_t>(d->pixelsWidth) *
                                     static_cast<size_t>(d->pixelsHeight)));
        if (!d->pixels) d->pixelsWidth = d->pixelsHeight = 0;
        d->items = static_cast<char*>(Duplicate(d->items, static_cast<size_t>(d->itemsSize)));
        if (!d->items) d->itemsSize = d->itemCount = 0;
        d->popup = nullptr;  // an open list belongs to the widget that opened it
    }
    if (!source) CopyFieldState(d);
    for (int32_t i = 0; i < d->count; ++i) {
        DrawableData* dd = Drawable(d->drawables[i]);
        if (dd && dd->owner == target) continue;  // made for this target already
        // A copy shares its body until it is made private: the owner is written to its own.
        Handle* copy = KZCopyObject(d->drawables[i]);
        CopyOnWrite(copy);
        DrawableData* cd = Drawable(copy);
        if (!cd) {
            KZRelease(copy);
            // Drop the rest: a widget without its drawables is not drawn, but never shares.
            d->count = i;
            return 1;
        }
        cd->owner = target;
        d->drawables[i] = copy;
    }
    return 1;
}

// Reads the value of an own key; answers 0 when it is malformed.
KZWord ReadOwnValue(Handle* reader, KZWord key, WidgetData* d) {
    int32_t value = 0;
    switch (key) {
        case KEY_TEXT: {
            // The reader's window bounds a string: 1024 bytes with the terminator.
            char text[1024];
            if (!KZInterface(reader, FAM_READER, READ_STRING, sizeof(text),
                             reinterpret_cast<KZWord>(text)))
                return 0;
            const size_t n = strlen(text) + 1;
            char* own = static_cast<char*>(malloc(n));
            if (!own) return 0;
            memcpy(own, text, n);
            free(d->text);
            d->text = own;
            return 1;
        }
        case KEY_TICK:
            if (!KZInterface(reader, FAM_READER, READ_INT, 0, reinterpret_cast<KZWord>(&value)))
                return 0;
            d->checked = value != 0;
            return 1;
        case KEY_STEP:
            if (!KZInterface(reader, FAM_READER, READ_INT, 0, reinterpret_cast<KZWord>(&value)))
                return 0;
            d->step = value < 1 ? 1 : value > 10000 ? 10000 : value;
            return 1;
        case KEY_ALIGN: {
            char word[16];
            if (!KZInterface(reader, FAM_READER, READ_STRING, sizeof(word),
                             reinterpret_cast<KZWord>(word)))
                return 0;
            if (strcmp(word, "left") == 0) d->align = KZW_ALIGN_LEFT;
            else if (strcmp(word, "centre") == 0 || strcmp(word, "center") == 0)
                d->align = KZW_ALIGN_CENTRE;
            else if (strcmp(word, "right") == 0) d->align = KZW_ALIGN_RIGHT;
            else return 0;
            return 1;
        }
        case KEY_VALUE:
        case KEY_MIN:
        case KEY_MAX:
        case KEY_MULTI:
        case KEY_PAGE:
            if (!KZInterface(reader, FAM_READER, READ_INT, 0, reinterpret_cast<KZWord>(&value)))
                return 0;
            if (key == KEY_VALUE) d->value = value;
            else if (key == KEY_MIN) d->minimum = value;
            else if (key == KEY_MAX) d->maximum = value;
            else if (key == KEY_PAGE) d->page = value < 1 ? 1 : value;
            else d->multi = value != 0;
            return 1;
        case KEY_ROLE: {
            char word[16];
            if (!KZInterface(reader, FAM_READER, READ_STRING, sizeof(word),
                             reinterpret_cast<KZWord>(word)))
                return 0;
            if (strcmp(word, "none") == 0) d->role = KZW_ROLE_NONE;
            else if (strcmp(word, "default") == 0) d->role = KZW_ROLE_DEFAULT;
            else if (strcmp(word, "cancel") == 0) d->role = KZW_ROLE_CANCEL;
            else return 0;
            return 1;
        }
        case KEY_FILE:
        case KEY_FOR:
        case KEY_ITEM: {
            char text[1024];
            if (!KZInterface(reader, FAM_READER, READ_STRING, sizeof(text),
                             reinterpret_cast<KZWord>(text)))
                return 0;
            if (key == KEY_FILE) return SetOwnedText(&d->file, text) ? 1 : 0;
            if (key == KEY_FOR) return SetOwnedText(&d->target, text) ? 1 : 0;
            // An item more: appended with its terminator.
            const size_t n = strlen(text) + 1;
            char* grown = static_cast<char*>(realloc(d->items, static_cast<size_t>(d->itemsSize) + n));
            if (!grown) return 0;
            memcpy(grown + d->itemsSize, text, n);
            d->items = grown;
            d->itemsSize += static_cast<int32_t>(n);
            ++d->itemCount;
            return 1;
        }
        default:
            return 0;
    }
}

template <int K>
KZWord Load(Handle* self, KZWord readerWord, KZWord contextWord) {
    WidgetData* d = Data<K>(self);
    if (!d) return 0;
    // A widget loaded twice starts afresh.
    ReleaseDrawables(d);
    FreeOwned(d);
    Handle* reader = reinterpret_cast<Handle*>(readerWord);
    const WidgetKind& kind = *Kinds()[K];
    bool elemRead = false;
    for (;;) {
        if (elemRead && KZInterface(reader, FAM_READER, READ_AT_END, 0, 0)) break;
        // The kind's keys and the keyboard's, in one table (keyboard.h).
        int32_t keyCount = 0;
        const KeyTableRow* keys = OwnKeyTable(kind, &keyCount);
        const KZWord key = KZInterface(reader, FAM_READER, READ_LOOKUP, keyCount,
                                       reinterpret_cast<KZWord>(keys));
        if (key >= KB_FIRST) {
            if (!ReadKeyboardKey(reader, key, self, d)) return 0;
        } else if (key == 0) {
            if (!elemRead) {
                if (!g_descs[K].inheritedProc(self, FAM_ELEM, ELEM_LOAD, readerWord, contextWord))
                    return 0;
                break;
            }
            if (!KZInterface(reader, FAM_READER, READ_SKIP_BLOCK, 0, 0)) return 0;
        } else if (key == KEY_ELEM) {
            if (!g_descs[K].inheritedProc(self, FAM_ELEM, ELEM_LOAD, readerWord, contextWord))
                return 0;
            elemRead = true;
        } else if (!ReadOwnValue(reader, key, d)) {
            return 0;
        }
    }
    // The looks of the environment being loaded: its canvas read them before the layout.
    const LoadContext* context = reinterpret_cast<const LoadContext*>(contextWord);
    Handle* look = context ? CanvasLook(context->canvas) : nullptr;
    d = Data<K>(self);
    if (!d) return 0;
    d->incomplete = 0;
    if (!kind.attach(self, d, look, context)) return 0;
    d = Data<K>(self);
    if (d) AttachKeyboardParts(self, d, look);
    d = Data<K>(self);
    // A widget that could not make all it draws fails the load rather than show half of it.
    if (!d || d->incomplete) {
        SetLastError("out of memory while loading the widgets");
        return 0;
    }
    return 1;
}

const char* EventName(int32_t kind) {
    switch (kind) {
        case EV_LBUTTON_DOWN:
            return "left down";
        case EV_LBUTTON_UP:
            return "left up";
        case EV_LBUTTON_DBLCLK:
            return "left double";
        case EV_RBUTTON_DOWN:
            return "right down";
        case EV_RBUTTON_UP:
            return "right up";
        case EV_MOUSE_ENTER:
            return "enter";
        case EV_MOUSE_LEAVE:
            return "leave";
        case EV_CAPTURE_LOST:
            return "capture lost";
        case EV_CAPTURE_GAINED:
            return "capture gained";
        case EV_FOCUS_LOST:
            return "focus lost";
        case EV_FOCUS_GAINED:
            return "focus gained";
        case EV_ACTIVATE:
            return "activate";
        default:
            return nullptr;
    }
}

template <int K>
KZWord Notify(Handle* self, KZWord kind, KZWord detail) {
    if (kind != EV_MOUSE_MOVE) {
        const char* name = EventName(static_cast<int32_t>(kind));
        char other[32];
        if (!name) {
            snprintf(other, sizeof(other), "event %ld", static_cast<long>(kind));
            name = other;
        }
        Trace(self, name);
    }
    // The callback the element forwards to may release this widget: hold it for the rest.
    KZRetain(self);
    const KZWord result = g_descs[K].inheritedProc(self, FAM_ELEM, ELEM_NOTIFY, kind, detail);
    KeyboardNotify(self, kind, detail);
    AccessibleNotified(self, kind);
    WidgetData* d = Data<K>(self);
    const WidgetKind& widgetKind = *Kinds()[K];
    if (d && widgetKind.clicked) {
        if (kind == EV_LBUTTON_DOWN || kind == EV_LBUTTON_DBLCLK) {
            // Held until the release, so that the release comes here wherever it happens. A
            // double click is the second press of two: it presses as the first did.
            d->pressed = 1;
            KZUISetGValue(GV_CAPTURE, reinterpret_cast<KZWord>(self));
        } else if (kind == EV_LBUTTON_UP) {
            const uint32_t flags =
                static_cast<uint32_t>(KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0));
            const bool click = d->pressed && (flags & EF_HOVER);
            d->pressed = 0;
            if (KZUIGetGValue(GV_CAPTURE) == reinterpret_cast<KZWord>(self))
                KZUISetGValue(GV_CAPTURE, 0);
            d = Data<K>(self);
            if (click && d) widgetKind.clicked(self, d);
        } else if (kind == EV_CAPTURE_LOST) {
            d->pressed = 0;
        }
    }
    d = Data<K>(self);
    const bool mouse = kind == EV_LBUTTON_DOWN || kind == EV_LBUTTON_UP ||
                       kind == EV_MOUSE_MOVE || kind == EV_LBUTTON_DBLCLK;
    if (d && mouse && widgetKind.mouse && detail)
        widgetKind.mouse(self, d, kind, reinterpret_cast<const KZPoint*>(detail));
    else if (d && !mouse && widgetKind.notified)
        widgetKind.notified(self, d, kind, detail);
    KZRelease(self);
    return result;
}

// What may move a widget or change its size: the spatial index of its canvas must see it.
bool MovesOrSizes(uint32_t selector) {
    switch (selector) {
        case ELEM_MOVE_TO:
        case ELEM_PUT_SIZE:
        case ELEM_MOVE:
        case ELEM_RESIZE:
        case ELEM_FIT:
        case ELEM_RESCALE:
        case ELEM_SET_DESIGN_SIZE:
        case ELEM_SET_DESIGN_POS:
        case ELEM_OFFSET_DEEP:
        case ELEM_OFFSET:
        case ELEM_PUT_POS:
        case ELEM_SET_BOUNDS:
        case ELEM_PUT_SIZE_DEEP:
        case ELEM_STRETCH:
        case ELEM_APPLY_SCALE:
            return true;
        default:
            return false;
    }
}

template <int K>
KZWord WidgetProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    const WidgetKind& kind = *Kinds()[K];
    if (family == FAM_ELEM) {
        WidgetData* d = Data<K>(self);
        if (MovesOrSizes(selector)) GeometryChanged();
        switch (selector) {
            case ELEM_LOAD:
                return Load<K>(self, a, b);
            // The drawables are both kinds: see drawable.h.
            case ELEM_COUNT_ATTACHED:
                return d && (a == ATT_KIND_DRAWABLE || a == ATT_KIND_PLACED) ? d->count : 0;
            case ELEM_GET_ATTACHED:
                return d && (a == ATT_KIND_DRAWABLE || a == ATT_KIND_PLACED) && b >= 0 &&
                               b < d->count
                           ? reinterpret_cast<KZWord>(d->drawables[b])
                           : 0;
            case ELEM_NOTIFY:
                return Notify<K>(self, a, b);
            case ELEM_STATE_CHANGED:
                if (d && kind.restyle) kind.restyle(self, d);
                AccessibleStateChanged(self);
                break;
            case ELEM_CALL:
                if (a == EV_IDLE && IsTextField(self)) FieldIdle(self);
                break;
            default:
                break;
        }
    }
    return g_descs[K].inheritedProc(self, family, selector, a, b);
}

// The type ids registered, in registration order: unregistering takes back only these,
// never a class of the same id that someone else registered first.
KZTypeId g_registered[kKindCount + 3];
int32_t g_registeredCount = 0;

}  // namespace

int32_t WidgetKindCount() { return kKindCount; }
const WidgetKind& WidgetKindAt(int32_t index) { return *Kinds()[index]; }

// The data block is found by the descriptor's offset alone: the type is checked first.
const WidgetKind* KindOf(Handle* widget) {
    for (int k = 0; widget && k < kKindCount; ++k) {
        if (KZIsTypeOf(widget, Kinds()[k]->type)) return Kinds()[k];
    }
    return nullptr;
}

WidgetData* WidgetOf(Handle* widget) {
    for (int k = 0; widget && k < kKindCount; ++k) {
        if (KZIsTypeOf(widget, Kinds()[k]->type))
            return static_cast<WidgetData*>(CKZGetObjDataC(&g_descs[k], widget));
    }
    return nullptr;
}

KZSize WidgetSize(Handle* self) {
    KZSize size = {0, 0};
    KZInterface(self, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    return size;
}

double WidgetScale(Handle* self) {
    double scale[2] = {1.0, 1.0};
    KZInterface(self, FAM_ELEM, ELEM_GET_ROOT_SCALE, 0, reinterpret_cast<KZWord>(scale));
    // A tree never fitted has no meaningful scale: design units are pixels then.
    return scale[1] > 0.001 && scale[1] < 1000 ? scale[1] : 1.0;
}

void Capture(Handle* self, bool on) {
    if (on) KZUISetGValue(GV_CAPTURE, reinterpret_cast<KZWord>(self));
    else if (KZUIGetGValue(GV_CAPTURE) == reinterpret_cast<KZWord>(self)) KZUISetGValue(GV_CAPTURE, 0);
}

bool Enabled(Handle* self) { return KZInterface(self, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) != 0; }

uint32_t Flags(Handle* self) {
    return static_cast<uint32_t>(KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0));
}

void ReleaseThumb(Handle* self, WidgetData* d) {
    const bool was = d->dragging != 0;
    d->dragging = 0;
    Capture(self, false);
    if (was) Invalidate(self);
}

void ThumbNotified(Handle* self, WidgetData* d, KZWord kind, KZWord) {
    if (kind == EV_CAPTURE_LOST && d->dragging) {
        d->dragging = 0;
        Invalidate(self);
    }
}

bool SetOwnedText(char** field, const char* utf8) {
    char* text = nullptr;
    if (utf8 && *utf8 && !(text = DuplicateText(utf8))) return false;
    free(*field);
    *field = text;
    return true;
}

Handle* AttachDrawable(WidgetData* d, Handle* drawable) {
    if (drawable && d->count < kMaxDrawables) {
        d->drawables[d->count++] = drawable;
        return drawable;
    }
    d->incomplete = 1;
    KZRelease(drawable);
    return nullptr;
}

Handle* AttachText(Handle* self, WidgetData* d, Shape shape, TextAlign align, Handle* look) {
    Handle* text = AttachDrawable(d, CreateDrawable(self, shape, ROLE_TEXT, look));
    // An access key's "&" is not shown (keyboard.h).
    SetDrawableText(text, d->text ? ShownText(d->text).c_str() : nullptr);
    if (DrawableData* t = Drawable(text)) t->align = align;
    return text;
}

DrawableData* DrawableAt(WidgetData* d, int32_t index) {
    return d && index >= 0 && index < d->count ? Drawable(d->drawables[index]) : nullptr;
}

void Invalidate(Handle* self) { KZInterface(self, FAM_ELEM, ELEM_INVALIDATE, 0, 0); }

void Tell(Handle* self, int32_t event, int32_t value) {
    KZRetain(self);
    AccessibleTold(self, event, value);
    if (WidgetData* d = WidgetOf(self)) {
        if (KZWCallback callback = d->callback) callback(self, event, value, d->user);
    }
    KZInterface(self, FAM_ELEM, ELEM_CALL, event, value);
    KZRelease(self);
}

int32_t RegisterClasses() {
    g_registeredCount = 0;
    auto record = [](int32_t done, KZTypeId type) {
        if (done) g_registered[g_registeredCount++] = type;
        return done != 0;
    };
    bool ok = record(RegisterCanvasClass(), TYPE_CANVAS) &&
              record(RegisterDrawableClass(), KZW_TYPE_DRAWABLE) &&
              record(RegisterLookClass(), KZW_TYPE_LOOK);
    for (int i = 0; ok && i < kKindCount; ++i) {
        ok = record(RegisterCKZClass(Kinds()[i]->type, Kinds()[i]->parent, &g_descs[i]),
                    Kinds()[i]->type);
    }
    if (!ok) UnregisterClasses();
    return ok ? 1 : 0;
}

void UnregisterClasses() {
    while (g_registeredCount > 0) UnregisterCKZClass(g_registered[--g_registeredCount]);
}

}  // namespace kzw
