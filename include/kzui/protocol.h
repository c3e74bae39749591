/* kzui: every number of the message protocol. Families, type ids, selectors, slots, event
 * kinds, flags, tri-states, walk flags and list positions. A number here is part of the
 * interface with hosts and layout files: never renumber. */
/* clang-format off: the declaration tables of this header are aligned by hand. */
#ifndef KZUI_PROTOCOL_H
#define KZUI_PROTOCOL_H

#include <stdint.h>

/* A four-character type id: the bytes of the value in memory are the characters in text
 * order (little-endian), so KZ_FOURCC('e','l','e','m') is the value whose bytes are "elem". */
#define KZ_FOURCC(a, b, c, d)                                                                  \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
     ((uint32_t)(uint8_t)(d) << 24))

/* ---- message families ---- */
#define FAM_BASE   0u
#define FAM_ELEM   10u
#define FAM_CATA   20u
#define FAM_POPENV 110u
#define FAM_READER 120u

/* ---- type ids ---- */
#define TYPE_ROOT   1u
#define TYPE_ENV    2u
#define TYPE_POPENV 3u
#define TYPE_CANVAS 5u
#define TYPE_READER 11u
#define TYPE_ELEM   KZ_FOURCC('e', 'l', 'e', 'm')
#define TYPE_CATA   KZ_FOURCC('c', 'a', 't', 'a')

/* ---- FAM_ELEM selectors ---- */
#define ELEM_NOTIFY             1u
#define ELEM_GET_CALLBACK       2u
#define ELEM_SET_CALLBACK       3u
#define ELEM_GET_TAG            4u
#define ELEM_SET_TAG            5u
#define ELEM_GET_PARENT         6u
#define ELEM_MOVE_TO            7u
#define ELEM_GET_VISIBILITY     8u
#define ELEM_SET_VISIBILITY     9u
#define ELEM_GET_POS            10u
#define ELEM_GET_SIZE           11u
#define ELEM_PUT_SIZE           12u
#define ELEM_MOVE               13u
#define ELEM_RESIZE             15u
#define ELEM_GET_ENV            18u
#define ELEM_SET_ENV            19u
#define ELEM_GET_BIND           20u
#define ELEM_SET_BIND           21u
#define ELEM_GET_ABS_POS        22u
#define ELEM_CALL               27u
#define ELEM_COUNT_ATTACHED     28u
#define ELEM_GET_ATTACHED       29u
#define ELEM_INVALIDATE         30u
#define ELEM_COUNT_SUBELEMS     31u
#define ELEM_GET_SUBELEM        32u
#define ELEM_GET_ENABLE         33u
#define ELEM_SET_ENABLE         34u
#define ELEM_GET_NAME           36u
#define ELEM_SET_NAME           37u
#define ELEM_LOAD               38u
#define ELEM_TIMER_ON           39u
#define ELEM_TIMER_OFF          40u
#define ELEM_GET_FLAGS          43u
#define ELEM_STATE_CHANGED      44u
#define ELEM_HIT_TEST           45u
#define ELEM_SHOW               46u
#define ELEM_IS_SHOWN           47u
#define ELEM_ENABLE             48u
#define ELEM_IS_ENABLED         49u
#define ELEM_ATTACH_TO          50u
#define ELEM_FIT                51u
#define ELEM_MAKE_RELATIVE      52u
#define ELEM_GET_DESIGN_SIZE    53u
#define ELEM_SET_DESIGN_SIZE    54u
#define ELEM_GET_DESIGN_POS     55u
#define ELEM_SET_DESIGN_POS     56u
#define ELEM_GET_DESIGN_ABS_POS 57u
#define ELEM_GET_ROOT_SCALE     58u
#define ELEM_RESCALE            59u
#define ELEM_GET_LNBK           60u
#define ELEM_GET_ABBR           61u
#define ELEM_SET_PARENT         0x80000002u
#define ELEM_OFFSET_DEEP        0x80000003u
#define ELEM_OFFSET             0x80000004u
#define ELEM_PUT_POS            0x80000005u
#define ELEM_OFFSET_ATTACHED    0x80000006u
#define ELEM_SET_BOUNDS         0x80000007u
#define ELEM_PUT_SIZE_DEEP      0x80000008u
#define ELEM_STRETCH            0x80000009u
#define ELEM_CLIP               0x8000000au
#define ELEM_APPLY_SCALE        0x8000000bu
#define ELEM_REDRAW_ENV         0x8000000cu
#define ELEM_QUERY_STATE        0x8000000du

/* ---- FAM_CATA selectors ---- */
#define CATA_FIND           1u
#define CATA_DETACH         3u
#define CATA_COUNT          5u
#define CATA_GET            6u
#define CATA_WALK           7u
#define CATA_BIND_CALLBACKS 9u
#define CATA_INSERT         0x80000001u
#define CATA_REMOVE         0x80000002u

/* Positions of CATA_INSERT (any other value is a child handle to insert after). */
#define CATA_POS_FIRST 0
#define CATA_POS_LAST  (-1)

/* The deepest a tree may be: no element lies more than CATA_MAX_DEPTH containers below the
   root of its tree. An insertion that would put any element of the joining subtree deeper is
   refused (CATA_INSERT answers 0 and changes nothing), so that every step that passes down the
   tree level by level fits a small thread stack. */
#define CATA_MAX_DEPTH 256

/* ---- environment (FAM_BASE) selectors ---- */
#define ENV_QUERY_ROOT   1u
#define ENV_PUT_ROOT     2u
#define ENV_GET_WINDOW   4u
#define ENV_INVALIDATE   15u
#define ENV_GET_RECT     16u
#define ENV_SET_RECT     17u
#define ENV_GET_CANVAS   18u
#define ENV_MARK_REBUILD 21u
#define ENV_PAINT        22u
#define ENV_PAINT_QUIET  23u
#define ENV_ROOT         24u
#define ENV_SET_ROOT     25u
#define ENV_MARK_REDRAW  26u
#define ENV_GET_REGION   0x80000001u
#define ENV_SET_REGION   0x80000002u

/* Environment flag bits. */
#define ENVF_REBUILD 0x1u
#define ENVF_REDRAW  0x2u

/* ---- FAM_POPENV selectors ---- */
#define POPENV_GET_OWNER 1u
#define POPENV_SET_OWNER 2u

/* ---- FAM_READER selectors ---- */
#define READ_OPEN        1u
#define READ_SKIP        2u
#define READ_SKIP_BLOCK  3u
#define READ_PEEK        4u
#define READ_AT_END      5u
#define READ_TAG         6u
#define READ_LOOKUP      7u
#define READ_STRING      8u
#define READ_INT         9u
#define READ_RECT        10u
#define READ_POINT       11u
#define READ_LOOKUP_ROW  12u
#define READ_SET_UTF8    13u
#define READ_GET_UTF8    14u
#define READ_SET_CHARSET 15u
#define READ_GET_CHARSET 16u
#define READ_WSTRING     17u

/* ---- messages to the host's canvas (FAM_BASE) ---- */
#define CANVAS_LOAD 1u
#define CANVAS_ADD  4u
#define CANVAS_DRAW 7u

/* ---- messages to attached objects (FAM_BASE) ---- */
#define ATT_OFFSET          5u
#define ATT_RESIZE          6u
#define ATT_CLIP            16u
#define ATT_GET_POS         0x80000001u
#define ATT_SET_POS         0x80000002u
#define ATT_SCALE           0x80000003u
#define ATT_PLACE           0x80000004u
#define ATT_SET_DESIGN_SIZE 0x80000005u
#define ATT_SET_BOUNDS      0x80000008u

/* Kinds of attached objects. */
#define ATT_KIND_DRAWABLE 0
#define ATT_KIND_SIZED    1
#define ATT_KIND_PLACED   2

/* ---- global slots ---- */
#define GV_HOVER        0
#define GV_CAPTURE      1
#define GV_FOCUS        2
#define GV_PAINT_WINDOW 3
#define GV_MODAL_WINDOW 4
#define GV_SLOT5        5
#define GV_SLOT6        6
#define GV_COUNT        7

/* Modes of the slot callback. */
#define GV_MODE_STORED 0
#define GV_MODE_QUERY  1

/* ---- event kinds delivered with ELEM_NOTIFY ---- */
#define EV_MOUSE_MOVE     1
#define EV_LBUTTON_DOWN   2
#define EV_LBUTTON_UP     3
#define EV_LBUTTON_DBLCLK 4
#define EV_RBUTTON_DOWN   5
#define EV_RBUTTON_UP     6
#define EV_MOUSE_ENTER    7
#define EV_MOUSE_LEAVE    8
#define EV_CAPTURE_LOST   9
#define EV_FOCUS_LOST     12
#define EV_ACTIVATE       13
#define EV_CAPTURE_GAINED 14
#define EV_FOCUS_GAINED   15
/* Not a notification: the idle tick arrives as ELEM_CALL with a = EV_IDLE. */
#define EV_IDLE           1004
/* Notifications reach the element callback as kind + EV_FORWARD_BASE (32-bit wrap-around). */
#define EV_FORWARD_BASE   0x40000000u

/* ---- element flag word ---- */
#define EF_CAPTURED 0x1u
#define EF_FOCUSED  0x2u
#define EF_HOVER    0x4u
#define EF_PRESSED  0x8u
#define EF_VISIBLE  0x10u
#define EF_ENABLED  0x20u
#define EF_TIMER    0x80000000u

/* ---- tri-state switches ---- */
#define TRI_OFF        0
#define TRI_SUPPRESSED 1
#define TRI_ON         2

/* ---- event record types ---- */
#define UIEV_MOUSE      0
#define UIEV_PAINT      1
#define UIEV_FOCUS      2
#define UIEV_DEACTIVATE 3

/* Results of KZUIEventKind. */
#define UIEV_RESULT_NONE  0
#define UIEV_RESULT_EVENT 1
#define UIEV_RESULT_PAINT 2

/* ---- walk flags of CATA_WALK ---- */
#define WALK_FORWARD    0u
#define WALK_BACKWARD   1u
#define WALK_ORDER_MASK 7u
#define WALK_SUBELEMS   8u

/* ---- locked-list cursor positions ---- */
#define LIST_POS_START (-1)
#define LIST_POS_END   0x3FFFFFFF

/* ---- the hidden timer window ---- */
#define TIMER_ID        52222u
#define TIMER_PERIOD_MS 10u

/* ---- the library's window classes (widened where they are registered) ---- */
#define KZUI_TIMER_WNDCLASS "KZUI_TIMERWNDCLS_20050527"
#define KZUI_POPUP_WNDCLASS "KZUI_POPWNDCLS_20021219"

/* Class flag that every built-in class except the root carries. */
#define KZ_CLASS_FLAG_BUILTIN 1u

#endif
