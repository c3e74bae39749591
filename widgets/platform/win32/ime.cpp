// The input method's composition window at the caret. imm32.dll is a system library, looked
// up when first needed, so that the widget library imports nothing but the system's usual
// libraries and the core.
#include "platform/keyboard_platform.h"  // windows.h first: imm.h needs its types

#include <imm.h>

namespace kzw {
namespace {

typedef HIMC(WINAPI* GetContextProc)(HWND);
typedef BOOL(WINAPI* ReleaseContextProc)(HWND, HIMC);
typedef BOOL(WINAPI* SetWindowProc)(HIMC, LPCOMPOSITIONFORM);

struct Imm {
    GetContextProc getContext = nullptr;
    ReleaseContextProc releaseContext = nullptr;
    SetWindowProc setCompositionWindow = nullptr;
};

template <typename T>
T Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const Imm& Functions() {
    static Imm imm;
    static bool looked = false;
    if (!looked) {
        looked = true;
        HMODULE module = GetModuleHandleW(L"imm32.dll");
        if (!module) module = LoadLibraryW(L"imm32.dll");
        if (module) {
            imm.getContext = Lookup<GetContextProc>(module, "ImmGetContext");
            imm.releaseContext = Lookup<ReleaseContextProc>(module, "ImmReleaseContext");
            imm.setCompositionWindow = Lookup<SetWindowProc>(module, "ImmSetCompositionWindow");
        }
    }
    return imm;
}

}  // namespace

void PlatPlaceComposition(KZWindow window, int32_t x, int32_t y, int32_t) {
    const Imm& imm = Functions();
    if (!window || !imm.getContext || !imm.releaseContext || !imm.setCompositionWindow) return;
    HIMC context = imm.getContext(window);
    if (!context) return;
    COMPOSITIONFORM form;
    form.dwStyle = CFS_POINT;
    form.ptCurrentPos.x = x;
    form.ptCurrentPos.y = y;
    form.rcArea = RECT{0, 0, 0, 0};
    imm.setCompositionWindow(context, &form);
    imm.releaseContext(window, context);
}

}  // namespace kzw
