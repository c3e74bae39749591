// A fixture for input and painting tests on real windows of both platforms: host windows
// whose procedure makes the three event calls, environments registered under them with a
// shown, enabled root catalog of a given rectangle, recording widgets placed in those roots,
// and an environment class that logs every ENV_PAINT it receives and can run a hook there.
#pragma once

#include <functional>
#include <string>

#include "runtime/word.h"
#include "support/probe.h"
#include "support/recording.h"

// Derived from the environment; logs "<label> ENV_PAINT" with a = the device context and
// b = the paint context, runs its paint hook, then paints as an environment.
#define UI_TYPE_PAINT_ENV KZ_FOURCC('u', 'p', 'n', 'v')

namespace ui {

// The environment's hook runs inside ENV_PAINT, before the environment paints. It may release
// the environment it is given (the painter holds it).
void SetPaintHook(Handle* env, std::function<void(Handle* env, KZWord a, KZWord b)> hook);

// The host procedure: KZUIEventKind, KZDispatchEvent and KZEndUseEvent for every message; 0 for
// a paint event that was dispatched, otherwise the default procedure's answer.
intptr_t KZ_WINAPI HostProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// lParam as the window system packs a client point.
inline intptr_t Pack(int32_t x, int32_t y) {
    return static_cast<intptr_t>(static_cast<uint32_t>((static_cast<uint32_t>(y) & 0xFFFFu) << 16 |
                                                       (static_cast<uint32_t>(x) & 0xFFFFu)));
}

class UiTest : public rec::RecordingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A host window whose client area starts at screen (x, y); destroyed after the test.
    KZWindow Window(int32_t x, int32_t y, int32_t width, int32_t height);
    // An environment registered under window (in front of the window's others) whose root
    // catalog covers rect (window coordinates) and is shown and enabled; owned by the test.
    // paintLogging picks UI_TYPE_PAINT_ENV instead of the plain environment class.
    Handle* Env(KZWindow window, KZRect rect, const std::string& label, bool paintLogging = false);
    static Handle* Root(Handle* env);
    // A recording widget at (x, y, w, h) relative to its container, shown and enabled, at the
    // end of container's children; the container holds it (the test holds nothing).
    Handle* Place(const std::string& label, Handle* container, int32_t x, int32_t y, int32_t w,
                  int32_t h);

    // Translates a message; answers KZUIEventKind's result and the event in *event.
    static int32_t Translate(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                             UiEvent** event);
    // Translates, dispatches and ends a message, as a host procedure does; answers the
    // dispatch's result (0 when no event was made).
    static KZWord Deliver(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    static KZWord Mouse(KZWindow window, uint32_t message, int32_t x, int32_t y) {
        return Deliver(window, message, 0, Pack(x, y));
    }
    static constexpr auto& W = AsWord;
    // The log's ELEM_NOTIFY lines, in order, but for deactivations naming no window: the
    // window system sends those whenever another program's window becomes active (under Wine,
    // the tests running beside this one on the same display), so a test cannot await them.
    static std::vector<std::string> Notes() {
        std::vector<std::string> out;
        for (const std::string& line : rec::Log().Lines({"ELEM_NOTIFY"})) {
            if (line.size() < 17 || line.compare(line.size() - 17, 17, " ELEM_NOTIFY 13 0") != 0) {
                out.push_back(line);
            }
        }
        return out;
    }
};

// A host window whose client area starts at screen (200, 100), an environment covering it
// and an owner element for pop-ups at (10, 10, 40, 40).
class PopupOwnerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Window(200, 100, 300, 200);
        env = Env(window, KZRect{0, 0, 300, 200}, "env");
        owner = Place("owner", Root(env), 10, 10, 40, 40);
        rec::Log().Clear();
    }
    KZWindow window = nullptr;
    Handle* env = nullptr;
    Handle* owner = nullptr;
};

}  // namespace ui
