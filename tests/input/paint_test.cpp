// Painting on real windows of both platforms: a WM_PAINT paints every environment of the
// window, oldest first, with one paint context holding BeginPaint's rectangle, and leaves the
// paint window slot empty; KZUpdate paints with a caller's device context and rectangle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/ui_fixture.h"

namespace {

using ::testing::ElementsAre;
using rec::Log;

// Paints one window that carries two overlapping environments and checks what each of them was
// shown. SetUp hooks both environments' paints; each hook call appends one Seen to seen and one
// reading of the paint window slot to paintWindowDuring, so equal indices in the two vectors
// belong to the same paint. Paints come either from ProbePump or from an event made by
// KZUIEventKind, which the test gives back with KZEndUseEvent.
struct Seen {
    KZWord dc;
    PaintContext context;
    const void* where;
};

class PaintTest : public ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Window(30, 30, 200, 120);
        rec::SetLabel(window, "W");
        envA = Env(window, KZRect{0, 0, 200, 120}, "A", true);
        envB = Env(window, KZRect{20, 20, 120, 100}, "B", true);
        for (Handle* env : {envA, envB}) {
            ui::SetPaintHook(env, [this](Handle* self, KZWord a, KZWord b) {
                // The context is copied because the tests read it after the paint is over; its
                // address is kept only to be compared, never followed.
                seen.push_back(Seen{a, *reinterpret_cast<const PaintContext*>(b),
                                    reinterpret_cast<const void*>(b)});
                // Read before the environment's own paint code has run, so the first entry shows
                // the slot as the walk found it.
                paintWindowDuring.push_back(KZUIGetGValue(GV_PAINT_WINDOW));
                (void)self;
            });
        }
        // A new window may have a paint of its own pending. It is pumped through here and its
        // traces are dropped, so seen[0] in a test is that test's first paint.
        ProbePump();
        seen.clear();
        paintWindowDuring.clear();
        Log().Clear();
    }
    KZWindow window = nullptr;
    Handle *envA = nullptr, *envB = nullptr;
    std::vector<Seen> seen;
    std::vector<KZWord> paintWindowDuring;
};

TEST_F(PaintTest, OnePaintPaintsTheOldestFirstWithOneContext) {
    const KZRect damaged{10, 20, 60, 70};
    PlatInvalidateRect(window, &damaged, 1);
    KZUISetCallBack(rec::RecordingSlotCallback);
    Log().Clear();
    ProbePump();
    // B's paint adds no SLOT_CB line: the slot holds W already, and storing the value a slot holds
    // does nothing.
    EXPECT_THAT(Log().Lines({"ENV_PAINT", "CANVAS_DRAW", "SLOT_CB"}),
                ElementsAre("A ENV_PAINT", "slots SLOT_CB 3 W 0", "canvas CANVAS_DRAW 10,20,60,70",
                            "B ENV_PAINT", "canvas CANVAS_DRAW 10,20,60,70"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].where, seen[1].where) << "one paint context for the whole paint";
    for (const Seen& s : seen) {
        EXPECT_EQ(s.context.first, 0);
        EXPECT_EQ(s.context.second, 0);
        EXPECT_EQ(s.context.rect.left, 10);
        EXPECT_EQ(s.context.rect.top, 20);
        EXPECT_EQ(s.context.rect.right, 60);
        EXPECT_EQ(s.context.rect.bottom, 70);
        EXPECT_EQ(reinterpret_cast<KZWord>(s.context.dc), s.dc) << "a is the context's device context";
        EXPECT_NE(s.dc, 0);
    }
    EXPECT_EQ(paintWindowDuring[0], 0) << "cleared before painting";
    EXPECT_EQ(paintWindowDuring[1], W(window)) << "claimed by the first environment's paint";
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);
    KZRect pending{};
    EXPECT_EQ(ProbeGetUpdateRect(window, &pending), 0);
}

TEST_F(PaintTest, ARepaintRequestedWhilePaintingLeavesTheSlotEmptyAfterwards) {
    ui::SetPaintHook(envB, [](Handle* self, KZWord, KZWord) {
        KZInterface(self, FAM_BASE, ENV_INVALIDATE, 0, 0);
    });
    PlatInvalidateRect(window, nullptr, 1);
    UiEvent* event = nullptr;
    UiMessage m{window, KZ_WM_PAINT, 0, 0, 0, 0, 0};
    ASSERT_EQ(KZUIEventKind(&m, &event), UIEV_RESULT_PAINT);
    KZDispatchEvent(&event);
    KZEndUseEvent(&event);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);
    KZRect pending{};
    EXPECT_EQ(ProbeGetUpdateRect(window, &pending), 1) << "the request made during the paint stands";
}

TEST_F(PaintTest, AnEnvironmentWithAHiddenRootDrawsNothingAndTheWalkGoesOn) {
    Elem(Root(envA), ELEM_SET_VISIBILITY, TRI_OFF);
    PlatInvalidateRect(window, nullptr, 1);
    Log().Clear();
    ProbePump();
    // A is still asked to paint but draws nothing; B draws with the whole window's rectangle, not
    // with its own 20,20,120,100.
    EXPECT_THAT(Log().Lines({"ENV_PAINT", "CANVAS_DRAW"}),
                ElementsAre("A ENV_PAINT", "B ENV_PAINT", "canvas CANVAS_DRAW 0,0,200,120"));
}

TEST_F(PaintTest, KZUpdatePaintsWithTheCallersContextAndRectangle) {
    UiEvent* event = nullptr;
    UiMessage m{window, KZ_WM_PAINT, 0, 0, 0, 0, 0};
    ASSERT_EQ(KZUIEventKind(&m, &event), UIEV_RESULT_PAINT);
    // The negative left edge shows that the rectangle is handed on as given, not clipped to the
    // window.
    const KZRect rect{-5, 1, 7, 9};
    KZDC dc = reinterpret_cast<KZDC>(static_cast<intptr_t>(0x5150));
    KZUpdate(&event, dc, &rect, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].dc, 0x5150);
    EXPECT_EQ(seen[1].context.rect.left, -5);
    EXPECT_EQ(seen[1].context.rect.bottom, 9);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), W(window)) << "only the dispatch clears the slot";
    // No event, no rectangle or an event for a window without environments: nothing.
    seen.clear();
    UiEvent* none = nullptr;
    KZUpdate(nullptr, dc, &rect, 0);
    KZUpdate(&none, dc, &rect, 0);
    KZUpdate(&event, dc, nullptr, 0);
    // Changing detail makes the event name a window that no environment is registered under, so
    // the call that painted twice above now finds nothing to paint.
    event->detail = 0x77;
    KZUpdate(&event, dc, &rect, 0);
    EXPECT_TRUE(seen.empty());
    KZEndUseEvent(&event);
}

}  // namespace
