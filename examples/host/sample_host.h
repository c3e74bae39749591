// The sample host: a canvas, two kinds of drawables and five widget classes, registered with
// the library as any host registers its own. Everything a host has to bring for a layout to be
// seen and used lives here; copy it to start a host of your own.
//
// Layout tags (four characters, the type id's bytes):
//   panl  panel: a filled, framed box
//   labl  label: a line of text              own keys: text
//   butn  button: box and text, with hover and pressed looks; a click calls the element's
//         callback with a = SAMPLE_CLICKED     own keys: text
//   chkb  checkbox: a box that ticks on click; the callback gets a = SAMPLE_TOGGLED and
//         b = the new state (0 or 1)           own keys: text, tick
//   list  list: a catalog whose rows scroll by SampleScrollList (the host's wheel handler)
//                                              own keys: step (the row pitch in design units)
// A widget reads its own keys first; the first key that is not its own hands the rest of the
// block to the element (or, for the list, the catalog), so `butn { text { OK } name { ok }
// size { x { 80 } y { 24 } } }` is a button named ok reading OK.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "kzui/kzui.h"

namespace kzsample {

constexpr KZTypeId TYPE_PANEL = KZ_FOURCC('p', 'a', 'n', 'l');
constexpr KZTypeId TYPE_LABEL = KZ_FOURCC('l', 'a', 'b', 'l');
constexpr KZTypeId TYPE_BUTTON = KZ_FOURCC('b', 'u', 't', 'n');
constexpr KZTypeId TYPE_CHECKBOX = KZ_FOURCC('c', 'h', 'k', 'b');
constexpr KZTypeId TYPE_LIST = KZ_FOURCC('l', 'i', 's', 't');
// The drawables widgets attach as kind-0 objects; never named in a layout.
constexpr KZTypeId TYPE_DRAWABLE = KZ_FOURCC('k', 'z', 's', 'd');

// ELEM_CALL codes the widgets send to their own callbacks, apart from the forwarded
// notifications (kind + EV_FORWARD_BASE) and the idle tick.
constexpr KZWord SAMPLE_CLICKED = 2001;
constexpr KZWord SAMPLE_TOGGLED = 2002;

// Registers the canvas, the drawable and the widget classes (after KZInit). Answers 1 when
// every class was registered; on 0, those that were are unregistered again.
int32_t RegisterSampleClasses();
void UnregisterSampleClasses();

// A widget class's own layout keys, for tools that check layouts; null for unknown tags.
const std::vector<std::string>* SampleOwnKeys(KZTypeId tag);

// Every notification a widget receives is appended here as "NAME: EVENT" (mouse moves are
// counted, not listed), with "NAME: clicked" / "NAME: ticked 1" for clicks and toggles. Null
// switches logging off.
void SetEventLog(std::vector<std::string>* log);
void LogEvent(Handle* element, const char* what);

// Scrolls a list widget by rows (positive: later rows come up); rows that leave its view are
// hidden. Answers 0 when element is not a list.
int32_t SampleScrollList(Handle* list, int32_t rows);
// The list widget that contains element (element itself included), or null.
Handle* SampleListOf(Handle* element);

// The root catalog of an environment (borrowed).
Handle* SampleRoot(Handle* environment);
// Shows and enables the root where its layout left it waiting (1), then fits it to the
// window's client size: what a host does after KZCreateEnv and on every resize.
void SampleShowAndFit(Handle* environment, int32_t width, int32_t height);

// Widgets' checked state, for hosts and tests: -1 when element is not a checkbox.
int32_t SampleIsTicked(Handle* element);

}  // namespace kzsample
