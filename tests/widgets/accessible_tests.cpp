// The accessible tree as the flat queries read it: every widget's role, name, value, states,
// rectangle, action and access key; the tree's shape; hit tests; default actions that click
// as the mouse does. Pixel-free: the same tree answers WM_GETOBJECT on Windows.
#include <string.h>

#include <string>
#include <vector>

#include "accessible.h"
#include "keyboard_fixture.h"

namespace {

using kztest::KeyboardTest;

// Design size = window size: rectangles are the layout's own numbers.
const char kLayout[] =
    "cata { elem { size { x { 400 } y { 300 } } }\n"
    "  labl { text { \"&Name\" } elem { name { title } orig { x { 10 } y { 10 } } size { x { 60 } y { 20 } } } }\n"
    "  edit { description { \"Your name\" } elem { name { field } orig { x { 80 } y { 10 } } size { x { 150 } y { 24 } } } }\n"
    "  edit { password { 1 } description { Secret } elem { name { secret } orig { x { 240 } y { 10 } } size { x { 150 } y { 24 } } } }\n"
    "  chkb { text { \"Ne&ws\" } tick { 1 } elem { name { news } orig { x { 10 } y { 40 } } size { x { 100 } y { 20 } } } }\n"
    "  chkb { text { Hidden } elem { name { hidden } orig { x { 120 } y { 40 } } size { x { 100 } y { 20 } } } }\n"
    "  butn { text { \"&OK\" } role { default } elem { name { ok } orig { x { 10 } y { 70 } } size { x { 60 } y { 24 } } } }\n"
    "  butn { text { Off } elem { name { off } orig { x { 80 } y { 70 } } size { x { 60 } y { 24 } } } }\n"
    "  rgrp { elem { name { group } orig { x { 10 } y { 100 } } size { x { 120 } y { 50 } } }\n"
    "    rdio { text { Left } elem { name { left } size { x { 120 } y { 20 } } } }\n"
    "    rdio { text { Right } tick { 1 } elem { name { right } orig { y { 24 } } size { x { 120 } y { 20 } } } } }\n"
    "  list { step { 20 } elem { name { list } orig { x { 140 } y { 100 } } size { x { 100 } y { 40 } } }\n"
    "    labl { text { First } elem { name { first } size { x { 100 } y { 20 } } } }\n"
    "    labl { text { Second } elem { name { second } orig { y { 20 } } size { x { 100 } y { 20 } } } }\n"
    "    labl { text { Third } elem { name { third } orig { y { 40 } } size { x { 100 } y { 20 } } } } }\n"
    "  sldr { value { 40 } elem { name { volume } orig { x { 10 } y { 160 } } size { x { 120 } y { 20 } } } }\n"
    "  prog { value { 75 } elem { name { done } orig { x { 140 } y { 160 } } size { x { 120 } y { 12 } } } }\n"
    "  drop { item { Light } item { Dark } value { 1 } description { Theme } elem { name { theme } orig { x { 270 } y { 160 } } size { x { 100 } y { 22 } } } }\n"
    "  rows { step { 20 } elem { name { fonts } orig { x { 250 } y { 40 } } size { x { 140 } y { 60 } } } }\n"
    "  panl { elem { name { deco } orig { x { 0 } y { 200 } } size { x { 400 } y { 4 } } } }\n"
    "  panl { description { Chart } elem { name { chart } orig { x { 300 } y { 200 } } size { x { 90 } y { 90 } } } }\n"
    "  cata { elem { name { box } orig { x { 10 } y { 210 } } size { x { 200 } y { 40 } } }\n"
    "    butn { text { Inner } elem { name { inner } orig { x { 5 } y { 5 } } size { x { 60 } y { 24 } } } } }\n"
    "}\n";

// The length of this table is repeated as a literal 6 in FontText, in SetUp's KZWSetRows and in
// the tests' row limits, so a font added or taken away means changing all of those together.
const char* const kFonts[] = {"Serif", "Sans", "Mono", "Script", "Fraktur", "Symbol"};

// Supplies the text of a host row on request. A row outside 0 to 5 answers 0 and leaves the buffer
// untouched; otherwise snprintf cuts the name to the given capacity, terminator included, and the
// answer is 1.
int32_t KZ_CALL FontText(Handle*, int32_t row, char* out, int32_t capacity, void*) {
    if (row < 0 || row >= 6) return 0;
    snprintf(out, static_cast<size_t>(capacity), "%s", kFonts[row]);
    return 1;
}

// One notification as Record saw it. The widget's name is copied into a string, so the entry can
// be read without going back to the widget.
struct Told {
    std::string who;
    int32_t event, value;
};
// Global because Record is a plain function registered with a null user pointer and has no way to
// reach the fixture. It outlives each test, so SetUp empties it.
std::vector<Told> g_told;

// Appends each notification in the order it arrives, which lets a test check both the sequence and
// the last entry. The name buffer starts zeroed, so a widget whose name query writes nothing is
// recorded with an empty name.
void KZ_CALL Record(Handle* widget, int32_t event, int32_t value, void*) {
    char name[64] = {0};
    KZInterface(widget, FAM_ELEM, ELEM_GET_NAME, reinterpret_cast<KZWord>(name), 0);
    g_told.push_back(Told{name, event, value});
}

// Opens the shared layout and then puts it in the state kExpected describes. Tree, Of and IndexOf
// wrap the flat queries; in all of them row -1 means the widget itself and 0 or more means one of
// its host rows.
class AccessibleTest : public KeyboardTest {
protected:
    void SetUp() override {
        g_told.clear();
        Open("acc", kLayout, 400, 300);
        // A failed ASSERT in a called function ends that function alone, so without this check the
        // lines below would run on a window that may not have opened.
        if (HasFatalFailure()) return;
        // The layout gives "fonts" a row height but no rows; its six rows exist only from here on.
        // The steps that follow also set what the layout text does not say: "off" disabled,
        // "hidden" not shown, and the texts of both edit fields.
        ASSERT_EQ(KZWSetRows(Find("fonts"), 6, FontText, nullptr), 1);
        KZWSetEnabled(Find("off"), 0);
        KZInterface(Find("hidden"), FAM_ELEM, ELEM_SHOW, 0, 0);
        KZWSetText(Find("field"), "Ada");
        // A real text is stored so that the empty value expected for "secret" shows the password
        // being withheld, not merely absent.
        KZWSetText(Find("secret"), "hunter2");
    }
    // Asks twice: first with no array to learn the count, then with an array of exactly that size.
    // The tree must not change between the two calls, or the counts differ and the expectation
    // fails.
    std::vector<KZWAccessibleInfo> Tree() {
        Handle* env = KZWFrameEnvironment(frame_);
        const int32_t n = KZWAccessibleTree(env, nullptr, 0);
        // The error answer is -1, which would become an enormous size when cast, so anything not
        // above zero gives an empty vector.
        std::vector<KZWAccessibleInfo> all(static_cast<size_t>(n > 0 ? n : 0));
        EXPECT_EQ(KZWAccessibleTree(env, all.data(), n), n);
        return all;
    }
    // Uses EXPECT rather than ASSERT because ASSERT can't be used in a function that returns a
    // value. After a refused query the caller therefore goes on with the zeroed info, whose texts
    // are empty and whose state has no bits set.
    KZWAccessibleInfo Of(const char* name, int32_t row = -1) {
        KZWAccessibleInfo info;
        memset(&info, 0, sizeof(info));
        EXPECT_EQ(KZWAccessibleOf(Find(name), row, &info), 1) << name;
        return info;
    }
    // Matches on element and row together, since a host row carries the same element as its list.
    // A miss gives -2, not -1, because -1 is what a top object has as its parent. Check for -2
    // before using the result as an index where the object may be absent.
    int32_t IndexOf(const std::vector<KZWAccessibleInfo>& all, const char* name, int32_t row = -1) {
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].element == Find(name) && all[i].row == row) return static_cast<int32_t>(i);
        }
        return -2;
    }
};

// One object and what its query must answer. A state bit in neither "has" nor "hasNot" is not
// checked at all, so a new row should name the bits that matter to it.
struct Expect {
    const char* element;
    int32_t row;
    int32_t role;
    const char* name;
    const char* value;
    uint32_t has;      // states that must be set
    uint32_t hasNot;   // states that must not be
    const char* action;
    const char* shortcut;
    KZRect client;     // the window's client area starts at the screen's origin
};

// Rectangles add up the origins of the containers: "inner" is at 5,5 in "box" at 10,210, so it
// starts at 15,215 and, being 60 by 24, ends at 75,239. Row 4 of "fonts" starts at 40 + 4 * 20 =
// 120, below the list's bottom at 100, hence OFFSCREEN. "third" starts at 100 + 40 = 140, just
// where its list ends, and is expected INVISIBLE. A ticked radio button still offers "Check",
// while a ticked check box offers "Uncheck".
const Expect kExpected[] = {
    {"title", -1, KZW_ACC_ROLE_STATICTEXT, "Name", "", 0, KZW_ACC_FOCUSABLE | KZW_ACC_INVISIBLE, "", "Alt+N", {10, 10, 70, 30}},
    {"field", -1, KZW_ACC_ROLE_TEXT, "Your name", "Ada", KZW_ACC_FOCUSABLE, KZW_ACC_PROTECTED, "", "", {80, 10, 230, 34}},
    {"secret", -1, KZW_ACC_ROLE_TEXT, "Secret", "", KZW_ACC_FOCUSABLE | KZW_ACC_PROTECTED, 0, "", "", {240, 10, 390, 34}},
    {"news", -1, KZW_ACC_ROLE_CHECKBUTTON, "News", "", KZW_ACC_CHECKED | KZW_ACC_FOCUSABLE, KZW_ACC_UNAVAILABLE, "Uncheck", "Alt+W", {10, 40, 110, 60}},
    {"hidden", -1, KZW_ACC_ROLE_CHECKBUTTON, "Hidden", "", KZW_ACC_INVISIBLE, KZW_ACC_CHECKED, "Check", "", {120, 40, 220, 60}},
    {"ok", -1, KZW_ACC_ROLE_PUSHBUTTON, "OK", "", KZW_ACC_DEFAULT | KZW_ACC_FOCUSABLE, KZW_ACC_UNAVAILABLE, "Press", "Alt+O", {10, 70, 70, 94}},
    {"off", -1, KZW_ACC_ROLE_PUSHBUTTON, "Off", "", KZW_ACC_UNAVAILABLE, KZW_ACC_FOCUSABLE | KZW_ACC_DEFAULT, "Press", "", {80, 70, 140, 94}},
    {"group", -1, KZW_ACC_ROLE_GROUPING, "", "", 0, KZW_ACC_FOCUSABLE, "", "", {10, 100, 130, 150}},
    {"left", -1, KZW_ACC_ROLE_RADIOBUTTON, "Left", "", KZW_ACC_FOCUSABLE, KZW_ACC_CHECKED, "Check", "", {10, 100, 130, 120}},
    {"right", -1, KZW_ACC_ROLE_RADIOBUTTON, "Right", "", KZW_ACC_CHECKED, 0, "Check", "", {10, 124, 130, 144}},
    {"list", -1, KZW_ACC_ROLE_LIST, "", "", KZW_ACC_FOCUSABLE, 0, "", "", {140, 100, 240, 140}},
    {"first", -1, KZW_ACC_ROLE_LISTITEM, "First", "", 0, KZW_ACC_INVISIBLE, "", "", {140, 100, 240, 120}},
    {"third", -1, KZW_ACC_ROLE_LISTITEM, "Third", "", KZW_ACC_INVISIBLE, 0, "", "", {140, 140, 240, 160}},
    {"volume", -1, KZW_ACC_ROLE_SLIDER, "", "40", KZW_ACC_FOCUSABLE, 0, "", "", {10, 160, 130, 180}},
    {"done", -1, KZW_ACC_ROLE_PROGRESSBAR, "", "75", 0, KZW_ACC_FOCUSABLE, "", "", {140, 160, 260, 172}},
    {"theme", -1, KZW_ACC_ROLE_COMBOBOX, "Theme", "Dark", KZW_ACC_HASPOPUP | KZW_ACC_COLLAPSED, KZW_ACC_EXPANDED, "Open", "", {270, 160, 370, 182}},
    {"fonts", -1, KZW_ACC_ROLE_LIST, "", "", KZW_ACC_FOCUSABLE, KZW_ACC_MULTISELECTABLE, "", "", {250, 40, 390, 100}},
    {"fonts", 1, KZW_ACC_ROLE_LISTITEM, "Sans", "", KZW_ACC_SELECTABLE, KZW_ACC_SELECTED | KZW_ACC_OFFSCREEN, "Select", "", {250, 60, 390, 80}},
    {"fonts", 4, KZW_ACC_ROLE_LISTITEM, "Fraktur", "", KZW_ACC_OFFSCREEN, 0, "Select", "", {250, 120, 390, 140}},
    {"chart", -1, KZW_ACC_ROLE_GROUPING, "Chart", "", 0, KZW_ACC_FOCUSABLE, "", "", {300, 200, 390, 290}},
    {"box", -1, KZW_ACC_ROLE_GROUPING, "", "", 0, 0, "", "", {10, 210, 210, 250}},
    {"inner", -1, KZW_ACC_ROLE_PUSHBUTTON, "Inner", "", KZW_ACC_FOCUSABLE, 0, "Press", "", {15, 215, 75, 239}},
};

// Turns a rectangle into text so that one comparison covers all four edges and a failure prints
// both rectangles in full.
std::string Show(const KZRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

TEST_F(AccessibleTest, EveryWidgetHasItsRoleNameValueStatesPlaceActionAndKey) {
    // Locations are in screen coordinates while the table holds client ones, so the client area's
    // origin is added to every edge below. This keeps the test independent of where the window was
    // placed.
    const KZPoint origin = kzw::ClientOrigin(window_);
    for (const Expect& e : kExpected) {
        // Adds the element and row to any failure in this pass, as the expectations alone would
        // not tell which table entry they belong to.
        SCOPED_TRACE(std::string(e.element) + " row " + std::to_string(e.row));
        const KZWAccessibleInfo info = Of(e.element, e.row);
        EXPECT_EQ(info.role, e.role);
        EXPECT_STREQ(info.name, e.name);
        EXPECT_STREQ(info.value, e.value);
        // Masking with the wanted bits and comparing with the same mask demands all of them; a
        // mere non-zero test would pass with just one of several.
        EXPECT_EQ(info.state & e.has, e.has) << std::hex << info.state;
        EXPECT_EQ(info.state & e.hasNot, 0u) << std::hex << info.state;
        EXPECT_STREQ(info.action, e.action);
        EXPECT_STREQ(info.shortcut, e.shortcut);
        const KZRect want = {e.client.left + origin.x, e.client.top + origin.y,
                             e.client.right + origin.x, e.client.bottom + origin.y};
        EXPECT_EQ(Show(info.location), Show(want));
    }
}

TEST_F(AccessibleTest, TheTreeFollowsTheLayoutWithCatalogsHoldingTheirs) {
    const std::vector<KZWAccessibleInfo> all = Tree();
    // Panels and the root are left out; every other element is there once.
    EXPECT_EQ(IndexOf(all, "deco"), -2);
    // Document order, with a container's children straight after it: "left" and "right" come
    // between "group" and "list". Other objects may stand between two names, since only a rising
    // index is required.
    const char* order[] = {"title", "field", "secret", "news", "hidden", "ok", "off", "group",
                           "left", "right", "list", "first", "second", "third", "volume",
                           "done", "theme", "fonts"};
    // Starting at -1 lets the first name be at index 0 and still makes a missing one, at -2, fail
    // the comparison.
    int32_t last = -1;
    for (const char* name : order) {
        const int32_t at = IndexOf(all, name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    const int32_t group = IndexOf(all, "group"), list = IndexOf(all, "list");
    const int32_t fonts = IndexOf(all, "fonts"), box = IndexOf(all, "box");
    EXPECT_EQ(all[static_cast<size_t>(IndexOf(all, "title"))].parent, -1);
    EXPECT_EQ(all[static_cast<size_t>(IndexOf(all, "right"))].parent, group);
    EXPECT_EQ(all[static_cast<size_t>(IndexOf(all, "second"))].parent, list);
    EXPECT_EQ(all[static_cast<size_t>(IndexOf(all, "inner"))].parent, box);
    EXPECT_EQ(all[static_cast<size_t>(group)].childCount, 2);
    // "third" is scrolled out of view but still counts: the tree reports such objects with a state
    // bit instead of dropping them.
    EXPECT_EQ(all[static_cast<size_t>(list)].childCount, 3);
    // The host's rows follow their widget, each once, in order.
    EXPECT_EQ(all[static_cast<size_t>(fonts)].childCount, 6);
    for (int32_t row = 0; row < 6; ++row) {
        // The rows must be contiguous as well as ordered: with "fonts" at index 17, row 0 is at 18
        // and row 5 at 22.
        EXPECT_EQ(IndexOf(all, "fonts", row), fonts + 1 + row);
        EXPECT_EQ(all[static_cast<size_t>(fonts + 1 + row)].parent, fonts);
    }
    // A short array gets what fits, and the count of all.
    KZWAccessibleInfo two[2];
    // The answer is the full count even though the capacity is 2, which is what lets Tree size its
    // array with a capacity of 0.
    EXPECT_EQ(KZWAccessibleTree(KZWFrameEnvironment(frame_), two, 2),
              static_cast<int32_t>(all.size()));
    EXPECT_EQ(two[0].element, Find("title"));
}

TEST_F(AccessibleTest, ChildrenAreReachedOneByOne) {
    Handle* child = nullptr;
    // -9 is neither the -1 of a widget nor a valid row, so an output that was never written can't
    // pass for an answer.
    int32_t row = -9;
    // Child indexes count from 0, so 1 is the second radio button.
    ASSERT_EQ(KZWAccessibleChild(Find("group"), -1, 1, &child, &row), 1);
    EXPECT_EQ(child, Find("right"));
    EXPECT_EQ(row, -1);
    // A host row is not an element of its own: it comes back as the list's handle plus a row
    // number.
    ASSERT_EQ(KZWAccessibleChild(Find("fonts"), -1, 5, &child, &row), 1);
    EXPECT_EQ(child, Find("fonts"));
    EXPECT_EQ(row, 5);
    // Refusals: one past the last row, a negative index, a widget without children, and a row
    // asked for a child, as rows are leaves.
    EXPECT_EQ(KZWAccessibleChild(Find("fonts"), -1, 6, &child, &row), 0);
    EXPECT_EQ(KZWAccessibleChild(Find("group"), -1, -1, &child, &row), 0);
    EXPECT_EQ(KZWAccessibleChild(Find("ok"), -1, 0, &child, &row), 0);
    EXPECT_EQ(KZWAccessibleChild(Find("fonts"), 2, 0, &child, &row), 0);
    // The root's children are the top objects; the panel is skipped.
    Handle* root = reinterpret_cast<Handle*>(
        KZInterface(KZWFrameEnvironment(frame_), FAM_BASE, ENV_ROOT, 0, 0));
    ASSERT_EQ(KZWAccessibleChild(root, -1, 0, &child, &row), 1);
    EXPECT_EQ(child, Find("title"));
    // Index 13 counts top objects only: seven from "title" to "off" (0 to 6), "group" 7, "list" 8,
    // "volume" 9, "done" 10, "theme" 11, "fonts" 12. "hidden" is counted although it is not shown,
    // and "deco" is not, so giving "deco" a description would move everything after it by one.
    ASSERT_EQ(KZWAccessibleChild(root, -1, 13, &child, &row), 1);
    EXPECT_EQ(child, Find("chart"));  // a panel with a description is there
    ASSERT_EQ(KZWAccessibleChild(root, -1, 14, &child, &row), 1);
    EXPECT_EQ(child, Find("box"));
    EXPECT_EQ(KZWAccessibleChild(root, -1, 15, &child, &row), 0);
}

TEST_F(AccessibleTest, WhatIsNoObjectIsRefused) {
    // Left uninitialised on purpose of the checks below: they look at the return codes alone and
    // never read it.
    KZWAccessibleInfo info;
    EXPECT_EQ(KZWAccessibleOf(nullptr, -1, &info), 0);
    EXPECT_EQ(KZWAccessibleOf(Find("deco"), -1, &info), 0);       // a panel, undescribed
    EXPECT_EQ(KZWAccessibleOf(Find("ok"), 0, &info), 0);          // rows only have rows
    EXPECT_EQ(KZWAccessibleOf(Find("fonts"), 6, &info), 0);       // past the host's rows
    EXPECT_EQ(KZWAccessibleOf(Find("fonts"), -2, &info), 0);
    EXPECT_EQ(KZWAccessibleOf(Find("ok"), -1, nullptr), 0);
    // The tree query refuses with -1 where the others use 0, because 0 would be a valid count.
    EXPECT_EQ(KZWAccessibleTree(nullptr, nullptr, 0), -1);
    EXPECT_EQ(KZWAccessibleTree(Find("ok"), nullptr, 0), -1);     // no environment
    EXPECT_EQ(KZWAccessibleDoDefault(nullptr, -1), 0);
}

TEST_F(AccessibleTest, StatesFollowTheFocusAndTheValues) {
    ASSERT_EQ(KZWSetFocus(Find("news")), 1);
    EXPECT_NE(Of("news").state & KZW_ACC_FOCUSED, 0u);
    EXPECT_EQ(Of("ok").state & KZW_ACC_FOCUSED, 0u);
    KZWSetChecked(Find("news"), 0);
    EXPECT_EQ(Of("news").state & KZW_ACC_CHECKED, 0u);
    // The action names what a click would do next, so it changes along with the state: "Uncheck"
    // while ticked, "Check" now.
    EXPECT_STREQ(Of("news").action, "Check");
    KZWSetValue(Find("volume"), 90);
    EXPECT_STREQ(Of("volume").value, "90");
    KZWSelectRow(Find("fonts"), 1, 1);
    EXPECT_NE(Of("fonts", 1).state & KZW_ACC_SELECTED, 0u);
    // Name and key both come from the current text: the ampersand is dropped from the name and the
    // letter after it becomes the key, replacing the earlier Alt+O.
    KZWSetText(Find("ok"), "&Done");
    EXPECT_STREQ(Of("ok").name, "Done");
    EXPECT_STREQ(Of("ok").shortcut, "Alt+D");
    // Disabling a container makes what it holds unavailable.
    KZWSetEnabled(Find("group"), 0);
    // "left" itself was never disabled; its state has to take the container's into account, and it
    // loses FOCUSABLE at the same time.
    EXPECT_NE(Of("left").state & KZW_ACC_UNAVAILABLE, 0u);
    EXPECT_EQ(Of("left").state & KZW_ACC_FOCUSABLE, 0u);
    // A long text is cut at a character's end.
    std::string longText(300, 'a');
    // Two bytes replace two, so the length stays 300. With 254 letters in front, a cut after 255
    // bytes would keep half of the character; the expected length of 254 shows that it is dropped
    // whole.
    longText.replace(254, 2, "\xC3\xA9");  // bytes 254 and 255: one character
    KZWSetText(Find("field"), longText.c_str());
    EXPECT_EQ(strlen(Of("field").value), 254u);
}

TEST_F(AccessibleTest, DefaultActionsClickAsTheMouseDoes) {
    // "right" gets no callback, so its being cleared when "left" is chosen leaves no entry in
    // g_told.
    KZWSetCallback(Find("ok"), Record, nullptr);
    KZWSetCallback(Find("news"), Record, nullptr);
    KZWSetCallback(Find("fonts"), Record, nullptr);
    KZWSetCallback(Find("left"), Record, nullptr);
    ASSERT_EQ(KZWAccessibleDoDefault(Find("ok"), -1), 1);
    ASSERT_EQ(KZWAccessibleDoDefault(Find("news"), -1), 1);
    EXPECT_EQ(KZWGetChecked(Find("news")), 0);
    ASSERT_EQ(KZWAccessibleDoDefault(Find("left"), -1), 1);
    EXPECT_EQ(KZWGetChecked(Find("left")), 1);
    EXPECT_EQ(KZWGetChecked(Find("right")), 0);
    // A row out of view is scrolled into it, then clicked.
    ASSERT_EQ(KZWAccessibleDoDefault(Find("fonts"), 4), 1);
    EXPECT_EQ(KZWIsRowSelected(Find("fonts"), 4), 1);
    // Row 4 began at 120 with the list ending at 100, so losing OFFSCREEN proves that the list has
    // scrolled.
    EXPECT_EQ(Of("fonts", 4).state & KZW_ACC_OFFSCREEN, 0u);
    // Guards the indexing below, which would be undefined on a short vector. It is a lower bound
    // because the number of notifications from "left" and "fonts" is not fixed here; the first two
    // entries and the last are the ones checked.
    ASSERT_GE(g_told.size(), 4u);
    EXPECT_EQ(g_told[0].who, "ok");
    EXPECT_EQ(g_told[0].event, KZW_CLICKED);
    EXPECT_EQ(g_told[1].who, "news");
    EXPECT_EQ(g_told[1].event, KZW_TOGGLED);
    // "news" starts ticked in the layout, so the click turns it off and the value told is the new
    // state, 0.
    EXPECT_EQ(g_told[1].value, 0);
    EXPECT_EQ(g_told.back().who, "fonts");
    EXPECT_EQ(g_told.back().event, KZW_SELECTED);
    // For a row selection the value is the row number.
    EXPECT_EQ(g_told.back().value, 4);
    // Nothing to do, or not to be done now: refused, and nothing is told.
    g_told.clear();
    EXPECT_EQ(KZWAccessibleDoDefault(Find("off"), -1), 0);     // disabled
    EXPECT_EQ(KZWAccessibleDoDefault(Find("hidden"), -1), 0);  // hidden
    EXPECT_EQ(KZWAccessibleDoDefault(Find("title"), -1), 0);   // a label has no action
    EXPECT_EQ(KZWAccessibleDoDefault(Find("fonts"), 6), 0);
    EXPECT_TRUE(g_told.empty());
}

TEST_F(AccessibleTest, HitTestsFindTheInnermostShownObject) {
    Handle* env = KZWFrameEnvironment(frame_);
    // The hit test takes screen coordinates, so this is added to each client point in the table.
    const KZPoint o = kzw::ClientOrigin(window_);
    // Each point is chosen from the layout. 260,65 is 25 below the top of "fonts", and with rows
    // of 20 that is row 1. 150,230 is inside "box" but right of "inner", which ends at 75, so the
    // container answers. 200,45 lies within the rectangle of "hidden", which must not be hit, and
    // 395,295 is just past the corner of "chart" at 390,290.
    struct Case {
        int32_t x, y;
        const char* element;  // null: nothing but the window
        int32_t row;
    } cases[] = {
        {20, 80, "ok", -1},        {20, 230, "inner", -1}, {150, 230, "box", -1},
        {260, 65, "fonts", 1},     {20, 130, "right", -1}, {200, 45, nullptr, -1},  // hidden
        {395, 295, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Handle* hit = nullptr;
        int32_t row = -9;
        const int32_t found = KZWAccessibleHitTest(env, c.x + o.x, c.y + o.y, &hit, &row);
        // On a miss only the return value is checked; nothing is required of the two outputs.
        if (!c.element) {
            EXPECT_EQ(found, 0);
            continue;
        }
        // ASSERT here ends the whole test at the first miss, before the null handle is compared.
        ASSERT_EQ(found, 1);
        EXPECT_EQ(hit, Find(c.element));
        EXPECT_EQ(row, c.row);
    }
}

}  // namespace

namespace {

// Built on KeyboardTest directly because it needs a layout of its own, where what stands before
// each widget decides the result. The labels carry no element name, so they act through their
// position alone.
TEST_F(KeyboardTest, AWidgetWithoutTextIsNamedByTheLabelBeforeIt) {
    Open("accl",
         "cata { elem { size { x { 300 } y { 100 } } }\n"
         "  labl { text { \"&Name\" } elem { orig { x { 10 } y { 10 } } size { x { 60 } y { 20 } } } }\n"
         "  edit { elem { name { field } orig { x { 80 } y { 10 } } size { x { 150 } y { 24 } } } }\n"
         "  butn { text { Go } elem { name { go } orig { x { 10 } y { 40 } } size { x { 60 } y { 24 } } } }\n"
         "  sldr { elem { name { alone } orig { x { 80 } y { 40 } } size { x { 150 } y { 24 } } } }\n"
         "  labl { text { Level } elem { orig { x { 10 } y { 70 } } size { x { 60 } y { 20 } } } }\n"
         "  sldr { description { Loudness } elem { name { described } orig { x { 80 } y { 70 } } size { x { 150 } y { 24 } } } }\n"
         "}\n");
    if (HasFatalFailure()) return;
    KZWAccessibleInfo info;
    ASSERT_EQ(KZWAccessibleOf(Find("field"), -1, &info), 1);
    EXPECT_STREQ(info.name, "Name");
    EXPECT_STREQ(info.shortcut, "Alt+N");  // the label's key focuses the field
    ASSERT_EQ(KZWAccessibleOf(Find("alone"), -1, &info), 1);
    // "alone" has a label earlier in the layout, but the search does not reach past the button
    // between them, so the name stays empty.
    EXPECT_STREQ(info.name, "");  // a button stands between: no label names it
    ASSERT_EQ(KZWAccessibleOf(Find("described"), -1, &info), 1);
    // The label "Level" comes directly before this slider and would name it if the description did
    // not take precedence.
    EXPECT_STREQ(info.name, "Loudness");  // its own description first
    EXPECT_STREQ(info.description, "Loudness");
    // "Level" has no ampersand, so there is no access key for the slider to take over.
    EXPECT_STREQ(info.shortcut, "");
}

}  // namespace
