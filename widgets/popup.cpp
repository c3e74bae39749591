// Pop-ups: a core pop-up environment filled from a layout of its own, drawn with its owner's
// looks into a picture of its window. The core destroys the window when the pop-up goes; the
// picture is freed at the next pop-up, or at KZWUninit.
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "accessible.h"
#include "canvas.h"
#include "dpi.h"
#include "keyboard.h"
#include "library.h"
#include "painter.h"
#include "platform/keyboard_platform.h"
#include "platform/platform.h"
#include "text.h"

namespace kzw {
namespace {

struct PopupPicture {
    KZWindow window;
    Picture* picture;
};

std::vector<PopupPicture>& PopupPictures() {
    static std::vector<PopupPicture> pictures;
    return pictures;
}

bool LoadChildren(Handle* popup, const KZWChar* base) {
    const std::basic_string<KZWChar> path = std::basic_string<KZWChar>(base) + Widen(".kzd");
    Handle* reader = KZCreateObj(TYPE_READER);
    char tag[1024] = {0};
    bool loaded =
        KZInterface(reader, FAM_READER, READ_OPEN, 0, reinterpret_cast<KZWord>(path.c_str())) &&
        KZInterface(reader, FAM_READER, READ_TAG, sizeof(tag), reinterpret_cast<KZWord>(tag)) &&
        strcmp(tag, "cata") == 0;
    Handle* root = reinterpret_cast<Handle*>(KZInterface(popup, FAM_BASE, ENV_ROOT, 0, 0));
    if (loaded) {
        LoadContext context;
        memset(&context, 0, sizeof(context));
        context.environment = popup;
        context.canvas =
            reinterpret_cast<Handle*>(KZInterface(popup, FAM_BASE, ENV_GET_CANVAS, 0, 0));
        context.namePrefixLength = -1;
        loaded = KZInterface(root, FAM_ELEM, ELEM_LOAD, reinterpret_cast<KZWord>(reader),
                             reinterpret_cast<KZWord>(&context)) != 0;
        KZInterface(root, FAM_ELEM, ELEM_MAKE_RELATIVE, 0, 0);
    }
    KZRelease(reader);
    if (!loaded) return false;
    // The core shows the pop-up's root before it has children; children loaded since wait
    // (visibility and enable 1) for their container to pass its switches on, which it does
    // when it is switched again.
    KZInterface(root, FAM_ELEM, ELEM_SET_VISIBILITY, TRI_SUPPRESSED, 0);
    KZInterface(root, FAM_ELEM, ELEM_SET_ENABLE, TRI_SUPPRESSED, 0);
    return true;
}

}  // namespace

void ForgetPopupPictures(bool all) {
    auto& pictures = PopupPictures();
    for (size_t i = 0; i < pictures.size();) {
        if (all || !PlatIsWindow(pictures[i].window)) {
            delete pictures[i].picture;  // unbinds it
            pictures.erase(pictures.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

Handle* OpenPopup(Handle* owner, const KZPoint* pos, const KZSize* size, const KZWChar* base,
                  KZWindow* window) {
    if (window) *window = nullptr;
    if (!base) {
        SetLastError("KZWOpenPopup: an owner, a position, a size and a layout are needed");
        return nullptr;
    }
    KZWindow slot = nullptr;
    Handle* popup = OpenEmptyPopup(owner, pos, size, &slot);
    if (!popup) return nullptr;
    if (!LoadChildren(popup, base)) {
        KZRelease(popup);
        SetLastError(Narrow(base) + ".kzd: the pop-up's layout does not load");
        return nullptr;
    }
    KZWFitRoot(popup, size->cx, size->cy);
    Handle* root = reinterpret_cast<Handle*>(KZInterface(popup, FAM_BASE, ENV_ROOT, 0, 0));
    KZInterface(root, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    if (window) *window = slot;
    // Its first widget takes the focus, now that it has its widgets; readers hear it open.
    AccessiblePopup(slot, true);
    FocusFirst(popup);
    return popup;
}

Handle* OpenEmptyPopup(Handle* owner, const KZPoint* pos, const KZSize* size, KZWindow* window) {
    *window = nullptr;
    ForgetPopupPictures(false);
    if (!owner || !pos || !size || size->cx <= 0 || size->cy <= 0) {
        SetLastError("KZWOpenPopup: an owner, a position, a size and a layout are needed");
        return nullptr;
    }
    KZPoint at = *pos;
    KZSize extent = *size;
    KZWindow slot = nullptr;
    Handle* popup = nullptr;
    {
        // The pop-up's window is drawn at its owner's factor: as DPI-aware as the owner's.
        const CreationAwareness aware(ElementWindow(owner));
        popup = KZCreatePopEnv(owner, &at, &extent, &slot);
    }
    if (!popup || !slot) {
        KZRelease(popup);
        SetLastError("KZWOpenPopup: the core opened no pop-up (is the owner shown?)");
        return nullptr;
    }
    // Its keys reach the keyboard as a frame's do, and it keeps the focus while it is open.
    PlatRouteKeysOf(slot);
    FocusEnterPopup(popup);
    // The owner's looks: those of its environment's canvas.
    Handle* ownerEnv = reinterpret_cast<Handle*>(KZInterface(owner, FAM_ELEM, ELEM_GET_ENV, 0, 0));
    Handle* canvas = reinterpret_cast<Handle*>(KZInterface(popup, FAM_BASE, ENV_GET_CANVAS, 0, 0));
    SetCanvasLook(canvas, CanvasLook(reinterpret_cast<Handle*>(
                              KZInterface(ownerEnv, FAM_BASE, ENV_GET_CANVAS, 0, 0))));
    Picture* picture = new (std::nothrow) Picture(extent.cx, extent.cy);
    if (picture && picture->ok() && !WindowPicture(slot)) {
        BindWindowPicture(slot, picture);
        PopupPictures().push_back(PopupPicture{slot, picture});
    } else {
        delete picture;  // painted straight onto the window where the platform can
    }
    *window = slot;
    return popup;
}

}  // namespace kzw
