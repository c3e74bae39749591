// edit: a single-line text field. The text is UTF-16 (TextEdit); the field keeps, for every
// position, the x at which the caret stands there (in 1/64 pixels, each character's advance
// measured once and kept), so that an edit re-measures only from where it changed and typing
// at the end costs the same however long the text is. It draws the part of the text its width
// shows, scrolled so that the caret stays in view, the selection while it has the focus and a
// caret that blinks on the idle tick and stays steady while the user types. Own keys: text,
// max (characters), password (1: bullets, nothing copied). KZW_CHANGED tells every change the
// user makes, with the new length in characters.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "accessible.h"
#include "keyboard.h"
#include "library.h"
#include "platform/keyboard_platform.h"
#include "text.h"
#include "text_edit.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"text", KEY_TEXT}};
const char* const kNames[] = {"text"};
constexpr char16_t kBullet = 0x2022;

struct FieldState {
    TextEdit edit;
    std::vector<int32_t> stops;  // x (1/64 px) of each position; inside a pair its start's
    int32_t scroll = 0;          // pixels of the text scrolled away at the left
    uint32_t lastInput = 0;      // the caret is steady for a blink after this tick
    char16_t pendingHigh = 0;    // the first half of a pair whose second has not come
    bool password = false;
    bool dragging = false;
    bool ticking = false;        // subscribed to idle ticks, with the caret's timer
    KZWindow timerWindow = nullptr;
    bool caretShown = false;     // as last drawn
    int32_t styleSize = 0;       // the font size the stops were measured at
};

FieldState* StateOf(WidgetData* d) { return d ? static_cast<FieldState*>(d->field) : nullptr; }

FieldState* MakeState(WidgetData* d) {
    if (!d->field) d->field = new (std::nothrow) FieldState;
    return StateOf(d);
}

const Look& FieldLook(WidgetData* d) {
    static const Look builtIn = DefaultLook();
    DrawableData* part = PartOf(d, SHAPE_FIELD);
    const Look* look = part ? LookOf(part->look) : nullptr;
    return look ? *look : builtIn;
}

int32_t Scaled(int32_t pixels, const Look& look) {
    return static_cast<int32_t>(lround(pixels * look.scale));
}

TextStyle StyleOf(const Look& look) {
    return TextStyle{look.fontFace, Scaled(look.fontSize, look), ALIGN_LEFT, 0};
}

// ---- UTF-16 and UTF-8 ----

void AppendUtf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The code point at i and the units it takes.
uint32_t PointAt(const Text16& t, size_t i, size_t* units) {
    const char16_t c = t[i];
    if (IsHighSurrogate(c) && i + 1 < t.size() && IsLowSurrogate(t[i + 1])) {
        *units = 2;
        return 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (t[i + 1] - 0xDC00);
    }
    *units = 1;
    return (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
}

std::string ToUtf8(const Text16& t, size_t from, size_t to) {
    std::string out;
    out.reserve(to - from);
    for (size_t i = from; i < to;) {
        size_t units = 1;
        AppendUtf8(&out, PointAt(t, i, &units));
        i += units;
    }
    return out;
}

Text16 FromUtf8(const char* utf8) {
    const std::basic_string<KZWChar> wide = Widen(utf8 ? utf8 : "");
    return Text16(wide.begin(), wide.end());
}

// ---- measuring ----

// Advances of single characters by face, size and code point: measured once per process.
int32_t Advance(uint32_t point, const TextStyle& style) {
    static std::unordered_map<std::string, std::unordered_map<uint32_t, int32_t>> cache;
    std::string key = style.face ? style.face : "";
    key += '/';
    key += std::to_string(style.size);
    auto& faces = cache[key];
    auto it = faces.find(point);
    if (it != faces.end()) return it->second;
    std::string one;
    AppendUtf8(&one, point);
    const int32_t width = PlatTextWidth64(one.data(), one.size(), style);
    faces.emplace(point, width);
    return width;
}

// The stops from position from on (from is a character's start), for the shown text.
void Restop(FieldState* f, const Look& look, int32_t from) {
    const Text16& t = f->edit.text();
    const TextStyle style = StyleOf(look);
    if (style.size != f->styleSize) {
        f->styleSize = style.size;
        from = 0;
    }
    f->stops.resize(t.size() + 1);
    from = std::max(0, std::min<int32_t>(from, static_cast<int32_t>(t.size())));
    int32_t x = f->stops[static_cast<size_t>(from)];
    if (from == 0) x = 0;
    for (size_t i = static_cast<size_t>(from); i < t.size();) {
        size_t units = 1;
        const uint32_t point = PointAt(t, i, &units);
        f->stops[i] = x;
        if (units == 2) f->stops[i + 1] = x;
        x += Advance(f->password ? kBullet : point, style);
        i += units;
    }
    f->stops[t.size()] = x;
}

int32_t StopPixels(const FieldState* f, int32_t index) {
    return f->stops.empty() ? 0 : f->stops[static_cast<size_t>(index)] / 64;
}

// The field's rectangle in window coordinates and the width its text may use.
KZRect FieldRect(Handle* self) {
    KZPoint at = {0, 0};
    KZSize size = {0, 0};
    KZInterface(self, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&at));
    KZInterface(self, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    return KZRect{at.x, at.y, at.x + size.cx, at.y + size.cy};
}

int32_t Padding(const Look& look) { return std::max<int32_t>(2, Scaled(look.spacing, look)); }

int32_t InnerWidth(Handle* self, const Look& look) {
    const KZRect r = FieldRect(self);
    return std::max<int32_t>(1, r.right - r.left - 2 * Padding(look));
}

void ScrollToCaret(Handle* self, WidgetData* d, FieldState* f) {
    const Look& look = FieldLook(d);
    const int32_t width = InnerWidth(self, look);
    const int32_t caret = StopPixels(f, f->edit.caret());
    const int32_t total = StopPixels(f, static_cast<int32_t>(f->edit.text().size()));
    // One pixel past the text's end for the caret itself.
    const int32_t most = std::max(0, total + 1 - width);
    if (caret < f->scroll) f->scroll = caret;
    if (caret + 1 > f->scroll + width) f->scroll = caret + 1 - width;
    f->scroll = std::max(0, std::min(f->scroll, most));
}

// The position nearest to x (pixels from the text's left edge, scroll included).
int32_t IndexAt(const FieldState* f, int32_t x) {
    const int32_t x64 = x * 64;
    const auto& s = f->stops;
    if (s.empty()) return 0;
    const auto it = std::upper_bound(s.begin(), s.end(), x64);
    if (it == s.begin()) return 0;
    int32_t i = static_cast<int32_t>(it - s.begin()) - 1;
    const int32_t size = static_cast<int32_t>(f->edit.text().size());
    i = f->edit.Snap(i);
    const int32_t next = f->edit.NextStop(i);
    if (next <= size && next != i && x64 - s[static_cast<size_t>(i)] > s[static_cast<size_t>(next)] - x64)
        return next;
    return i;
}

bool Focused(Handle* self) {
    return (KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0) & EF_FOCUSED) != 0;
}

bool CaretVisible(const FieldState* f) {
    const uint32_t blink = std::max<uint32_t>(1, PlatCaretBlinkTime());
    return ((PlatTickCount() - f->lastInput) / blink) % 2 == 0;
}

void PlaceComposition(Handle* self, WidgetData* d, FieldState* f) {
    const Look& look = FieldLook(d);
    const KZRect r = FieldRect(self);
    const int32_t x = r.left + Padding(look) + StopPixels(f, f->edit.caret()) - f->scroll;
    const int32_t height = Scaled(look.fontSize, look) + 4;
    PlatPlaceComposition(WindowOf(self), x, (r.top + r.bottom - height) / 2, height);
}

// After anything the user did: the caret in view and steady, the field repainted.
void Touched(Handle* self, WidgetData* d, FieldState* f, bool changed, int32_t from) {
    if (changed) Restop(f, FieldLook(d), f->edit.Snap(from));
    f->lastInput = PlatTickCount();
    ScrollToCaret(self, d, f);
    Invalidate(self);
    if (!changed) return;
    Trace(self, "changed");
    Tell(self, KZW_CHANGED, f->edit.points());
}

void Copy(FieldState* f) {
    // A password is never copied out of its field.
    if (f->password || !f->edit.hasSelection()) return;
    PlatSetClipboard(f->edit.Selected());
}

Text16 ClipboardLine() {
    Text16 text;
    if (!PlatGetClipboard(&text)) return Text16();
    // One line: what follows the first line break stays out.
    const size_t end = text.find_first_of(u"\r\n");
    if (end != Text16::npos) text.resize(end);
    return text;
}

void StartTicking(Handle* self, FieldState* f) {
    if (f->ticking) return;
    f->ticking = true;
    KZInterface(self, FAM_ELEM, ELEM_TIMER_ON, 0, 0);
    f->timerWindow = WindowOf(self);
    // The idle pass runs with events only: the timer brings one at every half blink.
    if (f->timerWindow) PlatSetTimer(f->timerWindow, kCaretTimer, std::max<uint32_t>(50, PlatCaretBlinkTime() / 2));
}

void StopTicking(Handle* self, FieldState* f) {
    if (!f->ticking) return;
    f->ticking = false;
    KZInterface(self, FAM_ELEM, ELEM_TIMER_OFF, 0, 0);
    if (f->timerWindow) PlatKillTimer(f->timerWindow, kCaretTimer);
    f->timerWindow = nullptr;
}

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_FIELD, look));
    AttachDrawable(d, CreateDrawable(self, SHAPE_FIELD, ROLE_TEXT, look));
    FieldState* f = MakeState(d);
    if (!f) {
        d->incomplete = 1;
        return true;
    }
    // The layout's text becomes the field's; d->text stays empty for a field.
    f->edit.SetText(FromUtf8(d->text));
    free(d->text);
    d->text = nullptr;
    f->scroll = 0;
    Restop(f, FieldLook(d), 0);
    return true;
}

void Restyle(Handle* self, WidgetData* d) {
    const bool enabled = KZInterface(self, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) != 0;
    DrawableData* box = DrawableAt(d, 0);
    const Role role = enabled ? ROLE_FIELD : ROLE_CHECK_BOX_DISABLED;
    if (box && box->role != role) {
        box->role = role;
        Invalidate(self);
    }
}

}  // namespace

const WidgetKind& TextFieldKind() {
    static const WidgetKind kind = {KZW_TYPE_TEXTFIELD, TYPE_ELEM, kKeys, 2, kNames, 1,
                                    Attach, nullptr, Restyle, nullptr, nullptr, nullptr};
    return kind;
}

bool IsTextField(Handle* widget) { return widget && KindOf(widget) == &TextFieldKind(); }

bool FieldIsPassword(Handle* widget) {
    WidgetData* d = IsTextField(widget) ? WidgetOf(widget) : nullptr;
    const FieldState* f = d ? static_cast<const FieldState*>(d->field) : nullptr;
    return f && f->password;
}

KZWord ReadFieldKey(Handle* reader, KZWord key, WidgetData* d) {
    FieldState* f = MakeState(d);
    int32_t value = 0;
    if (!f || !KZInterface(reader, FAM_READER, READ_INT, 0, reinterpret_cast<KZWord>(&value)))
        return 0;
    if (key == KB_MAX) {
        if (value < 0) return 0;
        f->edit.setMaxLength(value);
    } else {
        f->password = value != 0;
    }
    return 1;
}

bool FieldKey(Handle* self, WidgetData* d, const KeyPress& k) {
    FieldState* f = StateOf(d);
    if (!f) return false;
    TextEdit& e = f->edit;
    if (k.message == KZ_WM_CHAR) {
        const char16_t c = static_cast<char16_t>(k.code);
        // Control characters (Tab, Enter, Escape, Ctrl+letters, Ctrl+Backspace's 0x7F) come
        // after key-downs that did their work.
        if (c < 0x20 || c == 0x7F) return true;
        if (IsHighSurrogate(c)) {
            f->pendingHigh = c;
            return true;
        }
        Text16 typed;
        if (IsLowSurrogate(c)) {
            if (!f->pendingHigh) return true;  // half a pair: nothing to insert
            typed.push_back(f->pendingHigh);
        }
        f->pendingHigh = 0;
        typed.push_back(c);
        const int32_t from = e.selectionStart();
        Touched(self, d, f, e.Insert(typed, true), from);
        return true;
    }
    if (k.message != KZ_WM_KEYDOWN) return false;
    const int32_t before = e.selectionStart();
    bool changed = false;
    switch (k.code) {
        case KZ_VK_LEFT: e.MoveLeft(k.control, k.shift); break;
        case KZ_VK_RIGHT: e.MoveRight(k.control, k.shift); break;
        case KZ_VK_HOME: e.MoveHome(k.shift); break;
        case KZ_VK_END: e.MoveEnd(k.shift); break;
        case KZ_VK_BACK: {
            const int32_t from = e.hasSelection() ? e.selectionStart()
                                 : k.control      ? e.PreviousWord(e.caret())
                                                  : e.PreviousStop(e.caret());
            changed = e.DeleteBackward(k.control);
            Touched(self, d, f, changed, from);
            return true;
        }
        case KZ_VK_DELETE:
            if (k.shift && !k.control) {  // Shift+Delete: cut
                if (f->password) return true;
                Copy(f);
                changed = e.hasSelection() && e.DeleteForward(false);
            } else {
                changed = e.DeleteForward(k.control);
            }
            break;
        case KZ_VK_INSERT:
            if (k.control && !k.shift) {
                Copy(f);
            } else if (k.shift && !k.control) {
                changed = e.Insert(ClipboardLine(), false);
            } else {
                return false;
            }
            break;
        case KZ_VK_A:
        case KZ_VK_C:
        case KZ_VK_V:
        case KZ_VK_X:
        case KZ_VK_Z:
            if (!k.control || k.alt) return false;
            if (k.code == KZ_VK_A) e.SelectAll();
            if (k.code == KZ_VK_C) Copy(f);
            if (k.code == KZ_VK_X && !f->password) {
                Copy(f);
                changed = e.hasSelection() && e.DeleteForward(false);
            }
            if (k.code == KZ_VK_V) changed = e.Insert(ClipboardLine(), false);
            if (k.code == KZ_VK_Z && e.Undo()) {
                Touched(self, d, f, true, 0);
                return true;
            }
            break;
        default:
            return false;
    }
    Touched(self, d, f, changed, std::min(before, e.selectionStart()));
    return true;
}

void FieldNotify(Handle* self, WidgetData* d, KZWord kind, KZWord detail) {
    FieldState* f = StateOf(d);
    if (!f) return;
    const KZPoint* p = reinterpret_cast<const KZPoint*>(detail);
    const Look& look = FieldLook(d);
    switch (kind) {
        case EV_FOCUS_GAINED:
            f->lastInput = PlatTickCount();
            StartTicking(self, f);
            Invalidate(self);
            break;
        case EV_FOCUS_LOST:
            f->pendingHigh = 0;
            f->dragging = false;
            f->edit.EndTyping();
            StopTicking(self, f);
            Invalidate(self);
            break;
        case EV_LBUTTON_DOWN:
            if (!p) break;
            f->edit.Place(IndexAt(f, p->x - Padding(look) + f->scroll), PlatKeyDown(KZ_VK_SHIFT));
            f->dragging = true;
            KZUISetGValue(GV_CAPTURE, reinterpret_cast<KZWord>(self));
            Touched(self, d, f, false, 0);
            break;
        case EV_LBUTTON_DBLCLK:
            if (!p) break;
            // A password's words are not to be told apart: all of it.
            if (f->password) f->edit.SelectAll();
            else f->edit.SelectWord(IndexAt(f, p->x - Padding(look) + f->scroll));
            Touched(self, d, f, false, 0);
            break;
        case EV_MOUSE_MOVE:
            if (!f->dragging || !p) break;
            f->edit.Place(IndexAt(f, p->x - Padding(look) + f->scroll), true);
            Touched(self, d, f, false, 0);
            break;
        case EV_LBUTTON_UP:
            f->dragging = false;
            if (KZUIGetGValue(GV_CAPTURE) == reinterpret_cast<KZWord>(self)) KZUISetGValue(GV_CAPTURE, 0);
            break;
        case EV_CAPTURE_LOST:
            f->dragging = false;
            break;
        default:
            break;
    }
}

void FieldIdle(Handle* self) {
    WidgetData* d = WidgetOf(self);
    FieldState* f = StateOf(d);
    if (!f || !Focused(self)) return;
    if (CaretVisible(f) != f->caretShown) Invalidate(self);
}

void FieldTimer(KZWindow window) {
    // An event of the window freed without being dispatched runs the idle pass.
    UiMessage msg;
    memset(&msg, 0, sizeof(msg));
    msg.window = window;
    msg.message = KZ_WM_PAINT;
    UiEvent* event = nullptr;
    KZUIEventKind(&msg, &event);
    KZEndUseEvent(&event);
}

void FieldIme(Handle* self, uint32_t) {
    WidgetData* d = WidgetOf(self);
    if (FieldState* f = StateOf(d)) PlaceComposition(self, d, f);
}

void FreeFieldState(WidgetData* d) {
    FieldState* f = StateOf(d);
    // Destroyed while focused: the core empties the slot without telling it.
    if (f && f->ticking && f->timerWindow) PlatKillTimer(f->timerWindow, kCaretTimer);
    delete f;
    d->field = nullptr;
}

void CopyFieldState(WidgetData* d) {
    FieldState* source = StateOf(d);
    if (!source) return;
    FieldState* copy = new (std::nothrow) FieldState(*source);
    if (copy) {
        copy->dragging = copy->ticking = false;
        copy->timerWindow = nullptr;
    }
    d->field = copy;
}

void DrawField(DrawableData* d, Painter* painter, const KZRect& r, const KZRect& area,
               const Look& look) {
    WidgetData* w = WidgetOf(d->owner);
    FieldState* f = StateOf(w);
    if (!f) return;
    if (f->styleSize != StyleOf(look).size) Restop(f, look, 0);
    const int32_t pad = Padding(look);
    const KZRect inner = {std::max(area.left, r.left + pad), area.top,
                          std::min(area.right, r.right - pad), area.bottom};
    if (inner.right <= inner.left) return;
    painter->Clip(inner);
    const bool focused = Focused(d->owner);
    const Text16& t = f->edit.text();
    const int32_t x0 = r.left + pad - f->scroll;
    const int32_t mid = (r.top + r.bottom) / 2;
    const int32_t size = StyleOf(look).size;
    if (focused && f->edit.hasSelection()) {
        painter->Fill(KZRect{x0 + StopPixels(f, f->edit.selectionStart()), mid - size * 5 / 8,
                             x0 + StopPixels(f, f->edit.selectionEnd()), mid + size * 5 / 8},
                      look.colours[ROLE_SELECTION]);
    }
    if (!t.empty()) {
        // Only what the field shows: from the character the left edge cuts to the one the
        // right edge cuts.
        const int32_t left64 = (inner.left - x0) * 64, right64 = (inner.right - x0) * 64;
        auto first = std::upper_bound(f->stops.begin(), f->stops.end(), left64);
        size_t a = first == f->stops.begin() ? 0 : static_cast<size_t>(first - f->stops.begin()) - 1;
        a = static_cast<size_t>(f->edit.Snap(static_cast<int32_t>(a)));
        auto last = std::lower_bound(f->stops.begin(), f->stops.end(), right64);
        size_t b = std::min(t.size(), static_cast<size_t>(last - f->stops.begin()));
        b = static_cast<size_t>(f->edit.NextStop(static_cast<int32_t>(b)));
        if (b > a) {
            std::string shown;
            if (f->password) {
                for (int32_t n = CountPoints(t.data() + a, b - a); n > 0; --n) AppendUtf8(&shown, kBullet);
            } else {
                shown = ToUtf8(t, a, b);
            }
            const int32_t left = x0 + f->stops[a] / 64;
            const int32_t width = (f->stops[b] - f->stops[a]) / 64;
            const bool enabled = KZInterface(d->owner, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) != 0;
            // Wider than the run by a margin, so that the run is never shortened with an
            // ellipsis; the clip cuts it at the field's edge.
            painter->Text(KZRect{left, r.top, left + width + 2 * size + 8, r.bottom}, shown.c_str(),
                          look.colours[enabled ? ROLE_TEXT : ROLE_TEXT_DISABLED], StyleOf(look));
        }
    }
    f->caretShown = focused && CaretVisible(f);
    if (f->caretShown) {
        const int32_t x = x0 + StopPixels(f, f->edit.caret());
        painter->Fill(KZRect{x, mid - size * 5 / 8, x + std::max<int32_t>(1, Scaled(1, look)), mid + size * 5 / 8},
                      look.colours[ROLE_TEXT]);
    }
}

int32_t FieldSetText(Handle* widget, const char* utf8) {
    WidgetData* d = IsTextField(widget) ? WidgetOf(widget) : nullptr;
    FieldState* f = d ? MakeState(d) : nullptr;
    if (!f) return 0;
    f->edit.SetText(FromUtf8(utf8));
    f->pendingHigh = 0;
    Restop(f, FieldLook(d), 0);
    f->scroll = 0;
    ScrollToCaret(widget, d, f);
    Invalidate(widget);
    return 1;
}

int32_t FieldGetText(Handle* widget, char* out, int32_t capacity) {
    WidgetData* d = IsTextField(widget) ? WidgetOf(widget) : nullptr;
    FieldState* f = StateOf(d);
    if (!d) return -1;
    const std::string text = f ? ToUtf8(f->edit.text(), 0, f->edit.text().size()) : std::string();
    if (out && capacity > 0) {
        // Cut on a character's boundary, never inside a sequence.
        size_t keep = std::min(text.size(), static_cast<size_t>(capacity) - 1);
        while (keep > 0 && keep < text.size() && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
        memcpy(out, text.data(), keep);
        out[keep] = 0;
    }
    return static_cast<int32_t>(text.size());
}

int32_t FieldScroll(Handle* widget) {
    FieldState* f = IsTextField(widget) ? StateOf(WidgetOf(widget)) : nullptr;
    return f ? f->scroll : -1;
}

bool FieldCaretDrawn(Handle* widget) {
    FieldState* f = IsTextField(widget) ? StateOf(WidgetOf(widget)) : nullptr;
    return f && f->caretShown;
}

int32_t FieldStopX(Handle* widget, int32_t index) {
    FieldState* f = IsTextField(widget) ? StateOf(WidgetOf(widget)) : nullptr;
    if (!f || index < 0 || index > static_cast<int32_t>(f->edit.text().size())) return -1;
    return StopPixels(f, index);
}

}  // namespace kzw

using namespace kzw;

extern "C" {

KZW_API int32_t KZ_CALL KZWSetSelection(Handle* field, int32_t anchor, int32_t caret) {
    WidgetData* d = IsTextField(field) ? WidgetOf(field) : nullptr;
    FieldState* f = StateOf(d);
    if (!f) return 0;
    const int32_t size = static_cast<int32_t>(f->edit.text().size());
    f->edit.Place(anchor < 0 || anchor > size ? size : anchor, false);
    f->edit.Place(caret < 0 || caret > size ? size : caret, true);
    ScrollToCaret(field, d, f);
    Invalidate(field);
    return 1;
}

KZW_API int32_t KZ_CALL KZWGetSelection(Handle* field, int32_t* anchor, int32_t* caret) {
    FieldState* f = IsTextField(field) ? StateOf(WidgetOf(field)) : nullptr;
    if (!f) return 0;
    if (anchor) *anchor = f->edit.anchor();
    if (caret) *caret = f->edit.caret();
    return 1;
}

KZW_API int32_t KZ_CALL KZWSetMaxLength(Handle* field, int32_t characters) {
    WidgetData* d = IsTextField(field) ? WidgetOf(field) : nullptr;
    FieldState* f = d ? MakeState(d) : nullptr;
    if (!f || characters < 0) return 0;
    f->edit.setMaxLength(characters);
    return 1;
}

KZW_API int32_t KZ_CALL KZWSetPassword(Handle* field, int32_t on) {
    WidgetData* d = IsTextField(field) ? WidgetOf(field) : nullptr;
    FieldState* f = d ? MakeState(d) : nullptr;
    if (!f) return 0;
    f->password = on != 0;
    Restop(f, FieldLook(d), 0);
    ScrollToCaret(field, d, f);
    Invalidate(field);
    return 1;
}

}  // extern "C"
