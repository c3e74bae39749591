/* kzui: the platform's window, device-context and region handles and the geometry records.
 * On Windows these are the operating system's own types; elsewhere they are the opaque
 * handles of the headless window system (see headless.h). */
/* clang-format off: the declaration tables of this header are aligned by hand. */
#ifndef KZUI_PLATFORM_TYPES_H
#define KZUI_PLATFORM_TYPES_H

#include <stdint.h>
#include <stddef.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
typedef HWND KZWindow;
typedef HDC KZDC;
typedef HRGN KZRegion;
typedef wchar_t KZWChar;
#define KZ_CALL   __cdecl
#define KZ_WINAPI __stdcall
/* The DLL exports through its .def file; a host importing it may define KZUI_DLLIMPORT. */
#if defined(KZUI_DLLIMPORT)
#define KZ_API __declspec(dllimport)
#else
#define KZ_API
#endif
#else
typedef struct KZHWindow_* KZWindow;
typedef struct KZHDC_* KZDC;
typedef struct KZHRegion_* KZRegion;
#ifdef __cplusplus
typedef char16_t KZWChar;
#else
typedef uint16_t KZWChar;
#endif
#define KZ_CALL
#define KZ_WINAPI
#define KZ_API __attribute__((visibility("default")))
#endif

/* Functions defined in the public headers themselves: one private copy per translation unit. */
#if defined(_MSC_VER) && !defined(__cplusplus)
#define KZ_INLINE static __inline
#else
#define KZ_INLINE static inline
#endif

/* Widens NUL-terminated UTF-8 text into out, which holds capacity characters, terminator
 * included. Answers out, or null when out or text is null or the text with its terminator
 * does not fit; out then holds the empty string (when capacity is at least 1). A byte that
 * does not begin a well-formed sequence becomes U+FFFD; characters above U+FFFF become
 * surrogate pairs. The result never has more characters than text has bytes. */
KZ_INLINE KZWChar* KZWidenText(KZWChar* out, size_t capacity, const char* text) {
    const unsigned char* p = (const unsigned char*)text;
    size_t n = 0;
    if (!out || capacity == 0) return (KZWChar*)0;
    out[0] = 0;
    if (!p) return (KZWChar*)0;
    while (*p) {
        uint32_t c = *p, least = 0;
        size_t length = 1, i;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            c &= 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            c &= 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            c &= 0x07;
            least = 0x10000;
        } else if (c >= 0x80) c = 0xFFFD;
        /* A terminator is no continuation byte: nothing past it is read. */
        for (i = 1; i < length && (p[i] & 0xC0) == 0x80; ++i) c = (c << 6) | (p[i] & 0x3Fu);
        if (i < length || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
            length = 1;
        }
        if (n + (c > 0xFFFF ? 2u : 1u) >= capacity) {
            out[0] = 0;
            return (KZWChar*)0;
        }
        if (c > 0xFFFF) {
            out[n++] = (KZWChar)(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = (KZWChar)(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[n++] = (KZWChar)c;
        }
        p += length;
    }
    out[n] = 0;
    return out;
}

/* A wide string of the platform's wide type from a string literal. On Windows and in C++ it
 * is a wide literal. In C on other platforms before C11, which has no UTF-16 literal, it is
 * the literal widened by KZWidenText into an unnamed array of the enclosing block: the
 * pointer is valid until that block ends, and it is not a constant (no file-scope
 * initialiser). The array has one character per byte of the literal, which always suffices. */
#ifdef _WIN32
#define KZ_WTEXT(s) L##s
#elif defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#define KZ_WTEXT(s) u##s
#else
#define KZ_WTEXT(s) KZWidenText((KZWChar[sizeof(s)]){0}, sizeof(s), "" s)
#endif

/* Layout-identical to the platform's RECT, POINT and SIZE. Right and bottom are exclusive. */
typedef struct KZRect {
    int32_t left, top, right, bottom;
} KZRect;
typedef struct KZPoint {
    int32_t x, y;
} KZPoint;
typedef struct KZSize {
    int32_t cx, cy;
} KZSize;

/* A window procedure in the platform's calling convention. */
typedef intptr_t(KZ_WINAPI* KZWndProc)(KZWindow window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam);

/* Window-system numbers the library and its hosts share; the values are the platform's. */
#define KZ_WM_CREATE        0x0001u
#define KZ_WM_DESTROY       0x0002u
#define KZ_WM_SIZE          0x0005u
#define KZ_WM_ACTIVATE      0x0006u
#define KZ_WM_PAINT         0x000Fu
#define KZ_WM_CLOSE         0x0010u
#define KZ_WM_ACTIVATEAPP   0x001Cu
#define KZ_WM_KEYFIRST      0x0100u
#define KZ_WM_KEYDOWN       0x0100u
#define KZ_WM_KEYUP         0x0101u
#define KZ_WM_CHAR          0x0102u
#define KZ_WM_KEYLAST       0x0108u
#define KZ_WM_TIMER         0x0113u
#define KZ_WM_MOUSEFIRST    0x0200u
#define KZ_WM_MOUSEMOVE     0x0200u
#define KZ_WM_LBUTTONDOWN   0x0201u
#define KZ_WM_LBUTTONUP     0x0202u
#define KZ_WM_LBUTTONDBLCLK 0x0203u
#define KZ_WM_RBUTTONDOWN   0x0204u
#define KZ_WM_RBUTTONUP     0x0205u
#define KZ_WM_RBUTTONDBLCLK 0x0206u
#define KZ_WM_MBUTTONDOWN   0x0207u
#define KZ_WM_MBUTTONUP     0x0208u
#define KZ_WM_MBUTTONDBLCLK 0x0209u
#define KZ_WM_MOUSELAST     0x0209u
#define KZ_WM_USER          0x0400u

/* Focus, keyboard beyond the basic range, the wheel, leaving, DPI and the input method. */
#define KZ_WM_SETFOCUS             0x0007u
#define KZ_WM_KILLFOCUS            0x0008u
#define KZ_WM_MOUSEACTIVATE        0x0021u
#define KZ_WM_SYSKEYDOWN           0x0104u
#define KZ_WM_SYSKEYUP             0x0105u
#define KZ_WM_SYSCHAR              0x0106u
#define KZ_WM_IME_STARTCOMPOSITION 0x010Du
#define KZ_WM_IME_ENDCOMPOSITION   0x010Eu
#define KZ_WM_IME_COMPOSITION      0x010Fu
#define KZ_WM_MOUSEWHEEL           0x020Au
#define KZ_WM_IME_CHAR             0x0286u
#define KZ_WM_MOUSELEAVE           0x02A3u
#define KZ_WM_DPICHANGED           0x02E0u

/* WM_SIZE's wParam, WM_ACTIVATE's wParam, one wheel notch, the mouse messages' wParam bits. */
#define KZ_SIZE_RESTORED  0u
#define KZ_WA_INACTIVE    0u
#define KZ_WA_ACTIVE      1u
#define KZ_WA_CLICKACTIVE 2u
#define KZ_MA_ACTIVATE         1
#define KZ_MA_ACTIVATEANDEAT   2
#define KZ_MA_NOACTIVATE       3
#define KZ_MA_NOACTIVATEANDEAT 4
#define KZ_WHEEL_DELTA    120
#define KZ_MK_LBUTTON     0x0001u
#define KZ_MK_RBUTTON     0x0002u
#define KZ_MK_SHIFT       0x0004u
#define KZ_MK_CONTROL     0x0008u
#define KZ_MK_MBUTTON     0x0010u

/* Virtual-key codes: the platform's numbers, in the key messages' wParam. Digits and letters
 * are their upper-case ASCII characters. */
#define KZ_VK_BACK    0x08u
#define KZ_VK_TAB     0x09u
#define KZ_VK_RETURN  0x0Du
#define KZ_VK_SHIFT   0x10u
#define KZ_VK_CONTROL 0x11u
#define KZ_VK_MENU    0x12u
#define KZ_VK_ESCAPE  0x1Bu
#define KZ_VK_SPACE   0x20u
#define KZ_VK_PRIOR   0x21u
#define KZ_VK_NEXT    0x22u
#define KZ_VK_END     0x23u
#define KZ_VK_HOME    0x24u
#define KZ_VK_LEFT    0x25u
#define KZ_VK_UP      0x26u
#define KZ_VK_RIGHT   0x27u
#define KZ_VK_DOWN    0x28u
#define KZ_VK_INSERT  0x2Du
#define KZ_VK_DELETE  0x2Eu
#define KZ_VK_0       0x30u
#define KZ_VK_1       0x31u
#define KZ_VK_2       0x32u
#define KZ_VK_3       0x33u
#define KZ_VK_4       0x34u
#define KZ_VK_5       0x35u
#define KZ_VK_6       0x36u
#define KZ_VK_7       0x37u
#define KZ_VK_8       0x38u
#define KZ_VK_9       0x39u
#define KZ_VK_A       0x41u
#define KZ_VK_B       0x42u
#define KZ_VK_C       0x43u
#define KZ_VK_D       0x44u
#define KZ_VK_E       0x45u
#define KZ_VK_F       0x46u
#define KZ_VK_G       0x47u
#define KZ_VK_H       0x48u
#define KZ_VK_I       0x49u
#define KZ_VK_J       0x4Au
#define KZ_VK_K       0x4Bu
#define KZ_VK_L       0x4Cu
#define KZ_VK_M       0x4Du
#define KZ_VK_N       0x4Eu
#define KZ_VK_O       0x4Fu
#define KZ_VK_P       0x50u
#define KZ_VK_Q       0x51u
#define KZ_VK_R       0x52u
#define KZ_VK_S       0x53u
#define KZ_VK_T       0x54u
#define KZ_VK_U       0x55u
#define KZ_VK_V       0x56u
#define KZ_VK_W       0x57u
#define KZ_VK_X       0x58u
#define KZ_VK_Y       0x59u
#define KZ_VK_Z       0x5Au
#define KZ_VK_F1      0x70u
#define KZ_VK_F2      0x71u
#define KZ_VK_F3      0x72u
#define KZ_VK_F4      0x73u
#define KZ_VK_F5      0x74u
#define KZ_VK_F6      0x75u
#define KZ_VK_F7      0x76u
#define KZ_VK_F8      0x77u
#define KZ_VK_F9      0x78u
#define KZ_VK_F10     0x79u
#define KZ_VK_F11     0x7Au
#define KZ_VK_F12     0x7Bu

#define KZ_WS_POPUP      0x80000000u
#define KZ_WS_VISIBLE    0x10000000u
#define KZ_WS_EX_TOPMOST 0x00000008u
#define KZ_CS_VREDRAW    0x0001u
#define KZ_CS_HREDRAW    0x0002u
#define KZ_IDC_ARROW     0x7F00u

#define KZ_PM_NOREMOVE 0x0000u
#define KZ_PM_REMOVE   0x0001u

/* Region combination modes and results. */
#define KZ_RGN_AND       1
#define KZ_RGN_OR        2
#define KZ_RGN_XOR       3
#define KZ_RGN_DIFF      4
#define KZ_RGN_COPY      5
#define KZ_RGN_ERROR     0
#define KZ_NULLREGION    1
#define KZ_SIMPLEREGION  2
#define KZ_COMPLEXREGION 3

/* Code pages of the multibyte conversion. */
#define KZ_CP_ACP  0u
#define KZ_CP_UTF8 65001u

#endif
