// The sample host's classes on their own: the ".kzi" reader, widgets loading their own keys
// and handing the rest on, and drawables that outlive or are copied with their widgets.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "canvas.h"
#include "drawable.h"
#include "kzui/kzui.h"
#include "look.h"
#include "path.h"
#include "sample_host.h"
#include "scratch_file.h"

namespace {

using kzsample::Colour;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        KZInit();
        ASSERT_EQ(kzsample::RegisterSampleClasses(), 1);
    }
    void TearDown() override {
        for (Handle* h : owned_) KZRelease(h);
        kzsample::UnregisterSampleClasses();
        KZUninit();
        for (const std::string& f : files_) remove(f.c_str());
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        kzscratch::Write(name, bytes);
        files_.push_back(name);
        return name;
    }
    // KZCreateEnv on text; one reference kept for the test.
    Handle* Load(const std::string& base, const std::string& kzd, const std::string& kzi = "") {
        Write(base + ".kzd", kzd);
        if (!kzi.empty()) Write(base + ".kzi", kzi);
        const auto wide = kzsample::Widen(base);
        Handle* env = KZCreateEnv(nullptr, wide.c_str());
        if (env) owned_.push_back(env);
        return env;
    }
    Handle* Find(Handle* env, const char* name) {
        return reinterpret_cast<Handle*>(KZInterface(kzsample::SampleRoot(env), FAM_CATA, CATA_FIND, 1,
                                                     reinterpret_cast<KZWord>(name)));
    }
    std::vector<Handle*> owned_;
    std::vector<std::string> files_;
};

TEST_F(HostTest, LookFileLinesAndTheirFaults) {
    const std::string path = Write("host_look.kzi",
                                   "# comment\n"
                                   "font 20\n"
                                   "button #102030\n"
                                   "panel #GG0000\n"           // not a colour: ignored
                                   "text #123\n"               // too short: ignored
                                   "frame #010203 extra\n"     // a third word: ignored
                                   "font 500\n"                // out of range: ignored
                                   "nonsense #ffffff\n"
                                   "list #" + std::string(300, 'a') + "\n"  // overlong line: ignored
                                   "row   #0a0b0c\r\n"
                                   "check-mark #ABCDEF");      // no final line break
    kzsample::Look look = kzsample::DefaultLook();
    const kzsample::Look defaults = look;
    ASSERT_EQ(kzsample::ReadLook(kzsample::Widen(path).c_str(), &look), 1);
    EXPECT_EQ(look.fontSize, 20);
    EXPECT_EQ(look.colours[kzsample::ROLE_BUTTON], (Colour{0x10, 0x20, 0x30}));
    EXPECT_EQ(look.colours[kzsample::ROLE_ROW], (Colour{0x0a, 0x0b, 0x0c}));
    EXPECT_EQ(look.colours[kzsample::ROLE_CHECK_MARK], (Colour{0xab, 0xcd, 0xef}));
    for (int role : {kzsample::ROLE_PANEL, kzsample::ROLE_TEXT, kzsample::ROLE_FRAME, kzsample::ROLE_LIST})
        EXPECT_EQ(look.colours[role], defaults.colours[role]) << kzsample::RoleName(role);
    EXPECT_EQ(kzsample::ReadLook(kzsample::Widen("host_missing.kzi").c_str(), &look), 0);
    EXPECT_EQ(look.fontSize, 20);
}

TEST_F(HostTest, CanvasTakesTheLooksOfItsKziFile) {
    ASSERT_NE(Load("host_looks", "cata { elem { } }", "button #010203\n"), nullptr);
    EXPECT_EQ(kzsample::CurrentLook().colours[kzsample::ROLE_BUTTON], (Colour{1, 2, 3}));
    // A layout without a ".kzi" file draws with the built-in looks.
    ASSERT_NE(Load("host_nolooks", "cata { elem { } }"), nullptr);
    EXPECT_EQ(kzsample::CurrentLook().colours[kzsample::ROLE_BUTTON],
              kzsample::DefaultLook().colours[kzsample::ROLE_BUTTON]);
}

TEST_F(HostTest, WidgetsReadTheirOwnKeysThenTheElements) {
    Handle* env = Load("host_keys",
                       "cata { elem { }\n"
                       "  chkb { text { \"Tick me\" } tick { 1 } name { c } size { x { 50 } y { 20 } } }\n"
                       "  list { step { 25 } elem { name { l } size { x { 100 } y { 50 } } }\n"
                       "    labl { name { r0 } size { x { 100 } y { 25 } } }\n"
                       "    labl { name { r1 } orig { y { 25 } } size { x { 100 } y { 25 } } }\n"
                       "    labl { name { r2 } orig { y { 50 } } size { x { 100 } y { 25 } } } }\n"
                       "  butn { text { only } } }\n");
    ASSERT_NE(env, nullptr);
    Handle* box = Find(env, "c");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(kzsample::SampleIsTicked(box), 1);
    KZSize size = {0, 0};
    KZInterface(box, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    EXPECT_EQ(size.cx, 50);
    EXPECT_EQ(KZInterface(box, FAM_ELEM, ELEM_COUNT_ATTACHED, ATT_KIND_DRAWABLE, 0), 3);
    EXPECT_EQ(KZInterface(box, FAM_ELEM, ELEM_COUNT_ATTACHED, ATT_KIND_SIZED, 0), 0);
    kzsample::DrawableData* text = kzsample::Drawable(
        reinterpret_cast<Handle*>(KZInterface(box, FAM_ELEM, ELEM_GET_ATTACHED, ATT_KIND_DRAWABLE, 2)));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text, "Tick me");

    // The list shows the rows that fit its 50 design pixels, and scrolls by its step.
    Handle* list = Find(env, "l");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(kzsample::SampleListOf(Find(env, "r1")), list);
    EXPECT_EQ(kzsample::SampleListOf(box), nullptr);
    auto shown = [&](const char* name) { return KZInterface(Find(env, name), FAM_ELEM, ELEM_GET_VISIBILITY, 0, 0); };
    EXPECT_EQ(shown("r0"), TRI_ON);
    EXPECT_EQ(shown("r1"), TRI_ON);
    EXPECT_EQ(shown("r2"), TRI_OFF);
    EXPECT_EQ(kzsample::SampleScrollList(list, 5), 1);  // clamped to the one row that can come up
    EXPECT_EQ(shown("r0"), TRI_OFF);
    EXPECT_EQ(shown("r2"), TRI_ON);
    KZPoint pos = {0, 0};
    KZInterface(Find(env, "r2"), FAM_ELEM, ELEM_GET_POS, 0, reinterpret_cast<KZWord>(&pos));
    EXPECT_EQ(pos.y, 25);
    EXPECT_EQ(kzsample::SampleScrollList(box, 1), 0);
}

TEST_F(HostTest, DrawablesOutliveTheirWidgetAndCopiesOwnTheirs) {
    Handle* env = Load("host_life", "cata { elem { } butn { text { B } name { b } size { x { 10 } y { 10 } } } }");
    ASSERT_NE(env, nullptr);
    Handle* button = Find(env, "b");
    Handle* drawable = reinterpret_cast<Handle*>(KZInterface(button, FAM_ELEM, ELEM_GET_ATTACHED, 0, 0));
    ASSERT_NE(drawable, nullptr);
    KZRetain(drawable);  // as a canvas holds it

    Handle* copy = KZCopyObject(button);
    ASSERT_NE(copy, nullptr);
    Handle* copied = reinterpret_cast<Handle*>(KZInterface(copy, FAM_ELEM, ELEM_GET_ATTACHED, 0, 0));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, drawable);
    EXPECT_EQ(kzsample::Drawable(copied)->owner, copy);
    EXPECT_EQ(kzsample::Drawable(drawable)->owner, button);
    KZRelease(copy);

    // The widget goes with its environment; the drawable it leaves draws nothing.
    owned_.clear();
    KZRelease(env);
    EXPECT_EQ(kzsample::Drawable(drawable)->owner, nullptr);
    EXPECT_EQ(kzsample::DrawableRect(drawable).right, 0);
    KZRelease(drawable);
}

// The host's callback may do anything, here release the whole tree from inside a click: the
// button finishes its notification on a handle it holds, then goes with the tree.
Handle* g_releaseOnClick = nullptr;
int g_clicks = 0;

KZWord KZ_CALL ReleaseTreeOnClick(Handle*, KZWord a, KZWord, KZWord) {
    if (a != kzsample::SAMPLE_CLICKED && a != kzsample::SAMPLE_TOGGLED) return 0;
    ++g_clicks;
    Handle* env = g_releaseOnClick;
    g_releaseOnClick = nullptr;
    KZRelease(env);
    return 0;
}

TEST_F(HostTest, ACallbackThatReleasesTheTreeDuringAClick) {
    for (const char* tag : {"butn", "chkb"}) {
        Handle* env = Load(std::string("host_release_") + tag,
                           std::string("cata { elem { } ") + tag + " { text { X } name { x } size { x { 9 } y { 9 } } } }");
        ASSERT_NE(env, nullptr);
        owned_.clear();  // the callback takes the test's reference
        Handle* widget = Find(env, "x");
        KZInterface(widget, FAM_ELEM, ELEM_SET_CALLBACK, reinterpret_cast<KZWord>(ReleaseTreeOnClick), 0);
        g_releaseOnClick = env;
        g_clicks = 0;
        KZInterface(widget, FAM_ELEM, ELEM_NOTIFY, EV_MOUSE_ENTER, 0);
        KZInterface(widget, FAM_ELEM, ELEM_NOTIFY, EV_LBUTTON_DOWN, 0);
        EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), reinterpret_cast<KZWord>(widget)) << tag;
        KZInterface(widget, FAM_ELEM, ELEM_NOTIFY, EV_LBUTTON_UP, 0);
        EXPECT_EQ(g_clicks, 1) << tag;
        EXPECT_EQ(g_releaseOnClick, nullptr) << tag;
        // Gone, and no slot keeps it.
        EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0) << tag;
        EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0) << tag;
    }
}

}  // namespace
