// drop: a box showing the chosen one of its items; a click opens the items in a pop-up list
// below it, and a click on an item chooses it (KZW_CHANGED with its index) and closes the list.
// The list also closes on a press anywhere else, when the window or the program is
// deactivated, on Escape and when the system closes its window (the window helper and the
// notifications below). Own keys: item (one per item, in order), value (the item chosen
// first; 0 unless given, -1 for none).
#include <string.h>

#include <algorithm>
#include <vector>

#include "accessible.h"
#include "canvas.h"
#include "library.h"
#include "platform/platform.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"item", KEY_ITEM}, {"value", KEY_VALUE}};
const char* const kNames[] = {"item", "value"};

// The drop-downs whose list is open (borrowed: a drop-down leaves when it closes or goes).
std::vector<Handle*>& Open() {
    static std::vector<Handle*> open;
    return open;
}
// Drop-downs whose list asked to close from inside its own window's procedure.
std::vector<Handle*>& Closing() {
    static std::vector<Handle*> closing;
    return closing;
}

const char* Item(const WidgetData* d, int32_t index) {
    if (index < 0 || index >= d->itemCount) return nullptr;
    const char* p = d->items;
    for (int32_t i = 0; i < index; ++i) p += strlen(p) + 1;
    return p;
}

KZWindow WindowOf(Handle* environment) {
    return reinterpret_cast<KZWindow>(KZInterface(environment, FAM_BASE, ENV_GET_WINDOW, 0, 0));
}

void ShowChoice(Handle* self, WidgetData* d) {
    if (DrawableData* text = DrawableAt(d, 1)) {
        Handle* drawable = d->drawables[1];
        SetDrawableText(drawable, Item(d, d->value));
        text->align = ALIGN_LEFT;
    }
    Invalidate(self);
}

void Close(Handle* self, WidgetData* d, const char* why) {
    Open().erase(std::remove(Open().begin(), Open().end(), self), Open().end());
    Closing().erase(std::remove(Closing().begin(), Closing().end(), self), Closing().end());
    Handle* popup = d->popup;
    if (!popup) return;
    d->popup = nullptr;
    Trace(self, why);
    KZRelease(popup);  // closes its window
    AccessibleNotify(self, -1, ACC_STATE);  // collapsed
}

int32_t KZ_CALL ItemText(Handle*, int32_t row, char* out, int32_t capacity, void* user) {
    WidgetData* d = WidgetOf(static_cast<Handle*>(user));
    const char* item = d ? Item(d, row) : nullptr;
    if (!item || capacity <= 0) return 0;
    const size_t n = std::min(strlen(item), static_cast<size_t>(capacity) - 1);
    memcpy(out, item, n);
    out[n] = 0;
    return 1;
}

// A row of the open list was clicked: it is the choice; the list closes once the list's
// window is done with the click.
void KZ_CALL Picked(Handle*, int32_t event, int32_t row, void* user) {
    Handle* self = static_cast<Handle*>(user);
    WidgetData* d = WidgetOf(self);
    if (event != KZW_SELECTED || !d) return;
    KZRetain(self);
    if (row != d->value) {
        d->value = row;
        ShowChoice(self, d);
        Tell(self, KZW_CHANGED, row);
    }
    d = WidgetOf(self);
    if (d && d->popup &&
        std::find(Closing().begin(), Closing().end(), self) == Closing().end()) {
        Closing().push_back(self);
        Handle* env = reinterpret_cast<Handle*>(KZInterface(self, FAM_ELEM, ELEM_GET_ENV, 0, 0));
        PlatPost(WindowOf(env), kCloseMessage);
    }
    KZRelease(self);
}

bool OpenList(Handle* self, WidgetData* d) {
    if (d->itemCount == 0) return false;
    KZPoint at = {0, 0};
    KZInterface(self, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&at));
    const KZSize own = WidgetSize(self);
    const int32_t pitch = own.cy > 4 ? own.cy : 20;
    const int32_t shown = std::min<int32_t>(d->itemCount, 8);
    at.y += own.cy;
    const KZSize size = {own.cx > 20 ? own.cx : 20, shown * pitch + 2};
    KZWindow window = nullptr;
    Handle* popup = OpenEmptyPopup(self, &at, &size, &window);
    if (!popup) return false;
    Handle* root = reinterpret_cast<Handle*>(KZInterface(popup, FAM_BASE, ENV_ROOT, 0, 0));
    Handle* canvas = reinterpret_cast<Handle*>(KZInterface(popup, FAM_BASE, ENV_GET_CANVAS, 0, 0));
    // The list is a rows widget made here rather than read from a layout.
    Handle* rows = KZCreateObj(KZW_TYPE_ROWS);
    WidgetData* r = WidgetOf(rows);
    bool made = r != nullptr;
    if (made) {
        const KZSize design = {size.cx, size.cy};
        const KZPoint origin = {0, 0};
        KZInterface(rows, FAM_ELEM, ELEM_SET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&origin));
        // As a layout's orig and size keys do: the current and the design rectangle.
        KZInterface(rows, FAM_ELEM, ELEM_SET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&design));
        KZInterface(rows, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&design));
        KZInterface(rows, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(root), CATA_POS_LAST);
        r->step = pitch;
        made = RowsKind().attach(rows, r, CanvasLook(canvas), nullptr) &&
               KZWSetRows(rows, d->itemCount, ItemText, self) &&
               KZWSetCallback(rows, Picked, self);
        if (made && d->value >= 0) KZWSelectRow(rows, d->value, 1);
    }
    KZRelease(rows);  // the pop-up's root holds it
    if (!made) {
        KZRelease(popup);
        return false;
    }
    // The root's design size is the pop-up's, as a layout's elem block would give it: the
    // fit scales the list from it.
    KZInterface(root, FAM_ELEM, ELEM_SET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&size));
    KZInterface(root, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&size));
    KZInterface(root, FAM_ELEM, ELEM_MAKE_RELATIVE, 0, 0);
    KZInterface(root, FAM_ELEM, ELEM_SET_VISIBILITY, TRI_SUPPRESSED, 0);
    KZInterface(root, FAM_ELEM, ELEM_SET_ENABLE, TRI_SUPPRESSED, 0);
    KZWFitRoot(popup, size.cx, size.cy);
    KZInterface(root, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    d->popup = popup;
    Open().push_back(self);
    Trace(self, "opened");
    AccessiblePopup(window, true);
    AccessibleNotify(self, -1, ACC_STATE);  // expanded
    return true;
}

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    if (d->value == kUnset) d->value = d->itemCount ? 0 : -1;
    if (d->value < -1 || d->value >= d->itemCount) d->value = -1;
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_DROP_DOWN, look));
    AttachText(self, d, SHAPE_TEXT, ALIGN_LEFT, look);
    AttachDrawable(d, CreateDrawable(self, SHAPE_CUSTOM, ROLE_TEXT, look));
    ShowChoice(self, d);
    return true;
}

void Clicked(Handle* self, WidgetData* d) {
    if (d->popup) Close(self, d, "closed by its own box");
    else OpenList(self, d);
}

// The arrow at the right: a triangle of shrinking bars.
void Paint(Handle* self, WidgetData*, Painter* painter, const KZRect& r, const Look& look) {
    const int32_t h = r.bottom - r.top;
    const int32_t half = h / 5 > 2 ? h / 5 : 2;
    const int32_t cx = r.right - h / 2, top = r.top + (h - half) / 2;
    const Colour c = look.colours[Enabled(self) ? ROLE_TEXT : ROLE_TEXT_DISABLED];
    for (int32_t i = 0; i < half; ++i)
        painter->Fill(KZRect{cx - half + i, top + i, cx + half - i, top + i + 1}, c);
}

void Restyle(Handle* self, WidgetData* d) {
    const Role role = (Flags(self) & EF_HOVER) && Enabled(self) ? ROLE_DROP_DOWN_HOVER : ROLE_DROP_DOWN;
    DrawableData* box = DrawableAt(d, 0);
    if (box && box->role != role) {
        box->role = role;
        Invalidate(self);
    }
}

// A deactivation the core tells the elements in its slots: the list closes unless the window
// taking over is the list's own. It arrives inside a window procedure of the core's: the close
// waits for the message posted here.
void Notified(Handle* self, WidgetData* d, KZWord kind, KZWord detail) {
    if (kind != EV_ACTIVATE || !d->popup) return;
    if (detail && reinterpret_cast<KZWindow>(detail) == WindowOf(d->popup)) return;
    if (std::find(Closing().begin(), Closing().end(), self) == Closing().end()) {
        Closing().push_back(self);
        Handle* env = reinterpret_cast<Handle*>(KZInterface(self, FAM_ELEM, ELEM_GET_ENV, 0, 0));
        PlatPost(WindowOf(env), kCloseMessage);
    }
}

}  // namespace

void CloseDropDowns(const char* why) {
    // Closed one at a time: a close may run callbacks that open or close others.
    while (!Open().empty()) {
        Handle* self = Open().back();
        WidgetData* d = WidgetOf(self);
        if (!d) {
            Open().pop_back();
            continue;
        }
        Close(self, d, why);
    }
}

void CloseAskedDropDowns() {
    while (!Closing().empty()) {
        Handle* self = Closing().back();
        Closing().pop_back();
        if (WidgetData* d = WidgetOf(self)) Close(self, d, "closed");
    }
}

void CloseOrphanedDropDowns() {
    // A list whose window the system closed has no window left: let it go.
    for (size_t i = 0; i < Open().size();) {
        Handle* self = Open()[i];
        WidgetData* d = WidgetOf(self);
        if (d && d->popup && !WindowOf(d->popup)) {
            Close(self, d, "closed by the system");
            i = 0;
        } else {
            ++i;
        }
    }
}

int32_t SetDropDownValue(Handle* self, int32_t value) {
    WidgetData* d = KindOf(self) == &DropDownKind() ? WidgetOf(self) : nullptr;
    if (!d || value < -1 || value >= d->itemCount) return 0;
    d->value = value;
    ShowChoice(self, d);
    return 1;
}

const char* DropDownChoice(Handle* self) {
    WidgetData* d = KindOf(self) == &DropDownKind() ? WidgetOf(self) : nullptr;
    return d ? Item(d, d->value) : nullptr;
}

bool AnyDropDownOpen() { return !Open().empty(); }

bool IsDropDownWindow(KZWindow window) {
    for (Handle* self : Open()) {
        WidgetData* d = WidgetOf(self);
        if (window && d && d->popup && WindowOf(d->popup) == window) return true;
    }
    return false;
}

void ForgetDropDown(Handle* self) {
    Open().erase(std::remove(Open().begin(), Open().end(), self), Open().end());
    Closing().erase(std::remove(Closing().begin(), Closing().end(), self), Closing().end());
}

const WidgetKind& DropDownKind() {
    static const WidgetKind kind = {KZW_TYPE_DROPDOWN, TYPE_ELEM, kKeys, 3, kNames, 2,
                                    Attach, Clicked, Restyle, nullptr, Paint, Notified};
    return kind;
}

}  // namespace kzw
