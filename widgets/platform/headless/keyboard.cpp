// The keyboard's needs on the headless kit: its key state, clock, timers and clipboard.
#include <algorithm>
#include <string>

#include "kzui/headless.h"
#include "platform/keyboard_platform.h"

namespace kzw {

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

uint32_t PlatTickCount() { return KZHClock(); }
// The kit posts keys to the window of its keyboard focus, which tests set: a pop-up's keys
// reach its owner's window helper.
void PlatRouteKeysOf(KZWindow) {}
uint32_t PlatCaretBlinkTime() { return 530; }
void PlatPlaceComposition(KZWindow, int32_t, int32_t, int32_t) {}

}  // namespace kzw
