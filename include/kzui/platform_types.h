/* kzui: the platform's window, device-context and region handles and the geometry records.
 * On Windows these are the operating system's own types; elsewhere they are the opaque
 * handles of the headless window system (see headless.h). */
#ifndef KZUI_PLATFORM_TYPES_H
#define KZUI_PLATFORM_TYPES_H

#include <stdint.h>
#include <stddef.h>

#ifdef _WIN32
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
typedef HWND    KZWindow;
typedef HDC     KZDC;
typedef HRGN    KZRegion;
typedef wchar_t KZWChar;
#  define KZ_CALL   __cdecl
#  define KZ_WINAPI __stdcall
/* The DLL exports through its .def file; a host importing it may define KZUI_DLLIMPORT. */
#  if defined(KZUI_DLLIMPORT)
#    define KZ_API __declspec(dllimport)
#  else
#    define KZ_API
#  endif
#else
typedef struct KZHWindow_* KZWindow;
typedef struct KZHDC_*     KZDC;
typedef struct KZHRegion_* KZRegion;
#  ifdef __cplusplus
typedef char16_t KZWChar;
#  else
typedef uint16_t KZWChar;
#  endif
#  define KZ_CALL
#  define KZ_WINAPI
#  define KZ_API __attribute__((visibility("default")))
#endif

/* A wide string literal of the platform's wide type. */
#ifdef _WIN32
#  define KZ_WTEXT(s) L##s
#elif defined(__cplusplus)
#  define KZ_WTEXT(s) u##s
#endif

/* Layout-identical to the platform's RECT, POINT and SIZE. Right and bottom are exclusive. */
typedef struct KZRect  { int32_t left, top, right, bottom; } KZRect;
typedef struct KZPoint { int32_t x, y; } KZPoint;
typedef struct KZSize  { int32_t cx, cy; } KZSize;

/* A window procedure in the platform's calling convention. */
typedef intptr_t (KZ_WINAPI *KZWndProc)(KZWindow window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam);

/* Window-system numbers the library and its hosts share; the values are the platform's. */
#define KZ_WM_CREATE        0x0001u
#define KZ_WM_DESTROY       0x0002u
#define KZ_WM_ACTIVATE      0x0006u
#define KZ_WM_PAINT         0x000Fu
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

#define KZ_WS_POPUP         0x80000000u
#define KZ_WS_VISIBLE       0x10000000u
#define KZ_WS_EX_TOPMOST    0x00000008u
#define KZ_CS_VREDRAW       0x0001u
#define KZ_CS_HREDRAW       0x0002u
#define KZ_IDC_ARROW        0x7F00u

#define KZ_PM_NOREMOVE      0x0000u
#define KZ_PM_REMOVE        0x0001u

/* Region combination modes and results. */
#define KZ_RGN_AND          1
#define KZ_RGN_OR           2
#define KZ_RGN_XOR          3
#define KZ_RGN_DIFF         4
#define KZ_RGN_COPY         5
#define KZ_RGN_ERROR        0
#define KZ_NULLREGION       1
#define KZ_SIMPLEREGION     2
#define KZ_COMPLEXREGION    3

/* Code pages of the multibyte conversion. */
#define KZ_CP_ACP           0u
#define KZ_CP_UTF8          65001u

#endif
