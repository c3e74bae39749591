// Pop-up environments on real windows of both platforms: the chain, the windows they create
// or take, their root catalog, the owner, and what their release closes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "env/environment.h"
#include "env/popup.h"
#include "env/ui_manager.h"
#include "platform/platform.h"
#include "support/fresh_process.h"
#include "support/ui_fixture.h"

namespace {

using rec::Log;

const KZSize kSize{80, 60};

std::vector<Handle*> Chain() {
    std::vector<Handle*> out;
    for (Handle* p = KZGetNextPopEnv(nullptr); p && out.size() < 16; p = KZGetNextPopEnv(p)) out.push_back(p);
    return out;
}

// Whether the log has label receiving ELEM_NOTIFY of this kind.
bool Told(const std::string& label, int32_t kind) {
    const std::string prefix = label + " ELEM_NOTIFY " + std::to_string(kind);
    for (const std::string& line : Log().LinesOf(label)) {
        if (line == prefix || line.compare(0, prefix.size() + 1, prefix + " ") == 0) return true;
    }
    return false;
}

KZPoint ScreenOf(KZWindow w) {
    KZPoint p{0, 0};
    PlatClientToScreen(w, &p);
    return p;
}

class PopupTest : public ui::PopupOwnerTest {
protected:
    Handle* Open(Handle* forElement, KZPoint pos, KZWindow* slot) {
        return Own(KZCreatePopEnv(forElement, &pos, &kSize, slot));
    }
    void Close(Handle* popup) {
        Disown(popup);
        KZRelease(popup);
    }
};

TEST_F(PopupTest, WithoutPopupsTheChainIsEmpty) {
    EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
    EXPECT_EQ(IsPopupWindow(window), 0);
    EXPECT_EQ(IsPopupWindow(nullptr), 0);
    // Anything but a pop-up environment ends a walk.
    EXPECT_EQ(KZGetNextPopEnv(env), nullptr);
    EXPECT_EQ(KZGetNextPopEnv(owner), nullptr);
}

TEST_F(PopupTest, TheChainIsNewestFirstAfterReleasesInAnyOrder) {
    int order[3] = {0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        std::vector<Handle*> open;
        for (int i = 0; i < 3; ++i) {
            KZWindow slot = nullptr;
            open.push_back(Open(owner, KZPoint{i * 10, 0}, &slot));
            ASSERT_NE(open.back(), nullptr);
        }
        std::vector<Handle*> expected(open.rbegin(), open.rend());
        EXPECT_EQ(Chain(), expected);
        for (int i : order) {
            KZWindow w = GetEnvWindow(open[i]);
            EXPECT_EQ(IsPopupWindow(w), 1);
            Close(open[i]);
            EXPECT_EQ(ProbeIsWindow(w), 0) << "the release closed its window";
            EXPECT_EQ(IsPopupWindow(w), 0);
            expected.erase(std::find(expected.begin(), expected.end(), open[i]));
            EXPECT_EQ(Chain(), expected);
        }
    } while (std::next_permutation(order, order + 3));
}

TEST_F(PopupTest, ThePopupWindowSitsAtTheOwnersClientPointWithTheGivenStyle) {
    KZWindow slot = nullptr;
    Handle* popup = Open(owner, KZPoint{10, 20}, &slot);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(GetEnvWindow(popup), slot);
    EXPECT_EQ(IsPopupWindow(slot), 1);
    EXPECT_EQ(IsPopupWindow(window), 0);
    EXPECT_EQ(ScreenOf(slot).x, 210);
    EXPECT_EQ(ScreenOf(slot).y, 120);
    uint32_t style = 0, exStyle = 0;
    KZWindow parent = nullptr;
    ASSERT_EQ(ProbeWindowStyle(slot, &style, &exStyle, &parent), 1);
    EXPECT_EQ(style & 0x90000008u, 0x90000008u);
    EXPECT_EQ(style & ~(0x90000008u | 0x04000000u), 0u) << std::hex << style
                                                        << " (only WS_CLIPSIBLINGS may be added)";
    EXPECT_EQ(exStyle & KZ_WS_EX_TOPMOST, KZ_WS_EX_TOPMOST);
    EXPECT_EQ(parent, window);
}

TEST_F(PopupTest, AnOwnerWithoutAWindowGivesAPopupWithoutParentAtScreenCoordinates) {
    Handle* loose = Widget("loose");
    Handle* unregistered = Own(KZCreateObj(TYPE_ENV));
    Handle* rooted = Place("rooted", Catalog("rootless"), 0, 0, 5, 5);
    Handle* word = unregistered;
    Elem(rooted, ELEM_SET_ENV, 0, W(&word));
    for (Handle* o : {loose, rooted}) {
        KZWindow slot = nullptr;
        Handle* popup = Open(o, KZPoint{15, 25}, &slot);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(ScreenOf(slot).x, 15);
        EXPECT_EQ(ScreenOf(slot).y, 25);
        uint32_t style = 0, exStyle = 0;
        KZWindow parent = window;
        ASSERT_EQ(ProbeWindowStyle(slot, &style, &exStyle, &parent), 1);
        EXPECT_EQ(parent, nullptr);
        Close(popup);
    }
}

TEST_F(PopupTest, AHandedInWindowIsUsedAsItIsAndClosedWithThePopup) {
    KZWindow mine = Window(50, 50, 100, 100);
    Handle* below = Env(mine, KZRect{0, 0, 100, 100}, "below");
    KZWindow slot = mine;
    Handle* popup = Own(KZCreatePopEnv(owner, nullptr, &kSize, &slot));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(slot, mine);
    EXPECT_EQ(GetEnvWindow(popup), mine);
    EXPECT_EQ(ScreenOf(mine).x, 50) << "the window is not moved";
    EXPECT_EQ(CountEnvs(mine), 2);
    EXPECT_EQ(FindEnvAt(mine, KZPoint{5, 5}), popup) << "listed in front of the window's others";
    Close(popup);
    EXPECT_EQ(ProbeIsWindow(mine), 0);
    EXPECT_EQ(CountEnvs(mine), 1);
    EXPECT_EQ(GetEnvWindow(below), mine);
}

TEST_F(PopupTest, TheRootIsAnEmptyShownEnabledCatalogOfTheRequestedSize) {
    KZWindow slot = nullptr;
    Handle* popup = Open(owner, KZPoint{1, 2}, &slot);
    Handle* root = Root(popup);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(KZIsTypeOf(root, TYPE_CATA), 1);
    EXPECT_EQ(KZRetainCount(root), 1) << "the environment's reference only";
    KZPoint pos{-1, -1};
    KZSize size{};
    Elem(root, ELEM_GET_POS, 0, W(&pos));
    Elem(root, ELEM_GET_SIZE, 0, W(&size));
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
    EXPECT_EQ(size.cx, 80);
    EXPECT_EQ(size.cy, 60);
    EXPECT_EQ(KZInterface(root, FAM_CATA, CATA_COUNT, 0, 0), 0);
    EXPECT_EQ(Visibility(root), TRI_ON);
    EXPECT_EQ(Enable(root), TRI_ON);
    EXPECT_EQ(Elem(root, ELEM_GET_ENV), W(popup));
    EXPECT_EQ(CountEnvs(slot), 1);
    EXPECT_EQ(FindEnvAt(slot, KZPoint{79, 59}), popup);
    EXPECT_EQ(KZIsTypeOf(popup, TYPE_ENV), 1);
}

TEST_F(PopupTest, TheOwnerIsBorrowedAndCanBeChanged) {
    KZWindow slot = nullptr;
    const int32_t before = KZRetainCount(owner);
    Handle* popup = Open(owner, KZPoint{0, 0}, &slot);
    EXPECT_EQ(KZRetainCount(owner), before);
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0), W(owner));
    Handle* other = Widget("other");
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_SET_OWNER, 0, W(other)), 1);
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0), W(other));
    // Other selectors of the family, and every other family, are the environment's.
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, 3, 0, 0), 0);
    EXPECT_EQ(KZInterface(popup, FAM_BASE, ENV_GET_WINDOW, 0, 0), W(slot));
    EXPECT_EQ(KZCopyObject(popup), nullptr);
    EXPECT_EQ(Chain(), std::vector<Handle*>{popup});
}

TEST_F(PopupTest, ADestroyedOwnerIsForgottenAndNeverToldOfADeactivation) {
    KZWindow slot = nullptr;
    Handle* doomed = Widget("doomed");
    Handle* p1 = Open(doomed, KZPoint{0, 0}, &slot);
    Handle* p2 = Open(doomed, KZPoint{0, 0}, &slot);
    Handle* p3 = Open(owner, KZPoint{0, 0}, &slot);
    Disown(doomed);
    KZRelease(doomed);
    EXPECT_EQ(KZInterface(p1, FAM_POPENV, POPENV_GET_OWNER, 0, 0), 0);
    EXPECT_EQ(KZInterface(p2, FAM_POPENV, POPENV_GET_OWNER, 0, 0), 0);
    EXPECT_EQ(KZInterface(p3, FAM_POPENV, POPENV_GET_OWNER, 0, 0), W(owner));
    Close(p3);
    Log().Clear();
    EXPECT_EQ(Deliver(window, KZ_WM_ACTIVATEAPP, 0, 0), 0);
    EXPECT_TRUE(Log().Lines({"ELEM_NOTIFY"}).empty());
}

// However the window system takes a pop-up's window away, the pop-up closes with it: it
// leaves the chain and the UI manager, lets its tree go, and the owner's window takes mouse
// input again at once. The host's reference stays good for queries, and releasing it later
// destroys no window.
TEST_F(PopupTest, APopupWhoseWindowIsDestroyedElsewhereClosesAndGivesTheOwnerItsInput) {
    constexpr uint32_t kWmClose = 0x0010;
    const struct {
        const char* how;
        void (*destroy)(KZWindow popupWindow);
    } cases[] = {
        {"WM_CLOSE to the pop-up window",
         [](KZWindow w) {
             ProbePost(w, kWmClose, 0, 0);
             ProbePump();
         }},
        {"DestroyWindow by the host", [](KZWindow w) { PlatDestroyWindow(w); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        KZWindow older = nullptr, slot = nullptr;
        Handle* stays = Open(owner, KZPoint{0, 100}, &older);
        Handle* popup = Open(owner, KZPoint{0, 0}, &slot);
        ASSERT_NE(popup, nullptr);
        Handle* item = Place("item", Root(popup), 0, 0, 20, 20);
        Handle* kept = Place("kept", Root(popup), 30, 0, 20, 20);
        KZRetain(kept);  // the host's own reference to an element of the pop-up
        Mouse(slot, KZ_WM_MOUSEMOVE, 5, 5);
        ASSERT_EQ(KZUIGetGValue(GV_HOVER), W(item));
        KZUISetGValue(GV_FOCUS, W(item));
        Log().Clear();

        c.destroy(slot);

        EXPECT_EQ(ProbeIsWindow(slot), 0);
        EXPECT_EQ(Chain(), std::vector<Handle*>{stays}) << "the other pop-up stays open";
        EXPECT_EQ(IsPopupWindow(slot), 0);
        EXPECT_EQ(CountEnvs(slot), 0);
        EXPECT_EQ(KZInterface(popup, FAM_BASE, ENV_GET_WINDOW, 0, 0), 0);
        EXPECT_EQ(KZInterface(popup, FAM_BASE, ENV_ROOT, 0, 0), 0) << "the tree is let go";
        EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0), 0);
        EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
        EXPECT_EQ(KZUIGetGValue(GV_FOCUS), 0);
        EXPECT_EQ(Log().Count("item FINISH"), 1);
        EXPECT_FALSE(Told("item", EV_MOUSE_LEAVE)) << "cleared as a release clears it";
        EXPECT_FALSE(Told("item", EV_FOCUS_LOST));
        EXPECT_EQ(Elem(kept, ELEM_GET_ENV), 0) << "a surviving element no longer names the pop-up";
        EXPECT_EQ(KZRetainCount(popup), 1);

        // The other pop-up still refuses the owner's input until it closes as well.
        Close(stays);
        Log().Clear();
        Mouse(window, KZ_WM_MOUSEMOVE, 20, 20);
        EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(owner)) << "the owner's window takes input again";
        EXPECT_TRUE(Told("owner", EV_MOUSE_ENTER));

        // A window made since may carry the dead window's handle: the release leaves it alone.
        KZWindow later = Window(600, 100, 50, 50);
        Close(popup);
        EXPECT_EQ(ProbeIsWindow(later), 1);
        EXPECT_EQ(ProbeIsWindow(window), 1);
        KZRelease(kept);
        KZUISetGValue(GV_HOVER, 0);
    }
}

// A pop-up closed by its window's destruction is in no chain a host walks, but an owner given
// to it afterwards is still forgotten when that owner is destroyed.
TEST_F(PopupTest, AClosedPopupForgetsAnOwnerGivenToItAfterTheClose) {
    KZWindow slot = nullptr;
    Handle* popup = Open(owner, KZPoint{0, 0}, &slot);
    ASSERT_NE(popup, nullptr);
    PlatDestroyWindow(slot);
    ASSERT_TRUE(Chain().empty());
    Handle* later = Widget("later");
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_SET_OWNER, 0, W(later)), 1);
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0), W(later));
    EXPECT_EQ(KZGetNextPopEnv(popup), nullptr);
    EXPECT_TRUE(Chain().empty()) << "closed, it stays out of the chain";
    Disown(later);
    KZRelease(later);
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0), 0) << "no dead owner";
    // A second closed pop-up and the live ones keep their own links.
    KZWindow otherSlot = nullptr, liveSlot = nullptr;
    Handle* other = Open(owner, KZPoint{0, 50}, &otherSlot);
    Handle* live = Open(owner, KZPoint{0, 100}, &liveSlot);
    PlatDestroyWindow(otherSlot);
    EXPECT_EQ(Chain(), std::vector<Handle*>{live});
    Close(popup);
    Close(other);
    EXPECT_EQ(Chain(), std::vector<Handle*>{live});
}

// An element of a pop-up that the host still holds, holding the capture and the hover when
// the pop-up closes, gives both up: the owner's window takes mouse input again at once. It
// hears of it as the slots tell, the capture first; an element that the close destroys is
// emptied out of its slots quietly, as every destruction does.
TEST_F(PopupTest, AHeldElementOfAClosedPopupGivesUpTheCaptureAndTheHover) {
    const struct {
        const char* how;
        bool release;
    } cases[] = {{"the pop-up released", true}, {"its window destroyed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        KZWindow slot = nullptr;
        Handle* popup = Open(owner, KZPoint{0, 0}, &slot);
        ASSERT_NE(popup, nullptr);
        Handle* kept = Place("kept", Root(popup), 0, 0, 20, 20);
        KZRetain(kept);  // the host's own reference
        Mouse(slot, KZ_WM_MOUSEMOVE, 5, 5);
        ASSERT_EQ(KZUIGetGValue(GV_HOVER), W(kept));
        KZUISetGValue(GV_CAPTURE, W(kept));
        ASSERT_EQ(ProbeGetCapture(), slot);
        Log().Clear();

        if (c.release) {
            Close(popup);
        } else {
            PlatDestroyWindow(slot);
        }

        EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
        EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
        EXPECT_EQ(Elem(kept, ELEM_GET_ENV), 0);
        const std::vector<std::string> notes = Notes();
        const auto lost = std::find(notes.begin(), notes.end(), "kept ELEM_NOTIFY 9 0");
        const auto left = std::find(notes.begin(), notes.end(), "kept ELEM_NOTIFY 8 0");
        EXPECT_TRUE(lost != notes.end() && left != notes.end() && lost < left)
            << "capture lost, then mouse leave";
        EXPECT_EQ(Elem(kept, ELEM_GET_FLAGS) & (EF_CAPTURED | EF_HOVER), 0u);

        Log().Clear();
        Mouse(window, KZ_WM_MOUSEMOVE, 20, 20);
        EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(owner)) << "the owner's window takes input again";
        EXPECT_TRUE(Told("owner", EV_MOUSE_ENTER));
        EXPECT_FALSE(Told("kept", EV_MOUSE_MOVE));
        KZUISetGValue(GV_HOVER, 0);
        KZRelease(kept);
        if (!c.release) Close(popup);
    }
}

// A move within one window keeps what the element holds there.
TEST_F(PopupTest, AMoveWithinTheWindowKeepsTheCapture) {
    Handle* a = Catalog("a");
    Handle* b = Catalog("b");
    Attach(a, Root(env));
    Attach(b, Root(env));
    Handle* moved = Place("moved", a, 0, 0, 10, 10);
    KZUISetGValue(GV_CAPTURE, W(moved));
    Log().Clear();
    EXPECT_EQ(Elem(moved, ELEM_MOVE_TO, W(b), CATA_POS_LAST), 1);
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), W(moved));
    EXPECT_FALSE(Told("moved", EV_CAPTURE_LOST));
    KZUISetGValue(GV_CAPTURE, 0);
}

// The owner's window going takes its pop-up windows along, and their pop-ups close first.
TEST_F(PopupTest, DestroyingTheOwnersWindowClosesItsPopups) {
    KZWindow ownerWindow = Window(50, 300, 100, 100);
    Handle* ownerEnv = Env(ownerWindow, KZRect{0, 0, 100, 100}, "ownerEnv");
    Handle* element = Place("element", Root(ownerEnv), 0, 0, 10, 10);
    KZWindow slot = nullptr;
    Handle* popup = Open(element, KZPoint{0, 0}, &slot);
    ASSERT_NE(popup, nullptr);
    PlatDestroyWindow(ownerWindow);
    EXPECT_EQ(ProbeIsWindow(slot), 0);
    EXPECT_TRUE(Chain().empty());
    EXPECT_EQ(KZInterface(popup, FAM_BASE, ENV_GET_WINDOW, 0, 0), 0);
    Close(popup);
}

TEST_F(PopupTest, BadArgumentsMakeNothing) {
    const KZWindow sentinel = reinterpret_cast<KZWindow>(static_cast<intptr_t>(0x1234));
    KZWindow slot = sentinel;
    const KZPoint pos{0, 0};
    EXPECT_EQ(KZCreatePopEnv(nullptr, &pos, &kSize, &slot), nullptr);
    EXPECT_EQ(slot, sentinel) << "the slot is not touched";
    slot = nullptr;
    EXPECT_EQ(KZCreatePopEnv(owner, &pos, nullptr, &slot), nullptr);
    EXPECT_EQ(KZCreatePopEnv(owner, nullptr, &kSize, &slot), nullptr) << "a window needs a position";
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(Chain().empty());
    // Without a slot the pop-up still gets its window.
    Handle* popup = Own(KZCreatePopEnv(owner, &pos, &kSize, nullptr));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(IsPopupWindow(GetEnvWindow(popup)), 1);
}

TEST_F(PopupTest, AWindowThatCannotBeCreatedAnswersNullWithAZeroSlot) {
    KZWindow doomed = Window(400, 300, 50, 50);
    Handle* stale = Env(doomed, KZRect{0, 0, 50, 50}, "stale");
    Handle* staleOwner = Place("staleOwner", Root(stale), 0, 0, 10, 10);
    PlatDestroyWindow(doomed);  // the environment still names it: no parent to create under
    KZWindow slot = nullptr;
    const KZPoint pos{0, 0};
    EXPECT_EQ(KZCreatePopEnv(staleOwner, &pos, &kSize, &slot), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(Chain().empty());
    // The class stays registered: the next pop-up opens.
    Handle* popup = Open(owner, KZPoint{0, 0}, &slot);
    EXPECT_NE(popup, nullptr);
    EXPECT_NE(slot, nullptr);
}

// A host that shuts the library down with a pop-up still open: the handles go with the pool
// unfinished, and neither the timer window's destruction nor anything after a new start-up
// may reach them through the chain. In a process of its own: the forgotten objects are never
// freed, as in a host that exits so.
TEST(PopupLifetime, AShutDownWithAPopupStillOpenLeavesNoChainBehind) {
    fresh::RunInFreshProcess([] {
        ASSERT_EQ(KZInit(), 0);
        Handle* owner = KZCreateObj(TYPE_ELEM);
        KZInterface(owner, FAM_ELEM, ELEM_TIMER_ON, 0, 0);  // the manager has its timer window
        const KZPoint pos{10, 10};
        const KZSize size{20, 20};
        KZWindow slot = nullptr;
        Handle* popup = KZCreatePopEnv(owner, &pos, &size, &slot);
        ASSERT_NE(popup, nullptr);
        KZUninit();  // owner and pop-up forgotten
        ASSERT_EQ(KZInit(), 0);
        EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
        UiMessage msg{slot, KZ_WM_ACTIVATEAPP, 0, 0, 0, 0, 0};
        UiEvent* event = nullptr;
        KZUIEventKind(&msg, &event);
        KZDispatchEvent(&event);  // a deactivation asks the chain for the newest pop-up's owner
        KZEndUseEvent(&event);
        PlatDestroyWindow(slot);  // the forgotten pop-up's window: no pop-up closes with it
        KZUninit();
    });
}

}  // namespace
