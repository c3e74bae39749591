/* kzui: the exported interface. Every function is extern "C", cdecl, and accepts a null
 * handle (answering 0 or null). Handles returned by queries are borrowed; KZCreateObj,
 * KZCopyObject, KZCreateEnv and KZCreatePopEnv return one reference owned by the caller. */
/* clang-format off: the declaration tables of this header are aligned by hand. */
#ifndef KZUI_KZUI_H
#define KZUI_KZUI_H

#include <stdint.h>
#include "platform_types.h"
#include "protocol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A message word: the 32-bit value of the protocol on 32-bit Windows, pointer-sized elsewhere. */
typedef intptr_t KZWord;
typedef uint32_t KZTypeId;
typedef struct Handle Handle;

typedef KZWord(KZ_CALL* KZMessageProc)(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                       KZWord b);
typedef KZWord(KZ_CALL* KZLifeProc)(Handle* self); /* init, finish: result ignored */
typedef KZWord(KZ_CALL* KZCopyProc)(Handle* source,
                                    Handle* target); /* nonzero accepts; source may be null */
typedef KZWord(KZ_CALL* ElementCallback)(Handle* element, KZWord a, KZWord b, KZWord userData);
typedef KZWord(KZ_CALL* WalkCallback)(Handle* element, KZWord userData);
typedef KZWord(KZ_CALL* SlotCallback)(int32_t index, KZWord value, int32_t mode);
typedef KZWord(KZ_CALL* StateCallback)(Handle* element, KZWord a, KZWord b, KZWord zero);

/* A class descriptor. The registrant fills flags, dataSize, init, finish, copy and
 * messageProc; registration fills the rest. It must stay valid and unchanged while the
 * class is registered and while any object of it lives. */
typedef struct ClassDesc {
    struct ClassDesc* parent;    /* the parent class; null for the root */
    uint32_t dataOffset;         /* offset of this class's block in a body */
    KZTypeId typeId;             /* the type id registered under */
    uint32_t flags;              /* given, ORed with the parent's */
    uint32_t dataSize;           /* size of this class's own block; may be 0 */
    KZLifeProc init;             /* root first at creation */
    KZLifeProc finish;           /* most derived first at destruction */
    KZCopyProc copy;             /* root first at copy and private duplication */
    KZMessageProc messageProc;   /* null: the parent's */
    KZMessageProc inheritedProc; /* the parent's messageProc at registration */
} ClassDesc;

/* One row of a key table: rows must be sorted by key (unsigned bytes). value is never 0. */
typedef struct KeyTableRow {
    char key[12];
    int32_t value;
} KeyTableRow;

typedef struct WalkRequest {
    WalkCallback callback;
    KZWord userData;
} WalkRequest;

typedef struct CallbackBinding {
    const char* name;
    ElementCallback callback;
    KZWord userData;
} CallbackBinding;

typedef struct LoadContext {
    Handle* environment;      /* borrowed */
    Handle* canvas;           /* borrowed */
    int32_t namePrefixLength; /* -1 at the root of a load */
    char name[1024];          /* NUL-terminated name path of nested catalogs */
} LoadContext;

typedef struct PaintContext {
    int32_t first, second;
    KZRect rect;
    KZDC dc;
} PaintContext;

typedef struct UiMessage {
    KZWindow window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    int32_t cursorX, cursorY; /* screen coordinates */
    uint32_t time;
} UiMessage;

typedef struct UiEvent {
    int32_t type;        /* UIEV_* */
    KZWord detail;       /* mouse kind, window to paint, or window being activated */
    Handle* environment; /* borrowed */
    int32_t x, y;
} UiEvent;

/* ---- object runtime ---- */
KZ_API int32_t KZ_CALL KZInit(void);
KZ_API void KZ_CALL KZUninit(void);
KZ_API int32_t KZ_CALL RegisterCKZClass(KZTypeId type, KZTypeId parent, ClassDesc* desc);
KZ_API int32_t KZ_CALL UnregisterCKZClass(KZTypeId type);
KZ_API KZMessageProc KZ_CALL CKZFindInterface(KZTypeId ancestor, KZTypeId type);
KZ_API int32_t KZ_CALL CKZSetObjType(Handle* h, KZTypeId type);
KZ_API Handle* KZ_CALL KZCreateObj(KZTypeId type);
KZ_API Handle* KZ_CALL KZCopyObject(Handle* h);
KZ_API Handle* KZ_CALL KZRetain(Handle* h);
KZ_API int32_t KZ_CALL KZRelease(Handle* h);
KZ_API int32_t KZ_CALL KZRetainCount(Handle* h);
KZ_API int32_t KZ_CALL CopyOnWrite(Handle* h);
KZ_API KZTypeId KZ_CALL KZGetType(Handle* h);
KZ_API int32_t KZ_CALL KZIsTypeOf(Handle* h, KZTypeId type);
KZ_API KZWord KZ_CALL KZInterface(Handle* h, uint32_t family, uint32_t selector, KZWord a,
                                  KZWord b);
KZ_API void* KZ_CALL CKZGetObjData(KZTypeId type, Handle* h);
KZ_API void* KZ_CALL CKZGetObjDataC(const ClassDesc* desc, Handle* h);

/* ---- environments ---- */
KZ_API Handle* KZ_CALL KZCreateEnv(KZWindow window, const KZWChar* basePath);
KZ_API Handle* KZ_CALL KZCreatePopEnv(Handle* owner, const KZPoint* pos, const KZSize* size,
                                      KZWindow* windowSlot);
KZ_API Handle* KZ_CALL KZGetNextPopEnv(Handle* popEnv);

/* ---- global slots ---- */
KZ_API KZWord KZ_CALL KZUIGetGValue(int32_t index);
KZ_API void KZ_CALL KZUISetGValue(int32_t index, KZWord value);
KZ_API int32_t KZ_CALL KZUIIsGValueFree(int32_t index);
KZ_API SlotCallback KZ_CALL KZUISetCallBack(SlotCallback cb);
KZ_API StateCallback KZ_CALL KZUISetStateCallBack(StateCallback cb);

/* ---- events and painting ---- */
KZ_API int32_t KZ_CALL KZUIEventKind(const UiMessage* msg, UiEvent** out);
KZ_API KZWord KZ_CALL KZDispatchEvent(UiEvent** event);
KZ_API void KZ_CALL KZEndUseEvent(UiEvent** event);
KZ_API void KZ_CALL KZUpdate(UiEvent** event, KZDC dc, const KZRect* rect, KZWord unused);

#ifdef __cplusplus
}
#endif

#endif
