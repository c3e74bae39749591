// Painting: a paint event brackets KZUpdate between BeginPaint and EndPaint; KZUpdate asks
// every environment of the window, oldest first, to paint the rectangle through its canvas.
//
// Re-entrancy: canvas and element code runs inside ENV_PAINT and may register, release or
// destroy environments of the window being painted. Each step holds the environment it
// paints, and the walk of the window's list survives changes made under it.
#include "input/paint.h"

#include "elements/element.h"
#include "env/ui_manager.h"
#include "platform/platform.h"
#include "runtime/word.h"

namespace {

KZWord PaintStep(Handle* env, void* context) {
    auto* paint = static_cast<PaintContext*>(context);
    HandleHold hold(env);
    return KZInterface(env, FAM_BASE, ENV_PAINT, AsWord(paint->dc), AsWord(paint));
}

}  // namespace

void DispatchPaint(UiEvent** event) {
    KZWindow window = reinterpret_cast<KZWindow>((*event)->detail);
    KZUISetGValue(GV_PAINT_WINDOW, 0);
    PlatPaint ps{};
    KZDC dc = PlatBeginPaint(window, &ps);
    const KZRect rect = ps.paint;
    KZUpdate(event, dc, &rect, 0);
    PlatEndPaint(window, &ps);
    KZUISetGValue(GV_PAINT_WINDOW, 0);
}

extern "C" KZ_API void KZ_CALL KZUpdate(UiEvent** event, KZDC dc, const KZRect* rect, KZWord) {
    if (!event || !*event || !rect) return;
    PaintContext context{0, 0, *rect, dc};
    WalkEnvs(reinterpret_cast<KZWindow>((*event)->detail), 0, PaintStep, &context);
}
