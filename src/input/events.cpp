// Event translation and dispatch. Placeholder until the events land: no message makes an event.
#include "input/events.h"

#include "platform/platform.h"

intptr_t KZ_WINAPI LibraryWindowProc(KZWindow window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
    return PlatDefWindowProc(window, message, wParam, lParam);
}

extern "C" {
KZ_API int32_t KZ_CALL KZUIEventKind(const UiMessage*, UiEvent** out) {
    if (out) *out = nullptr;
    return 0;
}
KZ_API KZWord KZ_CALL KZDispatchEvent(UiEvent**) { return 0; }
KZ_API void KZ_CALL KZEndUseEvent(UiEvent**) {}
}
