// The procedure every widget class shares: loading its own keys, listing its drawables,
// pressing and clicking with capture, and what it tells its callbacks. The kinds' own parts
// are in panel.cpp, label.cpp, button.cpp, checkbox.cpp and list.cpp.
#include "widget.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "canvas.h"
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

constexpr int kKindCount = 6;
// ORDER: the template index K of each class is its place here and in Kinds().
ClassDesc g_descs[kKindCount] = {KZW_WIDGET_DESC(0), KZW_WIDGET_DESC(1), KZW_WIDGET_DESC(2),
                                 KZW_WIDGET_DESC(3), KZW_WIDGET_DESC(4), KZW_WIDGET_DESC(5)};

const WidgetKind* const* Kinds() {
    static const WidgetKind* const kinds[kKindCount] = {&PanelKind(), &LabelKind(), &ButtonKind(),
                                                        &CheckBoxKind(), &ListKind(),
                                                        &TextFieldKind()};
    return kinds;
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
        free(d->text);
        d->text = nullptr;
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
    // The text is the body's: shared with the source's body until it is made private.
    if (!source && d->text) {
        const size_t n = strlen(d->text) + 1;
        char* own = static_cast<char*>(malloc(n));
        if (own) memcpy(own, d->text, n);
        d->text = own;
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
        default:
            return 0;
    }
}

template <int K>
KZWord Load(Handle* self, KZWord readerWord, KZWord contextWord) {
    WidgetData* d = Data<K>(self);
    if (!d) return 0;
    // A widget loaded twice starts its drawables afresh.
    ReleaseDrawables(d);
    free(d->text);
    d->text = nullptr;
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
    kind.attach(self, d, look);
    AttachKeyboardParts(self, d, look);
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

Handle* AttachDrawable(WidgetData* d, Handle* drawable) {
    if (drawable && d->count < kMaxDrawables) {
        d->drawables[d->count++] = drawable;
        return drawable;
    }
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
