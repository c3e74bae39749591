#include "script.h"

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "demo_window.h"
#include "kzui/widgets.h"

namespace kzdemo {
namespace {

constexpr int kDesignWidth = 640, kDesignHeight = 480;
constexpr int kWideWidth = 800, kWideHeight = 600;
constexpr uint32_t kWmSize = 0x0005, kWmClose = 0x0010, kWmMouseWheel = 0x020A;
constexpr KZWord kActivateNotice = static_cast<KZWord>(EV_FORWARD_BASE + EV_ACTIVATE);

bool ButtonDown(uint32_t message) {
    return message == KZ_WM_LBUTTONDOWN || message == KZ_WM_RBUTTONDOWN ||
           message == KZ_WM_MBUTTONDOWN;
}

class Host;
Host* g_host = nullptr;  // the run that the window procedure and the callbacks serve

std::string Hex(uint32_t rgb) {
    char text[8];
    snprintf(text, sizeof(text), "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::basic_string<KZWChar> Wide(const std::string& utf8) {
    std::basic_string<KZWChar> wide(utf8.size() + 1, 0);
    KZWidenText(&wide[0], wide.size(), utf8.c_str());
    wide.resize(std::char_traits<KZWChar>::length(wide.c_str()));
    return wide;
}

Handle* Root(Handle* environment) {
    return reinterpret_cast<Handle*>(KZInterface(environment, FAM_BASE, ENV_ROOT, 0, 0));
}

// The widgets' notifications as "NAME: EVENT" lines of the log.
void KZ_CALL TraceToLog(Handle* widget, const char* what, void* user) {
    char name[256] = {0};
    KZInterface(widget, FAM_ELEM, ELEM_GET_NAME, reinterpret_cast<KZWord>(name), 0);
    static_cast<std::vector<std::string>*>(user)->push_back(
        std::string(name[0] ? name : "(unnamed)") + ": " + what);
}

class Host {
public:
    Host(const DemoOptions& o, ScriptResult* r) : options_(o), result_(r) {}
    ~Host() { Close(); }

    bool Run();
    bool RunInteractive();
    // The window procedure's work for the host's own window; false: not handled here.
    bool OnMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                   KZWord* answer);
    void Log(const std::string& line) { result_->log.push_back(line); }
    void RequestPopup(Handle* owner) { popupOwner_ = owner; }
    // Closes the open pop-up once the message being handled is done; the first reason stays.
    void RequestClose(const char* why) {
        if (!popup_ || closePopup_) return;
        closePopup_ = true;
        closeReason_ = why;
    }
    // Every element the host listens to hears a deactivation while a pop-up is open, its owner
    // among them; activated is the window taking over, or 0 when another program does.
    void OnDeactivation(KZWord activated);

private:
    bool Fail(const std::string& why) {
        if (result_->error.empty()) result_->error = why;
        return false;
    }
    bool Load(bool framed);
    void Settle();      // pump, then do what callbacks asked for, until nothing is left
    bool RunPending();  // what callbacks asked for; false when there was nothing
    bool OpenPopup();
    void Close();
    void Snapshot(const std::string& name, KZWindow window, int width, int height,
                  const std::vector<std::pair<Handle*, std::string>>& checks);
    Handle* Find(Handle* env, const char* name) {
        return reinterpret_cast<Handle*>(
            KZInterface(Root(env), FAM_CATA, CATA_FIND, 1, reinterpret_cast<KZWord>(name)));
    }
    KZPoint Centre(Handle* element) {
        KZPoint p = {0, 0};
        KZSize s = {0, 0};
        KZInterface(element, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&p));
        KZInterface(element, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&s));
        return KZPoint{p.x + s.cx / 2, p.y + s.cy / 2};
    }
    void Click(KZWindow window, KZPoint p) {
        DemoMouse(window, KZ_WM_MOUSEMOVE, p.x, p.y);
        Settle();
        DemoMouse(window, KZ_WM_LBUTTONDOWN, p.x, p.y);
        Settle();
        DemoMouse(window, KZ_WM_LBUTTONUP, p.x, p.y);
        Settle();
    }

    DemoOptions options_;
    ScriptResult* result_;
    std::unique_ptr<DemoWindow> main_;
    Handle* env_ = nullptr;
    int width_ = kDesignWidth, height_ = kDesignHeight;
    Handle* popupOwner_ = nullptr;
    bool closePopup_ = false;
    std::string closeReason_;
    // Whether a deactivation naming no window closes the pop-up: yes for the program, whose
    // user has switched to another one; not in the script, which other programs
    // sharing its display may deactivate at any time.
    bool closeOnLeavingTheProgram_ = false;
    Handle* popup_ = nullptr;
    std::unique_ptr<DemoWindow> popupWindow_;
    int step_ = 0;
};

KZWord KZ_CALL OnButton(Handle* element, KZWord a, KZWord b, KZWord) {
    if (!g_host) return 0;
    char name[256] = {0};
    KZInterface(element, FAM_ELEM, ELEM_GET_NAME, reinterpret_cast<KZWord>(name), 0);
    if (a == KZW_CLICKED) {
        g_host->Log(std::string("callback ") + name + ": clicked");
        if (strcmp(name, "more") == 0) g_host->RequestPopup(element);
        if (strcmp(name, "close") == 0) g_host->RequestClose("its Close button");
    } else if (a == kActivateNotice) {
        g_host->OnDeactivation(b);
    } else if (a == KZW_TOGGLED) {
        g_host->Log(std::string("callback ") + name + ": ticked " + std::to_string(b));
    }
    return 0;
}

bool Host::Load(bool framed) {
    const std::string base = options_.layouts + "/demo";
    main_.reset(new DemoWindow(kWideWidth, kWideHeight, width_, height_, framed));
    if (!main_->window()) return Fail("the main window could not be created");
    env_ = KZWLoad(main_->window(), Wide(base).c_str());
    if (!env_) return Fail(KZWLastError());
    const CallbackBinding bindings[] = {
        {"ok", OnButton, 0}, {"more", OnButton, 0}, {"tick", OnButton, 0}};
    KZInterface(Root(env_), FAM_CATA, CATA_BIND_CALLBACKS, 3,
                reinterpret_cast<KZWord>(bindings));
    // The host's resize handler lays the tree out for the client size and repaints.
    if (framed) DemoSendClientSize(main_->window());
    else DemoResize(main_->window(), width_, height_);
    Settle();
    return true;
}

void Host::OnDeactivation(KZWord activated) {
    if (!popup_) return;
    const KZWord popupWindow = KZInterface(popup_, FAM_BASE, ENV_GET_WINDOW, 0, 0);
    if (activated && activated == popupWindow) return;  // the main window giving way to the pop-up
    if (!activated && !closeOnLeavingTheProgram_) return;
    RequestClose("its deactivation");
}

bool Host::OnMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                     KZWord* answer) {
    // The library refuses input outside an open pop-up; a press there closes it, as users
    // expect, and is not handed to what lies under it.
    if (ButtonDown(message) && popup_ && main_ && window == main_->window())
        RequestClose("a click outside it");
    if (message == kWmSize && main_ && window == main_->window() && env_) {
        width_ = static_cast<int>(lParam & 0xFFFF);
        height_ = static_cast<int>((lParam >> 16) & 0xFFFF);
        KZWFitRoot(env_, width_, height_);
        KZInterface(Root(env_), FAM_ELEM, ELEM_INVALIDATE, 0, 0);
        *answer = 0;
        return true;
    }
    if (message == kWmMouseWheel) {
        // Not a library event: the host scrolls the list under the hovered element itself.
        const int delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
        Handle* hover = reinterpret_cast<Handle*>(KZUIGetGValue(GV_HOVER));
        if (Handle* list = KZWListOf(hover)) KZWScrollList(list, -delta / 120);
        *answer = 0;
        return true;
    }
    return false;
}

bool Host::RunPending() {
    // A pop-up whose window the system closed (Alt+F4) is closed already and answers no
    // window; the host still holds its reference, and lets it go here.
    if (popup_ && !KZInterface(popup_, FAM_BASE, ENV_GET_WINDOW, 0, 0))
        RequestClose("its window was closed");
    if (popupOwner_) {
        popupOwner_ = nullptr;
        if (!popup_) OpenPopup();
        return true;
    }
    if (closePopup_) {
        closePopup_ = false;
        if (popup_) {
            Log("host: pop-up closed by " + closeReason_);
            if (!KZInterface(popup_, FAM_BASE, ENV_GET_WINDOW, 0, 0))
                Log("host: its window was gone already");
            Handle* p = popup_;
            popup_ = nullptr;
            KZRelease(p);  // closes its window
            popupWindow_.reset();
        }
        return true;
    }
    return false;
}

void Host::Settle() {
    for (int round = 0; round < 16; ++round) {
        DemoPump();
        if (!RunPending()) break;
    }
}

bool Host::RunInteractive() {
    closeOnLeavingTheProgram_ = true;
    if (!Load(true)) return false;
    return DemoLoop([](void* host) { static_cast<Host*>(host)->RunPending(); }, this);
}

bool Host::OpenPopup() {
    Handle* owner = Find(env_, "more");
    KZPoint pos = Centre(owner);
    const KZSize size = {220, 110};
    KZWindow slot = nullptr;
    popup_ = KZWOpenPopup(owner, &pos, &size, Wide(options_.layouts + "/demo_popup").c_str(),
                          &slot);
    if (!popup_ || !slot) return Fail(std::string("the pop-up did not open: ") + KZWLastError());
    popupWindow_.reset(new DemoWindow(slot, size.cx, size.cy));
    const CallbackBinding close[] = {{"close", OnButton, 0}};
    KZInterface(Root(popup_), FAM_CATA, CATA_BIND_CALLBACKS, 1, reinterpret_cast<KZWord>(close));
    Log("host: pop-up opened");
    return true;
}

void Host::Snapshot(const std::string& name, KZWindow window, int width, int height,
                    const std::vector<std::pair<Handle*, std::string>>& checks) {
    DemoWindow* w = window == main_->window() ? main_.get() : popupWindow_.get();
    char file[64];
    snprintf(file, sizeof(file), "%02d-%s", ++step_, name.c_str());
    const std::string path = options_.output + "/" + file + KZWPictureExtension();
    if (!w->Capture() || !KZWWritePicture(w->picture(), path.c_str(), width, height)) {
        Fail("the picture " + path + " could not be written");
        return;
    }
    result_->pictures.push_back(path);
    Handle* env = w == main_.get() ? env_ : popup_;
    for (const auto& check : checks) {
        // Just inside a box's frame, clear of its text; for a checkbox the middle of its tick.
        KZPoint p = {0, 0};
        KZInterface(check.first, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&p));
        p.x += 3;
        p.y += 3;
        if (KZIsTypeOf(check.first, KZW_TYPE_CHECKBOX)) {
            KZPoint abs = {0, 0};
            KZSize s = {0, 0};
            KZInterface(check.first, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&abs));
            KZInterface(check.first, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&s));
            p = KZPoint{abs.x + 2 + 8, abs.y + s.cy / 2};
        }
        uint32_t expected = 0;
        KZWLookColour(env, check.second.c_str(), &expected);
        const uint32_t seen = KZWPicturePixel(w->picture(), p.x, p.y);
        result_->checks.push_back(
            PixelCheck{file, p.x, p.y, check.second, seen == expected, Hex(seen)});
    }
}

bool Host::Run() {
    std::error_code
        ignored;  // a folder that cannot be made shows as the first picture left unwritten
    std::filesystem::create_directories(options_.output, ignored);
    if (!Load(false)) return false;
    Handle* ok = Find(env_, "ok");
    Handle* more = Find(env_, "more");
    Handle* tick = Find(env_, "tick");
    Handle* items = Find(env_, "items");
    Handle* header = Find(env_, "header");
    if (!ok || !more || !tick || !items || !header)
        return Fail("the layout lacks ok, more, tick, items or header");
    Log("host: loaded " + options_.layouts + "/demo.kzd at 640x480");
    Snapshot("loaded", main_->window(), width_, height_, {{header, "panel"}, {ok, "button"}});

    DemoResize(main_->window(), kWideWidth, kWideHeight);
    Settle();
    Log("host: resized to 800x600");
    Snapshot("resized", main_->window(), width_, height_,
             {{header, "panel"}, {ok, "button"}, {tick, "check-box"}});

    const KZPoint okAt = Centre(ok);
    DemoMouse(main_->window(), KZ_WM_MOUSEMOVE, okAt.x, okAt.y);
    Settle();
    Snapshot("hover", main_->window(), width_, height_, {{ok, "button-hover"}});

    DemoMouse(main_->window(), KZ_WM_LBUTTONDOWN, okAt.x, okAt.y);
    Settle();
    Snapshot("pressed", main_->window(), width_, height_, {{ok, "button-pressed"}});
    DemoMouse(main_->window(), KZ_WM_LBUTTONUP, okAt.x, okAt.y);
    Settle();
    Snapshot("clicked", main_->window(), width_, height_, {{ok, "button-hover"}});

    Click(main_->window(), Centre(tick));
    Snapshot("ticked", main_->window(), width_, height_, {{tick, "check-mark"}, {ok, "button"}});

    Click(main_->window(), Centre(more));
    if (!popup_) return Fail("the More... button opened no pop-up");
    Handle* close = Find(popup_, "close");
    Snapshot("popup", popupWindow_->window(), 220, 110,
             {{Find(popup_, "frame"), "panel"}, {close, "button"}});
    Click(popupWindow_->window(), Centre(close));
    if (popup_ || KZGetNextPopEnv(nullptr)) return Fail("the Close button left the pop-up open");
    Snapshot("popup-closed", main_->window(), width_, height_, {{more, "button"}});

    const KZPoint listAt = Centre(items);
    DemoMouse(main_->window(), KZ_WM_MOUSEMOVE, listAt.x, listAt.y);
    Settle();
    DemoWheel(main_->window(), listAt.x, listAt.y, -240);
    Settle();
    Snapshot("scrolled", main_->window(), width_, height_, {{items, "list"}});
    Handle* row1 = Find(env_, "row1");
    Handle* row3 = Find(env_, "row3");
    if (KZInterface(row1, FAM_ELEM, ELEM_IS_SHOWN, 0, 0) ||
        !KZInterface(row3, FAM_ELEM, ELEM_IS_SHOWN, 0, 0))
        return Fail("the list did not scroll by two rows");
    Log("host: row1 hidden, row3 shown at the top of the list");

    // The other ways an open pop-up closes: a press outside it, its deactivation in favour of
    // the main window, its window closed by the system (as Alt+F4 closes it). Each time the
    // main window takes input again at once.
    const struct {
        const char* what;
        void (*close)(KZWindow main, KZWindow popup);
    } closings[] = {
        {"a click outside it",
         [](KZWindow main, KZWindow) {
             DemoMouse(main, KZ_WM_LBUTTONDOWN, 700, 520);
             DemoMouse(main, KZ_WM_LBUTTONUP, 700, 520);
         }},
        {"its deactivation",
         [](KZWindow main, KZWindow popup) {
             DemoSend(popup, KZ_WM_ACTIVATE, 0, reinterpret_cast<intptr_t>(main));
         }},
        {"its window closed", [](KZWindow, KZWindow popup) { DemoSend(popup, kWmClose, 0, 0); }},
    };
    for (const auto& closing : closings) {
        Click(main_->window(), Centre(more));
        if (!popup_) return Fail("the More... button opened no pop-up");
        Log(std::string("host: closing the pop-up by ") + closing.what);
        closing.close(main_->window(), popupWindow_->window());
        Settle();
        if (popup_ || KZGetNextPopEnv(nullptr))
            return Fail(std::string("the pop-up stayed open after ") + closing.what);
    }
    DemoMouse(main_->window(), KZ_WM_MOUSEMOVE, okAt.x, okAt.y);
    Settle();
    Snapshot("input-back", main_->window(), width_, height_,
             {{ok, "button-hover"}, {more, "button"}});
    return result_->error.empty();
}

void Host::Close() {
    if (popup_) KZRelease(popup_);
    popup_ = nullptr;
    popupWindow_.reset();
    if (env_) KZRelease(env_);
    env_ = nullptr;
    main_.reset();
}

}  // namespace

KZWord HostWindowMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    KZWord answer = 0;
    if (g_host && g_host->OnMessage(window, message, wParam, lParam, &answer)) return answer;
    // The widget library's chores for a window of the host's: the core's three calls (a
    // dispatched paint is painted and validated), the pointer leaving.
    int32_t handled = 0;
    answer = KZWWindowMessage(window, message, wParam, lParam, &handled);
    if (handled) return answer;
    return DemoDefaultProc(window, message, wParam, lParam);
}

ScriptResult RunScript(const DemoOptions& options) {
    ScriptResult result;
    KZWSetTraceHook(TraceToLog, &result.log);
    {
        Host host(options, &result);
        g_host = &host;
        host.Run();
        g_host = nullptr;
    }
    KZWSetTraceHook(nullptr, nullptr);
    bool pixels = !result.checks.empty();
    for (const PixelCheck& c : result.checks) pixels = pixels && c.ok;
    result.ok = result.error.empty() && pixels;
    return result;
}

int RunInteractive(const DemoOptions& options) {
    ScriptResult result;
    bool ran = false;
    {
        Host host(options, &result);
        g_host = &host;
        ran = host.RunInteractive();
        g_host = nullptr;
    }
    if (!result.error.empty()) fprintf(stderr, "kzui_demo: %s\n", result.error.c_str());
    return ran ? 0 : 1;
}

std::string Report(const ScriptResult& r) {
    std::string out = "events:\n";
    for (const std::string& line : r.log) out += "  " + line + "\n";
    out += "pictures:\n";
    for (const std::string& p : r.pictures) out += "  " + p + "\n";
    out += "pixels:\n";
    for (const PixelCheck& c : r.checks) {
        char line[160];
        snprintf(line, sizeof(line), "  %s (%d,%d) %s: %s %s\n", c.picture.c_str(), c.x, c.y,
                 c.role.c_str(), c.seen.c_str(), c.ok ? "ok" : "WRONG");
        out += line;
    }
    out += r.ok ? "script: ok\n"
                : "script: FAILED" + (r.error.empty() ? std::string() : ": " + r.error) + "\n";
    return out;
}

}  // namespace kzdemo
