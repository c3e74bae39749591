// What the library's files share: the last error, the trace hook, the registered classes.
#pragma once

#include <string>

#include "kzui/widgets.h"

namespace kzw {

void SetLastError(const std::string& text);
void Trace(Handle* widget, const char* what);

// Registers the canvas, drawable, look and widget classes; 0 (none left) on failure.
int32_t RegisterClasses();
void UnregisterClasses();

// The window helper (window.cpp).
class Picture;

// A message the window helper posts to itself: the drop-downs whose lists asked to close
// (from inside the list's own window procedure) close when it arrives.
constexpr uint32_t kCloseMessage = 0x8000 + 0x4B5A;  // WM_APP + a number of the library's
KZWord WindowMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                     int32_t* handled);
KZWFrame* CreateFrame(const KZWChar* path, const KZWChar* title, int32_t width, int32_t height);
void DestroyFrame(KZWFrame* frame);
void RunFrames();
Handle* FrameEnvironment(KZWFrame* frame);
// The environment of the frame whose window this is, or null (a window of the host's).
Handle* FrameEnvironmentOfWindow(KZWindow window);
KZWindow FrameWindow(KZWFrame* frame);
Picture* FramePicture(KZWFrame* frame);

// Pop-ups (popup.cpp).
Handle* OpenPopup(Handle* owner, const KZPoint* pos, const KZSize* size, const KZWChar* base,
                  KZWindow* window);
// A pop-up with nothing in it yet, drawn with owner's looks into a picture of its window.
Handle* OpenEmptyPopup(Handle* owner, const KZPoint* pos, const KZSize* size, KZWindow* window);
// Frees the pictures of pop-up windows that are gone (all: every one).
void ForgetPopupPictures(bool all);

}  // namespace kzw
