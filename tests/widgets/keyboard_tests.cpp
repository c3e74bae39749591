// The keyboard of the widget library: keys reaching the focused widget and its containers,
// focus that follows clicks and Tab in the layout's order (or the places given), never held by
// what is hidden or disabled, buttons and check boxes by Space, Enter and Escape for the
// default and cancel buttons, access keys, lists by arrows, pop-ups that keep the focus, and
// the focus ring in the looks.
#include <string.h>

#include <string>
#include <vector>

#include "keyboard_fixture.h"

namespace {

using kztest::KeyboardTest;

// Tab order: name, news, ok, cancel, list; skip is out of it; the label names the field.
const char kForm[] =
    "cata { elem { size { x { 300 } y { 200 } } }\n"
    "  labl { text { \"&Name\" } name { lname } orig { x { 0 } y { 10 } } size { x { 50 } y { 24 } } }\n"
    "  edit { name { name } orig { x { 60 } y { 10 } } size { x { 150 } y { 24 } } }\n"
    "  chkb { text { \"&News\" } name { news } orig { x { 60 } y { 40 } } size { x { 100 } y { 20 } } }\n"
    "  butn { text { \"&OK\" } role { default } name { ok } orig { x { 60 } y { 70 } } size { x { 60 } y { 24 } } }\n"
    "  butn { text { Cancel } role { cancel } name { cancel } orig { x { 130 } y { 70 } } size { x { 60 } y { 24 } } }\n"
    "  butn { text { \"Ski&p\" } tab { -1 } name { skip } orig { x { 200 } y { 70 } } size { x { 60 } y { 24 } } }\n"
    "  list { step { 20 } elem { name { list } orig { x { 0 } y { 100 } } size { x { 100 } y { 40 } } }\n"
    "    labl { text { r0 } name { r0 } size { x { 100 } y { 20 } } }\n"
    "    labl { text { r1 } name { r1 } orig { y { 20 } } size { x { 100 } y { 20 } } }\n"
    "    labl { text { r2 } name { r2 } orig { y { 40 } } size { x { 100 } y { 20 } } }\n"
    "    labl { text { r3 } name { r3 } orig { y { 60 } } size { x { 100 } y { 20 } } } }\n"
    "}\n";

// Every widget event, as "name:event:value".
std::vector<std::string> g_events;
void KZ_CALL Record(Handle* widget, int32_t event, int32_t value, void*) {
    char name[256] = {0};
    KZInterface(widget, FAM_ELEM, ELEM_GET_NAME, reinterpret_cast<KZWord>(name), 0);
    g_events.push_back(std::string(name) + ":" + std::to_string(event) + ":" + std::to_string(value));
}

class FormTest : public KeyboardTest {
protected:
    void SetUp() override {
        g_events.clear();
        Open("keyboard_form", kForm);
        for (const char* n : {"name", "news", "ok", "cancel", "skip", "list"})
            KZWSetCallback(Find(n), Record, nullptr);
    }
    std::string Events() {
        std::string all;
        for (const std::string& e : g_events) all += (all.empty() ? "" : " ") + e;
        g_events.clear();
        return all;
    }
};

TEST_F(FormTest, TabWalksTheOrderBothWaysAndWrapsFromTheFirstWidgetFocusedAtStart) {
    EXPECT_EQ(Focus(), "name");
    const char* forward[] = {"news", "ok", "cancel", "list", "name", "news"};
    for (const char* expected : forward) {
        Key(KZ_VK_TAB);
        EXPECT_EQ(Focus(), expected);
    }
    const char* backward[] = {"name", "list", "cancel"};
    for (const char* expected : backward) {
        Chord({KZ_VK_SHIFT}, KZ_VK_TAB);
        EXPECT_EQ(Focus(), expected);
    }
    // Out of the order, a click or a call still focuses it; Tab goes on from there.
    EXPECT_EQ(KZWGetTabOrder(Find("skip")), -1);
    EXPECT_EQ(KZWSetFocus(Find("skip")), 1);
    Key(KZ_VK_TAB);
    EXPECT_EQ(Focus(), "name");
    EXPECT_EQ(KZWSetFocus(Find("lname")), 0);  // a label never holds it
    EXPECT_EQ(Focus(), "name");
}

TEST_F(FormTest, PlacesComeBeforeTheLayoutsOrder) {
    ASSERT_EQ(KZWSetTabOrder(Find("cancel"), 1), 1);
    ASSERT_EQ(KZWSetTabOrder(Find("list"), 2), 1);
    KZWSetFocus(nullptr);
    const char* expected[] = {"cancel", "list", "name", "news", "ok", "cancel"};
    for (const char* name : expected) {
        Key(KZ_VK_TAB);
        EXPECT_EQ(Focus(), name);
    }
    EXPECT_EQ(KZWGetTabOrder(Find("lname")), -2);
}

TEST_F(FormTest, AHiddenOrDisabledWidgetGivesUpTheFocusAndTabPassesIt) {
    KZWSetFocus(Find("news"));
    KZWSetEnabled(Find("news"), 0);
    EXPECT_EQ(KZWGetFocus(), nullptr);
    EXPECT_EQ(KZWSetFocus(Find("news")), 0);
    KZWSetFocus(Find("name"));
    Key(KZ_VK_TAB);
    EXPECT_EQ(Focus(), "ok");
    KZInterface(Find("ok"), FAM_ELEM, ELEM_SHOW, 0, 0);
    EXPECT_EQ(KZWGetFocus(), nullptr);
    // A row of a hidden list goes with it: the whole list is out.
    KZWSetFocus(Find("list"));
    KZInterface(Find("list"), FAM_ELEM, ELEM_ENABLE, 0, 0);
    EXPECT_EQ(KZWGetFocus(), nullptr);
    Key(KZ_VK_TAB);
    EXPECT_EQ(Focus(), "name");
    Key(KZ_VK_TAB);
    EXPECT_EQ(Focus(), "cancel");
    Key(KZ_VK_TAB);
    EXPECT_EQ(Focus(), "name");
}

TEST_F(FormTest, APressFocusesTheWidgetOrTheListOfARow) {
    KZWWindowMessage(window_, KZ_WM_MOUSEMOVE, 0, (45 << 16) | 70, nullptr);
    KZWWindowMessage(window_, KZ_WM_LBUTTONDOWN, 1, (45 << 16) | 70, nullptr);
    KZWWindowMessage(window_, KZ_WM_LBUTTONUP, 0, (45 << 16) | 70, nullptr);
    EXPECT_EQ(Focus(), "news");
    EXPECT_EQ(Events(), "news:2002:1");
    KZWWindowMessage(window_, KZ_WM_MOUSEMOVE, 0, (125 << 16) | 10, nullptr);
    KZWWindowMessage(window_, KZ_WM_LBUTTONDOWN, 1, (125 << 16) | 10, nullptr);
    KZWWindowMessage(window_, KZ_WM_LBUTTONUP, 0, (125 << 16) | 10, nullptr);
    EXPECT_EQ(Focus(), "list");
}

TEST_F(FormTest, SpaceEnterAndEscapePressTheButtonsTheyShould) {
    struct Case {
        const char* focus;
        uint32_t key;
        const char* events;
    } cases[] = {
        {"news", KZ_VK_SPACE, "news:2002:1"},
        {"news", KZ_VK_SPACE, "news:2002:0"},
        {"cancel", KZ_VK_SPACE, "cancel:2001:0"},
        {"name", KZ_VK_RETURN, "ok:2001:0"},     // the default button
        {"news", KZ_VK_RETURN, "ok:2001:0"},
        {"cancel", KZ_VK_RETURN, "cancel:2001:0"},  // a focused button presses itself
        {"name", KZ_VK_ESCAPE, "cancel:2001:0"},  // the cancel button
        {"ok", KZ_VK_ESCAPE, "cancel:2001:0"},
        {"name", KZ_VK_SPACE, ""},                // a field takes the space's character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key));
        ASSERT_EQ(KZWSetFocus(Find(c.focus)), 1);
        Events();
        Key(c.key);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(Focus(), c.focus);
    }
    // A disabled default button is not pressed.
    KZWSetEnabled(Find("ok"), 0);
    KZWSetFocus(Find("name"));
    Key(KZ_VK_RETURN);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(KZWGetRole(Find("cancel")), KZW_ROLE_CANCEL);
    EXPECT_EQ(KZWSetRole(Find("cancel"), KZW_ROLE_NONE), 1);
    Key(KZ_VK_ESCAPE);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(KZWSetRole(Find("news"), KZW_ROLE_DEFAULT), 0);
    EXPECT_EQ(KZWGetRole(Find("news")), -1);
}

TEST_F(FormTest, AltWithAnAccessKeyFocusesAndPressesItsWidget) {
    struct Case {
        uint32_t key;
        const char* focus;
        const char* events;
    } cases[] = {
        {'N', "news", "news:2002:1"},
        {'O', "ok", "ok:2001:0"},
        {'P', "skip", "skip:2001:0"},  // out of the Tab order, still reached by its key
        {'Q', "skip", ""},             // no such key: nothing moves
    };
    // "&Name" (a label) and "&News" share N: the first in the layout wins, and a label's key
    // reaches the widget after it, the field.
    Handle* field = Find("name");
    KZWSetFocus(Find("cancel"));
    Chord({KZ_VK_MENU}, 'N');
    EXPECT_EQ(KZWGetFocus(), field);
    EXPECT_EQ(Events(), "");
    KZWSetText(Find("lname"), "Name");  // now the check box has N to itself
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)));
        Chord({KZ_VK_MENU}, c.key);
        EXPECT_EQ(Focus(), c.focus);
        EXPECT_EQ(Events(), c.events);
    }
    // The "&" is not shown; "&&" shows one.
    char shown[32];
    KZWGetText(Find("ok"), shown, sizeof(shown));
    EXPECT_STREQ(shown, "&OK");
    EXPECT_EQ(kzw::ShownText("&OK"), "OK");
    EXPECT_EQ(kzw::ShownText("Fish && &Chips"), "Fish & Chips");
    int32_t at = -1;
    EXPECT_EQ(kzw::AccessKeyOf("Fish && &chips", &at), static_cast<uint32_t>('C'));
    EXPECT_EQ(at, 7);
    EXPECT_EQ(kzw::AccessKeyOf("A && B", nullptr), 0u);
    EXPECT_EQ(kzw::AccessKeyOf("trailing &", nullptr), 0u);
}

TEST_F(FormTest, KeysTheWidgetLeavesGoToTheHostsHookThenTheWindow) {
    struct Seen {
        std::vector<std::string> keys;
        bool take;
    } seen = {{}, false};
    auto hook = [](Handle* focus, uint32_t message, uintptr_t wParam, intptr_t, void* user) -> int32_t {
        Seen* s = static_cast<Seen*>(user);
        char name[256] = {0};
        KZInterface(focus, FAM_ELEM, ELEM_GET_NAME, reinterpret_cast<KZWord>(name), 0);
        s->keys.push_back(std::string(name) + ":" + std::to_string(message) + ":" + std::to_string(wParam));
        return s->take ? 1 : 0;
    };
    KZWSetKeyHook(hook, &seen);
    KZWSetFocus(Find("news"));
    Key(KZ_VK_SPACE);  // the check box's own: the hook never sees it
    EXPECT_TRUE(seen.keys.empty());
    Key(KZ_VK_TAB);
    ASSERT_EQ(seen.keys.size(), 2u);  // the Tab's down and up
    EXPECT_EQ(seen.keys[0], "news:256:9");
    EXPECT_EQ(Focus(), "ok");
    seen.take = true;
    Key(KZ_VK_TAB);  // taken by the host: the focus stays
    EXPECT_EQ(Focus(), "ok");
    KZWSetKeyHook(nullptr, nullptr);
}

TEST_F(FormTest, ArrowsAndPagesScrollAFocusedList) {
    Handle* list = Find("list");
    KZWSetFocus(list);
    struct Case {
        uint32_t key;
        int32_t first;
    } cases[] = {{KZ_VK_DOWN, 1}, {KZ_VK_DOWN, 2}, {KZ_VK_DOWN, 2}, {KZ_VK_UP, 1},
                 {KZ_VK_END, 2},  {KZ_VK_HOME, 0}, {KZ_VK_NEXT, 1}, {KZ_VK_PRIOR, 0}};
    for (const Case& c : cases) {
        Key(c.key);
        EXPECT_EQ(KZWGetValue(list), c.first) << c.key;
    }
}

TEST_F(FormTest, TheFocusRingIsDrawnInTheLooksColourOnTheFocusedWidgetOnly) {
    uint32_t ring = 0;
    ASSERT_EQ(KZWLookColour(KZWFrameEnvironment(frame_), "focus", &ring), 1);
    KZWSetFocus(Find("ok"));
    Paint();
    // Until the keyboard navigates, as the system's focus cues: a window only clicked, or
    // typed into, shows none.
    EXPECT_NE(At(63, 80), ring);
    Key(KZ_VK_SHIFT);
    Type("x");
    Paint();
    EXPECT_NE(At(63, 80), ring);
    Key(KZ_VK_TAB);
    Chord({KZ_VK_SHIFT}, KZ_VK_TAB);
    Paint();
    // ok spans 60..120 x 70..94: its ring lies 3 pixels inside.
    EXPECT_EQ(At(63, 80), ring);
    EXPECT_NE(At(133, 80), ring);
    KZWSetFocus(Find("cancel"));
    Paint();
    EXPECT_NE(At(63, 80), ring);
    EXPECT_EQ(At(133, 80), ring);
}

// ---- pop-ups ----

Handle* g_popup = nullptr;
KZWord KZ_CALL CloseOnDeactivation(Handle*, KZWord a, KZWord b, KZWord) {
    if (g_popup && a == static_cast<KZWord>(EV_FORWARD_BASE + EV_ACTIVATE) &&
        b != KZInterface(g_popup, FAM_BASE, ENV_GET_WINDOW, 0, 0)) {
        Handle* popup = g_popup;
        g_popup = nullptr;
        KZRelease(popup);
    }
    return 0;
}

TEST_F(FormTest, APopupKeepsTheFocusWhileOpenAndGivesItBackOnEscape) {
    Write("keyboard_popup_keys.kzd",
          "cata { elem { }\n"
          "  butn { text { One } name { one } size { x { 60 } y { 20 } } }\n"
          "  butn { text { Two } name { two } orig { y { 20 } } size { x { 60 } y { 20 } } } }\n");
    Handle* owner = Find("news");
    KZWSetFocus(owner);
    KZInterface(owner, FAM_ELEM, ELEM_SET_CALLBACK, reinterpret_cast<KZWord>(CloseOnDeactivation), 0);
    const KZPoint at = {60, 60};
    const KZSize size = {60, 40};
    g_popup = KZWOpenPopup(owner, &at, &size, kzw::Widen("keyboard_popup_keys").c_str(), nullptr);
    ASSERT_NE(g_popup, nullptr) << KZWLastError();
    EXPECT_EQ(Focus(), "one");
    const char* order[] = {"two", "one", "two"};
    for (const char* name : order) {
        Key(KZ_VK_TAB);
        EXPECT_EQ(Focus(), name);
    }
    Key(KZ_VK_ESCAPE);
    EXPECT_EQ(g_popup, nullptr);
    EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
    EXPECT_EQ(Focus(), "news");
    // Closed by its opener instead: the focus comes back at the next message.
    g_popup = KZWOpenPopup(owner, &at, &size, kzw::Widen("keyboard_popup_keys").c_str(), nullptr);
    ASSERT_NE(g_popup, nullptr);
    EXPECT_EQ(Focus(), "one");
    Handle* popup = g_popup;
    g_popup = nullptr;
    KZRelease(popup);
    Key(KZ_VK_TAB);
    EXPECT_EQ(Focus(), "ok");
}

}  // namespace

namespace {

// Radio groups, rows, sliders and drop-downs by key.
const char kControls[] =
    "cata { elem { size { x { 300 } y { 200 } } }\n"
    "  rgrp { elem { name { g } size { x { 100 } y { 60 } } }\n"
    "    rdio { text { A } name { a } size { x { 100 } y { 20 } } }\n"
    "    rdio { text { B } tick { 1 } name { b } orig { y { 20 } } size { x { 100 } y { 20 } } }\n"
    "    rdio { text { C } name { c } orig { y { 40 } } size { x { 100 } y { 20 } } } }\n"
    "  rows { step { 10 } name { r } orig { x { 110 } y { 0 } } size { x { 100 } y { 50 } } }\n"
    "  sldr { min { 0 } max { 100 } value { 50 } step { 5 } name { s } orig { x { 0 } y { 70 } } size { x { 110 } y { 20 } } }\n"
    "  drop { item { Red } item { Green } item { Blue } name { d } orig { x { 0 } y { 100 } } size { x { 100 } y { 20 } } }\n"
    "}\n";

int32_t KZ_CALL RowText(Handle*, int32_t row, char* out, int32_t capacity, void*) {
    snprintf(out, static_cast<size_t>(capacity), "row %d", static_cast<int>(row));
    return 1;
}

class ControlKeysTest : public KeyboardTest {
protected:
    void SetUp() override {
        Open("keyboard_controls", kControls);
        ASSERT_EQ(KZWSetRows(Find("r"), 100, RowText, nullptr), 1);
    }
    int32_t SelectedRow() {
        for (int32_t i = 0; i < 100; ++i) {
            if (KZWIsRowSelected(Find("r"), i) == 1) return i;
        }
        return -1;
    }
};

TEST_F(ControlKeysTest, ARadioGroupIsOneTabStopWhoseArrowsChooseAndWrap) {
    EXPECT_EQ(Focus(), "b");  // the chosen radio is the group's stop
    struct Case {
        uint32_t key;
        const char* focus;
        int32_t value;
    } cases[] = {{KZ_VK_DOWN, "c", 2}, {KZ_VK_DOWN, "a", 0}, {KZ_VK_UP, "c", 2},
                 {KZ_VK_LEFT, "b", 1}, {KZ_VK_RIGHT, "c", 2}, {KZ_VK_TAB, "r", 2}};
    for (const Case& c : cases) {
        Key(c.key);
        EXPECT_EQ(Focus(), c.focus) << c.key;
        EXPECT_EQ(KZWGetValue(Find("g")), c.value) << c.key;
    }
    Chord({KZ_VK_SHIFT}, KZ_VK_TAB);
    EXPECT_EQ(Focus(), "c");
}

TEST_F(ControlKeysTest, TheSelectionOfRowsFollowsTheKeysAndTheRowsScrollToIt) {
    ASSERT_EQ(KZWSetFocus(Find("r")), 1);
    struct Case {
        uint32_t key;
        int32_t row, first;
    } cases[] = {{KZ_VK_DOWN, 0, 0},  {KZ_VK_DOWN, 1, 0}, {KZ_VK_NEXT, 5, 1}, {KZ_VK_END, 99, 95},
                 {KZ_VK_PRIOR, 95, 95}, {KZ_VK_UP, 94, 94}, {KZ_VK_HOME, 0, 0}, {KZ_VK_UP, 0, 0}};
    for (const Case& c : cases) {
        Key(c.key);
        EXPECT_EQ(SelectedRow(), c.row) << c.key;
        EXPECT_EQ(KZWGetValue(Find("r")), c.first) << c.key;
    }
}

TEST_F(ControlKeysTest, SlidersStepAndDropDownsChooseByKey) {
    ASSERT_EQ(KZWSetFocus(Find("s")), 1);
    struct Case {
        uint32_t key;
        int32_t value;
    } slider[] = {{KZ_VK_RIGHT, 55}, {KZ_VK_LEFT, 50}, {KZ_VK_DOWN, 45}, {KZ_VK_PRIOR, 55},
                  {KZ_VK_END, 100},  {KZ_VK_UP, 100},  {KZ_VK_HOME, 0},  {KZ_VK_NEXT, 0}};
    for (const Case& c : slider) {
        Key(c.key);
        EXPECT_EQ(KZWGetValue(Find("s")), c.value) << c.key;
    }
    ASSERT_EQ(KZWSetFocus(Find("d")), 1);
    const Case drop[] = {{KZ_VK_DOWN, 1}, {KZ_VK_DOWN, 2}, {KZ_VK_DOWN, 2}, {KZ_VK_UP, 1}};
    for (const Case& c : drop) {
        Key(c.key);
        EXPECT_EQ(KZWGetValue(Find("d")), c.value) << c.key;
    }
    EXPECT_EQ(Text("d"), "Green");
    // F4, Alt+Down and Space open the list and close it again; a step closes it first.
    const struct {
        std::initializer_list<uint32_t> mods;
        uint32_t key;
        bool open;
    } toggles[] = {{{}, KZ_VK_F4, true},   {{}, KZ_VK_F4, false}, {{KZ_VK_MENU}, KZ_VK_DOWN, true},
                   {{}, KZ_VK_RETURN, false}, {{}, KZ_VK_SPACE, true}, {{}, KZ_VK_DOWN, false}};
    for (const auto& t : toggles) {
        Chord(t.mods, t.key);
        EXPECT_EQ(KZGetNextPopEnv(nullptr) != nullptr, t.open) << t.key;
    }
    EXPECT_EQ(KZWGetValue(Find("d")), 2);
    EXPECT_EQ(Focus(), "d");
}

}  // namespace
