// Events for assistive technology on Windows: NotifyWinEvent with the window's client object
// and a child id that its get_accChild understands. Ids are given out once per object and
// window (each holds a reference on its element until the window goes), so a reader that asks
// about an event late still reaches the object, or hears CO_E_OBJNOTCONNECTED.
#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <vector>

#include "accessible_win32.h"
#include "keyboard.h"

namespace kzw {
namespace {

struct EventObjectEntry {
    LONG id;
    KZWindow window;
    Handle* element;  // one reference
    int32_t row;
};

std::vector<EventObjectEntry>& Entries() {
    static std::vector<EventObjectEntry> entries;
    return entries;
}

LONG g_nextId = kEventIdBase;

LONG IdOf(KZWindow window, Handle* element, int32_t row) {
    auto& entries = Entries();
    for (const EventObjectEntry& e : entries) {
        if (e.window == window && e.element == element && e.row == row) return e.id;
    }
    if (g_nextId == 0x7FFFFFFF) return CHILDID_SELF;  // ids run out: the client object is told
    const LONG id = g_nextId++;
    entries.push_back(EventObjectEntry{id, window, KZRetain(element), row});
    return id;
}

DWORD EventOf(AccessibleChange change) {
    switch (change) {
        case ACC_FOCUS:
            return EVENT_OBJECT_FOCUS;
        case ACC_STATE:
            return EVENT_OBJECT_STATECHANGE;
        case ACC_NAME:
            return EVENT_OBJECT_NAMECHANGE;
        case ACC_VALUE:
            return EVENT_OBJECT_VALUECHANGE;
        case ACC_SHOWN:
            return EVENT_OBJECT_SHOW;
        case ACC_HIDDEN:
            return EVENT_OBJECT_HIDE;
        case ACC_SELECTION:
            return EVENT_OBJECT_SELECTION;
    }
    return 0;
}

}  // namespace

void PlatAccessibleEvent(Handle* element, int32_t row, AccessibleChange change) {
    const DWORD event = EventOf(change);
    if (!event) return;
    KZWindow window = WindowOf(element);
    if (!window || !IsWindow(window) || !IsWinEventHookInstalled(event)) return;
    NotifyWinEvent(event, window, OBJID_CLIENT, IdOf(window, element, row));
}

void PlatAccessiblePopup(KZWindow window, bool opened) {
    if (!window || !IsWindow(window)) return;
    NotifyWinEvent(opened ? EVENT_SYSTEM_MENUPOPUPSTART : EVENT_SYSTEM_MENUPOPUPEND, window,
                   OBJID_CLIENT, CHILDID_SELF);
}

bool EventObject(LONG id, KZWindow window, AccessibleRef* out) {
    for (const EventObjectEntry& e : Entries()) {
        if (e.id == id && e.window == window) {
            *out = AccessibleRef{e.element, e.row};
            return true;
        }
    }
    return false;
}

void ForgetEventObjects(KZWindow window) {
    auto& entries = Entries();
    std::vector<Handle*> released;
    for (auto it = entries.begin(); it != entries.end();) {
        if (!window || it->window == window) {
            released.push_back(it->element);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    for (Handle* h : released) KZRelease(h);
}

}  // namespace kzw
