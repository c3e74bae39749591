// The widget classes. Each is one class record and a few small hooks; the message procedure
// they share reads the widget's own layout keys, lists its drawables, logs what it is told and
// hands everything else to the element (or catalog) procedure it inherits.
#include <stdio.h>
#include <string.h>

#include <math.h>

#include <algorithm>
#include <map>
#include <string>

#include "canvas.h"
#include "drawable.h"
#include "sample_host.h"

namespace kzsample {
namespace {

constexpr int32_t kMaxDrawables = 4;

struct WidgetData {
    Handle* drawables[kMaxDrawables];  // one reference each; their owner is this widget
    int32_t count;
    char text[128];
    int32_t tick;     // checkbox: 0 or 1
    int32_t step;     // list: the row pitch in design units
    int32_t scroll;   // list: rows scrolled away at the top
    int32_t pressed;  // button, checkbox: a left press began on it
};

// Own keys; values name the key for the switch below. ORDER: sorted by key, as READ_LOOKUP
// searches by halving.
// "elem" opens a block of the element's attributes, as a catalog's does; a widget derived
// from the catalog has one anyway, which the catalog reads.
enum OwnKey : int32_t { KEY_ELEM = 1, KEY_TEXT, KEY_TICK, KEY_STEP };
const KeyTableRow kPanelKeys[] = {{"elem", KEY_ELEM}};
const KeyTableRow kTextKeys[] = {{"elem", KEY_ELEM}, {"text", KEY_TEXT}};
const KeyTableRow kCheckKeys[] = {{"elem", KEY_ELEM}, {"text", KEY_TEXT}, {"tick", KEY_TICK}};
const KeyTableRow kListKeys[] = {{"step", KEY_STEP}};

struct Kind {
    KZTypeId type;
    KZTypeId parent;
    const KeyTableRow* keys;
    int32_t keyCount;
    void (*attach)(Handle* self, WidgetData* d);   // makes the drawables after a load
    void (*clicked)(Handle* self, WidgetData* d);  // a press and release on the widget
    void (*restyle)(Handle* self, WidgetData* d);  // the flag word may have changed
    ClassDesc desc;
    std::vector<std::string> ownKeys;
};

void Attach(WidgetData* d, Handle* drawable) {
    if (drawable && d->count < kMaxDrawables) d->drawables[d->count++] = drawable;
    else KZRelease(drawable);
}

Handle* AttachText(Handle* self, WidgetData* d, Shape shape, TextAlign align) {
    Handle* text = CreateDrawable(self, shape, ROLE_TEXT);
    if (DrawableData* t = Drawable(text)) {
        snprintf(t->text, sizeof(t->text), "%s", d->text);
        t->align = align;
    }
    Attach(d, text);
    return text;
}

void AttachPanel(Handle* self, WidgetData* d) {
    Attach(d, CreateDrawable(self, SHAPE_BOX, ROLE_PANEL));
}
void AttachLabel(Handle* self, WidgetData* d) { AttachText(self, d, SHAPE_TEXT, ALIGN_LEFT); }
void AttachList(Handle* self, WidgetData* d) {
    Attach(d, CreateDrawable(self, SHAPE_BOX, ROLE_LIST));
}
void AttachButton(Handle* self, WidgetData* d) {
    Attach(d, CreateDrawable(self, SHAPE_BOX, ROLE_BUTTON));
    AttachText(self, d, SHAPE_TEXT, ALIGN_CENTRE);
}
void AttachCheckbox(Handle* self, WidgetData* d) {
    Attach(d, CreateDrawable(self, SHAPE_SQUARE, ROLE_CHECK_BOX));
    Handle* mark = CreateDrawable(self, SHAPE_MARK, ROLE_CHECK_MARK);
    if (DrawableData* m = Drawable(mark)) m->hidden = !d->tick;
    Attach(d, mark);
    AttachText(self, d, SHAPE_SQUARE_TEXT, ALIGN_LEFT);
}

void Invalidate(Handle* self) { KZInterface(self, FAM_ELEM, ELEM_INVALIDATE, 0, 0); }

void RestyleButton(Handle* self, WidgetData* d) {
    const uint32_t flags = static_cast<uint32_t>(KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0));
    const Role role = (flags & EF_PRESSED) && (flags & EF_HOVER) ? ROLE_BUTTON_PRESSED
                      : (flags & EF_HOVER)                       ? ROLE_BUTTON_HOVER
                                                                 : ROLE_BUTTON;
    DrawableData* box = d->count > 0 ? Drawable(d->drawables[0]) : nullptr;
    if (box && box->role != role) {
        box->role = role;
        Invalidate(self);
    }
}

void ClickButton(Handle* self, WidgetData*) {
    LogEvent(self, "clicked");
    KZInterface(self, FAM_ELEM, ELEM_CALL, SAMPLE_CLICKED, 0);
}

void ClickCheckbox(Handle* self, WidgetData* d) {
    d->tick = !d->tick;
    if (DrawableData* mark = d->count > 1 ? Drawable(d->drawables[1]) : nullptr)
        mark->hidden = !d->tick;
    Invalidate(self);
    LogEvent(self, d->tick ? "ticked 1" : "ticked 0");
    KZInterface(self, FAM_ELEM, ELEM_CALL, SAMPLE_TOGGLED, d->tick);
}

void ApplyListView(Handle* list, WidgetData* d);

void AttachListAndView(Handle* self, WidgetData* d) {
    AttachList(self, d);
    ApplyListView(self, d);
}

template <int K>
KZWord WidgetProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
template <int K>
KZWord WidgetInit(Handle* self);
template <int K>
KZWord WidgetFinish(Handle* self);
template <int K>
KZWord WidgetCopy(Handle* source, Handle* target);

#define KZ_SAMPLE_DESC(K)                                                                    \
    ClassDesc {                                                                              \
        nullptr, 0, 0, 0, sizeof(WidgetData), WidgetInit<K>, WidgetFinish<K>, WidgetCopy<K>, \
            WidgetProc<K>, nullptr                                                           \
    }

// ORDER: the template index K of each class is its place here.
Kind g_kinds[] = {
    {TYPE_PANEL, TYPE_ELEM, kPanelKeys, 1, AttachPanel, nullptr, nullptr, KZ_SAMPLE_DESC(0), {}},
    {TYPE_LABEL,
     TYPE_ELEM,
     kTextKeys,
     2,
     AttachLabel,
     nullptr,
     nullptr,
     KZ_SAMPLE_DESC(1),
     {"text"}},
    {TYPE_BUTTON,
     TYPE_ELEM,
     kTextKeys,
     2,
     AttachButton,
     ClickButton,
     RestyleButton,
     KZ_SAMPLE_DESC(2),
     {"text"}},
    {TYPE_CHECKBOX,
     TYPE_ELEM,
     kCheckKeys,
     3,
     AttachCheckbox,
     ClickCheckbox,
     nullptr,
     KZ_SAMPLE_DESC(3),
     {"text", "tick"}},
    {TYPE_LIST,
     TYPE_CATA,
     kListKeys,
     1,
     AttachListAndView,
     nullptr,
     nullptr,
     KZ_SAMPLE_DESC(4),
     {"step"}},
};
constexpr int kKindCount = sizeof(g_kinds) / sizeof(g_kinds[0]);
constexpr int kListKind = 4;

std::vector<std::string>* g_log = nullptr;

template <int K>
WidgetData* Data(Handle* self) {
    return static_cast<WidgetData*>(CKZGetObjDataC(&g_kinds[K].desc, self));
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
    if (WidgetData* d = Data<K>(self)) ReleaseDrawables(d);
    return 1;
}

// A body duplicated for copy-on-write (source null) or a copy of a widget (source given)
// starts with the source's drawable handles: the target takes copies of its own, so that no
// drawable has two owners.
template <int K>
KZWord WidgetCopy(Handle*, Handle* target) {
    WidgetData* d = Data<K>(target);
    if (!d) return 0;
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
        case KEY_TEXT:
            return KZInterface(reader, FAM_READER, READ_STRING, sizeof(d->text),
                               reinterpret_cast<KZWord>(d->text));
        case KEY_TICK:
            if (!KZInterface(reader, FAM_READER, READ_INT, 0, reinterpret_cast<KZWord>(&value)))
                return 0;
            d->tick = value != 0;
            return 1;
        case KEY_STEP:
            if (!KZInterface(reader, FAM_READER, READ_INT, 0, reinterpret_cast<KZWord>(&value)))
                return 0;
            d->step = std::max(1, std::min(value, 10000));
            return 1;
        default:
            return 0;
    }
}

// A widget's block is either its own keys followed by the element's (the first key that is
// not its own hands the rest of the block to the inherited load), or, with an "elem" block
// for the element's attributes, its own keys in any order around that block, where every
// other entry is skipped as the element skips what it does not know.
template <int K>
KZWord Load(Handle* self, KZWord readerWord, KZWord context) {
    WidgetData* d = Data<K>(self);
    if (!d) return 0;
    // A widget loaded twice starts its drawables afresh.
    ReleaseDrawables(d);
    d->text[0] = 0;
    Handle* reader = reinterpret_cast<Handle*>(readerWord);
    const Kind& kind = g_kinds[K];
    bool elemRead = false;
    for (;;) {
        if (elemRead && KZInterface(reader, FAM_READER, READ_AT_END, 0, 0)) break;
        const KZWord key = KZInterface(reader, FAM_READER, READ_LOOKUP, kind.keyCount,
                                       reinterpret_cast<KZWord>(kind.keys));
        if (key == 0) {
            if (!elemRead) {
                if (!kind.desc.inheritedProc(self, FAM_ELEM, ELEM_LOAD, readerWord, context))
                    return 0;
                break;
            }
            if (!KZInterface(reader, FAM_READER, READ_SKIP_BLOCK, 0, 0)) return 0;
        } else if (key == KEY_ELEM) {
            if (!kind.desc.inheritedProc(self, FAM_ELEM, ELEM_LOAD, readerWord, context)) return 0;
            elemRead = true;
        } else if (!ReadOwnValue(reader, key, d)) {
            return 0;
        }
    }
    kind.attach(self, d);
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
        LogEvent(self, name);
    }
    // The callback the element forwards to may release this widget: hold it for the rest.
    KZRetain(self);
    const KZWord result = g_kinds[K].desc.inheritedProc(self, FAM_ELEM, ELEM_NOTIFY, kind, detail);
    WidgetData* d = Data<K>(self);
    if (d && g_kinds[K].clicked) {
        if (kind == EV_LBUTTON_DOWN) {
            // Held until the release, so that the release comes here wherever it happens.
            d->pressed = 1;
            KZUISetGValue(GV_CAPTURE, reinterpret_cast<KZWord>(self));
        } else if (kind == EV_LBUTTON_UP) {
            const uint32_t flags =
                static_cast<uint32_t>(KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0));
            const bool click = d->pressed && (flags & EF_HOVER);
            d->pressed = 0;
            if (KZUIGetGValue(GV_CAPTURE) == reinterpret_cast<KZWord>(self))
                KZUISetGValue(GV_CAPTURE, 0);
            if (click) g_kinds[K].clicked(self, d);
        } else if (kind == EV_CAPTURE_LOST) {
            d->pressed = 0;
        }
    }
    KZRelease(self);
    return result;
}

template <int K>
KZWord WidgetProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    const Kind& kind = g_kinds[K];
    if (family == FAM_ELEM) {
        WidgetData* d = Data<K>(self);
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
            default:
                break;
        }
    }
    return kind.desc.inheritedProc(self, family, selector, a, b);
}

WidgetData* ListData(Handle* h) { return KZIsTypeOf(h, TYPE_LIST) ? Data<kListKind>(h) : nullptr; }

// Shows the rows that lie wholly inside the list's design height, hides the others.
void ApplyListView(Handle* list, WidgetData*) {
    KZSize view = {0, 0};
    KZInterface(list, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&view));
    const KZWord n = KZInterface(list, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < n; ++i) {
        Handle* row = reinterpret_cast<Handle*>(KZInterface(list, FAM_CATA, CATA_GET, i, 0));
        if (!row) continue;
        KZPoint pos = {0, 0};
        KZSize size = {0, 0};
        KZInterface(row, FAM_ELEM, ELEM_GET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&pos));
        KZInterface(row, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&size));
        const bool inside = pos.y >= 0 && pos.y + size.cy <= view.cy;
        KZInterface(row, FAM_ELEM, ELEM_SHOW, inside ? 1 : 0, 0);
    }
}

}  // namespace

int32_t SampleScrollList(Handle* list, int32_t rows) {
    WidgetData* d = ListData(list);
    if (!d) return 0;
    const int32_t count = static_cast<int32_t>(KZInterface(list, FAM_CATA, CATA_COUNT, 0, 0));
    KZSize view = {0, 0};
    KZInterface(list, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&view));
    const int32_t fits = std::max(1, view.cy / d->step);
    // In 64 bits: rows is the caller's and may be anything.
    const int64_t wanted = static_cast<int64_t>(d->scroll) + rows;
    const int32_t target = static_cast<int32_t>(
        std::max<int64_t>(0, std::min<int64_t>(wanted, std::max(0, count - fits))));
    const int32_t delta = target - d->scroll;
    if (delta == 0) return 1;
    d->scroll = target;
    double scale[2] = {1.0, 1.0};
    KZInterface(list, FAM_ELEM, ELEM_GET_ROOT_SCALE, 0, reinterpret_cast<KZWord>(scale));
    // A tree never fitted has no meaningful scale: its rows move by design units.
    const double sy =
        std::isfinite(scale[1]) && scale[1] > 0.001 && scale[1] < 1000 ? scale[1] : 1.0;
    for (int32_t i = 0; i < count; ++i) {
        Handle* row = reinterpret_cast<Handle*>(KZInterface(list, FAM_CATA, CATA_GET, i, 0));
        if (!row) continue;
        // The design position moves, so a later fit keeps the scroll; the current one moves by
        // the same distance at the current scale, which takes the row's drawables along.
        KZPoint design = {0, 0}, pos = {0, 0};
        KZInterface(row, FAM_ELEM, ELEM_GET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&design));
        design.y -= delta * d->step;
        KZInterface(row, FAM_ELEM, ELEM_SET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&design));
        KZInterface(row, FAM_ELEM, ELEM_GET_POS, 0, reinterpret_cast<KZWord>(&pos));
        pos.y -= static_cast<int32_t>(delta * d->step * sy + (delta > 0 ? 0.5 : -0.5));
        KZInterface(row, FAM_ELEM, ELEM_MOVE, 0, reinterpret_cast<KZWord>(&pos));
    }
    ApplyListView(list, d);
    KZInterface(list, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    char what[32];
    snprintf(what, sizeof(what), "scrolled to row %d", static_cast<int>(target));
    LogEvent(list, what);
    return 1;
}

Handle* SampleListOf(Handle* element) {
    for (Handle* h = element; h;) {
        if (KZIsTypeOf(h, TYPE_LIST)) return h;
        Handle* parent = nullptr;
        KZInterface(h, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
        h = parent;
    }
    return nullptr;
}

int32_t SampleIsTicked(Handle* element) {
    if (!KZIsTypeOf(element, TYPE_CHECKBOX)) return -1;
    WidgetData* d = Data<3>(element);
    return d ? d->tick : -1;
}

const std::vector<std::string>* SampleOwnKeys(KZTypeId tag) {
    for (const Kind& kind : g_kinds) {
        if (kind.type == tag) return &kind.ownKeys;
    }
    return nullptr;
}

void SetEventLog(std::vector<std::string>* log) { g_log = log; }

void LogEvent(Handle* element, const char* what) {
    if (!g_log) return;
    char name[256] = {0};
    KZInterface(element, FAM_ELEM, ELEM_GET_NAME, reinterpret_cast<KZWord>(name), 0);
    g_log->push_back(std::string(name[0] ? name : "(unnamed)") + ": " + what);
}

// The type ids this host registered, in registration order: unregistering takes back only
// these, never a class of the same id that someone else registered first.
std::vector<KZTypeId> g_registered;

void UnregisterSampleClasses() {
    for (auto it = g_registered.rbegin(); it != g_registered.rend(); ++it) UnregisterCKZClass(*it);
    g_registered.clear();
}

int32_t RegisterSampleClasses() {
    auto record = [](int32_t done, KZTypeId type) {
        if (done) g_registered.push_back(type);
        return done != 0;
    };
    bool ok = record(RegisterCanvasClass(), TYPE_CANVAS) &&
              record(RegisterDrawableClass(), TYPE_DRAWABLE);
    for (int i = 0; ok && i < kKindCount; ++i) {
        ok = record(RegisterCKZClass(g_kinds[i].type, g_kinds[i].parent, &g_kinds[i].desc),
                    g_kinds[i].type);
    }
    if (!ok) UnregisterSampleClasses();
    return ok ? 1 : 0;
}

}  // namespace kzsample
