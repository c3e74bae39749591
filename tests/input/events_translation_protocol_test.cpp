// Messages next to the translated ones make no event and leave the hover slot alone: the
// mouse range ends at 0x209, the window system's mouse-leave message is not translated.
#include <gtest/gtest.h>

#include "support/ui_fixture.h"

namespace {

using rec::Log;

class TranslationProtocolTest : public ui::UiTest {};

TEST_F(TranslationProtocolTest, MessagesBesideTheMouseRangeMakeNoEventAndKeepTheHover) {
    KZWindow window = Window(20, 20, 300, 200);
    Handle* env = Env(window, KZRect{0, 0, 300, 200}, "env");
    Handle* a = Place("a", Root(env), 10, 10, 50, 50);
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 20);
    ASSERT_EQ(KZUIGetGValue(GV_HOVER), W(a));
    struct Case {
        const char* name;
        uint32_t message;
    } cases[] = {
        {"just below the range", 0x1FF},
        {"the wheel, just above it", 0x20A},
        {"the mouse left the window", 0x2A3},
        {"a non-client move", 0xA0},
        {"the window is destroyed", KZ_WM_DESTROY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        UiEvent* event = nullptr;
        EXPECT_EQ(Translate(window, c.message, 0, ui::Pack(20, 20), &event), UIEV_RESULT_NONE);
        EXPECT_EQ(event, nullptr);
        EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(a));
        EXPECT_TRUE(Log().Lines().empty());
    }
}

// A pop-up's window paints through the library's own procedure: its environment draws the
// paint rectangle, and nothing is left to paint.
TEST_F(TranslationProtocolTest, APopupWindowPaintsItsEnvironmentThroughTheLibrarysProcedure) {
    KZWindow window = Window(200, 100, 300, 200);
    Handle* env = Env(window, KZRect{0, 0, 300, 200}, "env");
    Handle* owner = Place("owner", Root(env), 10, 10, 40, 40);
    const KZPoint pos{5, 5};
    const KZSize size{80, 60};
    KZWindow made = nullptr;
    Handle* popup = Own(KZCreatePopEnv(owner, &pos, &size, &made));
    ASSERT_NE(popup, nullptr);
    ProbePump();
    const KZRect damaged{10, 10, 30, 20};
    KZInterface(popup, FAM_BASE, ENV_INVALIDATE, 0, reinterpret_cast<KZWord>(&damaged));
    Log().Clear();
    ProbePump();
    EXPECT_EQ(Log().Count("canvas CANVAS_DRAW 10,10,30,20"), 1);
    KZRect pending{};
    EXPECT_EQ(ProbeGetUpdateRect(made, &pending), 0);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);
}

}  // namespace
