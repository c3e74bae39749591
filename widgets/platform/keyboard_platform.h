// What the keyboard needs of the window system: the keys held, a clock, timers, the
// clipboard, the input method's window and the width of text. win32/ forwards to the
// operating system; headless/ to the kit.
#pragma once

#include <stdint.h>

#include <string>

#include "kzui/kzui.h"
#include "painter.h"

namespace kzw {

// Whether vk is held down now (GetKeyState's high bit).
bool PlatKeyDown(uint32_t vk);
// Every key message the window helper sees, for a platform that keeps no key state itself.
void PlatNoteKey(uint32_t message, uint32_t vk);
uint32_t PlatTickCount();
// The caret's blink period in milliseconds (the system's setting where it has one).
uint32_t PlatCaretBlinkTime();
void PlatSetTimer(KZWindow window, uintptr_t id, uint32_t ms);
void PlatKillTimer(KZWindow window, uintptr_t id);
// Plain text on the clipboard: the system's on Windows, the kit's on the headless platform.
bool PlatSetClipboard(const std::u16string& text);
bool PlatGetClipboard(std::u16string* text);
// Puts the input method's composition window at (x, y) of window's client area, for a line
// height pixels high. Nothing where there is no input method.
void PlatPlaceComposition(KZWindow window, int32_t x, int32_t y, int32_t height);
// Hands the key messages of a window whose procedure is not the library's (a pop-up's, made
// by the core) to the keyboard before its own procedure. Nothing where the window system
// sends keys to the window that has the focus slot's (headless: the tests send them).
void PlatRouteKeysOf(KZWindow window);
// The width of one line of UTF-8 text drawn in style, in 1/64 pixels, as Painter::Text lays
// it out.
int32_t PlatTextWidth64(const char* utf8, size_t length, const TextStyle& style);

}  // namespace kzw
