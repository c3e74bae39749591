// The accessible tree read from the elements (accessible.h): roles, states, names, values,
// rectangles, default actions and navigation, for the platform's accessibility interface
// (win32/accessible_msaa.cpp) and for the flat queries of widgets.h.
#include "accessible.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "keyboard.h"
#include "library.h"

#include "platform/platform.h"

namespace kzw {
namespace {

// The kind and data of the element described last: a description asks for them many times,
// and finding them tries every class. Cleared by each public call (elements may have gone in
// between); nothing is freed while one object is described.
struct Memo {
    Handle* element;
    const WidgetKind* kind;
    WidgetData* data;
};
// A single entry, matched by address alone. An element freed and another created at the same
// address would get the old kind and data, hence the clearing at public calls.
Memo g_memo = {nullptr, nullptr, nullptr};

void ForgetMemo() { g_memo = Memo{nullptr, nullptr, nullptr}; }

// The reference is to the one shared entry, which the next call for another element overwrites.
// Take what is needed from it at once, as the two helpers below do.
const Memo& Recall(Handle* element) {
    if (element != g_memo.element) g_memo = Memo{element, KindOf(element), WidgetOf(element)};
    return g_memo;
}
// Null in gives null out, so the result of ParentOf or a search that found nothing can be passed
// straight in.
const WidgetKind* KindOfM(Handle* element) { return element ? Recall(element).kind : nullptr; }
WidgetData* WidgetOfM(Handle* element) { return element ? Recall(element).data : nullptr; }

bool IsRoot(Handle* element);

// Decides membership for the whole tree: the root never, a panel only with a description, other
// widgets of the library yes, and elements of no known kind only when they are catalogs.
bool Accessible(Handle* element) {
    if (!element || IsRoot(element)) return false;
    const WidgetKind* kind = KindOfM(element);
    // A panel is decoration, unless the layout described it (a host's widget drawn as one).
    if (kind == &PanelKind()) {
        WidgetData* d = WidgetOfM(element);
        return d && d->description && *d->description;
    }
    if (kind) return true;
    return KZIsTypeOf(element, TYPE_CATA) != 0;
}

Handle* ParentOf(Handle* element) {
    Handle* parent = nullptr;
    KZInterface(element, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
    return parent;
}

Handle* RootOf(Handle* environment) {
    return reinterpret_cast<Handle*>(KZInterface(environment, FAM_BASE, ENV_ROOT, 0, 0));
}

// An element outside an environment is not a root, even with no parent.
bool IsRoot(Handle* element) {
    Handle* env = EnvironmentOf(element);
    return env && RootOf(env) == element;
}

bool Shown(Handle* element) { return KZInterface(element, FAM_ELEM, ELEM_IS_SHOWN, 0, 0) != 0; }

// Copies text into a fixed array, cut at the end of a UTF-8 character.
void CopyText(char* out, size_t capacity, const std::string& text) {
    // One byte is kept for the terminator. If the first byte left out continues a character, the
    // cut moves back to that character's start: "abé" (4 bytes) into a capacity of 4 starts at n =
    // 3, steps back to 2 and gives "ab".
    size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    memcpy(out, text.data(), n);
    out[n] = 0;
}

// Asks the host for the row's text. The buffer is emptied before the call and again when the
// callback reports failure, so a half-written text is not used.
std::string RowText(Handle* rows, WidgetData* d, int32_t row) {
    char text[512];
    text[0] = 0;
    if (!d->rowText || !d->rowText(rows, row, text, sizeof(text), d->rowUser)) text[0] = 0;
    // Ends the string even if the callback filled the whole buffer.
    text[sizeof(text) - 1] = 0;
    return text;
}

// The scaled row height, rounded to the nearest pixel: a step of 21 at scale 1.25 is 26.25, so 26.
// It is at least 1, so that a row has some height.
int32_t RowPitch(Handle* rows, const WidgetData* d) {
    const int32_t pitch = static_cast<int32_t>(d->step * WidgetScale(rows) + 0.5);
    return pitch > 0 ? pitch : 1;
}

// Compares addresses only and does not read from popup, which is found only while it is in the
// list of open pop-ups.
bool PopupIsOpen(Handle* popup) {
    for (Handle* p = KZGetNextPopEnv(nullptr); p; p = KZGetNextPopEnv(p)) {
        if (p == popup) return true;
    }
    return false;
}

bool InList(Handle* element) { return KindOfM(ParentOf(element)) == &ListKind(); }

// A row is answered first, since its element is the rows widget itself, whose own role is the
// list.
int32_t RoleOf(Handle* element, int32_t row) {
    const WidgetKind* kind = KindOfM(element);
    if (row >= 0) return KZW_ACC_ROLE_LISTITEM;
    // The rows of a list are its items; a row that is a control of its own keeps its role.
    if (kind == &LabelKind() || kind == &ImageKind()) {
        if (InList(element)) return KZW_ACC_ROLE_LISTITEM;
        return kind == &LabelKind() ? KZW_ACC_ROLE_STATICTEXT : KZW_ACC_ROLE_GRAPHIC;
    }
    if (kind == &ButtonKind()) return KZW_ACC_ROLE_PUSHBUTTON;
    if (kind == &CheckBoxKind()) return KZW_ACC_ROLE_CHECKBUTTON;
    if (kind == &RadioKind()) return KZW_ACC_ROLE_RADIOBUTTON;
    if (kind == &ListKind() || kind == &RowsKind()) return KZW_ACC_ROLE_LIST;
    if (kind == &ProgressKind()) return KZW_ACC_ROLE_PROGRESSBAR;
    if (kind == &SliderKind()) return KZW_ACC_ROLE_SLIDER;
    if (kind == &DropDownKind()) return KZW_ACC_ROLE_COMBOBOX;
    if (kind == &ScrollBarKind()) return KZW_ACC_ROLE_SCROLLBAR;
    if (kind == &TextFieldKind()) return KZW_ACC_ROLE_TEXT;
    return KZW_ACC_ROLE_GROUPING;  // radio groups and the layout's catalogs
}

// For a row, element must be a rows widget with data, as d is used unchecked there; the callers
// make sure of it. Focus and the kind's own states belong to the widget and are not reported for
// its rows.
uint32_t StateOf(Handle* element, int32_t row) {
    uint32_t state = 0;
    const WidgetKind* kind = KindOfM(element);
    WidgetData* d = WidgetOfM(element);
    if (!Shown(element)) state |= KZW_ACC_INVISIBLE;
    const bool enabled = KZInterface(element, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) != 0;
    if (!enabled) state |= KZW_ACC_UNAVAILABLE;
    if (row >= 0) {
        state |= KZW_ACC_SELECTABLE;
        if (d->selection && d->selection[row]) state |= KZW_ACC_SELECTED;
        int32_t inView = 1;
        const int32_t first = d->scroll;
        RowsScrollRange(element, &inView);
        // With scroll 10 and 5 rows in view, rows 10 to 14 are on screen and the others are marked
        // as off it.
        if (row < first || row >= first + inView) state |= KZW_ACC_OFFSCREEN;
        return state;
    }
    if (FocusableKind(kind) && enabled) state |= KZW_ACC_FOCUSABLE;
    if (FocusedElement() == element) state |= KZW_ACC_FOCUSED;
    // A catalog has no widget data, so its state ends with visibility, enabling and focus.
    if (!d) return state;
    if ((kind == &CheckBoxKind() || kind == &RadioKind()) && d->checked) state |= KZW_ACC_CHECKED;
    if (kind == &ButtonKind()) {
        if (d->role == KZW_ROLE_DEFAULT) state |= KZW_ACC_DEFAULT;
        // A held button counts as pressed only while the pointer is over it; dragging off it
        // clears the state.
        if (d->pressed && (Flags(element) & EF_HOVER)) state |= KZW_ACC_PRESSED;
    }
    if (kind == &RowsKind() && d->multi) state |= KZW_ACC_MULTISELECTABLE;
    if (kind == &DropDownKind())
        state |= KZW_ACC_HASPOPUP | (d->popup ? KZW_ACC_EXPANDED : KZW_ACC_COLLAPSED);
    if (kind == &TextFieldKind() && FieldIsPassword(element)) state |= KZW_ACC_PROTECTED;
    return state;
}

// Whether a kind shows a text of its own that names it (a field's text is its value).
bool NamedByText(const WidgetKind* kind) {
    return kind == &LabelKind() || kind == &ButtonKind() || kind == &CheckBoxKind() ||
           kind == &RadioKind();
}

// The label just before a widget that has no text of its own, which names it on screen (as a
// label names the field after it in a form), or null.
Handle* LabelBefore(Handle* element) {
    // Widgets that show their own text are left out even when that text is empty: a label before a
    // button does not name it.
    if (NamedByText(KindOfM(element))) return nullptr;
    Handle* parent = ParentOf(element);
    if (!parent || !KZIsTypeOf(parent, TYPE_CATA)) return nullptr;
    const KZWord n = KZInterface(parent, FAM_CATA, CATA_COUNT, 0, 0);
    Handle* before = nullptr;
    // Finds the nearest object before the element. Siblings that are no objects, such as a panel
    // without description, are passed over: label, panel, field still names the field. Label,
    // button, field does not, as the button is nearer.
    for (KZWord i = 0; i < n; ++i) {
        Handle* child = reinterpret_cast<Handle*>(KZInterface(parent, FAM_CATA, CATA_GET, i, 0));
        if (child == element) break;
        if (Accessible(child)) before = child;
    }
    WidgetData* d = KindOfM(before) == &LabelKind() ? WidgetOfM(before) : nullptr;
    return d && d->text && *d->text ? before : nullptr;
}

// The first source that has something wins: the row's text, the widget's own text, its
// description, then the label before it. A button without text therefore goes by its description.
std::string NameOf(Handle* element, int32_t row) {
    WidgetData* d = WidgetOfM(element);
    // Catalogs end here with an empty name.
    if (!d) return std::string();
    if (row >= 0) return RowText(element, d, row);
    if (NamedByText(KindOfM(element)) && d->text && *d->text) return ShownText(d->text);
    if (d->description && *d->description) return d->description;
    Handle* label = LabelBefore(element);
    // LabelBefore returns only a label with data and a text that is not empty, so both can be used
    // unchecked.
    return label ? ShownText(WidgetOfM(label)->text) : std::string();
}

std::string ValueOf(Handle* element, int32_t row) {
    const WidgetKind* kind = KindOfM(element);
    WidgetData* d = WidgetOfM(element);
    if (!d || row >= 0) return std::string();
    char number[16];
    if (kind == &TextFieldKind()) {
        if (FieldIsPassword(element)) return std::string();  // never told
        // The first call only asks for the length. The second needs room for the terminator, which
        // the resize then drops from the string.
        const int32_t n = FieldGetText(element, nullptr, 0);
        if (n <= 0) return std::string();
        std::string text(static_cast<size_t>(n) + 1, '\0');
        FieldGetText(element, &text[0], n + 1);
        text.resize(static_cast<size_t>(n));
        return text;
    }
    if (kind == &SliderKind() || kind == &ProgressKind() || kind == &ScrollBarKind()) {
        // Sixteen bytes hold the longest 32-bit number, "-2147483648", and its terminator.
        snprintf(number, sizeof(number), "%d", static_cast<int>(KZWGetValue(element)));
        return number;
    }
    if (kind == &DropDownKind()) {
        const char* choice = DropDownChoice(element);
        return choice ? choice : "";
    }
    return std::string();
}

// An empty string means that there is no default action, and AccessibleDoDefault refuses on it. A
// kind added here thereby becomes clickable through that call.
std::string ActionOf(Handle* element, int32_t row) {
    const WidgetKind* kind = KindOfM(element);
    WidgetData* d = WidgetOfM(element);
    if (!d) return std::string();
    if (row >= 0) return "Select";
    if (kind == &ButtonKind()) return "Press";
    // Names what a click would do now, not the present state: a checked box answers "Uncheck".
    if (kind == &CheckBoxKind()) return d->checked ? "Uncheck" : "Check";
    if (kind == &RadioKind()) return "Check";
    if (kind == &DropDownKind()) return d->popup ? "Close" : "Open";
    return std::string();
}

std::string ShortcutOf(Handle* element, int32_t row) {
    WidgetData* d = WidgetOfM(element);
    if (!d || row >= 0) return std::string();
    // A widget named by the label before it answers to that label's key.
    if (!NamedByText(KindOfM(element)) && !(d->description && *d->description)) {
        Handle* label = LabelBefore(element);
        if (label) d = WidgetOfM(label);
    }
    // From here d may be the label's data rather than the widget's.
    if (!d->text) return std::string();
    int32_t at = 0;
    const uint32_t key = AccessKeyOf(d->text, &at);
    if (!key) return std::string();
    std::string out = "Alt+";
    // The key as UTF-8.
    if (key < 0x80) {
        out.push_back(static_cast<char>(key));
    } else if (key < 0x800) {
        // Two bytes: é (0xE9) becomes 0xC3 0xA9.
        out.push_back(static_cast<char>(0xC0 | (key >> 6)));
        out.push_back(static_cast<char>(0x80 | (key & 0x3F)));
    } else {
        // Three bytes, enough for keys up to 0xFFFF.
        out.push_back(static_cast<char>(0xE0 | (key >> 12)));
        out.push_back(static_cast<char>(0x80 | ((key >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (key & 0x3F)));
    }
    return out;
}

// The library's mouse path into the window: its own procedure, as the system delivers.
KZWord SendToWindow(KZWindow window, uint32_t message, uintptr_t wParam, const KZPoint& at) {
    // Packs x into the low and y into the high 16 bits, so (10, 20) becomes 0x0014000A. The step
    // through uint16_t keeps a negative x from spilling its sign bits into y.
    const intptr_t lParam = static_cast<intptr_t>(
        (static_cast<uint32_t>(static_cast<uint16_t>(at.y)) << 16) |
        static_cast<uint16_t>(at.x));
    return PlatSend(window, message, wParam, lParam);
}

// Writes the objects below (element, row) to out while capacity lasts, and counts them all.
void CollectTree(Handle* element, int32_t row, int32_t parent, KZWAccessibleInfo* out,
                 int32_t capacity, int32_t* count, int32_t depth) {
    // Bounds the recursion by the greatest nesting of catalogs, with room for the rows below the
    // last one.
    if (depth > CATA_MAX_DEPTH + 1) return;
    for (const AccessibleRef& child : AccessibleChildren(element, row)) {
        // The object's index is fixed before its children are counted, and they receive it as
        // their parent. A parent thus stands before what it contains.
        const int32_t index = *count;
        if (out && index < capacity) {
            // An object that cannot be described is left out with all below it, and its slot goes
            // to the next one.
            if (!DescribeAccessible(child.element, child.row, &out[index])) continue;
            out[index].parent = parent;
        }
        // Counting goes on when out is full: with a capacity of 10 and 25 objects, 10 are written
        // and the count ends at 25.
        ++*count;
        CollectTree(child.element, child.row, index, out, capacity, count, depth + 1);
    }
}

// Searches the children that contain the point and returns null when there is none; the element
// passed in is not itself a result. A child reaching outside its parent is not found there,
// because only a parent that was hit is entered.
AccessibleRef Hit(Handle* element, int32_t row, KZPoint at, int32_t depth) {
    AccessibleRef found = {nullptr, -1};
    if (depth > CATA_MAX_DEPTH + 1) return found;
    // Later objects are drawn over earlier ones: the last hit wins.
    for (const AccessibleRef& child : AccessibleChildren(element, row)) {
        // A hidden element is skipped with its whole subtree. Rows need no such test, as their
        // widget passed it one level up.
        if (child.row < 0 && !Shown(child.element)) continue;
        const KZRect r = AccessibleClientRect(child.element, child.row);
        // Right and bottom edges are outside, so a point on the border of two rows belongs to the
        // lower one alone.
        if (at.x < r.left || at.x >= r.right || at.y < r.top || at.y >= r.bottom) continue;
        // Rows scrolled out of view still have rectangles, above or below the visible ones, and
        // must not be hit.
        if (child.row >= 0 && (StateOf(child.element, child.row) & KZW_ACC_OFFSCREEN)) continue;
        const AccessibleRef inner = Hit(child.element, child.row, at, depth + 1);
        found = inner.element ? inner : child;
    }
    return found;
}

}  // namespace

bool IsAccessible(Handle* element) {
    // Elements may have gone since the last call.
    ForgetMemo();
    return Accessible(element);
}

bool DescribeAccessible(Handle* element, int32_t row, KZWAccessibleInfo* out) {
    ForgetMemo();
    if (!out || !Accessible(element)) return false;
    WidgetData* d = WidgetOfM(element);
    // A row needs a rows widget with data and an index below its row count. These checks come
    // before out is touched, so a refused call leaves it as it was.
    if (row >= 0 && (KindOfM(element) != &RowsKind() || !d || row >= d->rows)) return false;
    if (row < -1) return false;
    memset(out, 0, sizeof(*out));
    out->element = element;
    out->row = row < 0 ? -1 : row;
    out->parent = -1;
    // This call and AccessibleClientRect clear the memo again. The pointer d stays good, since
    // nothing is freed during a description.
    out->childCount = AccessibleChildCount(element, out->row);
    out->role = RoleOf(element, out->row);
    out->state = StateOf(element, out->row);
    KZRect r = AccessibleClientRect(element, out->row);
    const KZPoint origin = ClientOrigin(WindowOf(element));
    // Screen coordinates: the client rectangle moved by the origin of the client area.
    out->location = KZRect{r.left + origin.x, r.top + origin.y, r.right + origin.x,
                           r.bottom + origin.y};
    CopyText(out->name, sizeof(out->name), NameOf(element, out->row));
    CopyText(out->value, sizeof(out->value), ValueOf(element, out->row));
    // The description belongs to the widget as a whole, so its rows do not repeat it.
    if (d && d->description && out->row < 0)
        CopyText(out->description, sizeof(out->description), d->description);
    CopyText(out->action, sizeof(out->action), ActionOf(element, out->row));
    CopyText(out->shortcut, sizeof(out->shortcut), ShortcutOf(element, out->row));
    return true;
}

// The list is returned by value, so a caller can recurse through it while deeper calls clear the
// memo. A row contains nothing, and a rows widget contains its rows rather than elements.
std::vector<AccessibleRef> AccessibleChildren(Handle* element, int32_t row) {
    ForgetMemo();
    std::vector<AccessibleRef> children;
    if (!element || row >= 0) return children;
    if (KindOfM(element) == &RowsKind()) {
        WidgetData* d = WidgetOfM(element);
        for (int32_t i = 0; d && i < d->rows; ++i) children.push_back(AccessibleRef{element, i});
        return children;
    }
    if (!KZIsTypeOf(element, TYPE_CATA)) return children;
    const KZWord n = KZInterface(element, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < n; ++i) {
        Handle* child = reinterpret_cast<Handle*>(KZInterface(element, FAM_CATA, CATA_GET, i, 0));
        if (Accessible(child)) children.push_back(AccessibleRef{child, -1});
    }
    return children;
}

// Has to agree with the size of the list from AccessibleChildren, so both must apply the same
// tests; this one builds no list.
int32_t AccessibleChildCount(Handle* element, int32_t row) {
    ForgetMemo();
    if (!element || row >= 0) return 0;
    if (KindOfM(element) == &RowsKind()) return WidgetOfM(element)->rows;
    if (!KZIsTypeOf(element, TYPE_CATA)) return 0;
    const KZWord n = KZInterface(element, FAM_CATA, CATA_COUNT, 0, 0);
    int32_t count = 0;
    for (KZWord i = 0; i < n; ++i) {
        if (Accessible(reinterpret_cast<Handle*>(KZInterface(element, FAM_CATA, CATA_GET, i, 0))))
            ++count;
    }
    return count;
}

AccessibleRef AccessibleParent(Handle* element, int32_t row) {
    ForgetMemo();
    if (row >= 0) return AccessibleRef{element, -1};
    // Ancestors that are no objects are passed over, up to the nearest object or the root.
    for (Handle* p = ParentOf(element); p; p = ParentOf(p)) {
        if (IsRoot(p) || Accessible(p)) return AccessibleRef{p, -1};
    }
    return AccessibleRef{nullptr, -1};
}

KZRect AccessibleClientRect(Handle* element, int32_t row) {
    ForgetMemo();
    KZPoint at = {0, 0};
    KZSize size = {0, 0};
    KZInterface(element, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&at));
    KZInterface(element, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    if (row >= 0) {
        WidgetData* d = WidgetOfM(element);
        const int32_t pitch = RowPitch(element, d);
        // With the widget at y = 100, scroll 3 and a pitch of 20, row 5 spans 140 to 160. Row 2
        // spans 80 to 100, above the widget: the rectangle is not clipped.
        const int32_t top = at.y + (row - d->scroll) * pitch;
        return KZRect{at.x, top, at.x + size.cx, top + pitch};
    }
    return KZRect{at.x, at.y, at.x + size.cx, at.y + size.cy};
}

// Performs the action as a mouse click in the object's middle, so that it takes the same way as a
// user's click. True means that the click was sent, not that the widget acted on it.
bool AccessibleDoDefault(Handle* element, int32_t row) {
    ForgetMemo();
    if (!Accessible(element) || ActionOf(element, row).empty()) return false;
    // Hidden or disabled widgets are refused before anything is scrolled or sent.
    if (!Shown(element) || !KZInterface(element, FAM_ELEM, ELEM_IS_ENABLED, 0, 0)) return false;
    WidgetData* d = WidgetOfM(element);
    if (row >= 0) {
        if (row >= d->rows) return false;
        // A row out of view comes into it first, as a user would scroll to it.
        int32_t inView = 1;
        RowsScrollRange(element, &inView);
        // Scrolls no further than needed: a row above the view becomes the first, one below it the
        // last. With scroll 0 and 5 rows in view, row 7 scrolls by 7 - 4 = 3, which shows rows 3
        // to 7.
        if (row < d->scroll) ScrollRows(element, row - d->scroll);
        else if (row >= d->scroll + inView) ScrollRows(element, row - (d->scroll + inView - 1));
    }
    KZWindow window = WindowOf(element);
    if (!window) return false;
    // Read only now, since scrolling has moved the row.
    const KZRect r = AccessibleClientRect(element, row);
    const KZPoint middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The widget is held: what its click does may release the tree.
    KZRetain(element);
    // The three messages keep the order of a real click. All use the point worked out before, even
    // if the first ones change the layout.
    SendToWindow(window, KZ_WM_MOUSEMOVE, 0, middle);
    SendToWindow(window, KZ_WM_LBUTTONDOWN, 1, middle);
    SendToWindow(window, KZ_WM_LBUTTONUP, 0, middle);
    KZRelease(element);
    return true;
}

// The root is only the starting point: where no object lies under the point, the answer is null
// and not the root.
AccessibleRef AccessibleHit(Handle* environment, KZPoint client) {
    ForgetMemo();
    Handle* root = RootOf(environment);
    if (!root) return AccessibleRef{nullptr, -1};
    return Hit(root, -1, client, 0);
}

// Checks an object that a client may have kept for some time: the same window, still linked into
// the tree, and the row still there.
bool AccessibleConnected(Handle* element, int32_t row, KZWindow window) {
    ForgetMemo();
    if (!element) return false;
    Handle* env = EnvironmentOf(element);
    if (!env || !KZIsTypeOf(env, TYPE_ENV) || WindowOf(element) != window) return false;
    // Still inside its environment's tree: every ancestor up to the root.
    Handle* root = RootOf(env);
    Handle* p = element;
    // Stops at the root, at the null above a detached element, or at the depth limit.
    for (int32_t depth = 0; p && p != root && depth <= CATA_MAX_DEPTH + 1; ++depth) p = ParentOf(p);
    if (p != root) return false;
    if (row >= 0) {
        WidgetData* d = WidgetOfM(element);
        // The host may have lowered the number of rows since the object was handed out.
        return KindOfM(element) == &RowsKind() && d && row < d->rows;
    }
    return true;
}

KZPoint ClientOrigin(KZWindow window) { return PlatClientOrigin(window); }

void AccessibleNotify(Handle* element, int32_t row, AccessibleChange change) {
    ForgetMemo();
    // Only what a reader could reach: an object of an environment still shown in its window.
    if (!element || KZRetainCount(element) <= 0 || !Accessible(element)) return;
    KZWindow window = WindowOf(element);
    if (!window || !AccessibleConnected(element, row, window)) return;
    Handle* env = EnvironmentOf(element);
    // A pop-up is live while it is in the list of open ones; another environment, only while it is
    // the one its window shows.
    const bool live = KZIsTypeOf(env, TYPE_POPENV) ? PopupIsOpen(env)
                                                   : FrameEnvironmentOfWindow(window) == env;
    if (!live) return;
    // What is told now is not told again when the flags change next.
    WidgetData* d = WidgetOfM(element);
    // Brings the remembered state up to date before the event goes out, so that
    // AccessibleStateChanged finds no difference later. A state not read yet stays unknown.
    if (change == ACC_STATE && row < 0 && d && (d->accState & kAccStateKnown))
        d->accState = (StateOf(element, -1) & ~(KZW_ACC_FOCUSED | KZW_ACC_PRESSED)) | kAccStateKnown;
    PlatAccessibleEvent(element, row, change);
}

void AccessiblePopup(KZWindow window, bool opened) { PlatAccessiblePopup(window, opened); }

// Only gaining the focus is told; other notifications are ignored here.
void AccessibleNotified(Handle* self, KZWord kind) {
    if (kind == EV_FOCUS_GAINED) AccessibleNotify(self, -1, ACC_FOCUS);
}

// Compares the present state with the one remembered in accState and tells only the difference, so
// it can be called after a flag change that matters to no one.
void AccessibleStateChanged(Handle* self) {
    ForgetMemo();
    WidgetData* d = WidgetOfM(self);
    if (!d || !Accessible(self)) return;
    // The focus has its own event, and pressing is the mouse's business.
    const uint32_t state = StateOf(self, -1) & ~(KZW_ACC_FOCUSED | KZW_ACC_PRESSED);
    const uint32_t before = d->accState;
    // Stored before the test below, so that the first reading is kept too.
    d->accState = state | kAccStateKnown;
    // The first reading (while loading) is only noted.
    if (!(before & kAccStateKnown) || (before & ~kAccStateKnown) == state) return;
    // The bits that differ. If only KZW_ACC_INVISIBLE was added, the result is that bit alone, and
    // just ACC_HIDDEN is sent.
    const uint32_t changed = (before & ~kAccStateKnown) ^ state;
    if (changed & KZW_ACC_INVISIBLE)
        AccessibleNotify(self, -1, (state & KZW_ACC_INVISIBLE) ? ACC_HIDDEN : ACC_SHOWN);
    // Not an alternative to the event above: an element hidden and disabled at once sends both.
    if (changed & ~KZW_ACC_INVISIBLE) AccessibleNotify(self, -1, ACC_STATE);
}

// Turns what a callback is told into events. For KZW_SELECTED the value is the row, and both its
// selection and its new state are announced.
void AccessibleTold(Handle* self, int32_t event, int32_t value) {
    ForgetMemo();
    const WidgetKind* kind = KindOfM(self);
    switch (event) {
        case KZW_TOGGLED:
            AccessibleNotify(self, -1, ACC_STATE);
            break;
        case KZW_SELECTED:
            AccessibleNotify(self, value, ACC_SELECTION);
            AccessibleNotify(self, value, ACC_STATE);
            break;
        case KZW_CHANGED:
            if (kind == &RadioGroupKind()) {
                // The group's choice is its radios' states.
                for (Handle* radio : RadiosOf(self)) AccessibleNotify(radio, -1, ACC_STATE);
            } else if (kind == &RadioKind()) {
                AccessibleNotify(self, -1, ACC_STATE);
            } else {
                // For the remaining kinds a change is a change of value.
                AccessibleNotify(self, -1, ACC_VALUE);
            }
            break;
        default:
            break;
    }
}

// Returns 0 when the reader delivers no string, leaving the description as it was, and 1 once the
// text is stored.
KZWord ReadDescription(Handle* reader, WidgetData* d) {
    ForgetMemo();
    // The reader's window bounds a string: 1024 bytes with the terminator.
    char text[1024];
    if (!KZInterface(reader, FAM_READER, READ_STRING, sizeof(text), reinterpret_cast<KZWord>(text)))
        return 0;
    return SetOwnedText(&d->description, text) ? 1 : 0;
}

}  // namespace kzw

using kzw::AccessibleRef;

extern "C" {

// Returns the number of objects, which may exceed capacity, or -1 if the handle is no environment.
// A null out or a capacity of 0 only counts, so a caller can size its array first.
KZW_API int32_t KZ_CALL KZWAccessibleTree(Handle* environment, KZWAccessibleInfo* out,
                                          int32_t capacity) {
    kzw::ForgetMemo();
    if (!environment || !KZIsTypeOf(environment, TYPE_ENV)) return -1;
    Handle* root = kzw::RootOf(environment);
    int32_t count = 0;
    // The top objects get the parent -1, as the root is not in the list.
    if (root) kzw::CollectTree(root, -1, -1, out, capacity < 0 ? 0 : capacity, &count, 0);
    return count;
}

KZW_API int32_t KZ_CALL KZWAccessibleOf(Handle* element, int32_t row, KZWAccessibleInfo* out) {
    return kzw::DescribeAccessible(element, row, out) ? 1 : 0;
}

KZW_API int32_t KZ_CALL KZWAccessibleChild(Handle* element, int32_t row, int32_t index,
                                           Handle** child, int32_t* childRow) {
    kzw::ForgetMemo();
    // The root is let in although it is no object, so that a walk can start from it. A row passes
    // too, but has no children and ends in 0 below.
    if (!element || index < 0 || (row < 0 && !kzw::Accessible(element) && !kzw::IsRoot(element)))
        return 0;
    // Rows are answered by their index alone, without building a list of all of them for each
    // call.
    if (kzw::KindOfM(element) == &kzw::RowsKind() && row < 0) {
        kzw::WidgetData* d = kzw::WidgetOfM(element);
        if (index >= d->rows) return 0;
        if (child) *child = element;
        if (childRow) *childRow = index;
        return 1;
    }
    const std::vector<AccessibleRef> children = kzw::AccessibleChildren(element, row);
    if (index >= static_cast<int32_t>(children.size())) return 0;
    // Both outputs are optional, and neither is written when the call returns 0.
    if (child) *child = children[static_cast<size_t>(index)].element;
    if (childRow) *childRow = children[static_cast<size_t>(index)].row;
    return 1;
}

KZW_API int32_t KZ_CALL KZWAccessibleDoDefault(Handle* element, int32_t row) {
    return kzw::AccessibleDoDefault(element, row) ? 1 : 0;
}

KZW_API int32_t KZ_CALL KZWAccessibleHitTest(Handle* environment, int32_t screenX, int32_t screenY,
                                             Handle** element, int32_t* row) {
    if (!environment || !KZIsTypeOf(environment, TYPE_ENV)) return 0;
    KZWindow window =
        reinterpret_cast<KZWindow>(KZInterface(environment, FAM_BASE, ENV_GET_WINDOW, 0, 0));
    const KZPoint origin = kzw::ClientOrigin(window);
    // The tree is searched in client coordinates: screen (500, 300) with the origin at (480, 260)
    // is the point (20, 40).
    const AccessibleRef hit =
        kzw::AccessibleHit(environment, KZPoint{screenX - origin.x, screenY - origin.y});
    if (!hit.element) return 0;
    if (element) *element = hit.element;
    if (row) *row = hit.row;
    return 1;
}

}  // extern "C"
