#include "dpi.h"

#include <math.h>

#include <map>

#include "canvas.h"
#include "drawable.h"
#include "look.h"
#include "platform/platform.h"

namespace kzw {
namespace {

// The DPIs hosts gave windows, in place of the platform's.
std::map<KZWindow, uint32_t>& Overrides() {
    static std::map<KZWindow, uint32_t> overrides;
    return overrides;
}

}  // namespace

uint32_t WindowDpi(KZWindow window) {
    if (!window) return kBaseDpi;
    auto it = Overrides().find(window);
    if (it != Overrides().end()) return it->second;
    const uint32_t dpi = PlatWindowDpi(window);
    return dpi >= kLeastDpi && dpi <= kMostDpi ? dpi : kBaseDpi;
}

bool SetWindowDpiOverride(KZWindow window, uint32_t dpi) {
    if (!window || (dpi != 0 && (dpi < kLeastDpi || dpi > kMostDpi))) return false;
    const uint32_t old = WindowDpi(window);
    if (dpi == 0) Overrides().erase(window);
    else Overrides()[window] = dpi;
    const uint32_t now = WindowDpi(window);
    if (now == old || !PlatIsWindow(window)) return true;
    const KZRect r = PlatWindowRect(window);
    const int64_t w = r.right - r.left, h = r.bottom - r.top;
    const KZRect suggested = {r.left, r.top, r.left + static_cast<int32_t>(w * now / old),
                              r.top + static_cast<int32_t>(h * now / old)};
    PlatSendDpiChanged(window, now, suggested);
    return true;
}

void ForgetWindowDpi(KZWindow window) {
    if (window) Overrides().erase(window);
    else Overrides().clear();
}

int32_t ScaleToDpi(int32_t n, uint32_t dpi) {
    return static_cast<int32_t>(floor(static_cast<double>(n) * dpi / kBaseDpi + 0.5));
}

KZWindow ElementWindow(Handle* element) {
    Handle* env = reinterpret_cast<Handle*>(KZInterface(element, FAM_ELEM, ELEM_GET_ENV, 0, 0));
    return reinterpret_cast<KZWindow>(KZInterface(env, FAM_BASE, ENV_GET_WINDOW, 0, 0));
}

bool SyncLookScale(Handle* environment) {
    // A pop-up's canvas shares its owner's look object: its owner's window decides.
    if (!KZIsTypeOf(environment, TYPE_ENV) || KZIsTypeOf(environment, TYPE_POPENV)) return false;
    Handle* canvas =
        reinterpret_cast<Handle*>(KZInterface(environment, FAM_BASE, ENV_GET_CANVAS, 0, 0));
    KZWindow window =
        reinterpret_cast<KZWindow>(KZInterface(environment, FAM_BASE, ENV_GET_WINDOW, 0, 0));
    const double scale = static_cast<double>(WindowDpi(window)) / kBaseDpi;
    if (!SetLookScale(CanvasLook(canvas), scale)) return false;
    GeometryChanged();
    Handle* root = reinterpret_cast<Handle*>(KZInterface(environment, FAM_BASE, ENV_ROOT, 0, 0));
    KZInterface(root, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    return true;
}

void DpiChanged(KZWindow window, Handle* environment, intptr_t lParam) {
    const KZRect* suggested = reinterpret_cast<const KZRect*>(lParam);
    // The looks first: the paint that the resize brings already draws at the new factor.
    if (environment) SyncLookScale(environment);
    if (!suggested || suggested->right <= suggested->left || suggested->bottom <= suggested->top)
        return;
    int32_t w = 0, h = 0;
    PlatClientSize(window, &w, &h);
    PlatSetWindowRect(window, *suggested);
    int32_t nw = 0, nh = 0;
    PlatClientSize(window, &nw, &nh);
    // No WM_SIZE came, as the size did not change: a host's window still hears one, since its
    // environments take the new factor when they are refitted.
    if (!environment && nw == w && nh == h && nw > 0 && nh > 0) PlatSendSize(window, nw, nh);
}

}  // namespace kzw
