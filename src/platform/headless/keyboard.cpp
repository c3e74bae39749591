// Keyboard input and the kit's clipboard.
//
// Key messages go to the focus window; with no focus they go to the active window as the
// system variants (WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR), as the platform posts them; with
// neither, nobody hears them. Two key states are kept, as the platform keeps them: the keys
// held down now (which give the lParam bits and the MK_SHIFT / MK_CONTROL bits of mouse input)
// and the state as of the last key message the queue gave out, which KZHGetKeyState answers,
// so that a procedure handling a queued key sees the modifiers as they were when it was typed.
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kToggled = 0x01;

uint8_t gAsync[256];  // the keys as they are now
uint8_t gSync[256];   // the keys as of the last key message retrieved

PlainArray<KZWChar> gClipboard;  // the text with its terminator; no storage while empty
bool gClipboardHasText = false;

bool IsKeyMessage(uint32_t msg) {
    return msg == KZ_WM_KEYDOWN || msg == KZ_WM_KEYUP || msg == KZ_WM_SYSKEYDOWN ||
           msg == KZ_WM_SYSKEYUP;
}

bool IsRelease(uint32_t msg) { return msg == KZ_WM_KEYUP || msg == KZ_WM_SYSKEYUP; }

// Scan codes of a US keyboard (scan code set 1), and whether the key is an extended one.
struct Scan {
    uint8_t code;
    bool extended;
};

struct KeyScan {
    uint32_t vk;
    Scan scan;
};

// The keys beyond the letters, digits and F1-F10, whose codes run in order.
const KeyScan kKeyScans[] = {
    {KZ_VK_0, {0x0B, false}},      {KZ_VK_F11, {0x57, false}},     {KZ_VK_F12, {0x58, false}},
    {KZ_VK_BACK, {0x0E, false}},   {KZ_VK_TAB, {0x0F, false}},     {KZ_VK_RETURN, {0x1C, false}},
    {KZ_VK_SHIFT, {0x2A, false}},  {KZ_VK_CONTROL, {0x1D, false}}, {KZ_VK_MENU, {0x38, false}},
    {KZ_VK_ESCAPE, {0x01, false}}, {KZ_VK_SPACE, {0x39, false}},   {KZ_VK_PRIOR, {0x49, true}},
    {KZ_VK_NEXT, {0x51, true}},    {KZ_VK_END, {0x4F, true}},      {KZ_VK_HOME, {0x47, true}},
    {KZ_VK_LEFT, {0x4B, true}},    {KZ_VK_UP, {0x48, true}},       {KZ_VK_RIGHT, {0x4D, true}},
    {KZ_VK_DOWN, {0x50, true}},    {KZ_VK_INSERT, {0x52, true}},   {KZ_VK_DELETE, {0x53, true}},
};

Scan ScanOf(uint32_t vk) {
    // The letters A to Z, where a US keyboard has them.
    static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (vk >= KZ_VK_A && vk <= KZ_VK_Z) return Scan{kLetters[vk - KZ_VK_A], false};
    if (vk >= KZ_VK_1 && vk <= KZ_VK_9)
        return Scan{static_cast<uint8_t>(0x02 + vk - KZ_VK_1), false};
    if (vk >= KZ_VK_F1 && vk <= KZ_VK_F10)
        return Scan{static_cast<uint8_t>(0x3B + vk - KZ_VK_F1), false};
    for (const KeyScan& k : kKeyScans)
        if (k.vk == vk) return k.scan;
    return Scan{0, false};
}

void Press(uint8_t* state, uint32_t vk, bool release, bool wasDown) {
    if (release) {
        state[vk] &= static_cast<uint8_t>(~kDown);
    } else {
        if (!wasDown) state[vk] ^= kToggled;  // every fresh press toggles, as the platform does
        state[vk] |= kDown;
    }
}

// Where keyboard input goes, and whether as the system variant.
uintptr_t KeyboardTarget(bool* system) {
    *system = false;
    if (HeadlessFocusWindow()) return HeadlessFocusWindow();
    *system = true;
    return HeadlessActiveWindow();
}

void PostUnit(uintptr_t to, bool system, uint32_t unit) {
    HeadlessPost(to, system ? KZ_WM_SYSCHAR : KZ_WM_CHAR, unit, 1);
}

}  // namespace

uint32_t HeadlessAsyncModifiers() {
    return ((gAsync[KZ_VK_SHIFT] & kDown) ? KZ_MK_SHIFT : 0u) |
           ((gAsync[KZ_VK_CONTROL] & kDown) ? KZ_MK_CONTROL : 0u);
}

void HeadlessKeyRetrieved(const QueuedMessage& m) {
    if (!m.input || !IsKeyMessage(m.message)) return;
    const uint32_t lParam = static_cast<uint32_t>(m.lParam);
    Press(gSync, static_cast<uint32_t>(m.wParam) & 0xFF, (lParam >> 31) != 0,
          ((lParam >> 30) & 1) != 0);
}

void HeadlessResetKeyboard() {
    memset(gAsync, 0, sizeof(gAsync));
    memset(gSync, 0, sizeof(gSync));
    gClipboard.Release();
    gClipboardHasText = false;
}

extern "C" {

KZ_API void KZHKey(uint32_t msg, uint32_t vk) {
    if (!IsKeyMessage(msg) || vk == 0 || vk > 0xFE) return;
    const bool release = IsRelease(msg);
    const bool wasDown = (gAsync[vk] & kDown) != 0;
    Press(gAsync, vk, release, wasDown);
    bool system;
    uintptr_t to = KeyboardTarget(&system);
    if (!to) return;
    if (system) msg = release ? KZ_WM_SYSKEYUP : KZ_WM_SYSKEYDOWN;
    // lParam: repeat count 1, the scan code, the extended-key flag, the context code (Alt held),
    // the previous key state (always 1 for a release) and the transition state.
    const Scan scan = ScanOf(vk);
    const bool alt = (gAsync[KZ_VK_MENU] & kDown) || (release && vk == KZ_VK_MENU);
    uint32_t lParam = 1u | (static_cast<uint32_t>(scan.code) << 16) |
                      (scan.extended ? 1u << 24 : 0u) |
                      (alt && (msg == KZ_WM_SYSKEYDOWN || msg == KZ_WM_SYSKEYUP) ? 1u << 29 : 0u) |
                      (release || wasDown ? 1u << 30 : 0u) | (release ? 1u << 31 : 0u);
    HeadlessPost(to, msg, vk, static_cast<intptr_t>(lParam), true);
}

KZ_API void KZHChar(uint32_t codePoint) {
    if (codePoint > 0x10FFFF) return;
    bool system;
    uintptr_t to = KeyboardTarget(&system);
    if (!to) return;
    if (codePoint < 0x10000) {
        PostUnit(to, system, codePoint);
        return;
    }
    const uint32_t v = codePoint - 0x10000;
    PostUnit(to, system, 0xD800 + (v >> 10));
    PostUnit(to, system, 0xDC00 + (v & 0x3FF));
}

KZ_API void KZHType(const char* utf8) {
    if (!utf8) return;
    // Widened as the public header widens text: never more units than bytes, so the length
    // and its terminator always suffice. The units go out as they are, pairs included.
    const size_t capacity = strlen(utf8) + 1;
    KZWChar* units = static_cast<KZWChar*>(malloc(sizeof(KZWChar) * capacity));
    if (!units) return;
    if (KZWidenText(units, capacity, utf8)) {
        bool system;
        uintptr_t to = KeyboardTarget(&system);
        for (const KZWChar* u = units; to && *u; ++u) PostUnit(to, system, *u);
    }
    free(units);
}

KZ_API int16_t KZHGetKeyState(uint32_t vk) {
    if (vk > 0xFF) return 0;
    const uint8_t s = gSync[vk];
    // GetKeyState's SHORT: 0xFF80 while down, the toggle in the low bit.
    return static_cast<int16_t>(((s & kDown) ? 0xFF80u : 0u) | (s & kToggled));
}

KZ_API int32_t KZHSetClipboardText(const KZWChar* text) {
    if (!text) {
        gClipboard.Release();
        gClipboardHasText = false;
        return 1;
    }
    // Built aside first: when memory runs out the clipboard keeps what it had.
    PlainArray<KZWChar> copy;
    for (const KZWChar* c = text;; ++c) {
        if (!copy.Push(*c)) {
            copy.Release();
            return 0;
        }
        if (!*c) break;
    }
    gClipboard.Release();
    gClipboard = copy;
    gClipboardHasText = true;
    return 1;
}

KZ_API int32_t KZHGetClipboardText(KZWChar* out, int32_t max) {
    if (out && max > 0) out[0] = 0;
    if (!gClipboardHasText) return -1;
    const int32_t length = gClipboard.Count() - 1;
    if (out && max > 0) {
        const int32_t n = length < max - 1 ? length : max - 1;
        for (int32_t i = 0; i < n; ++i) out[i] = gClipboard[i];
        out[n] = 0;
    }
    return length;
}

}  // extern "C"
