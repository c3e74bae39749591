// The focus: which widgets may hold it, the Tab order, moving it, and keeping it inside an
// open pop-up. The core keeps the slot (GV_FOCUS) and tells the loser and the gainer; it also
// empties the slot when its holder is switched off or destroyed, so a hidden or disabled
// widget never keeps it. Everything here decides who holds it next.
#include <algorithm>
#include <vector>

#include "keyboard.h"
#include "library.h"

namespace kzw {
namespace {

// Pop-ups opened while something was focused: the pop-up (borrowed, only compared) and the
// element focused before it (one reference), newest last.
struct PopupFocus {
    Handle* popup;
    Handle* previous;
};
std::vector<PopupFocus>& PopupStack() {
    static std::vector<PopupFocus> stack;
    return stack;
}

// What was focused in a window when it lost the keyboard (one reference each).
struct WindowFocus {
    KZWindow window;
    Handle* element;
};
std::vector<WindowFocus>& Memory() {
    static std::vector<WindowFocus> memory;
    return memory;
}

void Collect(Handle* element, std::vector<Handle*>* out, int32_t depth) {
    if (!element || depth > CATA_MAX_DEPTH + 1) return;
    if (KindOf(element)) out->push_back(element);
    if (!KZIsTypeOf(element, TYPE_CATA)) return;
    const KZWord n = KZInterface(element, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < n; ++i)
        Collect(reinterpret_cast<Handle*>(KZInterface(element, FAM_CATA, CATA_GET, i, 0)), out,
                depth + 1);
}

bool PopupOpen(Handle* popup) {
    for (Handle* p = KZGetNextPopEnv(nullptr); p; p = KZGetNextPopEnv(p)) {
        if (p == popup) return true;
    }
    return false;
}

}  // namespace

bool FocusableKind(const WidgetKind* kind) {
    return kind == &ButtonKind() || kind == &CheckBoxKind() || kind == &ListKind() ||
           kind == &TextFieldKind() || kind == &RadioKind() || kind == &RowsKind() ||
           kind == &SliderKind() || kind == &DropDownKind();
}

Handle* RadioGroupOf(Handle* radio) {
    Handle* parent = nullptr;
    KZInterface(radio, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
    return KindOf(parent) == &RadioGroupKind() ? parent : nullptr;
}

std::vector<Handle*> RadiosOf(Handle* group) {
    std::vector<Handle*> radios;
    const KZWord n = KZInterface(group, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < n; ++i) {
        Handle* child = reinterpret_cast<Handle*>(KZInterface(group, FAM_CATA, CATA_GET, i, 0));
        if (KindOf(child) == &RadioKind()) radios.push_back(child);
    }
    return radios;
}

Handle* EnvironmentOf(Handle* element) {
    return reinterpret_cast<Handle*>(KZInterface(element, FAM_ELEM, ELEM_GET_ENV, 0, 0));
}

KZWindow WindowOf(Handle* element) {
    return reinterpret_cast<KZWindow>(
        KZInterface(EnvironmentOf(element), FAM_BASE, ENV_GET_WINDOW, 0, 0));
}

bool CanHoldFocus(Handle* element) {
    return element && FocusableKind(KindOf(element)) &&
           KZInterface(element, FAM_ELEM, ELEM_IS_SHOWN, 0, 0) &&
           KZInterface(element, FAM_ELEM, ELEM_IS_ENABLED, 0, 0);
}

bool InTabOrder(Handle* element) {
    WidgetData* d = WidgetOf(element);
    if (!d || d->tabOrder < 0 || !CanHoldFocus(element)) return false;
    // A radio group is one stop: its chosen radio, or its first that can take the focus when
    // none is chosen; the arrows move within it.
    Handle* group = KindOf(element) == &RadioKind() ? RadioGroupOf(element) : nullptr;
    if (!group) return true;
    if (d->checked) return true;
    for (Handle* radio : RadiosOf(group)) {
        WidgetData* r = WidgetOf(radio);
        if (r && r->checked && CanHoldFocus(radio)) return false;
    }
    for (Handle* radio : RadiosOf(group)) {
        if (CanHoldFocus(radio)) return radio == element;
    }
    return false;
}

Handle* FocusedElement() { return reinterpret_cast<Handle*>(KZUIGetGValue(GV_FOCUS)); }

bool FocusOn(Handle* element) {
    if (!CanHoldFocus(element)) return false;
    if (FocusedElement() != element) KZUISetGValue(GV_FOCUS, reinterpret_cast<KZWord>(element));
    return FocusedElement() == element;
}

std::vector<Handle*> Widgets(Handle* environment) {
    std::vector<Handle*> all;
    Collect(reinterpret_cast<Handle*>(KZInterface(environment, FAM_BASE, ENV_ROOT, 0, 0)), &all, 0);
    return all;
}

std::vector<Handle*> TabOrder(Handle* environment) {
    std::vector<Handle*> order;
    for (Handle* h : Widgets(environment)) {
        if (InTabOrder(h)) order.push_back(h);
    }
    // Places first, by place; ties and the unplaced keep the layout's order.
    std::stable_sort(order.begin(), order.end(), [](Handle* a, Handle* b) {
        const int32_t pa = WidgetOf(a)->tabOrder, pb = WidgetOf(b)->tabOrder;
        if ((pa > 0) != (pb > 0)) return pa > 0;
        return pa > 0 && pa < pb;
    });
    return order;
}

Handle* KeyEnvironment(KZWindow window) {
    if (Handle* popup = KZGetNextPopEnv(nullptr)) return popup;
    Handle* focus = FocusedElement();
    if (focus && WindowOf(focus) == window) return EnvironmentOf(focus);
    return FrameEnvironmentOfWindow(window);
}

bool MoveFocus(Handle* environment, bool backward) {
    const std::vector<Handle*> order = TabOrder(environment);
    if (order.empty()) return false;
    const auto at = std::find(order.begin(), order.end(), FocusedElement());
    size_t next;
    if (at == order.end()) {
        next = backward ? order.size() - 1 : 0;
    } else {
        const size_t i = static_cast<size_t>(at - order.begin());
        next = backward ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
    }
    return FocusOn(order[next]);
}

Handle* FocusFirst(Handle* environment) {
    const std::vector<Handle*> order = TabOrder(environment);
    for (Handle* h : order) {
        if (FocusOn(h)) return h;
    }
    return nullptr;
}

void FocusEnterPopup(Handle* popup) {
    if (!popup) return;
    Handle* previous = FocusedElement();
    // The pop-up's window took the keyboard as it opened: its owner's window kept what was
    // focused there.
    Handle* owner = reinterpret_cast<Handle*>(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0));
    const KZWindow ownerWindow = WindowOf(owner);
    for (const WindowFocus& m : Memory()) {
        if (!previous && ownerWindow && m.window == ownerWindow) previous = m.element;
    }
    // A pop-up opened from a pop-up comes back to the pop-up's element, and so on down.
    PopupStack().push_back(PopupFocus{popup, KZRetain(previous)});
    // A pop-up with nothing to focus yet (a drop-down's list being filled) leaves the focus
    // where it was; Tab moves it in.
    if (!FocusFirst(popup) && previous && !FocusedElement()) FocusOn(previous);
}

void CheckClosedPopups() {
    auto& stack = PopupStack();
    while (!stack.empty() && !PopupOpen(stack.back().popup)) {
        Handle* previous = stack.back().previous;
        stack.pop_back();
        Handle* focus = FocusedElement();
        // The focus comes back unless someone put it elsewhere outside the pop-up meanwhile.
        const bool stray = focus && focus != previous && EnvironmentOf(focus) != nullptr &&
                           KZIsTypeOf(EnvironmentOf(focus), TYPE_ENV) &&
                           !KZIsTypeOf(EnvironmentOf(focus), TYPE_POPENV);
        if (!stray && !FocusOn(previous)) {
            if (!focus || KZIsTypeOf(EnvironmentOf(focus), TYPE_POPENV))
                FocusFirst(KeyEnvironment(WindowOf(previous)));
        }
        KZRelease(previous);
    }
}

void WindowLostKeyboard(KZWindow window) {
    Handle* focus = FocusedElement();
    if (!focus || WindowOf(focus) != window) return;
    ForgetFocusMemory(window);
    Memory().push_back(WindowFocus{window, KZRetain(focus)});
    KZUISetGValue(GV_FOCUS, 0);
}

void WindowGotKeyboard(KZWindow window, Handle* frameEnvironment) {
    auto& memory = Memory();
    Handle* focus = FocusedElement();
    if (focus && WindowOf(focus) == window) return;
    bool restored = false;
    for (auto it = memory.begin(); it != memory.end(); ++it) {
        if (it->window != window) continue;
        Handle* element = it->element;
        memory.erase(it);
        restored = FocusOn(element);
        KZRelease(element);
        break;
    }
    if (!restored && frameEnvironment && !KZGetNextPopEnv(nullptr)) FocusFirst(frameEnvironment);
}

void ForgetFocusMemory(KZWindow window) {
    auto& memory = Memory();
    for (auto it = memory.begin(); it != memory.end();) {
        if (it->window == window) {
            Handle* element = it->element;
            it = memory.erase(it);
            KZRelease(element);
        } else {
            ++it;
        }
    }
}

void ForgetAllFocusMemory() {
    while (!Memory().empty()) ForgetFocusMemory(Memory().front().window);
    auto& stack = PopupStack();
    while (!stack.empty()) {
        Handle* previous = stack.back().previous;
        stack.pop_back();
        KZRelease(previous);
    }
}

}  // namespace kzw
