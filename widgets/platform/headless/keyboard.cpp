// The keyboard's needs on the headless kit: its key state, clock, timers and clipboard. A
// kit without a keyboard of its own (older than its key calls) is stood in for here: the key
// state follows the key messages the window helper sees, the clipboard is the process's own
// and there are no timers (tests advance the clock and drive the idle pass themselves).
#include <algorithm>
#include <string>

#include "keyboard.h"
#include "kzui/headless.h"
#include "platform/keyboard_platform.h"

namespace kzw {

#if KZW_KIT_KEYBOARD
bool PlatKeyDown(uint32_t vk) { return KZHGetKeyState(vk) < 0; }
void PlatNoteKey(uint32_t, uint32_t) {}
void PlatSetTimer(KZWindow window, uintptr_t id, uint32_t ms) { KZHSetTimer(window, id, ms); }
void PlatKillTimer(KZWindow window, uintptr_t id) { KZHKillTimer(window, id); }

bool PlatSetClipboard(const std::u16string& text) {
    const std::basic_string<KZWChar> wide(text.begin(), text.end());
    return KZHSetClipboardText(wide.c_str()) != 0;
}

bool PlatGetClipboard(std::u16string* text) {
    std::basic_string<KZWChar> buffer(256, 0);
    int32_t n = KZHGetClipboardText(&buffer[0], static_cast<int32_t>(buffer.size()));
    if (n < 0) return false;
    if (static_cast<size_t>(n) + 1 > buffer.size()) {
        buffer.assign(static_cast<size_t>(n) + 1, 0);
        n = KZHGetClipboardText(&buffer[0], static_cast<int32_t>(buffer.size()));
        if (n < 0) return false;
    }
    text->assign(buffer.begin(), buffer.begin() + std::min<size_t>(static_cast<size_t>(n), buffer.size()));
    return true;
}
#else
namespace {
bool g_down[256];
std::u16string& Clipboard() {
    static std::u16string clipboard;
    return clipboard;
}
bool g_clipboardSet = false;
}  // namespace

bool PlatKeyDown(uint32_t vk) { return vk < 256 && g_down[vk]; }

void PlatNoteKey(uint32_t message, uint32_t vk) {
    if (vk >= 256) return;
    if (message == KZ_WM_KEYDOWN || message == KZ_WM_SYSKEYDOWN) g_down[vk] = true;
    if (message == KZ_WM_KEYUP || message == KZ_WM_SYSKEYUP) g_down[vk] = false;
}

void PlatSetTimer(KZWindow, uintptr_t, uint32_t) {}
void PlatKillTimer(KZWindow, uintptr_t) {}

bool PlatSetClipboard(const std::u16string& text) {
    Clipboard() = text;
    g_clipboardSet = true;
    return true;
}

bool PlatGetClipboard(std::u16string* text) {
    if (!g_clipboardSet) return false;
    *text = Clipboard();
    return true;
}
#endif

uint32_t PlatTickCount() { return KZHClock(); }
// The kit posts keys to the window of its keyboard focus, which tests set: a pop-up's keys
// reach its owner's window helper.
void PlatRouteKeysOf(KZWindow) {}
uint32_t PlatCaretBlinkTime() { return 530; }
void PlatPlaceComposition(KZWindow, int32_t, int32_t, int32_t) {}

}  // namespace kzw
