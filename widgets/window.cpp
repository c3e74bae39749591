// The window helper: frames (a window made for a layout, with its picture and environment)
// and the chores every window that shows library environments has, whoever made it.
#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "accessible.h"
#include "dpi.h"
#include "keyboard.h"
#include "library.h"
#include "painter.h"
#include "platform/platform.h"
#include "text.h"
#include "widget.h"

struct KZWFrame {
    KZWindow window;        // null once the window is gone
    Handle* environment;    // one reference while the window lives
    kzw::Picture* picture;  // the window's pixels between paints, bound to it
    int32_t width, height;  // the client size the tree was fitted to
};

namespace kzw {
namespace {

constexpr int32_t kWheelDelta = KZ_WHEEL_DELTA;

std::vector<KZWFrame*>& Frames() {
    static std::vector<KZWFrame*> frames;
    return frames;
}

KZWFrame* FrameOf(KZWindow window) {
    if (!window) return nullptr;
    for (KZWFrame* f : Frames()) {
        if (f->window == window) return f;
    }
    return nullptr;
}

// Windows whose pointer-leave is being tracked: one request per entry of the pointer.
std::vector<KZWindow>& Tracked() {
    static std::vector<KZWindow> tracked;
    return tracked;
}

void Forget(std::vector<KZWindow>& list, KZWindow window) {
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// Wheel turns not yet worth a row (fine-grained wheels send less than a notch), by window.
// The pointer's last place in it is kept too: the wheel message's own point is in screen
// coordinates.
struct WheelRest {
    KZWindow window;
    int32_t rest;
    KZPoint pointer;
};
std::vector<WheelRest>& WheelRests() {
    static std::vector<WheelRest> rests;
    return rests;
}

KZWindow WindowOfElement(Handle* element) {
    Handle* env = reinterpret_cast<Handle*>(KZInterface(element, FAM_ELEM, ELEM_GET_ENV, 0, 0));
    return reinterpret_cast<KZWindow>(KZInterface(env, FAM_BASE, ENV_GET_WINDOW, 0, 0));
}

WheelRest& RestOf(KZWindow window) {
    auto& rests = WheelRests();
    auto it = std::find_if(rests.begin(), rests.end(),
                           [window](const WheelRest& r) { return r.window == window; });
    if (it == rests.end()) it = rests.insert(rests.end(), WheelRest{window, 0, KZPoint{-1, -1}});
    return *it;
}

void OnWheel(KZWindow window, uintptr_t wParam) {
    const int32_t delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
    Handle* hover = reinterpret_cast<Handle*>(KZUIGetGValue(GV_HOVER));
    Handle* list = ScrollerOf(hover);
    if (!list) list = ScrollBarTarget(hover);  // the wheel over a bar scrolls what it is for
    WheelRest* it = &RestOf(window);
    // A scroll panel's own empty part holds no element to hover.
    if (!list && !hover) list = ScrollPanelAt(window, it->pointer);
    if (!list) return;
    const int32_t total = it->rest + delta;
    const int32_t notches = total / kWheelDelta;
    it->rest = total - notches * kWheelDelta;
    // A notch away from the user (positive) brings earlier rows back.
    if (notches) ScrollList(list, -notches);
}

KZWord CoreCalls(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                 int32_t* kind) {
    UiMessage msg;
    memset(&msg, 0, sizeof(msg));
    msg.window = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    PlatCursor(&msg.cursorX, &msg.cursorY, &msg.time);
    UiEvent* event = nullptr;
    *kind = KZUIEventKind(&msg, &event);
    if (*kind != UIEV_RESULT_NONE) KZDispatchEvent(&event);
    KZEndUseEvent(&event);
    return 0;
}

void Resize(KZWFrame* frame, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;  // minimised: the picture and the layout stay
    if (!frame->picture || frame->picture->width() != width ||
        frame->picture->height() != height) {
        Picture* fresh = new (std::nothrow) Picture(width, height);
        if (fresh && fresh->ok()) {
            delete frame->picture;
            frame->picture = fresh;
            BindWindowPicture(frame->window, fresh);
        } else {
            delete fresh;  // out of memory: the old picture stays and paints what it covers
        }
    }
    frame->width = width;
    frame->height = height;
    KZWFitRoot(frame->environment, width, height);
    Handle* root = reinterpret_cast<Handle*>(KZInterface(frame->environment, FAM_BASE, ENV_ROOT, 0, 0));
    KZInterface(root, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
}

void Close(KZWFrame* frame) {
    Handle* env = frame->environment;
    frame->environment = nullptr;
    KZRelease(env);
    BindWindowPicture(frame->window, nullptr);
    Forget(Tracked(), frame->window);
    frame->window = nullptr;
    PlatWake();
}

bool NoFrameLeft() {
    for (KZWFrame* f : Frames()) {
        if (f->window) return false;
    }
    return true;
}

// A press: the first of a double click. Its second press (WM_LBUTTONDBLCLK, the window class
// having CS_DBLCLKS) is not another press elsewhere, or a double click on a drop-down would
// open its list and close it again at once.
bool ButtonDown(uint32_t message) {
    return message == KZ_WM_LBUTTONDOWN || message == KZ_WM_RBUTTONDOWN ||
           message == KZ_WM_MBUTTONDOWN;
}

}  // namespace

KZWord WindowMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                     int32_t* handled) {
    *handled = 1;
    CloseOrphanedDropDowns();
    // An open drop-down list closes on a press anywhere but in it (the press goes no further),
    // on a deactivation in favour of any other window, and on Escape.
    if (ButtonDown(message) && !IsDropDownWindow(window) && AnyDropDownOpen()) {
        CloseDropDowns("closed by a click elsewhere");
        return 0;
    }
    if ((message == KZ_WM_ACTIVATE && (wParam & 0xFFFF) == 0 &&
         !IsDropDownWindow(reinterpret_cast<KZWindow>(lParam))) ||
        (message == KZ_WM_ACTIVATEAPP && wParam == 0))
        CloseDropDowns("closed by a deactivation");
    // A click in the window while a list is open must not activate it (which would deactivate
    // the list's window and close it by that path too): the press itself decides.
    if (message == KZ_WM_MOUSEACTIVATE && AnyDropDownOpen()) return KZ_MA_NOACTIVATE;
    if (message == KZ_WM_KEYDOWN && wParam == KZ_VK_ESCAPE && AnyDropDownOpen()) {
        CloseDropDowns("closed by Escape");
        return 0;
    }
    if (message == kCloseMessage) {
        CloseAskedDropDowns();
        return 0;
    }
    KZWord keyAnswer = 0;
    if (AccessibleMessage(window, message, wParam, lParam, &keyAnswer)) return keyAnswer;
    if (KeyboardMessage(window, message, wParam, lParam, &keyAnswer)) return keyAnswer;
    switch (message) {
        case KZ_WM_MOUSEMOVE:
            RestOf(window).pointer = KZPoint{static_cast<int16_t>(lParam & 0xFFFF),
                                             static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
            if (std::find(Tracked().begin(), Tracked().end(), window) == Tracked().end()) {
                Tracked().push_back(window);
                PlatTrackMouseLeave(window);
            }
            break;
        case KZ_WM_MOUSELEAVE: {
            Forget(Tracked(), window);
            RestOf(window).pointer = KZPoint{-1, -1};
            // Hover ends with the pointer outside: the element under it hears its leave.
            Handle* hover = reinterpret_cast<Handle*>(KZUIGetGValue(GV_HOVER));
            if (hover && WindowOfElement(hover) == window && !KZUIGetGValue(GV_CAPTURE))
                KZUISetGValue(GV_HOVER, 0);
            return 0;
        }
        case KZ_WM_MOUSEWHEEL:
            OnWheel(window, wParam);
            return 0;
        case KZ_WM_DPICHANGED:
            DpiChanged(window, nullptr, lParam);
            return 0;
        case KZ_WM_DESTROY:
            Forget(Tracked(), window);
            ForgetWindowDpi(window);
            ForgetFocusMemory(window);
            WheelRests().erase(std::remove_if(WheelRests().begin(), WheelRests().end(),
                                              [window](const WheelRest& r) {
                                                  return r.window == window;
                                              }),
                               WheelRests().end());
            break;
        default:
            break;
    }
    int32_t kind = UIEV_RESULT_NONE;
    CoreCalls(window, message, wParam, lParam, &kind);
    // A dispatched paint was painted and validated between BeginPaint and EndPaint.
    if (kind == UIEV_RESULT_PAINT) return 0;
    *handled = 0;
    return 0;
}

KZWord FrameProcedure(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    KZWFrame* frame = FrameOf(window);
    if (frame && message == KZ_WM_SIZE) {
        Resize(frame, static_cast<int32_t>(lParam & 0xFFFF),
               static_cast<int32_t>((lParam >> 16) & 0xFFFF));
        return 0;
    }
    if (frame && message == KZ_WM_DPICHANGED) {
        DpiChanged(window, frame->environment, lParam);
        return 0;
    }
    int32_t handled = 0;
    const KZWord answer = WindowMessage(window, message, wParam, lParam, &handled);
    if (frame && message == KZ_WM_DESTROY) Close(frame);
    if (handled) return answer;
    return PlatDefWindowProc(window, message, wParam, lParam);
}

KZWFrame* CreateFrame(const KZWChar* path, const KZWChar* title, int32_t width, int32_t height) {
    if (!path || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        SetLastError("KZWCreateWindow: a layout path and a size of 1 to 16384 pixels are needed");
        return nullptr;
    }
    std::basic_string<KZWChar> base(path);
    const std::basic_string<KZWChar> suffix = Widen(".kzd");
    if (base.size() > suffix.size() &&
        base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
        base.resize(base.size() - suffix.size());
    KZWFrame* frame = new (std::nothrow) KZWFrame{nullptr, nullptr, nullptr, 0, 0};
    if (!frame) {
        SetLastError("KZWCreateWindow: out of memory");
        return nullptr;
    }
    {
        const CreationAwareness aware(nullptr);
        frame->window = PlatCreateFrameWindow(title, width, height);
    }
    if (!frame->window) {
        SetLastError("KZWCreateWindow: the window could not be made");
        delete frame;
        return nullptr;
    }
    // The size asked for is at 96 DPI: the window, not shown yet, takes its monitor's factor.
    const uint32_t dpi = WindowDpi(frame->window);
    if (dpi != kBaseDpi)
        PlatSetClientSize(frame->window, std::min(ScaleToDpi(width, dpi), 16384),
                          std::min(ScaleToDpi(height, dpi), 16384));
    // Registered before the load: the messages the window hears meanwhile find their frame.
    Frames().push_back(frame);
    frame->environment = KZWLoad(frame->window, base.c_str());
    if (!frame->environment) {
        KZWDestroyWindow(frame);  // KZWLastError keeps the load's reason
        return nullptr;
    }
    int32_t w = 0, h = 0;
    PlatClientSize(frame->window, &w, &h);
    Resize(frame, w > 0 ? w : width, h > 0 ? h : height);
    PlatShowWindow(frame->window);
    // The first widget of the Tab order starts with the keyboard.
    if (!KZWGetFocus()) FocusFirst(frame->environment);
    return frame;
}

void DestroyFrame(KZWFrame* frame) {
    auto& frames = Frames();
    auto it = std::find(frames.begin(), frames.end(), frame);
    if (it == frames.end()) return;
    if (frame->window) {
        KZWindow window = frame->window;
        Close(frame);
        PlatDestroyWindow(window);
    }
    frames.erase(std::find(frames.begin(), frames.end(), frame));
    delete frame->picture;
    delete frame;
}

void RunFrames() { PlatRunLoop(NoFrameLeft); }

Handle* FrameEnvironmentOfWindow(KZWindow window) {
    KZWFrame* frame = FrameOf(window);
    return frame ? frame->environment : nullptr;
}

Handle* FrameEnvironment(KZWFrame* frame) {
    auto& frames = Frames();
    return std::find(frames.begin(), frames.end(), frame) != frames.end() ? frame->environment
                                                                          : nullptr;
}

KZWindow FrameWindow(KZWFrame* frame) {
    auto& frames = Frames();
    return std::find(frames.begin(), frames.end(), frame) != frames.end() ? frame->window
                                                                          : nullptr;
}

Picture* FramePicture(KZWFrame* frame) {
    auto& frames = Frames();
    return std::find(frames.begin(), frames.end(), frame) != frames.end() ? frame->picture
                                                                          : nullptr;
}

}  // namespace kzw
