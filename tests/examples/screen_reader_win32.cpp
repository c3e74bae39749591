// The screen reader's seat: a program of its own that reads the form example's window from
// outside, as assistive technology does. It finds the window, takes its client object
// (AccessibleObjectFromWindow), walks the tree and checks every widget's name, role, state and
// place on the screen, hit-tests and asks for the focus, performs the check box's default
// action and sees its state change (and the focus move to it, as a click moves it), then
// listens (an out-of-context SetWinEventHook) while the user tabs back and forth and clears it
// with real keys, and finally presses OK through its default action, which
// ends the form. Prints "ok ..." / "FAIL ..." lines and "ready" when the keys may come; exits
// with the number of failures.
//
//   screen_reader_win32.exe TITLE
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

// IID_IAccessible spelt here: a 64-bit link against oleacc's import library can resolve the
// system's name to an import thunk rather than the GUID.
const IID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

int g_failures = 0;

void Check(bool ok, const std::string& what) {
    printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    fflush(stdout);
    if (!ok) ++g_failures;
}

std::string Narrow(BSTR text) {
    if (!text) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(strlen(out.c_str()));
    return out;
}

VARIANT Self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

std::string NameOf(IAccessible* acc, VARIANT child) {
    BSTR name = nullptr;
    if (FAILED(acc->get_accName(child, &name))) return "(error)";
    std::string out = Narrow(name);
    SysFreeString(name);
    return out;
}

long StateOf(IAccessible* acc, VARIANT child) {
    VARIANT state;
    VariantInit(&state);
    if (FAILED(acc->get_accState(child, &state)) || state.vt != VT_I4) return -1;
    return state.lVal;
}

long RoleOf(IAccessible* acc, VARIANT child) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(acc->get_accRole(child, &role)) || role.vt != VT_I4) return -1;
    return role.lVal;
}

IAccessible* AsAccessible(VARIANT& v) {
    IAccessible* acc = nullptr;
    if (v.vt == VT_DISPATCH && v.pdispVal) {
        v.pdispVal->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&acc));
        v.pdispVal->Release();
        v.vt = VT_EMPTY;
    }
    return acc;
}

// What the events told, as "focus NAME" and "state NAME checked|unchecked" lines.
std::vector<std::string> g_events;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
    if (object != OBJID_CLIENT) return;
    IAccessible* acc = nullptr;
    VARIANT v;
    VariantInit(&v);
    if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child),
                                         &acc, &v)) || !acc) {
        g_events.push_back("unreadable event");
        return;
    }
    const std::string name = NameOf(acc, v);
    if (event == EVENT_OBJECT_FOCUS) g_events.push_back("focus " + name);
    if (event == EVENT_OBJECT_STATECHANGE)
        g_events.push_back("state " + name + ((StateOf(acc, v) & STATE_SYSTEM_CHECKED) ? " checked" : " unchecked"));
    acc->Release();
}

void Pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

bool Heard(const std::string& line) {
    for (const std::string& e : g_events) {
        if (e == line) return true;
    }
    return false;
}

bool AwaitEvent(const std::string& line, DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (!Heard(line) && static_cast<LONG>(until - GetTickCount()) > 0) Pump(20);
    return Heard(line);
}

struct Widget {
    const char* name;
    long role;
    long has, hasNot;
    RECT client;  // of the layout (form.kzd: 320 x 150 at scale 1)
};

const Widget kForm[] = {
    {"Name", ROLE_SYSTEM_STATICTEXT, 0, STATE_SYSTEM_FOCUSABLE, {12, 16, 72, 40}},
    {"Name", ROLE_SYSTEM_TEXT, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED, STATE_SYSTEM_PROTECTED, {80, 16, 308, 40}},
    {"Send me news", ROLE_SYSTEM_CHECKBUTTON, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_CHECKED, {80, 52, 308, 74}},
    {"OK", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT, STATE_SYSTEM_UNAVAILABLE, {136, 110, 216, 138}},
    {"Cancel", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_DEFAULT, {228, 110, 308, 138}},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: screen_reader_win32 TITLE\n");
        return 100;
    }
    CoInitialize(nullptr);
    wchar_t title[128];
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, title, 128);
    HWND window = nullptr;
    for (int i = 0; i < 300 && !window; ++i) {
        window = FindWindowW(nullptr, title);
        if (!window) Sleep(50);
    }
    Check(window != nullptr, "the window is found");
    if (!window) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_STATECHANGE, nullptr,
                                               OnEvent, pid, 0, WINEVENT_OUTOFCONTEXT);
    Check(hook != nullptr, "an out-of-context event hook on the form's process");

    IAccessible* client = nullptr;
    HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                            reinterpret_cast<void**>(&client));
    Check(SUCCEEDED(hr) && client, "AccessibleObjectFromWindow(OBJID_CLIENT)");
    if (!client) return g_failures;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);

    long count = 0;
    client->get_accChildCount(&count);
    Check(count == 5, "the client holds the form's five widgets (" + std::to_string(count) + ")");
    std::vector<IAccessible*> widgets;
    for (long i = 0; i < count && i < 5; ++i) {
        VARIANT which;
        VariantInit(&which);
        which.vt = VT_I4;
        which.lVal = i + 1;
        IDispatch* dispatch = nullptr;
        IAccessible* acc = nullptr;
        if (SUCCEEDED(client->get_accChild(which, &dispatch)) && dispatch) {
            dispatch->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&acc));
            dispatch->Release();
        }
        widgets.push_back(acc);
        const Widget& w = kForm[i];
        const std::string label = std::string("widget ") + std::to_string(i + 1) + " (" + w.name + ")";
        if (!acc) {
            Check(false, label + ": get_accChild");
            continue;
        }
        const std::string name = NameOf(acc, Self());
        const long role = RoleOf(acc, Self()), state = StateOf(acc, Self());
        long l = 0, t = 0, wd = 0, ht = 0;
        acc->accLocation(&l, &t, &wd, &ht, Self());
        Check(name == w.name, label + ": name \"" + name + "\"");
        Check(role == w.role, label + ": role " + std::to_string(role));
        Check((state & w.has) == w.has && (state & w.hasNot) == 0, label + ": state 0x" + [&] {
            char hex[16];
            snprintf(hex, sizeof(hex), "%lx", state);
            return std::string(hex);
        }());
        Check(l == origin.x + w.client.left && t == origin.y + w.client.top &&
                  wd == w.client.right - w.client.left && ht == w.client.bottom - w.client.top,
              label + ": on the screen at " + std::to_string(l - origin.x) + "," +
                  std::to_string(t - origin.y) + " " + std::to_string(wd) + "x" + std::to_string(ht));
        // Its parent is the client, and the client names it by position too.
        VARIANT byIndex;
        VariantInit(&byIndex);
        byIndex.vt = VT_I4;
        byIndex.lVal = i + 1;
        Check(NameOf(client, byIndex) == w.name, label + ": named by the client as its child");
    }

    // The focus, a hit test, navigation.
    VARIANT focus;
    VariantInit(&focus);
    client->get_accFocus(&focus);
    IAccessible* focused = AsAccessible(focus);
    Check(focused && RoleOf(focused, Self()) == ROLE_SYSTEM_TEXT, "the focus is the name field");
    if (focused) focused->Release();
    VARIANT hit;
    VariantInit(&hit);
    client->accHitTest(origin.x + 170, origin.y + 120, &hit);
    IAccessible* hitAcc = AsAccessible(hit);
    Check(hitAcc && NameOf(hitAcc, Self()) == "OK", "a hit test in OK finds OK");
    if (hitAcc) hitAcc->Release();
    if (widgets.size() == 5 && widgets[2]) {
        VARIANT next;
        VariantInit(&next);
        widgets[2]->accNavigate(NAVDIR_NEXT, Self(), &next);
        IAccessible* after = AsAccessible(next);
        Check(after && NameOf(after, Self()) == "OK", "after the check box comes OK");
        if (after) after->Release();
    }

    // The check box's default action ticks it in the form, and the reader hears it.
    IAccessible* news = widgets.size() == 5 ? widgets[2] : nullptr;
    if (news) {
        BSTR action = nullptr;
        news->get_accDefaultAction(Self(), &action);
        Check(Narrow(action) == "Check", "the check box's default action is \"Check\"");
        SysFreeString(action);
        hr = news->accDoDefaultAction(Self());
        Check(SUCCEEDED(hr) && (StateOf(news, Self()) & STATE_SYSTEM_CHECKED),
              "its default action ticks it");
        Check(AwaitEvent("state Send me news checked", 5000), "the tick is heard as a state change");
        // A click focuses what it presses, and so does the default action.
        Check(AwaitEvent("focus Send me news", 5000), "the focus moved to the check box with it");
    }

    // The user's turn: Shift+Tab back to the field, Tab to the check box, Space to clear it.
    g_events.clear();
    printf("ready\n");
    fflush(stdout);
    Check(AwaitEvent("focus Name", 15000), "Shift+Tab is heard: the focus on the name field");
    Check(AwaitEvent("focus Send me news", 10000), "Tab is heard: the focus on the check box");
    Check(AwaitEvent("state Send me news unchecked", 10000), "Space is heard: the check box cleared");
    if (news) Check(!(StateOf(news, Self()) & STATE_SYSTEM_CHECKED), "the tree shows it cleared");

    // OK's default action ends the form; what the reader still holds then fails cleanly.
    IAccessible* ok = widgets.size() == 5 ? widgets[3] : nullptr;
    if (ok) Check(SUCCEEDED(ok->accDoDefaultAction(Self())), "OK's default action");
    for (int i = 0; i < 100 && IsWindow(window); ++i) Pump(50);
    Check(!IsWindow(window), "the form closed");
    if (news) {
        BSTR name = nullptr;
        hr = news->get_accName(Self(), &name);
        Check(FAILED(hr), "an object of the closed form answers an error");
        SysFreeString(name);
    }
    for (IAccessible* acc : widgets) {
        if (acc) acc->Release();
    }
    client->Release();
    for (const std::string& e : g_events) printf("event: %s\n", e.c_str());
    if (hook) UnhookWinEvent(hook);
    CoUninitialize();
    printf("screen reader: %d failures\n", g_failures);
    return g_failures;
}
