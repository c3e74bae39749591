// The keyboard in the widget library: keys routed to the widget in the focus slot, focus that
// moves, buttons and choices by key, access keys, and the layout keys that set a widget's
// place in the Tab order and a button's role. The core translates no key: all of it is here.
//
// focus.cpp: what may hold the focus, the Tab order, moving the focus, pop-ups that keep it.
// keyboard.cpp: routing a key message, the widgets' own keys, the window's keys, layout keys.
// keyboard_parts.cpp: the focus ring and the access key's underline, drawn as drawables.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "look.h"
#include "painter.h"
#include "widget.h"


namespace kzw {

// One key message as the widgets see it, with the modifiers held when it came.
struct KeyPress {
    uint32_t message;  // KZ_WM_KEYDOWN, _KEYUP, _CHAR, _SYSKEYDOWN, _SYSKEYUP, _SYSCHAR
    uint32_t code;     // the virtual key, or the UTF-16 unit of a character message
    bool repeat;       // a key held down: the platform's auto-repeat
    bool shift, control, alt;
};

// The keyboard's layout keys (values of KeyboardKeys' rows; apart from the kinds' own).
enum KeyboardKey : int32_t { KB_FIRST = 101, KB_TAB = KB_FIRST, KB_MAX, KB_PASSWORD, KB_DESCRIPTION };

// ---- layout keys (keyboard.cpp) ----
// The keys a kind reads beside its own ("tab" for every focusable kind; "max" and "password"
// for the text field),
// sorted as READ_LOOKUP wants them; count 0 for the others.
const KeyTableRow* KeyboardKeys(const WidgetKind& kind, int32_t* count);
// The kind's own keys and the keyboard's in one sorted table, as a widget's load searches it.
const KeyTableRow* OwnKeyTable(const WidgetKind& kind, int32_t* count);
// Reads the value of a key of KeyboardKeys() into d; 0 when it is malformed.
KZWord ReadKeyboardKey(Handle* reader, KZWord key, Handle* self, WidgetData* d);
// A kind's own key names followed by the keyboard's, as KZWClassInfo lists them.
const char* const* ClassKeyNames(const WidgetKind& kind, int32_t* count);

// ---- what widgets tell the keyboard (keyboard.cpp) ----
// After a widget's drawables are made: its focus ring and access-key underline.
void AttachKeyboardParts(Handle* self, WidgetData* d, Handle* look);
// Every notification a widget receives, after the element has seen it.
void KeyboardNotify(Handle* self, KZWord kind, KZWord detail);
// The window helper's share of a window's messages: answers true when the message was the
// keyboard's, with what the window procedure answers in *answer.
bool KeyboardMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                     KZWord* answer);
// The text a widget shows for text given with access keys: "&&" is "&", a single "&" goes.
std::string ShownText(const char* text);
// The access key of a text (the character after a single "&", upper-cased when ASCII), and
// its index in ShownText's result; 0 when none.
uint32_t AccessKeyOf(const char* text, int32_t* shownIndex);

// ---- focus (focus.cpp) ----
bool FocusableKind(const WidgetKind* kind);
bool CanHoldFocus(Handle* element);  // a focusable kind, shown and enabled
bool InTabOrder(Handle* element);    // and not taken out with tab { -1 }
Handle* FocusedElement();
bool FocusOn(Handle* element);  // false (focus unchanged) when it cannot hold the focus
// The focusable widgets of an environment in Tab order: those with a place (tab { n }, n > 0)
// by place, then the others in layout order.
std::vector<Handle*> TabOrder(Handle* environment);
// Every library widget of an environment in layout order (access keys, roles).
std::vector<Handle*> Widgets(Handle* environment);
Handle* EnvironmentOf(Handle* element);
// The radio group a radio button belongs to (its container), or null; a group's radios.
Handle* RadioGroupOf(Handle* radio);
std::vector<Handle*> RadiosOf(Handle* group);
KZWindow WindowOf(Handle* element);
// The environment whose widgets the keys of window reach: the newest pop-up while one is
// open, the focused element's, or the window's frame's.
Handle* KeyEnvironment(KZWindow window);
// Tab / Shift+Tab within environment, wrapping. Answers whether the focus moved.
bool MoveFocus(Handle* environment, bool backward);
Handle* FocusFirst(Handle* environment);
// Pop-ups: the focus goes in when one opens and comes back to where it was when it closes.
void FocusEnterPopup(Handle* popup);
void CheckClosedPopups();
// A window that loses the keyboard keeps what was focused in it for when it comes back.
void WindowLostKeyboard(KZWindow window);
void WindowGotKeyboard(KZWindow window, Handle* frameEnvironment);
void ForgetFocusMemory(KZWindow window);
void ForgetAllFocusMemory();

// ---- drawing (keyboard_parts.cpp, textfield.cpp) ----
// Draws the drawables of the shapes the keyboard adds (SHAPE_FOCUS_RING and after).
// r is the drawable's rectangle, area what the paint may touch (already the painter's clip).
void DrawKeyboardPart(Handle* drawable, DrawableData* d, Painter* painter, const KZRect& r,
                      const KZRect& area, const Look& look);
// Whether focus rings are drawn: from the first key pressed on (ResetFocusCues: not yet).
bool FocusCuesShown();
void ShowFocusCues();
void ResetFocusCues();
// The widget's drawable of a shape, or null.
DrawableData* PartOf(WidgetData* d, int32_t shape);

// ---- the text field (textfield.cpp) ----
bool IsTextField(Handle* widget);
bool FieldKey(Handle* self, WidgetData* d, const KeyPress& key);
void FieldNotify(Handle* self, WidgetData* d, KZWord kind, KZWord detail);
void FieldIdle(Handle* self);
void FieldTimer(KZWindow window);  // the caret's timer ran out
void FieldIme(Handle* self, uint32_t message);
void FreeFieldState(WidgetData* d);
void CopyFieldState(WidgetData* d);
void DrawField(DrawableData* d, Painter* painter, const KZRect& r, const KZRect& area,
               const Look& look);
// The field's own keys beside "text": max, password (keyboard.cpp reads them for it).
KZWord ReadFieldKey(Handle* reader, KZWord key, WidgetData* d);
int32_t FieldSetText(Handle* widget, const char* utf8);
int32_t FieldGetText(Handle* widget, char* out, int32_t capacity);
// For tests: the pixels scrolled away at the left, whether the last paint drew the caret, and
// the x (pixels from the text's start) of a position.
int32_t FieldScroll(Handle* widget);
bool FieldCaretDrawn(Handle* widget);
int32_t FieldStopX(Handle* widget, int32_t index);

// The caret's timer on a window (an id the library keeps for itself).
constexpr uintptr_t kCaretTimer = 0x4B5A5754;  // "KZWT"

}  // namespace kzw
