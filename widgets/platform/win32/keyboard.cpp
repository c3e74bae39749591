// The keyboard's needs on Windows: GetKeyState, the tick count, the caret's blink time,
// SetTimer, and the system clipboard as CF_UNICODETEXT.
#include <string.h>

#include <string>

#include "platform/keyboard_platform.h"

namespace kzw {

bool PlatKeyDown(uint32_t vk) { return GetKeyState(static_cast<int>(vk)) < 0; }
void PlatNoteKey(uint32_t, uint32_t) {}
uint32_t PlatTickCount() { return GetTickCount(); }

uint32_t PlatCaretBlinkTime() {
    const UINT blink = GetCaretBlinkTime();
    return blink == 0 ? 530 : blink;  // INFINITE (no blinking) stays as it is: always shown
}

void PlatSetTimer(KZWindow window, uintptr_t id, uint32_t ms) { SetTimer(window, id, ms, nullptr); }
void PlatKillTimer(KZWindow window, uintptr_t id) { KillTimer(window, id); }

namespace {

// The clipboard is opened on behalf of a window: with none, EmptyClipboard leaves it without
// an owner and SetClipboardData fails.
bool Open() {
    HWND owner = GetFocus();
    if (!owner) owner = GetActiveWindow();
    // Another program may hold it for a moment.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(5);
    }
    return false;
}

}  // namespace

bool PlatSetClipboard(const std::u16string& text) {
    if (!Open()) return false;
    bool done = false;
    if (EmptyClipboard()) {
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        void* p = memory ? GlobalLock(memory) : nullptr;
        if (p) {
            memcpy(p, text.data(), text.size() * sizeof(wchar_t));
            static_cast<wchar_t*>(p)[text.size()] = 0;
            GlobalUnlock(memory);
            done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!done && memory) GlobalFree(memory);  // the system owns it once it is set
    }
    CloseClipboard();
    return done;
}

bool PlatGetClipboard(std::u16string* text) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !Open()) return false;
    bool done = false;
    HANDLE memory = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* p = memory ? static_cast<const wchar_t*>(GlobalLock(memory)) : nullptr;
    if (p) {
        // Bounded by the block: another program's text need not be terminated.
        const size_t most = GlobalSize(memory) / sizeof(wchar_t);
        size_t n = 0;
        while (n < most && p[n]) ++n;
        text->assign(reinterpret_cast<const char16_t*>(p), n);
        GlobalUnlock(memory);
        done = true;
    }
    CloseClipboard();
    return done;
}

}  // namespace kzw
