// The widget classes on their own: looks reaching the canvas, widgets loading their own keys
// and handing the rest on, and drawables that outlive or are copied with their widgets.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "canvas.h"
#include "drawable.h"
#include "kzui/widgets.h"
#include "look.h"
#include "scratch_file.h"
#include "text.h"
#include "widget.h"

namespace {

using kzw::Colour;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KZWInit(), 1);
    }
    void TearDown() override {
        for (Handle* h : owned_) KZRelease(h);
        KZWUninit();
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
        const auto wide = kzw::Widen(base);
        Handle* env = KZCreateEnv(nullptr, wide.c_str());
        if (env) owned_.push_back(env);
        return env;
    }
    Handle* Find(Handle* env, const char* name) {
        return reinterpret_cast<Handle*>(KZInterface(reinterpret_cast<Handle*>(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0)), FAM_CATA, CATA_FIND, 1,
                                                     reinterpret_cast<KZWord>(name)));
    }
    std::vector<Handle*> owned_;
    std::vector<std::string> files_;
};

TEST_F(HostTest, EachEnvironmentDrawsWithTheLooksOfItsOwnKziFile) {
    Handle* a = Load("host_looks", "cata { elem { } butn { name { b } } }", "button #010203\n");
    Handle* b = Load("host_nolooks", "cata { elem { } butn { name { b } } }");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    uint32_t rgb = 0;
    ASSERT_EQ(KZWLookColour(a, "button", &rgb), 1);
    EXPECT_EQ(rgb, 0x010203u);
    // A layout without a ".kzi" file draws with the built-in looks, whatever was loaded before.
    ASSERT_EQ(KZWLookColour(b, "button", &rgb), 1);
    EXPECT_EQ(rgb, kzw::DefaultLook().colours[kzw::ROLE_BUTTON].Rgb());
    EXPECT_EQ(KZWLookColour(b, "no-such-role", &rgb), 0);
    // The drawables carry their environment's looks to any canvas a rebuild makes.
    Handle* drawable = reinterpret_cast<Handle*>(KZInterface(Find(a, "b"), FAM_ELEM, ELEM_GET_ATTACHED, 0, 0));
    ASSERT_NE(kzw::Drawable(drawable), nullptr);
    EXPECT_EQ(kzw::LookOf(kzw::Drawable(drawable)->look)->colours[kzw::ROLE_BUTTON], (Colour{1, 2, 3}));
}

TEST_F(HostTest, ALookThatDoesNotReadFailsTheLoadWithItsPlace) {
    Write("host_badlook.kzd", "cata { elem { } }");
    Write("host_badlook.kzi", "font 14\nbutton #12345\n");
    Handle* env = KZWLoad(nullptr, kzw::Widen("host_badlook").c_str());
    EXPECT_EQ(env, nullptr);
    KZRelease(env);
    EXPECT_STREQ(KZWLastError(), "host_badlook.kzi:2:8: \"#12345\" is not a colour (#rrggbb)");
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
    EXPECT_EQ(KZWGetChecked(box), 1);
    KZSize size = {0, 0};
    KZInterface(box, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    EXPECT_EQ(size.cx, 50);
    // Square, tick, text and the focus ring.
    EXPECT_EQ(KZInterface(box, FAM_ELEM, ELEM_COUNT_ATTACHED, ATT_KIND_DRAWABLE, 0), 4);
    EXPECT_EQ(KZInterface(box, FAM_ELEM, ELEM_COUNT_ATTACHED, ATT_KIND_SIZED, 0), 0);
    kzw::DrawableData* text = kzw::Drawable(
        reinterpret_cast<Handle*>(KZInterface(box, FAM_ELEM, ELEM_GET_ATTACHED, ATT_KIND_DRAWABLE, 2)));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text, "Tick me");
    char copy[8];
    EXPECT_EQ(KZWGetText(box, copy, sizeof(copy)), 7);
    EXPECT_STREQ(copy, "Tick me");
    EXPECT_EQ(KZWGetText(box, copy, 5), 7);  // cut, terminated
    EXPECT_STREQ(copy, "Tick");

    // The list shows the rows that fit its 50 design pixels, and scrolls by its step.
    Handle* list = Find(env, "l");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(KZWListOf(Find(env, "r1")), list);
    EXPECT_EQ(KZWListOf(box), nullptr);
    auto shown = [&](const char* name) { return KZInterface(Find(env, name), FAM_ELEM, ELEM_GET_VISIBILITY, 0, 0); };
    EXPECT_EQ(shown("r0"), TRI_ON);
    EXPECT_EQ(shown("r1"), TRI_ON);
    EXPECT_EQ(shown("r2"), TRI_OFF);
    EXPECT_EQ(KZWScrollList(list, 5), 1);  // clamped to the one row that can come up
    EXPECT_EQ(shown("r0"), TRI_OFF);
    EXPECT_EQ(shown("r2"), TRI_ON);
    KZPoint pos = {0, 0};
    KZInterface(Find(env, "r2"), FAM_ELEM, ELEM_GET_POS, 0, reinterpret_cast<KZWord>(&pos));
    EXPECT_EQ(pos.y, 25);
    EXPECT_EQ(KZWScrollList(box, 1), 0);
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
    EXPECT_EQ(kzw::Drawable(copied)->owner, copy);
    EXPECT_EQ(kzw::Drawable(drawable)->owner, button);
    KZRelease(copy);

    // The widget goes with its environment; the drawable it leaves draws nothing.
    owned_.clear();
    KZRelease(env);
    EXPECT_EQ(kzw::Drawable(drawable)->owner, nullptr);
    EXPECT_EQ(kzw::DrawableRect(drawable).right, 0);
    KZRelease(drawable);
}

// The host's callback may do anything, here release the whole tree from inside a click: the
// button finishes its notification on a handle it holds, then goes with the tree.
Handle* g_releaseOnClick = nullptr;
int g_clicks = 0;

KZWord KZ_CALL ReleaseTreeOnClick(Handle*, KZWord a, KZWord, KZWord) {
    if (a != KZW_CLICKED && a != KZW_TOGGLED) return 0;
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
