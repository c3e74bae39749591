// Key messages, from the window helper to the focused widget: its own keys first, then its
// containers' up to the root, then the host's key hook, then the window's (Tab, Enter,
// Escape, access keys). Also the layout keys "tab" and "role" and the exported calls of the
// focus and the keys.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accessible.h"
#include "keyboard.h"
#include "library.h"
#include "platform/keyboard_platform.h"

namespace kzw {
namespace {

// ORDER: sorted by key.
// "description" is every class's: what assistive technology is told (accessible.cpp).
const KeyTableRow kFieldKeys[] = {
    {"description", KB_DESCRIPTION}, {"max", KB_MAX}, {"password", KB_PASSWORD}, {"tab", KB_TAB}};
const KeyTableRow kFocusKeys[] = {{"description", KB_DESCRIPTION}, {"tab", KB_TAB}};

// Focus rings are shown once the keyboard has been used, as the system shows its focus cues:
// a window only ever clicked shows none.
bool g_cues = false;

KZWKeyHook g_hook = nullptr;
void* g_hookUser = nullptr;

bool Focusable(const WidgetKind& kind) { return FocusableKind(&kind); }

Handle* Parent(Handle* element) {
    Handle* parent = nullptr;
    KZInterface(element, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
    return parent;
}

bool Live(Handle* element) {
    return KZInterface(element, FAM_ELEM, ELEM_IS_SHOWN, 0, 0) &&
           KZInterface(element, FAM_ELEM, ELEM_IS_ENABLED, 0, 0);
}

// A button's click or a check box's toggle, as a click with the mouse makes it.
void Activate(Handle* widget) {
    const WidgetKind* kind = KindOf(widget);
    WidgetData* d = WidgetOf(widget);
    if (!kind || !d || !kind->clicked || !Live(widget)) return;
    KZRetain(widget);
    Trace(widget, "key activate");
    kind->clicked(widget, d);
    KZRelease(widget);
}

bool PlainKey(const KeyPress& k) { return !k.control && !k.alt; }

// ---- the widgets' own keys ----

bool ListKey(Handle* list, const KeyPress& k) {
    if (k.message != KZ_WM_KEYDOWN || !PlainKey(k)) return false;
    WidgetData* d = WidgetOf(list);
    KZSize view = {0, 0};
    KZInterface(list, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&view));
    const int32_t page = d && d->step > 0 && view.cy / d->step > 1 ? view.cy / d->step - 1 : 1;
    const int32_t rows = static_cast<int32_t>(KZInterface(list, FAM_CATA, CATA_COUNT, 0, 0));
    // The list has no selection of its own yet: the keys move its view, a row or a page at a
    // time, or to either end. A list with a selection moves the selection and scrolls to it.
    switch (k.code) {
        case KZ_VK_UP: ScrollList(list, -1); return true;
        case KZ_VK_DOWN: ScrollList(list, 1); return true;
        case KZ_VK_PRIOR: ScrollList(list, -page); return true;
        case KZ_VK_NEXT: ScrollList(list, page); return true;
        case KZ_VK_HOME: ScrollList(list, -rows); return true;
        case KZ_VK_END: ScrollList(list, rows); return true;
        default: return false;
    }
}

// Up and Left go back, Down and Right on: 0 for any other key.
int32_t ArrowStep(uint32_t code) {
    return code == KZ_VK_UP || code == KZ_VK_LEFT ? -1 : code == KZ_VK_DOWN || code == KZ_VK_RIGHT ? 1 : 0;
}

// The arrows choose the previous or next radio of the group (wrapping), focused and chosen.
bool RadioKey(Handle* radio, const KeyPress& k) {
    const int32_t step = ArrowStep(k.code);
    Handle* group = RadioGroupOf(radio);
    if (!step || !group) return false;
    const std::vector<Handle*> radios = RadiosOf(group);
    const auto at = std::find(radios.begin(), radios.end(), radio);
    if (at == radios.end()) return false;
    const size_t n = radios.size();
    size_t i = static_cast<size_t>(at - radios.begin());
    for (size_t tried = 0; tried < n; ++tried) {
        i = (i + n + static_cast<size_t>(step + static_cast<int32_t>(n))) % n;
        if (CanHoldFocus(radios[i])) {
            Handle* next = KZRetain(radios[i]);
            FocusOn(next);
            SelectRadio(group, static_cast<int32_t>(i), true);
            KZRelease(next);
            break;
        }
    }
    return true;
}

// The selection of a rows widget follows the keys (one row: the first selected, moved), and
// the rows scroll to show it.
bool RowsKey(Handle* rows, WidgetData* d, const KeyPress& k) {
    if (d->rows <= 0 || !d->selection) return false;
    int32_t current = -1;
    for (int32_t r = 0; r < d->rows; ++r) {
        if (d->selection[r]) {
            current = r;
            break;
        }
    }
    KZSize size = {0, 0};
    KZInterface(rows, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    const int32_t pitch = std::max<int32_t>(1, static_cast<int32_t>(d->step * WidgetScale(rows) + 0.5));
    const int32_t view = std::max<int32_t>(1, size.cy / pitch);
    int32_t target;
    switch (k.code) {
        case KZ_VK_UP: target = current < 0 ? 0 : current - 1; break;
        case KZ_VK_DOWN: target = current + 1; break;
        case KZ_VK_PRIOR: target = current < 0 ? 0 : current - std::max(1, view - 1); break;
        case KZ_VK_NEXT: target = current + std::max(1, view - 1); break;
        case KZ_VK_HOME: target = 0; break;
        case KZ_VK_END: target = d->rows - 1; break;
        default: return false;
    }
    target = std::max(0, std::min(target, d->rows - 1));
    if (target != current) {
        memset(d->selection, 0, static_cast<size_t>(d->rows));
        d->selection[target] = 1;
        Invalidate(rows);
    }
    if (target < d->scroll) ScrollRows(rows, target - d->scroll);
    else if (target >= d->scroll + view) ScrollRows(rows, target - (d->scroll + view) + 1);
    if (target != current) {
        Trace(rows, "selected");
        Tell(rows, KZW_SELECTED, target);
    }
    return true;
}

bool SliderKey(Handle* slider, WidgetData* d, const KeyPress& k) {
    const int32_t step = std::max(1, d->step);
    const int32_t page = std::max(step, (d->maximum - d->minimum) / 10);
    int32_t value = d->value;
    switch (k.code) {
        case KZ_VK_LEFT: case KZ_VK_DOWN: value -= step; break;
        case KZ_VK_RIGHT: case KZ_VK_UP: value += step; break;
        case KZ_VK_PRIOR: value += page; break;
        case KZ_VK_NEXT: value -= page; break;
        case KZ_VK_HOME: value = d->minimum; break;
        case KZ_VK_END: value = d->maximum; break;
        default: return false;
    }
    SetRangeValue(slider, d, value, true);
    return true;
}

// F4, Alt+Down, Alt+Up and Space open the list or close it again, Enter closes an open one (as
// a click on the box); Up and Down step the choice, the list closed first.
bool DropDownKey(Handle* drop, WidgetData* d, const KeyPress& k) {
    const bool down = k.message == KZ_WM_KEYDOWN || k.message == KZ_WM_SYSKEYDOWN;
    const bool toggle = down && !k.control &&
                        ((k.code == KZ_VK_F4 && !k.alt) ||
                         (k.alt && (k.code == KZ_VK_DOWN || k.code == KZ_VK_UP)) ||
                         (!k.alt && k.code == KZ_VK_SPACE && !k.repeat) ||
                         (!k.alt && k.code == KZ_VK_RETURN && d->popup));
    if (toggle) {
        Activate(drop);
        return true;
    }
    if (k.message != KZ_WM_KEYDOWN || !PlainKey(k)) return false;
    const int32_t step = k.code == KZ_VK_UP ? -1 : k.code == KZ_VK_DOWN ? 1 : 0;
    if (!step || d->itemCount <= 0) return false;
    if (d->popup) Activate(drop);  // closes the list
    d = WidgetOf(drop);
    if (!d) return true;
    const int32_t value = std::max(0, std::min(d->value + step, d->itemCount - 1));
    if (value != d->value && SetDropDownValue(drop, value)) Tell(drop, KZW_CHANGED, value);
    return true;
}

bool WidgetKey(Handle* widget, const KeyPress& k) {
    const WidgetKind* kind = KindOf(widget);
    WidgetData* d = WidgetOf(widget);
    if (!kind || !d || !Live(widget)) return false;
    if (kind == &TextFieldKind()) return FieldKey(widget, d, k);
    if (kind == &ButtonKind() || kind == &CheckBoxKind()) {
        if (k.code == KZ_VK_SPACE && PlainKey(k)) {
            if (k.message == KZ_WM_KEYDOWN && !k.repeat) Activate(widget);
            // The space's character and its release are the widget's too.
            return k.message == KZ_WM_KEYDOWN || k.message == KZ_WM_KEYUP ||
                   k.message == KZ_WM_CHAR;
        }
        // Enter on a focused button presses that button rather than the default one.
        if (kind == &ButtonKind() && k.message == KZ_WM_KEYDOWN && k.code == KZ_VK_RETURN &&
            PlainKey(k)) {
            Activate(widget);
            return true;
        }
        return false;
    }
    if (kind == &ListKind()) return ListKey(widget, k);
    if (kind == &DropDownKind()) return DropDownKey(widget, d, k);
    if (k.message != KZ_WM_KEYDOWN || !PlainKey(k)) return false;
    if (kind == &RadioKind()) {
        if (k.code == KZ_VK_SPACE) {
            if (!k.repeat) Activate(widget);
            return true;
        }
        return RadioKey(widget, k);
    }
    if (kind == &RowsKind()) return RowsKey(widget, d, k);
    if (kind == &SliderKind()) return SliderKey(widget, d, k);
    return false;
}

// ---- the window's keys ----

Handle* ButtonOfRole(Handle* environment, int32_t role) {
    for (Handle* h : Widgets(environment)) {
        WidgetData* d = WidgetOf(h);
        if (KindOf(h) == &ButtonKind() && d->role == role && Live(h)) return h;
    }
    return nullptr;
}

// The widget whose text has the access key code, or null. A label's key reaches the widget
// that follows it in the Tab order (the field it names).
Handle* AccessTarget(Handle* environment, uint32_t code) {
    const std::vector<Handle*> all = Widgets(environment);
    for (size_t i = 0; i < all.size(); ++i) {
        WidgetData* d = WidgetOf(all[i]);
        if (!d->text || AccessKeyOf(d->text, nullptr) != code || !Live(all[i])) continue;
        if (KindOf(all[i]) != &LabelKind()) return all[i];
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (InTabOrder(all[j])) return all[j];
        }
    }
    return nullptr;
}

// Tells the newest pop-up's owner that the pop-up lost to another window, as a deactivation
// tells it: whoever opened the pop-up closes it then.
void AskPopupClosed(Handle* popup) {
    Handle* owner = reinterpret_cast<Handle*>(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0));
    if (!owner) return;
    KZRetain(owner);
    KZInterface(owner, FAM_ELEM, ELEM_NOTIFY, EV_ACTIVATE, 0);
    KZRelease(owner);
}

bool WindowKey(KZWindow window, const KeyPress& k) {
    Handle* env = KeyEnvironment(window);
    if (!env) return false;
    if (k.message == KZ_WM_KEYDOWN && !k.control && !k.alt) {
        switch (k.code) {
            case KZ_VK_TAB:
                MoveFocus(env, k.shift);
                return true;
            case KZ_VK_RETURN:
                if (Handle* button = ButtonOfRole(env, KZW_ROLE_DEFAULT)) {
                    Activate(button);
                    return true;
                }
                return false;
            case KZ_VK_ESCAPE:
                // A drop-down's list closes itself, as a press elsewhere closes it.
                if (AnyDropDownOpen()) {
                    CloseDropDowns("closed by Escape");
                    CheckClosedPopups();
                    return true;
                }
                if (KZGetNextPopEnv(nullptr) == env) {
                    AskPopupClosed(env);
                    CheckClosedPopups();
                    return true;
                }
                if (Handle* button = ButtonOfRole(env, KZW_ROLE_CANCEL)) {
                    Activate(button);
                    return true;
                }
                return false;
            default:
                return false;
        }
    }
    if (k.message == KZ_WM_SYSKEYDOWN && k.alt && !k.control) {
        const uint32_t code = k.code;
        if (!((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))) return false;
        Handle* target = AccessTarget(env, code);
        if (!target) return false;
        ShowFocusCues();
        KZRetain(target);
        FocusOn(target);
        const WidgetKind* kind = KindOf(target);
        if (kind == &ButtonKind() || kind == &CheckBoxKind() || kind == &RadioKind())
            Activate(target);
        KZRelease(target);
        return true;
    }
    if (k.message == KZ_WM_SYSCHAR && k.alt) {
        // The character of an access key handled on its key-down: no system beep for it.
        uint32_t c = k.code;
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        return AccessTarget(env, c) != nullptr;
    }
    return false;
}

// A window of an open pop-up.
bool IsPopupWindow(KZWindow window) {
    for (Handle* p = KZGetNextPopEnv(nullptr); window && p; p = KZGetNextPopEnv(p)) {
        if (reinterpret_cast<KZWindow>(KZInterface(p, FAM_BASE, ENV_GET_WINDOW, 0, 0)) == window)
            return true;
    }
    return false;
}

bool IsKeyMessage(uint32_t message) {
    switch (message) {
        case KZ_WM_KEYDOWN:
        case KZ_WM_KEYUP:
        case KZ_WM_CHAR:
        case KZ_WM_SYSKEYDOWN:
        case KZ_WM_SYSKEYUP:
        case KZ_WM_SYSCHAR:
            return true;
        default:
            return false;
    }
}

bool RouteKey(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    KeyPress k;
    k.message = message;
    k.code = static_cast<uint32_t>(wParam);
    k.repeat = (static_cast<uint32_t>(lParam) & 0x40000000u) != 0 &&
               (message == KZ_WM_KEYDOWN || message == KZ_WM_SYSKEYDOWN);
    k.shift = PlatKeyDown(KZ_VK_SHIFT);
    k.control = PlatKeyDown(KZ_VK_CONTROL);
    k.alt = PlatKeyDown(KZ_VK_MENU) || message == KZ_WM_SYSKEYDOWN || message == KZ_WM_SYSCHAR;
    Handle* env = KeyEnvironment(window);
    Handle* focus = FocusedElement();
    // Keys reach the focus when it is in the window they came to, in its open pop-up, or in the
    // window of the pop-up's owner when they came to the pop-up (a drop-down's list has the
    // keyboard while its box keeps the focus).
    if (focus && WindowOf(focus) != window && EnvironmentOf(focus) != env &&
        !(IsPopupWindow(window) && KZIsTypeOf(env, TYPE_POPENV) &&
          WindowOf(reinterpret_cast<Handle*>(KZInterface(env, FAM_POPENV, POPENV_GET_OWNER, 0, 0))) ==
              WindowOf(focus)))
        focus = nullptr;
    bool handled = false;
    if (focus) {
        // Any handler may release the tree: the chain holds what it still has to visit.
        std::vector<Handle*> chain;
        for (Handle* h = focus; h && chain.size() <= CATA_MAX_DEPTH + 1; h = Parent(h))
            chain.push_back(KZRetain(h));
        for (Handle* h : chain) {
            if (!handled && WidgetOf(h)) handled = WidgetKey(h, k);
        }
        for (Handle* h : chain) KZRelease(h);
    }
    if (!handled && g_hook)
        handled = g_hook(FocusedElement(), message, wParam, lParam, g_hookUser) != 0;
    if (!handled) handled = WindowKey(window, k);
    return handled;
}

}  // namespace

const KeyTableRow* KeyboardKeys(const WidgetKind& kind, int32_t* count) {
    if (&kind == &TextFieldKind()) {
        *count = 4;
        return kFieldKeys;
    }
    *count = Focusable(kind) ? 2 : 1;
    return kFocusKeys;
}

const KeyTableRow* OwnKeyTable(const WidgetKind& kind, int32_t* count) {
    // One table per kind, made on first use and kept for the process.
    static std::vector<std::vector<KeyTableRow>> tables(static_cast<size_t>(WidgetKindCount()));
    for (int32_t i = 0; i < WidgetKindCount(); ++i) {
        if (&WidgetKindAt(i) != &kind) continue;
        std::vector<KeyTableRow>& rows = tables[static_cast<size_t>(i)];
        if (rows.empty()) {
            rows.assign(kind.keys, kind.keys + kind.keyCount);
            int32_t n = 0;
            const KeyTableRow* extra = KeyboardKeys(kind, &n);
            rows.insert(rows.end(), extra, extra + n);
            // READ_LOOKUP halves: by unsigned bytes, as the core compares keys.
            std::sort(rows.begin(), rows.end(), [](const KeyTableRow& a, const KeyTableRow& b) {
                return strncmp(a.key, b.key, sizeof(a.key)) < 0;
            });
        }
        *count = static_cast<int32_t>(rows.size());
        return rows.data();
    }
    *count = kind.keyCount;
    return kind.keys;
}

KZWord ReadKeyboardKey(Handle* reader, KZWord key, Handle*, WidgetData* d) {
    if (key == KB_TAB) {
        int32_t value = 0;
        if (!KZInterface(reader, FAM_READER, READ_INT, 0, reinterpret_cast<KZWord>(&value)))
            return 0;
        // -1 (or less) leaves the Tab order; 0 is the layout's order; n > 0 a place.
        d->tabOrder = value < -1 ? -1 : value > 1000000 ? 1000000 : value;
        return 1;
    }
    if (key == KB_MAX || key == KB_PASSWORD) return ReadFieldKey(reader, key, d);
    if (key == KB_DESCRIPTION) return ReadDescription(reader, d);
    return 0;
}

const char* const* ClassKeyNames(const WidgetKind& kind, int32_t* count) {
    // One list per kind, made on first use and kept for the process.
    static std::vector<std::vector<const char*>> lists(static_cast<size_t>(WidgetKindCount()));
    for (int32_t i = 0; i < WidgetKindCount(); ++i) {
        if (&WidgetKindAt(i) != &kind) continue;
        std::vector<const char*>& names = lists[static_cast<size_t>(i)];
        if (names.empty()) {
            for (int32_t j = 0; j < kind.keyNameCount; ++j) names.push_back(kind.keyNames[j]);
            int32_t n = 0;
            const KeyTableRow* rows = KeyboardKeys(kind, &n);
            for (int32_t j = 0; j < n; ++j) names.push_back(rows[j].key);
        }
        *count = static_cast<int32_t>(names.size());
        return names.empty() ? nullptr : names.data();
    }
    *count = kind.keyNameCount;
    return kind.keyNames;
}

std::string ShownText(const char* text) {
    std::string shown;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '&') {
            if (p[1] == '&') shown.push_back(*++p);
            continue;
        }
        shown.push_back(*p);
    }
    return shown;
}

uint32_t AccessKeyOf(const char* text, int32_t* shownIndex) {
    int32_t index = 0;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '&') {
            if (p[1] == '&') {
                ++p;
                ++index;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(p[1]);
            if (c == 0) return 0;
            if (shownIndex) *shownIndex = index;
            if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
            return c;
        }
        ++index;
    }
    return 0;
}

void AttachKeyboardParts(Handle* self, WidgetData* d, Handle* look) {
    const WidgetKind* kind = KindOf(self);
    if (!kind) return;
    if (d->text && AccessKeyOf(d->text, nullptr))
        AttachDrawable(d, CreateDrawable(self, SHAPE_ACCESS_LINE, ROLE_TEXT, look));
    if (Focusable(*kind)) {
        Handle* ring = AttachDrawable(d, CreateDrawable(self, SHAPE_FOCUS_RING, ROLE_FOCUS, look));
        if (DrawableData* r = Drawable(ring))
            r->hidden = (KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0) & EF_FOCUSED) == 0;
    }
}

bool FocusCuesShown() { return g_cues; }

void ShowFocusCues() {
    if (g_cues) return;
    g_cues = true;
    if (Handle* focus = FocusedElement()) Invalidate(focus);
}
void ResetFocusCues() { g_cues = false; }

DrawableData* PartOf(WidgetData* d, int32_t shape) {
    for (int32_t i = 0; d && i < d->count; ++i) {
        DrawableData* dd = Drawable(d->drawables[i]);
        if (dd && dd->shape == shape) return dd;
    }
    return nullptr;
}

// Set while a press moves the focus.
static bool g_focusByPress = false;

void KeyboardNotify(Handle* self, KZWord kind, KZWord detail) {
    WidgetData* d = WidgetOf(self);
    if (!d) return;
    if (kind == EV_FOCUS_GAINED || kind == EV_FOCUS_LOST) {
        if (DrawableData* ring = PartOf(d, SHAPE_FOCUS_RING)) {
            ring->hidden = kind == EV_FOCUS_LOST;
            Invalidate(self);
        }
        // Focus that came by key or by a call is shown; a click's stays where the pointer is,
        // so that the press and its release land on the same widget.
        if (kind == EV_FOCUS_GAINED && !g_focusByPress) {
            RevealInScrollPanels(self);
            d = WidgetOf(self);
            if (!d) return;
        }
    }
    if (kind == EV_LBUTTON_DOWN || kind == EV_LBUTTON_DBLCLK) {
        // A press focuses the widget, or the nearest container that can hold the focus (the
        // list of a row).
        for (Handle* h = self; h; h = Parent(h)) {
            if (CanHoldFocus(h)) {
                g_focusByPress = true;
                FocusOn(h);
                g_focusByPress = false;
                break;
            }
        }
        d = WidgetOf(self);
    }
    if (d && IsTextField(self)) FieldNotify(self, d, kind, detail);
}

bool KeyboardMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                     KZWord* answer) {
    *answer = 0;
    if (message == KZ_WM_TIMER) {
        if (wParam != kCaretTimer) return false;
        FieldTimer(window);
        return true;
    }
    if (message == KZ_WM_SETFOCUS) {
        CheckClosedPopups();
        WindowGotKeyboard(window, FrameEnvironmentOfWindow(window));
        return false;
    }
    if (message == KZ_WM_KILLFOCUS) {
        // Into one of the pop-ups: the focus stays (the pop-up takes it over or leaves it, as it
        // has widgets or not); to any other window, it is kept for when the keyboard comes back.
        if (!IsPopupWindow(reinterpret_cast<KZWindow>(wParam))) WindowLostKeyboard(window);
        return false;
    }
    if (message == KZ_WM_IME_STARTCOMPOSITION || message == KZ_WM_IME_COMPOSITION) {
        Handle* focus = FocusedElement();
        if (IsTextField(focus)) FieldIme(focus, message);
        return false;  // the system's window shows the composition and sends its characters
    }
    if (!IsKeyMessage(message)) return false;
    PlatNoteKey(message, static_cast<uint32_t>(wParam));
    // Navigating by key shows the focus rings (Tab, the arrows, an access key below): as the
    // system's focus cues, not any key (Alt+F4, typing).
    if (!g_cues && message == KZ_WM_KEYDOWN &&
        (wParam == KZ_VK_TAB || (wParam >= KZ_VK_LEFT && wParam <= KZ_VK_DOWN)))
        ShowFocusCues();
    CheckClosedPopups();
    return RouteKey(window, message, wParam, lParam);
}

}  // namespace kzw

using namespace kzw;

extern "C" {

KZW_API int32_t KZ_CALL KZWSetFocus(Handle* widget) {
    if (!widget) {
        KZUISetGValue(GV_FOCUS, 0);
        return 1;
    }
    return FocusOn(widget) ? 1 : 0;
}

KZW_API Handle* KZ_CALL KZWGetFocus(void) { return FocusedElement(); }

KZW_API int32_t KZ_CALL KZWMoveFocus(Handle* environment, int32_t backward) {
    return environment && MoveFocus(environment, backward != 0) ? 1 : 0;
}

KZW_API Handle* KZ_CALL KZWFocusFirst(Handle* environment) {
    return environment ? FocusFirst(environment) : nullptr;
}

KZW_API int32_t KZ_CALL KZWSetTabOrder(Handle* widget, int32_t place) {
    WidgetData* d = WidgetOf(widget);
    if (!d || !Focusable(*KindOf(widget))) return 0;
    d->tabOrder = place < -1 ? -1 : place;
    return 1;
}

KZW_API int32_t KZ_CALL KZWGetTabOrder(Handle* widget) {
    WidgetData* d = WidgetOf(widget);
    return d && Focusable(*KindOf(widget)) ? d->tabOrder : -2;
}

KZW_API int32_t KZ_CALL KZWSetRole(Handle* button, int32_t role) {
    WidgetData* d = KindOf(button) == &ButtonKind() ? WidgetOf(button) : nullptr;
    if (!d || role < KZW_ROLE_NONE || role > KZW_ROLE_CANCEL) return 0;
    d->role = role;
    // The default button's frame has a colour of its own, as its load gives it.
    if (DrawableData* box = DrawableAt(d, 0))
        box->frameRole = role == KZW_ROLE_DEFAULT ? ROLE_DEFAULT_FRAME : ROLE_FRAME;
    Invalidate(button);
    return 1;
}

KZW_API void KZ_CALL KZWSetKeyHook(KZWKeyHook hook, void* user) {
    g_hook = hook;
    g_hookUser = user;
}

}  // extern "C"
