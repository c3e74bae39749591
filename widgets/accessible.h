// The accessible tree: what assistive technology sees of the widgets drawn into a window that
// has no child windows. Objects are (element, row) pairs: an element of the tree (a widget of
// the library other than a panel, or a catalog) with row -1, or one host row of a rows widget.
// The root of an environment stands for its window and is not an object. Nothing is cached:
// every answer is read from the elements at the time of the call, so an object can never
// outlive what it names; only what a query asks for is visited (one object and its children).
#pragma once

#include <stdint.h>

#include <vector>

#include "kzui/widgets.h"
#include "widget.h"

namespace kzw {

// Set in WidgetData::accState once the state has been read (no MSAA state uses the bit).
constexpr uint32_t kAccStateKnown = 0x80000000u;

struct AccessibleRef {
    Handle* element;
    int32_t row;
};

// Whether element (with row -1) is an object of the tree.
bool IsAccessible(Handle* element);
// Fills one object's description; false when (element, row) is no object. The parent index
// is left -1.
bool DescribeAccessible(Handle* element, int32_t row, KZWAccessibleInfo* out);
// The objects an object contains, in layout order (the root of an environment: its top ones).
std::vector<AccessibleRef> AccessibleChildren(Handle* element, int32_t row);
int32_t AccessibleChildCount(Handle* element, int32_t row);
// The containing object; {root, -1} for a top object (root: the environment's root), {null}
// for what is in no environment.
AccessibleRef AccessibleParent(Handle* element, int32_t row);
// The object's rectangle in the client coordinates of its window.
KZRect AccessibleClientRect(Handle* element, int32_t row);
bool AccessibleDoDefault(Handle* element, int32_t row);
// The innermost shown object at a client point of environment's window; {null} for none.
AccessibleRef AccessibleHit(Handle* environment, KZPoint client);
// Whether the object is still part of a live environment shown in window.
bool AccessibleConnected(Handle* element, int32_t row, KZWindow window);
// The client area's origin on the screen.
KZPoint ClientOrigin(KZWindow window);

// ---- what widgets tell the tree (events for assistive technology) ----
enum AccessibleChange : int32_t {
    ACC_FOCUS = 1,    // the element gained the focus
    ACC_STATE,        // checked, selected, enabled or pressed changed
    ACC_NAME,         // its text changed
    ACC_VALUE,        // its value changed
    ACC_SHOWN,
    ACC_HIDDEN,
    ACC_SELECTION,    // a row of a rows widget was selected (row given)
};
// Tells the platform about an object of a live environment (nothing for one being built or
// torn down).
void AccessibleNotify(Handle* element, int32_t row, AccessibleChange change);
// A pop-up's window opened (its tree is there) or is about to close.
void AccessiblePopup(KZWindow window, bool opened);
// The platform's share (win32/win_events.cpp; the headless platform tells no one).
void PlatAccessibleEvent(Handle* element, int32_t row, AccessibleChange change);
void PlatAccessiblePopup(KZWindow window, bool opened);

// The window's accessibility messages (WM_GETOBJECT on Windows): true when answered, with
// the answer in *answer. A window being destroyed lets its objects go (and answers false).
bool AccessibleMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                       KZWord* answer);
// Disconnects the objects handed to clients for window (null: every window), so that none
// keeps an element: before a window goes and when the library is uninitialised.
void ForgetAccessibleObjects(KZWindow window);

// What the widgets tell (widget.cpp, library.cpp): a notification, a state that may have
// changed (flags), what a callback is told.
void AccessibleNotified(Handle* self, KZWord kind);
void AccessibleStateChanged(Handle* self);
void AccessibleTold(Handle* self, int32_t event, int32_t value);

// The "description" layout key of every widget class (keyboard.cpp lists it).
KZWord ReadDescription(Handle* reader, WidgetData* d);

// The text field's password mode (textfield.cpp).
bool FieldIsPassword(Handle* widget);

}  // namespace kzw
