// DPI: the factor a window's environments are drawn at. 96 dots per inch is the factor 1; a
// window made by the window helper opens at its size in those units times its DPI's factor, and
// the looks of every environment of a window (font sizes, frame widths, spacing) are drawn at
// that factor. The layout takes it from the fit: fitting a root to a client size that is its
// design size times the factor scales every element by it.
#pragma once

#include <stdint.h>

#include "kzui/kzui.h"

namespace kzw {

constexpr uint32_t kBaseDpi = 96;
// The DPIs a window may be given (KZWSetWindowDpi): a factor from 0.25 to 16.
constexpr uint32_t kLeastDpi = 24, kMostDpi = 1536;

// The DPI the library draws window at: the one the host set for it, else the platform's.
uint32_t WindowDpi(KZWindow window);
// The host's DPI for window (0: the platform's again). False for a DPI out of range. When the
// DPI the window is drawn at changes, the window is sent WM_DPICHANGED with its rectangle
// scaled, as a move to another monitor would send it.
bool SetWindowDpiOverride(KZWindow window, uint32_t dpi);
// Forgets what is kept for a window that is gone (null: for every window, as the library
// ends: a window whose procedure never told the library of its destruction must not pass its
// DPI on to a later window given the same handle).
void ForgetWindowDpi(KZWindow window);
// n units at 96 DPI, in pixels at dpi (rounded to the nearest).
int32_t ScaleToDpi(int32_t n, uint32_t dpi);

// The window of the environment element is in, or null.
KZWindow ElementWindow(Handle* element);

// Gives environment's looks the factor of its window's DPI. A pop-up draws with its owner's
// looks and leaves them alone. When the factor changed, everything the environment shows is
// repainted (and the canvas's index rebuilt, since what a drawable covers depends on it): true.
bool SyncLookScale(Handle* environment);

// A window helper's frame heard WM_DPICHANGED: its looks take the new factor, then its window
// takes the rectangle the system suggests (lParam), whose WM_SIZE refits and repaints it. The
// same for a host's window (KZWWindowMessage), whose own WM_SIZE handling refits it; when the
// suggested client size is the current one, a WM_SIZE of that size is sent all the same.
void DpiChanged(KZWindow window, Handle* environment, intptr_t lParam);

// ---- the platform's part (platform/*/dpi_*.cpp) ----
// While one lives, the windows the thread makes are per-monitor DPI aware (v2) where the system
// can say so per thread, or as aware as like when it is given (a pop-up as its owner's window),
// so that a frame or a pop-up is drawn at its monitor's DPI even in a program whose manifest
// says nothing. Nothing on systems without the call, and on the headless platform.
class CreationAwareness {
public:
    explicit CreationAwareness(KZWindow like);
    ~CreationAwareness();
    CreationAwareness(const CreationAwareness&) = delete;
    CreationAwareness& operator=(const CreationAwareness&) = delete;

private:
    void* previous_ = nullptr;
};
// The DPI of the monitor window is on, where the system tells it per window; the system's DPI
// otherwise.
uint32_t PlatWindowDpi(KZWindow window);
// Moves and sizes window's frame to rect (screen coordinates, the frame's outer edges).
void PlatSetWindowRect(KZWindow window, const KZRect& rect);
// The window's frame in screen coordinates (its outer edges).
KZRect PlatWindowRect(KZWindow window);
// Sends window WM_DPICHANGED for dpi with the suggested rectangle.
void PlatSendDpiChanged(KZWindow window, uint32_t dpi, const KZRect& suggested);
// Sends window WM_SIZE (SIZE_RESTORED) of a client area of width x height.
void PlatSendSize(KZWindow window, int32_t width, int32_t height);
// Sizes window so that its client area is width x height pixels, its position kept.
void PlatSetClientSize(KZWindow window, int32_t width, int32_t height);

}  // namespace kzw
