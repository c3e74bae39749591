// Recording client classes for tests: a canvas, attached objects, a widget derived from the
// element, an environment stand-in, and recording element / slot / state callbacks. All of
// them write into one shared event log, so a test can assert the exact order in which the
// library sent its messages across several objects.
//
// Every entry has a text "who WHAT args": who is the label of the object that received the
// message (or "slots" for the slot callback), WHAT the selector's name or CALLBACK /
// SLOT_CB / STATE_CB, and args the arguments in a deterministic form (numbers, labels of
// known handles, pointed-to points, sizes and rectangles). Raw arguments stay in a and b.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "kzui/kzui.h"

// Type ids of the recording classes (the canvas is TYPE_CANVAS).
#define REC_TYPE_WIDGET   KZ_FOURCC('r', 'w', 'i', 'd')  // parent TYPE_ELEM
#define REC_TYPE_CONTAINER KZ_FOURCC('r', 'c', 'a', 't') // parent TYPE_CATA, same recording
#define REC_TYPE_ATTACHED KZ_FOURCC('r', 'a', 't', 't')  // parent TYPE_ROOT
#define REC_TYPE_ENV      KZ_FOURCC('r', 'e', 'n', 'v')  // parent TYPE_ENV

namespace rec {

struct Entry {
    std::string who;
    std::string what;
    std::string text;  // who + " " + what (+ " " + args)
    KZWord a;
    KZWord b;
};

class EventLog {
public:
    void Add(const std::string& who, const std::string& what, const std::string& args, KZWord a,
             KZWord b);
    void Clear() { entries_.clear(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    // Every text, in order.
    std::vector<std::string> Lines() const;
    // The texts whose WHAT is one of whats, in order.
    std::vector<std::string> Lines(std::initializer_list<const char*> whats) const;
    // The texts about one object, in order.
    std::vector<std::string> LinesOf(const std::string& who) const;
    // How many entries have this exact text.
    int Count(const std::string& text) const;

    bool enabled = true;  // switch off to keep a noisy set-up out of the log

private:
    std::vector<Entry> entries_;
};

EventLog& Log();

// Labels name handles (and window values) in the log. The recording classes label their
// objects themselves; anything else can be labelled by the test. Unknown values print as
// numbers, so nothing is ever dereferenced to find a label.
void SetLabel(const void* handle, const std::string& label);
void ForgetLabel(const void* handle);
std::string Label(const void* handle);
void ClearLabels();

// A number as the log prints it: decimal when small, else 0x followed by the low 32 bits.
std::string Num(KZWord v);

// The FAM_ELEM selector's name ("ELEM_NOTIFY"), or "ELEM_<number>".
std::string ElemSelectorName(uint32_t selector);

// ---- registration ----
// Registers every recording class; call after KZInit. Answers false if one failed.
bool RegisterClasses();
void UnregisterClasses();

// ---- the widget (REC_TYPE_WIDGET under the element, REC_TYPE_CONTAINER under the catalog) ----
// It logs every message it receives (and "FINISH" when it is finished), lets a hook answer
// first, answers ELEM_COUNT_ATTACHED, ELEM_GET_ATTACHED, ELEM_COUNT_SUBELEMS and
// ELEM_GET_SUBELEM from its own lists, and passes everything else to the class it derives from.
// It holds one reference to each sub-element and attached object it lists (null entries are
// allowed) and releases them when it is finished. A copy lists nothing.
Handle* MakeWidget(const std::string& label, KZTypeId type = REC_TYPE_WIDGET);
void AddSubElement(Handle* widget, Handle* sub);                  // retains sub (may be null)
void AddAttached(Handle* widget, int32_t kind, Handle* object);   // retains object (may be null)
// Empties the index's entry (the count stays) and releases the widget's reference to it.
void DropSubElement(Handle* widget, int32_t index);

// A hook sees a message after it was logged and before the widget handles it. Answer true
// (with *result filled) to stop there; a hook that releases the widget must answer true.
using Hook = std::function<bool(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                KZWord b, KZWord* result)>;
void SetHook(Handle* widget, Hook hook);
// A hook that runs `action` once per ELEM_STATE_CHANGED and then lets the widget answer.
void OnStateChanged(Handle* widget, std::function<void(Handle* self)> action);

// ---- attached objects (REC_TYPE_ATTACHED) ----
// They log every ATT_* message. A point they hold moves with ATT_OFFSET, is set by ATT_SET_POS
// and ATT_PLACE, and is what they answer to ATT_GET_POS.
Handle* MakeAttached(const std::string& label, int32_t kind, KZPoint pos = KZPoint{0, 0});
KZPoint AttachedPos(Handle* object);

// ---- the canvas (TYPE_CANVAS) ----
// Logs CANVAS_LOAD (the path), CANVAS_ADD (the object's label) and CANVAS_DRAW (the paint
// rectangle). Every canvas labels itself "canvas".

// ---- the environment stand-in (REC_TYPE_ENV, derived from the environment) ----
// Answers ENV_MARK_REBUILD, ENV_MARK_REDRAW and ENV_INVALIDATE (1) and ENV_ROOT (the root set
// with SetEnvRoot) by logging them; everything else goes to the environment class. Being an
// environment, it can carry a window for the capture slot.
Handle* MakeEnv(const std::string& label);
void SetEnvRoot(Handle* env, Handle* root);           // borrowed
void SetEnvWindow(Handle* env, KZWindow window);       // cleared again when it is finished

// ---- recording callbacks ----
// Element callback: logs "<element> CALLBACK a b" and answers userData.
KZWord KZ_CALL RecordingCallback(Handle* element, KZWord a, KZWord b, KZWord userData);
// Slot callback: logs "slots SLOT_CB index value mode"; in mode 1 answers what SetSlotHeld
// gave for the index (0 at start).
KZWord KZ_CALL RecordingSlotCallback(int32_t index, KZWord value, int32_t mode);
void SetSlotHeld(int32_t index, KZWord answer);
// State callback: logs "<element> STATE_CB a b zero" and answers what SetStateAnswer gave.
KZWord KZ_CALL RecordingStateCallback(Handle* element, KZWord a, KZWord b, KZWord zero);
void SetStateAnswer(KZWord answer);

// ---- the fixture ----
// Starts the library with the recording classes, empties the slots and callbacks and the log;
// at the end releases what it made (newest first), empties the slots again, shuts the library
// down and checks that no allocation of the library is left behind.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Keeps h to be released at the end of the test; answers h.
    Handle* Own(Handle* h);
    // Stops tracking h (the test released it or handed its reference away).
    void Disown(Handle* h);

    Handle* Element(const std::string& label);                 // a plain element, owned
    Handle* Catalog(const std::string& label);                 // a plain catalog, owned
    Handle* Widget(const std::string& label, KZTypeId type = REC_TYPE_WIDGET);  // owned
    Handle* Attached(const std::string& label, int32_t kind, KZPoint pos = KZPoint{0, 0});
    Handle* Env(const std::string& label);                     // owned

    // Message helpers.
    static KZWord Elem(Handle* h, uint32_t selector, KZWord a = 0, KZWord b = 0) {
        return KZInterface(h, FAM_ELEM, selector, a, b);
    }
    static uint32_t Flags(Handle* h) { return static_cast<uint32_t>(Elem(h, ELEM_GET_FLAGS)); }
    static int32_t Visibility(Handle* h) { return static_cast<int32_t>(Elem(h, ELEM_GET_VISIBILITY)); }
    static int32_t Enable(Handle* h) { return static_cast<int32_t>(Elem(h, ELEM_GET_ENABLE)); }
    // Puts child at the end of container with ELEM_ATTACH_TO (the container takes a reference).
    static void Attach(Handle* child, Handle* container) {
        KZInterface(child, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(container), CATA_POS_LAST);
    }

private:
    std::vector<Handle*> owned_;
    int32_t liveAtStart_ = 0;
};

}  // namespace rec
