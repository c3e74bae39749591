// The text field through the window helper, as a user drives it: tables of keys and typed
// text with the text, anchor and caret they leave; the clipboard; the limit; password mode;
// the mouse; scrolling; the caret's blink; what the callback hears.
#include <string>
#include <vector>

#include "keyboard_fixture.h"

namespace {

using kztest::KeyboardTest;

const char kField[] =
    "cata { elem { size { x { 300 } y { 100 } } }\n"
    "  edit { name { f } orig { x { 10 } y { 10 } } size { x { 200 } y { 24 } } }\n"
    "  butn { text { OK } role { default } name { ok } orig { x { 10 } y { 50 } } size { x { 60 } y { 24 } } }\n"
    "}\n";

std::vector<int32_t> g_changes;
void KZ_CALL Changed(Handle*, int32_t event, int32_t value, void*) {
    if (event == KZW_CHANGED) g_changes.push_back(value);
}

class FieldTest : public KeyboardTest {
protected:
    void SetUp() override {
        g_changes.clear();
        Open("keyboard_field", kField);
        field_ = Find("f");
        ASSERT_NE(field_, nullptr);
        KZWSetCallback(field_, Changed, nullptr);
        EXPECT_EQ(KZWGetFocus(), field_);
    }
    // Steps: "t:TEXT" types TEXT (~ a space), "S-"/"C-" hold Shift/Ctrl for a key, keys by
    // name: left right home end back del ins a c v x z.
    void Script(const std::string& script) {
        size_t i = 0;
        while (i < script.size()) {
            size_t end = script.find(' ', i);
            if (end == std::string::npos) end = script.size();
            std::string step = script.substr(i, end - i);
            i = end + 1;
            if (step.compare(0, 2, "t:") == 0) {
                std::string text = step.substr(2);
                for (char& c : text) c = c == '~' ? ' ' : c;
                Type(text);
                continue;
            }
            std::vector<uint32_t> mods;
            for (;;) {
                if (step.compare(0, 2, "S-") == 0) mods.push_back(KZ_VK_SHIFT);
                else if (step.compare(0, 2, "C-") == 0) mods.push_back(KZ_VK_CONTROL);
                else break;
                step = step.substr(2);
            }
            const struct { const char* name; uint32_t vk; } names[] = {
                {"left", KZ_VK_LEFT}, {"right", KZ_VK_RIGHT}, {"home", KZ_VK_HOME}, {"end", KZ_VK_END},
                {"back", KZ_VK_BACK}, {"del", KZ_VK_DELETE}, {"ins", KZ_VK_INSERT}, {"a", KZ_VK_A},
                {"c", KZ_VK_C}, {"v", KZ_VK_V}, {"x", KZ_VK_X}, {"z", KZ_VK_Z}};
            uint32_t vk = 0;
            for (const auto& n : names) {
                if (step == n.name) vk = n.vk;
            }
            ASSERT_NE(vk, 0u) << step;
            for (uint32_t m : mods) Modifier(m, true);
            Key(vk);
            // Ctrl+Backspace and the Ctrl+letters also send their control characters.
            if (vk == KZ_VK_BACK) Send(KZ_WM_CHAR, held_[KZ_VK_CONTROL] ? 0x7F : 0x08);
            if (held_[KZ_VK_CONTROL] && vk >= KZ_VK_A && vk <= KZ_VK_Z) Send(KZ_WM_CHAR, vk - KZ_VK_A + 1);
            for (uint32_t m : mods) Modifier(m, false);
        }
    }
    void Selection(int32_t* anchor, int32_t* caret) { ASSERT_EQ(KZWGetSelection(field_, anchor, caret), 1); }
    Handle* field_ = nullptr;
};

TEST_F(FieldTest, KeysAndTypingLeaveTheTextAndSelectionTheyShould) {
    struct Case {
        const char* script;
        const char* text;
        int32_t anchor, caret;
    } cases[] = {
        {"t:hello", "hello", 5, 5},
        {"t:héllo~wörld C-back", "héllo ", 6, 6},
        {"t:one~two~three C-left C-left C-back", "two three", 0, 0},
        {"t:one~two~three home C-right S-C-right", "one two three", 4, 8},
        {"t:hello S-home t:J", "J", 1, 1},
        {"t:hello C-a del", "", 0, 0},
        {"t:hello left left S-left S-left back", "hlo", 1, 1},
        {"t:hello home S-end S-left", "hello", 0, 4},
        {"t:a\xF0\x9F\x98\x80z left left", "a\xF0\x9F\x98\x80z", 1, 1},  // the pair is one step
        {"t:a\xF0\x9F\x98\x80z left back", "az", 1, 1},
        {"t:a\xF0\x9F\x98\x80z home right S-right del", "az", 1, 1},
        {"t:abc C-z", "", 0, 0},
        {"t:abc C-z C-z", "abc", 3, 3},
        {"t:abc left left del C-z", "abc", 1, 1},
        // Copy and paste through the clipboard; Ctrl+Insert and Shift+Insert as well.
        {"t:hello S-home C-c end C-v", "hellohello", 10, 10},
        {"t:hello S-left S-left C-x home C-v", "lohel", 2, 2},
        {"t:abc S-home C-ins end S-ins", "abcabc", 6, 6},
        {"t:abc S-home S-del t:x S-ins", "xabc", 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        KZWSetText(field_, "");
        Script(c.script);
        EXPECT_EQ(Text("f"), c.text);
        int32_t anchor = -1, caret = -1;
        Selection(&anchor, &caret);
        EXPECT_EQ(anchor, c.anchor);
        EXPECT_EQ(caret, c.caret);
    }
}

TEST_F(FieldTest, ThePlatformsClipboardCarriesTheTextOutAndOneLineIn) {
    Script("t:Grüße S-home C-c");
#ifdef _WIN32
    ASSERT_TRUE(OpenClipboard(window_));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))), L"Grüße");
    GlobalUnlock(data);
    CloseClipboard();
#else
    KZWChar out[32];
    ASSERT_EQ(KZHGetClipboardText(out, 32), 5);
    EXPECT_EQ(kzw::Narrow(out), "Grüße");
    KZHSetClipboardText(u"first\r\nsecond");
    Script("end C-v");
    EXPECT_EQ(Text("f"), "Grüßefirst");
#endif
}

TEST_F(FieldTest, TheLimitCutsWhatIsTypedOrPastedAndTheCallbackHearsEachChange) {
    ASSERT_EQ(KZWSetMaxLength(field_, 4), 1);
    Script("t:ab\xF0\x9F\x98\x80xyz");
    EXPECT_EQ(Text("f"), "ab\xF0\x9F\x98\x80x");
    EXPECT_EQ(g_changes, (std::vector<int32_t>{1, 2, 3, 4}));
    g_changes.clear();
    // Four characters copied; after "q" three of them fit.
    Script("C-a C-c t:q C-v left back");
    EXPECT_EQ(Text("f"), "qa\xF0\x9F\x98\x80");
    int32_t anchor = 0, caret = 0;
    Selection(&anchor, &caret);
    EXPECT_EQ(caret, 2);
    // A host's text is no change of the user's, and is kept whole.
    g_changes.clear();
    KZWSetText(field_, "longer than four");
    EXPECT_EQ(Text("f"), "longer than four");
    EXPECT_TRUE(g_changes.empty());
    EXPECT_EQ(KZWSetMaxLength(Find("ok"), 3), 0);
}

TEST_F(FieldTest, APasswordShowsBulletsAndNeverLeavesItsField) {
    Script("t:public S-home C-c");
    ASSERT_EQ(KZWSetPassword(field_, 1), 1);
    KZWSetText(field_, "");
    Script("t:secret S-home C-c C-x S-del");
    EXPECT_EQ(Text("f"), "secret");  // not cut either
    Script("end C-v");
    EXPECT_EQ(Text("f"), "secretpublic");  // what was copied before is pasted
    // Every character the same width: the bullets.
    EXPECT_EQ(kzw::FieldStopX(field_, 2) * 3, kzw::FieldStopX(field_, 6));
}

TEST_F(FieldTest, TheMouseSelectsByDragAndByDoubleClickAWord) {
    KZWSetText(field_, "one two three");
    const int32_t left = 10 + 4;  // the field's left edge and its spacing
    auto at = [&](int32_t index) -> intptr_t {
        return static_cast<intptr_t>((22 << 16) | (left + kzw::FieldStopX(field_, index)));
    };
    KZWWindowMessage(window_, KZ_WM_MOUSEMOVE, 0, at(4), nullptr);
    KZWWindowMessage(window_, KZ_WM_LBUTTONDOWN, 1, at(4), nullptr);
    KZWWindowMessage(window_, KZ_WM_MOUSEMOVE, 1, at(7), nullptr);
    KZWWindowMessage(window_, KZ_WM_MOUSEMOVE, 1, at(13), nullptr);
    KZWWindowMessage(window_, KZ_WM_LBUTTONUP, 0, at(13), nullptr);
    int32_t anchor = 0, caret = 0;
    Selection(&anchor, &caret);
    EXPECT_EQ(anchor, 4);
    EXPECT_EQ(caret, 13);
    KZWWindowMessage(window_, KZ_WM_LBUTTONDBLCLK, 1, at(5), nullptr);
    KZWWindowMessage(window_, KZ_WM_LBUTTONUP, 0, at(5), nullptr);
    Selection(&anchor, &caret);
    EXPECT_EQ(anchor, 4);
    EXPECT_EQ(caret, 7);
    EXPECT_EQ(Focus(), "f");
}

TEST_F(FieldTest, AWideTextScrollsToKeepTheCaretInView) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "w";
    Type(text);
    const int32_t inner = 200 - 2 * 4;
    const int32_t end = kzw::FieldStopX(field_, 60);
    ASSERT_GT(end, inner);
    EXPECT_EQ(kzw::FieldScroll(field_), end + 1 - inner);
    Key(KZ_VK_HOME);
    EXPECT_EQ(kzw::FieldScroll(field_), 0);
    Key(KZ_VK_END);
    EXPECT_EQ(kzw::FieldScroll(field_), end + 1 - inner);
    Chord({KZ_VK_SHIFT}, KZ_VK_HOME);
    Key(KZ_VK_DELETE);
    EXPECT_EQ(kzw::FieldScroll(field_), 0);
}

#ifndef _WIN32
TEST_F(FieldTest, TheCaretBlinksOnTheIdleTickAndStaysWhileTyping) {
    Paint();
    EXPECT_TRUE(kzw::FieldCaretDrawn(field_));
    // An idle pass after half a second and more: the caret goes, and comes back after another.
    auto tick = [&](uint32_t ms) {
        KZHAdvanceClock(ms);
        KZWWindowMessage(window_, KZ_WM_TIMER, kzw::kCaretTimer, 0, nullptr);
        Paint();
    };
    tick(600);
    EXPECT_FALSE(kzw::FieldCaretDrawn(field_));
    tick(530);
    EXPECT_TRUE(kzw::FieldCaretDrawn(field_));
    tick(530);
    EXPECT_FALSE(kzw::FieldCaretDrawn(field_));
    Type("x");  // typing shows it at once
    Paint();
    EXPECT_TRUE(kzw::FieldCaretDrawn(field_));
    tick(300);
    EXPECT_TRUE(kzw::FieldCaretDrawn(field_));
    // No caret without the focus.
    Key(KZ_VK_TAB);
    Paint();
    EXPECT_FALSE(kzw::FieldCaretDrawn(field_));
}
#endif

TEST_F(FieldTest, HalvesOfPairsAndControlCharactersNeverGoIn) {
    Send(KZ_WM_CHAR, 0xDC00);  // a second half alone
    Send(KZ_WM_CHAR, 0xD83D);  // a first half, then not its second
    Send(KZ_WM_CHAR, 'a');
    Send(KZ_WM_CHAR, 0x1B);
    Send(KZ_WM_CHAR, '\t');
    Send(KZ_WM_CHAR, 0xD83D);
    Send(KZ_WM_CHAR, 0xDE00);
    EXPECT_EQ(Text("f"), "a\xF0\x9F\x98\x80");
    // Enter in the field presses the default button; the field keeps the focus.
    int clicks = 0;
    KZWSetCallback(Find("ok"), [](Handle*, int32_t, int32_t, void* user) { ++*static_cast<int*>(user); }, &clicks);
    Key(KZ_VK_RETURN);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Focus(), "f");
}

}  // namespace
