// Recording client classes for tests; see recording.h.
#include "support/recording.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "input/slots.h"
#include "platform/platform.h"
#include "runtime/word.h"

namespace rec {

// ---- the log and the labels -------------------------------------------------------------

void EventLog::Add(const std::string& who, const std::string& what, const std::string& args,
                   KZWord a, KZWord b) {
    // Arguments are evaluated by the caller even when the log is off, so disabling it drops
    // entries but not the work of formatting them. TearDown relies on this switch while it
    // releases a test's objects.
    if (!enabled) return;
    // The text is what tests compare: "w" and "ELEM_SHOW" with args "1" give "w ELEM_SHOW 1".
    // Empty args add no trailing space, so such a line is just "w ELEM_FIT" or the like.
    std::string text = who + " " + what;
    if (!args.empty()) text += " " + args;
    entries_.push_back(Entry{who, what, text, a, b});
}

std::vector<std::string> EventLog::Lines() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.text);
    return out;
}

// The names are alternatives, and log order is kept whatever their order in the list. The break
// keeps an entry to one line even when a name is given twice.
std::vector<std::string> EventLog::Lines(std::initializer_list<const char*> whats) const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) {
        for (const char* w : whats) {
            if (e.what == w) {
                out.push_back(e.text);
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> EventLog::LinesOf(const std::string& who) const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) {
        if (e.who == who) out.push_back(e.text);
    }
    return out;
}

// Compares the whole line, arguments included: "w ELEM_SHOW 1" does not count an entry "w
// ELEM_SHOW 0".
int EventLog::Count(const std::string& text) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const Entry& e) { return e.text == text; }));
}

// A function-local static, built on first use, so every recording procedure and every test shares
// the same log whatever the order of static initialisation.
EventLog& Log() {
    static EventLog log;
    return log;
}

namespace {
// Keyed by address alone. A freed address can come back for another object, so finish procedures
// drop their entry; otherwise the newcomer would be logged under the old name.
std::map<const void*, std::string>& Labels() {
    static std::map<const void*, std::string> labels;
    return labels;
}
}  // namespace

void SetLabel(const void* handle, const std::string& label) { Labels()[handle] = label; }
void ForgetLabel(const void* handle) { Labels().erase(handle); }
void ClearLabels() { Labels().clear(); }

// Small values print in decimal and the rest as the low 32 bits in hex: 65536 gives "65536", 65537
// gives "0x10001" and -65537 gives "0xfffeffff". Bits above the low 32 are lost, so two different
// large words can print alike.
std::string Num(KZWord v) {
    char buffer[32];
    if (v >= -65536 && v <= 65536) {
        snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v));
    } else {
        snprintf(buffer, sizeof buffer, "0x%lx",
                 static_cast<unsigned long>(static_cast<uint32_t>(v)));
    }
    return buffer;
}

// An unlabelled handle prints as its address, which can differ from run to run. Label any object
// whose name is to appear in an expected line.
std::string Label(const void* handle) {
    if (!handle) return "null";
    auto it = Labels().find(handle);
    if (it != Labels().end()) return it->second;
    return Num(reinterpret_cast<KZWord>(handle));
}

namespace {

// Reads two adjacent 32-bit integers, which lets points and sizes share it. The caller must know
// that the word really points to such a pair.
std::string Pair(const void* p) {
    if (!p) return "null";
    const int32_t* v = static_cast<const int32_t*>(p);
    return std::to_string(v[0]) + "," + std::to_string(v[1]);
}

std::string Rect(const void* p) {
    if (!p) return "null";
    const KZRect* r = static_cast<const KZRect*>(p);
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) +
           "," + std::to_string(r->bottom);
}

// Reads two doubles. %g leaves out trailing zeros, so 1.0 and 1.5 print as "1,1.5", and rounds to
// six significant digits.
std::string Scale(const void* p) {
    if (!p) return "null";
    const double* s = static_cast<const double*>(p);
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%g,%g", s[0], s[1]);
    return buffer;
}

// A short name for the one conversion from message word to pointer that the formatters below need.
constexpr auto& Ptr = FromWord<const void>;

}  // namespace

std::string ElemSelectorName(uint32_t selector) {
    struct Row {
        uint32_t selector;
        const char* name;
    };
    static const Row rows[] = {
        {ELEM_NOTIFY, "ELEM_NOTIFY"},
        {ELEM_GET_CALLBACK, "ELEM_GET_CALLBACK"},
        {ELEM_SET_CALLBACK, "ELEM_SET_CALLBACK"},
        {ELEM_GET_TAG, "ELEM_GET_TAG"},
        {ELEM_SET_TAG, "ELEM_SET_TAG"},
        {ELEM_GET_PARENT, "ELEM_GET_PARENT"},
        {ELEM_MOVE_TO, "ELEM_MOVE_TO"},
        {ELEM_GET_VISIBILITY, "ELEM_GET_VISIBILITY"},
        {ELEM_SET_VISIBILITY, "ELEM_SET_VISIBILITY"},
        {ELEM_GET_POS, "ELEM_GET_POS"},
        {ELEM_GET_SIZE, "ELEM_GET_SIZE"},
        {ELEM_PUT_SIZE, "ELEM_PUT_SIZE"},
        {ELEM_MOVE, "ELEM_MOVE"},
        {ELEM_RESIZE, "ELEM_RESIZE"},
        {ELEM_GET_ENV, "ELEM_GET_ENV"},
        {ELEM_SET_ENV, "ELEM_SET_ENV"},
        {ELEM_GET_BIND, "ELEM_GET_BIND"},
        {ELEM_SET_BIND, "ELEM_SET_BIND"},
        {ELEM_GET_ABS_POS, "ELEM_GET_ABS_POS"},
        {ELEM_CALL, "ELEM_CALL"},
        {ELEM_COUNT_ATTACHED, "ELEM_COUNT_ATTACHED"},
        {ELEM_GET_ATTACHED, "ELEM_GET_ATTACHED"},
        {ELEM_INVALIDATE, "ELEM_INVALIDATE"},
        {ELEM_COUNT_SUBELEMS, "ELEM_COUNT_SUBELEMS"},
        {ELEM_GET_SUBELEM, "ELEM_GET_SUBELEM"},
        {ELEM_GET_ENABLE, "ELEM_GET_ENABLE"},
        {ELEM_SET_ENABLE, "ELEM_SET_ENABLE"},
        {ELEM_GET_NAME, "ELEM_GET_NAME"},
        {ELEM_SET_NAME, "ELEM_SET_NAME"},
        {ELEM_LOAD, "ELEM_LOAD"},
        {ELEM_TIMER_ON, "ELEM_TIMER_ON"},
        {ELEM_TIMER_OFF, "ELEM_TIMER_OFF"},
        {ELEM_GET_FLAGS, "ELEM_GET_FLAGS"},
        {ELEM_STATE_CHANGED, "ELEM_STATE_CHANGED"},
        {ELEM_HIT_TEST, "ELEM_HIT_TEST"},
        {ELEM_SHOW, "ELEM_SHOW"},
        {ELEM_IS_SHOWN, "ELEM_IS_SHOWN"},
        {ELEM_ENABLE, "ELEM_ENABLE"},
        {ELEM_IS_ENABLED, "ELEM_IS_ENABLED"},
        {ELEM_ATTACH_TO, "ELEM_ATTACH_TO"},
        {ELEM_FIT, "ELEM_FIT"},
        {ELEM_MAKE_RELATIVE, "ELEM_MAKE_RELATIVE"},
        {ELEM_GET_DESIGN_SIZE, "ELEM_GET_DESIGN_SIZE"},
        {ELEM_SET_DESIGN_SIZE, "ELEM_SET_DESIGN_SIZE"},
        {ELEM_GET_DESIGN_POS, "ELEM_GET_DESIGN_POS"},
        {ELEM_SET_DESIGN_POS, "ELEM_SET_DESIGN_POS"},
        {ELEM_GET_DESIGN_ABS_POS, "ELEM_GET_DESIGN_ABS_POS"},
        {ELEM_GET_ROOT_SCALE, "ELEM_GET_ROOT_SCALE"},
        {ELEM_RESCALE, "ELEM_RESCALE"},
        {ELEM_GET_LNBK, "ELEM_GET_LNBK"},
        {ELEM_GET_ABBR, "ELEM_GET_ABBR"},
        {ELEM_SET_PARENT, "ELEM_SET_PARENT"},
        {ELEM_OFFSET_DEEP, "ELEM_OFFSET_DEEP"},
        {ELEM_OFFSET, "ELEM_OFFSET"},
        {ELEM_PUT_POS, "ELEM_PUT_POS"},
        {ELEM_OFFSET_ATTACHED, "ELEM_OFFSET_ATTACHED"},
        {ELEM_SET_BOUNDS, "ELEM_SET_BOUNDS"},
        {ELEM_PUT_SIZE_DEEP, "ELEM_PUT_SIZE_DEEP"},
        {ELEM_STRETCH, "ELEM_STRETCH"},
        {ELEM_CLIP, "ELEM_CLIP"},
        {ELEM_APPLY_SCALE, "ELEM_APPLY_SCALE"},
        {ELEM_REDRAW_ENV, "ELEM_REDRAW_ENV"},
        {ELEM_QUERY_STATE, "ELEM_QUERY_STATE"},
    };
    for (const Row& r : rows) {
        if (r.selector == selector) return r.name;
    }
    // A selector with no row still gives a distinct line, made of the prefix and its number, so a
    // new message shows up in the log before it is added to the table.
    return "ELEM_" + Num(static_cast<KZWord>(selector));
}

namespace {

// The arguments of a FAM_ELEM message in a deterministic form.
std::string ElemArgs(uint32_t selector, KZWord a, KZWord b) {
    // The selector decides which word is a number, a handle or a pointer to a record; reading it
    // the wrong way would dereference a plain number. Selectors not listed give no argument text,
    // but the entry still keeps the raw a and b.
    switch (selector) {
        case ELEM_NOTIFY: {
            const int32_t kind = static_cast<int32_t>(a);
            // Mouse kinds carry a pointer to a point; the others a number (or a window).
            if (kind >= 0 && kind <= EV_MOUSE_ENTER && b) return Num(kind) + " " + Pair(Ptr(b));
            return Num(kind) + " " + Num(b);
        }
        case ELEM_SET_VISIBILITY:
        case ELEM_SET_ENABLE:
        case ELEM_SHOW:
        case ELEM_ENABLE:
        case ELEM_SET_TAG:
        case ELEM_GET_SUBELEM:
        case ELEM_COUNT_ATTACHED:
            return Num(a);
        case ELEM_GET_ATTACHED:
        case ELEM_CALL:
        case ELEM_QUERY_STATE:
            return Num(a) + " " + Num(b);
        case ELEM_SET_ENV:
            // Here b points to a variable that holds the handle, hence the extra dereference.
            // Labelling b itself would print the address of that variable.
            return b ? Label(*reinterpret_cast<Handle* const*>(b)) : "null";
        case ELEM_SET_PARENT:
            return Label(Ptr(b));
        case ELEM_ATTACH_TO:
        case ELEM_MOVE_TO:
            // The second word is either a position code or a neighbouring object. Zero and
            // CATA_POS_LAST are printed as numbers, and anything else is looked up as a handle.
            return Label(Ptr(a)) + " " + (b == 0 || b == CATA_POS_LAST ? Num(b) : Label(Ptr(b)));
        case ELEM_SET_NAME:
            return a ? std::string(reinterpret_cast<const char*>(a)) : "null";
        case ELEM_PUT_SIZE:
        case ELEM_MOVE:
        case ELEM_RESIZE:
        case ELEM_HIT_TEST:
        case ELEM_SET_DESIGN_SIZE:
        case ELEM_SET_DESIGN_POS:
        case ELEM_OFFSET_DEEP:
        case ELEM_OFFSET:
        case ELEM_PUT_POS:
        case ELEM_OFFSET_ATTACHED:
        case ELEM_SET_BOUNDS:
        case ELEM_PUT_SIZE_DEEP:
        case ELEM_STRETCH:
            return Pair(Ptr(b));
        case ELEM_INVALIDATE:
        case ELEM_CLIP:
            return Rect(Ptr(b));
        case ELEM_FIT:
        case ELEM_APPLY_SCALE:
            return Scale(Ptr(a)) + " " + Pair(Ptr(b));
        default:
            return "";
    }
}

// For example, family 2 with selector 5 gives "F2:5".
std::string FamilyMessage(uint32_t family, uint32_t selector) {
    return "F" + std::to_string(family) + ":" + Num(static_cast<KZWord>(selector));
}

// ---- the widget ---------------------------------------------------------------------------

constexpr int kMaxListed = 16;

// The lists hold one reference for each object added, taken by AddSubElement and AddAttached. An
// entry of subs can be null after DropSubElement while subCount still includes it. The first index
// of attached is the kind, 0 to 2.
struct WidgetData {
    int32_t subCount;
    Handle* subs[kMaxListed];
    int32_t attachedCount[3];
    Handle* attached[3][kMaxListed];
};

// Keyed by widget and kept outside WidgetData. An entry has to go when its widget does, or a later
// widget at the same address would run a hook meant for another.
std::map<Handle*, Hook>& Hooks() {
    static std::map<Handle*, Hook> hooks;
    return hooks;
}

KZWord KZ_CALL WidgetProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
KZWord KZ_CALL WidgetInit(Handle* self);
KZWord KZ_CALL WidgetFinish(Handle* self);
KZWord KZ_CALL WidgetCopy(Handle* source, Handle* target);

// Two classes with the same recording: one under the element, one under the catalog.
ClassDesc gWidgetDesc = {nullptr, 0, 0, 0, sizeof(WidgetData), WidgetInit, WidgetFinish,
                         WidgetCopy, WidgetProc, nullptr};
// The container needs a descriptor of its own although the procedures are shared: inheritedProc
// lives in the descriptor, and the two classes pass messages on to different parents.
ClassDesc gContainerDesc = {nullptr, 0, 0, 0, sizeof(WidgetData), WidgetInit, WidgetFinish,
                            WidgetCopy, WidgetProc, nullptr};

// Treats whatever is not a container as a widget, so call it only for objects of these two
// classes.
const ClassDesc& WidgetDescOf(Handle* h) {
    return KZIsTypeOf(h, REC_TYPE_CONTAINER) ? gContainerDesc : gWidgetDesc;
}

// Answers null for a handle of any other class, which is how the list functions below notice a
// wrong argument.
WidgetData* WidgetDataOf(Handle* h) {
    if (KZIsTypeOf(h, REC_TYPE_WIDGET)) return static_cast<WidgetData*>(CKZGetObjData(REC_TYPE_WIDGET, h));
    if (KZIsTypeOf(h, REC_TYPE_CONTAINER)) return static_cast<WidgetData*>(CKZGetObjData(REC_TYPE_CONTAINER, h));
    return nullptr;
}

KZWord KZ_CALL WidgetInit(Handle* self) {
    // Starts with zero counts and empty lists, so the count messages answer 0 and WidgetFinish
    // finds nothing to release until a test adds something.
    if (WidgetData* d = WidgetDataOf(self)) *d = WidgetData{};
    return 1;
}

// The order matters. FINISH is logged while the label still exists, the hook goes before the
// references are released so that it cannot run on a widget being taken apart, and the label goes
// last so that messages arriving during the releases still show the widget's name.
KZWord KZ_CALL WidgetFinish(Handle* self) {
    Log().Add(Label(self), "FINISH", "", 0, 0);
    Hooks().erase(self);
    if (WidgetData* d = WidgetDataOf(self)) {
        // The lists are copied out and emptied before the first release. A release can destroy a
        // child and lead to further messages to this widget, which then answers with no children
        // instead of half-released ones.
        WidgetData held = *d;
        *d = WidgetData{};
        for (int i = 0; i < held.subCount; ++i) KZRelease(held.subs[i]);
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < held.attachedCount[k]; ++i) KZRelease(held.attached[k][i]);
        }
    }
    ForgetLabel(self);
    return 1;
}

KZWord KZ_CALL WidgetCopy(Handle* source, Handle* target) {
    // With no source there is nothing to take over, and that counts as success.
    if (!source) return 1;
    WidgetData* d = WidgetDataOf(target);
    // Fails when the target is not a recording object or shares its data block with the source,
    // since clearing that block would lose the source's lists and their references.
    if (!d || d == WidgetDataOf(source)) return 0;
    *d = WidgetData{};  // the copy lists nothing and so holds nothing
    // A copy of "w" is labelled "w'" and a copy of that "w''". The hook is not carried over,
    // because hooks are looked up by the widget's own address.
    SetLabel(target, Label(source) + "'");
    return 1;
}

// Each message is logged first, then offered to the hook, then answered from the lists or passed
// to the parent class. Logging first puts a message ahead of those it causes.
KZWord KZ_CALL WidgetProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM) {
        Log().Add(Label(self), ElemSelectorName(selector), ElemArgs(selector, a, b), a, b);
    } else {
        Log().Add(Label(self), FamilyMessage(family, selector), "", a, b);
    }
    auto hook = Hooks().find(self);
    if (hook != Hooks().end()) {
        Hook local = hook->second;  // the hook may release the widget and erase itself
        KZWord result = 0;
        // A hook that returns true settles the message with its result, which is 0 unless it sets
        // another. False lets the message go on to the lists and the parent class.
        if (local(self, family, selector, a, b, &result)) return result;
    }
    const ClassDesc& desc = WidgetDescOf(self);
    WidgetData* d = static_cast<WidgetData*>(CKZGetObjDataC(&desc, self));
    switch (family) {
        case FAM_ELEM:
            switch (selector) {
                case ELEM_COUNT_ATTACHED:
                    // The kind is in a; a kind outside 0 to 2 counts as having no objects.
                    return (a >= 0 && a < 3) ? d->attachedCount[a] : 0;
                case ELEM_GET_ATTACHED:
                    // With two objects of kind 1, b may be 0 or 1, and 2 answers 0. The handle is
                    // returned without a new reference, so the widget's lists still own it.
                    if (a < 0 || a >= 3 || b < 0 || b >= d->attachedCount[a]) return 0;
                    return reinterpret_cast<KZWord>(d->attached[a][b]);
                case ELEM_COUNT_SUBELEMS:
                    return d->subCount;
                case ELEM_GET_SUBELEM:
                    // A valid index can still answer 0 if DropSubElement has emptied that entry.
                    if (a < 0 || a >= d->subCount) return 0;
                    return reinterpret_cast<KZWord>(d->subs[a]);
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return desc.inheritedProc(self, family, selector, a, b);
}

// ---- attached objects ---------------------------------------------------------------------

struct AttachedData {
    int32_t kind;
    // Changed by ATT_OFFSET, ATT_SET_POS and ATT_PLACE, and read back through ATT_GET_POS or
    // AttachedPos. The other messages are logged without moving the object.
    KZPoint pos;
};

KZWord KZ_CALL AttachedProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
// There is no init procedure here; MakeAttached fills in the data once the object exists.
ClassDesc gAttachedDesc = {nullptr, 0, 0, 0, sizeof(AttachedData), nullptr, nullptr, nullptr,
                           AttachedProc, nullptr};

// The messages in the switch are logged with readable arguments, answered with 1 and go no
// further. Anything else is logged by number and passed to the parent class.
KZWord KZ_CALL AttachedProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    AttachedData* d = static_cast<AttachedData*>(CKZGetObjDataC(&gAttachedDesc, self));
    const std::string who = Label(self);
    if (family == FAM_BASE) {
        switch (selector) {
            case ATT_OFFSET:
                Log().Add(who, "ATT_OFFSET", Pair(Ptr(b)), a, b);
                if (b) {
                    // 32-bit wrap-around, as the library computes positions: never signed overflow.
                    const KZPoint* delta = static_cast<const KZPoint*>(Ptr(b));
                    // For example, x = 2147483647 moved by 1 becomes -2147483648.
                    d->pos.x = static_cast<int32_t>(static_cast<uint32_t>(d->pos.x) + static_cast<uint32_t>(delta->x));
                    d->pos.y = static_cast<int32_t>(static_cast<uint32_t>(d->pos.y) + static_cast<uint32_t>(delta->y));
                }
                return 1;
            case ATT_RESIZE:
                Log().Add(who, "ATT_RESIZE", Pair(Ptr(b)), a, b);
                return 1;
            case ATT_CLIP:
                Log().Add(who, "ATT_CLIP", Rect(Ptr(b)), a, b);
                return 1;
            case ATT_GET_POS:
                // Only a is logged: b points to the place for the answer, whose contents before
                // the write mean nothing.
                Log().Add(who, "ATT_GET_POS", Num(a), a, b);
                if (b) *reinterpret_cast<KZPoint*>(b) = d->pos;
                return 1;
            case ATT_SET_POS:
                Log().Add(who, "ATT_SET_POS", Pair(Ptr(b)), a, b);
                if (b) d->pos = *static_cast<const KZPoint*>(Ptr(b));
                return 1;
            case ATT_SCALE:
                Log().Add(who, "ATT_SCALE", Scale(Ptr(a)) + " " + Label(Ptr(b)), a, b);
                return 1;
            case ATT_PLACE:
                // Both pairs are logged, but only the second one becomes the position.
                Log().Add(who, "ATT_PLACE", Pair(Ptr(a)) + " " + Pair(Ptr(b)), a, b);
                if (b) d->pos = *static_cast<const KZPoint*>(Ptr(b));
                return 1;
            case ATT_SET_DESIGN_SIZE:
                Log().Add(who, "ATT_SET_DESIGN_SIZE", Pair(Ptr(b)), a, b);
                return 1;
            case ATT_SET_BOUNDS:
                Log().Add(who, "ATT_SET_BOUNDS", Rect(Ptr(b)), a, b);
                return 1;
            default:
                break;
        }
    }
    Log().Add(who, FamilyMessage(family, selector), "", a, b);
    return gAttachedDesc.inheritedProc(self, family, selector, a, b);
}

// ---- the canvas ---------------------------------------------------------------------------

KZWord KZ_CALL CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
KZWord KZ_CALL CanvasInit(Handle* self) {
    // The class labels its own objects, so a test need not get hold of the canvas to recognise its
    // lines. Several canvases would share this one name.
    SetLabel(self, "canvas");
    return 1;
}
KZWord KZ_CALL CanvasFinish(Handle* self) {
    ForgetLabel(self);
    return 1;
}
ClassDesc gCanvasDesc = {nullptr, 0, 0, 0, 0, CanvasInit, CanvasFinish, nullptr, CanvasProc, nullptr};

// Keeps ASCII and turns every other UTF-16 unit into a question mark, so a character stored as a
// surrogate pair gives two of them.
std::string Narrow(const KZWChar* w) {
    std::string out;
    if (!w) return "null";
    for (; *w; ++w) out += (*w < 0x80) ? static_cast<char>(*w) : '?';
    return out;
}

// Loading, adding and drawing are only logged and reported as done. No file is opened and nothing
// is painted.
KZWord KZ_CALL CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    const std::string who = Label(self);
    if (family == FAM_BASE) {
        switch (selector) {
            case CANVAS_LOAD:
                Log().Add(who, "CANVAS_LOAD", Narrow(reinterpret_cast<const KZWChar*>(b)), a, b);
                return 1;
            case CANVAS_ADD:
                Log().Add(who, "CANVAS_ADD", Label(Ptr(b)), a, b);
                return 1;
            case CANVAS_DRAW:
                Log().Add(who, "CANVAS_DRAW",
                          b ? Rect(&reinterpret_cast<const PaintContext*>(b)->rect) : "null", a, b);
                return 1;
            default:
                break;
        }
    }
    Log().Add(who, FamilyMessage(family, selector), "", a, b);
    return gCanvasDesc.inheritedProc(self, family, selector, a, b);
}

// ---- the environment stand-in -------------------------------------------------------------

struct EnvStandInData {
    Handle* root;  // borrowed
};

KZWord KZ_CALL EnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
KZWord KZ_CALL EnvFinish(Handle* self);
ClassDesc gEnvDesc = {nullptr, 0, 0, 0, sizeof(EnvStandInData), nullptr, EnvFinish, nullptr,
                      EnvProc, nullptr};

// The environment block starts with its window (the environment's own field order).
KZWindow* EnvWindowField(Handle* env) { return static_cast<KZWindow*>(CKZGetObjData(TYPE_ENV, env)); }

KZWord KZ_CALL EnvFinish(Handle* self) {
    // Runs before the environment's own finish: it must not find a window it never had.
    if (KZWindow* w = EnvWindowField(self)) *w = nullptr;
    ForgetLabel(self);
    return 1;
}

// Unlike the other recording procedures, this one logs just the four messages it answers itself.
// The rest reach the real environment class without leaving a line.
KZWord KZ_CALL EnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    EnvStandInData* d = static_cast<EnvStandInData*>(CKZGetObjDataC(&gEnvDesc, self));
    const std::string who = Label(self);
    if (family == FAM_BASE) {
        switch (selector) {
            case ENV_MARK_REBUILD:
                Log().Add(who, "ENV_MARK_REBUILD", "", a, b);
                return 1;
            case ENV_MARK_REDRAW:
                Log().Add(who, "ENV_MARK_REDRAW", "", a, b);
                return 1;
            case ENV_INVALIDATE:
                Log().Add(who, "ENV_INVALIDATE", Rect(Ptr(b)), a, b);
                return 1;
            case ENV_ROOT:
                Log().Add(who, "ENV_ROOT", "", a, b);
                return reinterpret_cast<KZWord>(d->root);
            default:
                break;
        }
    }
    return gEnvDesc.inheritedProc(self, family, selector, a, b);
}

// ---- callbacks ------------------------------------------------------------------------------

KZWord gSlotHeld[GV_COUNT];
// What RecordingStateCallback returns; back to 0 at the start and end of each test.
KZWord gStateAnswer = 0;

// Passes null through, so creation and labelling can be chained and the caller checks once.
Handle* Made(Handle* h, const std::string& label) {
    if (h) SetLabel(h, label);
    return h;
}

}  // namespace

// The reference from creation belongs to the caller; RecordingTest::Widget hands it to the
// fixture. Lines logged before the label is set show the address.
Handle* MakeWidget(const std::string& label, KZTypeId type) { return Made(KZCreateObj(type), label); }

// The widget takes a reference of its own, so the caller still has to release the one it holds. No
// message is sent. A seventeenth sub-element fails the test rather than overrunning the array.
void AddSubElement(Handle* widget, Handle* sub) {
    WidgetData* d = WidgetDataOf(widget);
    if (!d || d->subCount == kMaxListed) {
        ADD_FAILURE() << "cannot list a sub-element";
        return;
    }
    d->subs[d->subCount++] = KZRetain(sub);
}

void AddAttached(Handle* widget, int32_t kind, Handle* object) {
    WidgetData* d = WidgetDataOf(widget);
    if (!d || kind < 0 || kind >= 3 || d->attachedCount[kind] == kMaxListed) {
        ADD_FAILURE() << "cannot list an attached object";
        return;
    }
    d->attached[kind][d->attachedCount[kind]++] = KZRetain(object);
}

// Leaves a gap instead of closing up: after dropping index 1 of three, the count is still 3, index
// 1 answers null and index 2 is unchanged. The entry is cleared before the release so that
// messages sent meanwhile do not find the departing object.
void DropSubElement(Handle* widget, int32_t index) {
    WidgetData* d = WidgetDataOf(widget);
    if (!d || index < 0 || index >= d->subCount) return;
    Handle* sub = d->subs[index];
    d->subs[index] = nullptr;
    KZRelease(sub);
}

// Replaces any earlier hook of this widget. It stays until the widget finishes or the fixture is
// torn down.
void SetHook(Handle* widget, Hook hook) { Hooks()[widget] = std::move(hook); }

// Uses the widget's single hook, so it displaces one set before. The action runs after the message
// is logged and before the parent class sees it; returning false keeps the normal handling.
void OnStateChanged(Handle* widget, std::function<void(Handle* self)> action) {
    SetHook(widget, [action](Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord,
                             KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_STATE_CHANGED) action(self);
        return false;
    });
}

Handle* MakeAttached(const std::string& label, int32_t kind, KZPoint pos) {
    Handle* h = KZCreateObj(REC_TYPE_ATTACHED);
    if (!h) return nullptr;
    AttachedData* d = static_cast<AttachedData*>(CKZGetObjDataC(&gAttachedDesc, h));
    d->kind = kind;
    d->pos = pos;
    return Made(h, label);
}

KZPoint AttachedPos(Handle* object) {
    AttachedData* d = static_cast<AttachedData*>(CKZGetObjData(REC_TYPE_ATTACHED, object));
    return d ? d->pos : KZPoint{0, 0};
}

Handle* MakeEnv(const std::string& label) {
    Handle* h = KZCreateObj(REC_TYPE_ENV);
    if (!h) return nullptr;
    // The class has no init procedure, so the root is cleared here before ENV_ROOT can return it.
    static_cast<EnvStandInData*>(CKZGetObjDataC(&gEnvDesc, h))->root = nullptr;
    return Made(h, label);
}

// No reference is taken: the root has to stay alive for as long as the environment may be asked
// for it. Handles of other classes are ignored.
void SetEnvRoot(Handle* env, Handle* root) {
    if (auto* d = static_cast<EnvStandInData*>(CKZGetObjData(REC_TYPE_ENV, env))) d->root = root;
}

// Writes straight into the environment's own data, so no message is logged. EnvFinish takes the
// value out again.
void SetEnvWindow(Handle* env, KZWindow window) {
    if (KZWindow* w = EnvWindowField(env)) *w = window;
}

KZWord KZ_CALL RecordingCallback(Handle* element, KZWord a, KZWord b, KZWord userData) {
    Log().Add(Label(element), "CALLBACK", Num(a) + " " + Num(b), a, b);
    // Returning userData lets a test choose the callback's answer when it installs the binding.
    return userData;
}

KZWord KZ_CALL RecordingSlotCallback(int32_t index, KZWord value, int32_t mode) {
    Log().Add("slots", "SLOT_CB", Num(index) + " " + Label(Ptr(value)) + " " + Num(mode), index, value);
    // Only a query for a slot in range gets the answer set by SetSlotHeld. The other modes are
    // just logged and get 0.
    if (mode == GV_MODE_QUERY && index >= 0 && index < GV_COUNT) return gSlotHeld[index];
    return 0;
}

void SetSlotHeld(int32_t index, KZWord answer) {
    if (index >= 0 && index < GV_COUNT) gSlotHeld[index] = answer;
}

KZWord KZ_CALL RecordingStateCallback(Handle* element, KZWord a, KZWord b, KZWord zero) {
    Log().Add(Label(element), "STATE_CB", Num(a) + " " + Num(b) + " " + Num(zero), a, b);
    return gStateAnswer;
}

void SetStateAnswer(KZWord answer) { gStateAnswer = answer; }

bool RegisterClasses() {
    // The &= operator does not short-circuit, so all five registrations are attempted even after
    // one fails, and the result is true only if each of them succeeded.
    bool ok = true;
    ok &= RegisterCKZClass(REC_TYPE_WIDGET, TYPE_ELEM, &gWidgetDesc) == 1;
    ok &= RegisterCKZClass(REC_TYPE_CONTAINER, TYPE_CATA, &gContainerDesc) == 1;
    ok &= RegisterCKZClass(REC_TYPE_ATTACHED, TYPE_ROOT, &gAttachedDesc) == 1;
    ok &= RegisterCKZClass(TYPE_CANVAS, TYPE_ROOT, &gCanvasDesc) == 1;
    ok &= RegisterCKZClass(REC_TYPE_ENV, TYPE_ENV, &gEnvDesc) == 1;
    return ok;
}

// Takes the classes away in the reverse order of their registration.
void UnregisterClasses() {
    UnregisterCKZClass(REC_TYPE_ENV);
    UnregisterCKZClass(TYPE_CANVAS);
    UnregisterCKZClass(REC_TYPE_ATTACHED);
    UnregisterCKZClass(REC_TYPE_CONTAINER);
    UnregisterCKZClass(REC_TYPE_WIDGET);
}

// ---- the fixture ----------------------------------------------------------------------------

namespace {
// Brings the slots, the prepared answers and both global callbacks back to nothing, so that one
// test's settings cannot reach the next.
void ResetSlotsAndCallbacks() {
    for (int32_t i = 0; i < GV_COUNT; ++i) {
        ClearGValueQuiet(i);
        gSlotHeld[i] = 0;
    }
    gStateAnswer = 0;
    KZUISetCallBack(nullptr);
    KZUISetStateCallBack(nullptr);
}
}  // namespace

void RecordingTest::SetUp() {
    // Counted before KZInit so that TearDown, which counts again after KZUninit, compares two
    // moments when the library is down.
    liveAtStart_ = PlatLiveAllocations();
    ASSERT_EQ(KZInit(), 0) << "the library was already initialised";
    ASSERT_TRUE(RegisterClasses());
    ResetSlotsAndCallbacks();
    ClearLabels();
    // Cleared last, so a test's log starts empty whatever registration and the resets may have
    // recorded.
    Log().Clear();
    Log().enabled = true;
}

// Objects have to go while their classes are still registered, and the classes before the library
// shuts down. The log is off meanwhile, and the slots are reset again after the releases in case
// those put something back.
void RecordingTest::TearDown() {
    Log().enabled = false;
    ResetSlotsAndCallbacks();
    while (!owned_.empty()) {
        Handle* h = owned_.back();
        // Removed from the list before the release, so the list does not name an object that is
        // already gone. Handles are released in the reverse order of Own.
        owned_.pop_back();
        KZRelease(h);
    }
    ResetSlotsAndCallbacks();
    UnregisterClasses();
    KZUninit();
    Hooks().clear();
    ClearLabels();
    Log().Clear();
    Log().enabled = true;
    EXPECT_EQ(PlatLiveAllocations(), liveAtStart_) << "the library left allocations behind";
}

// Takes over the caller's reference without adding one, so the test must not release the handle as
// well. Null fails the test but is still returned.
Handle* RecordingTest::Own(Handle* h) {
    EXPECT_NE(h, nullptr);
    if (h) owned_.push_back(h);
    return h;
}

// Gives the reference back to the caller without releasing it. The search runs from the end: with
// A, B, A in the list, disowning A removes the last one.
void RecordingTest::Disown(Handle* h) {
    auto it = std::find(owned_.rbegin(), owned_.rend(), h);
    // The base of a reverse iterator points one element past it, so the iterator is advanced first
    // to erase the element that was found.
    if (it != owned_.rend()) owned_.erase(std::next(it).base());
}

// A plain library element: the label shows up when others mention it, but the messages it receives
// are not logged. Use Widget for that.
Handle* RecordingTest::Element(const std::string& label) {
    return Own(Made(KZCreateObj(TYPE_ELEM), label));
}

Handle* RecordingTest::Catalog(const std::string& label) {
    return Own(Made(KZCreateObj(TYPE_CATA), label));
}

Handle* RecordingTest::Widget(const std::string& label, KZTypeId type) {
    return Own(MakeWidget(label, type));
}

Handle* RecordingTest::Attached(const std::string& label, int32_t kind, KZPoint pos) {
    return Own(MakeAttached(label, kind, pos));
}

Handle* RecordingTest::Env(const std::string& label) { return Own(MakeEnv(label)); }

}  // namespace rec
