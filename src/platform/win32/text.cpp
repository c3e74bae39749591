// Win32 multibyte-to-wide conversion (kernel32).
#include <windows.h>

#include "platform/platform.h"

static_assert(KZ_CP_UTF8 == CP_UTF8 && KZ_CP_ACP == CP_ACP, "code pages are kernel32's");
static_assert(sizeof(KZWChar) == sizeof(WCHAR), "UTF-16 units");

int32_t PlatMultiByteToWide(uint32_t codePage, const char* src, int32_t srcBytes, KZWChar* dst,
                            int32_t dstChars) {
    // Only the two code pages the headless platform also knows, so that both answer alike.
    if (codePage != KZ_CP_UTF8 && codePage != KZ_CP_ACP) return 0;
    if (!src || srcBytes == 0 || srcBytes < -1 || dstChars < 0) return 0;
    if (dstChars > 0 && !dst) return 0;
    // Sized first: a destination that cannot take the whole result is a failure, never a
    // silently shortened string (some implementations stop before a surrogate pair that does
    // not fit and answer success).
    const int needed = MultiByteToWideChar(codePage, 0, src, srcBytes, nullptr, 0);
    if (needed <= 0 || dstChars == 0) return needed > 0 ? needed : 0;
    if (needed > dstChars) return 0;
    return MultiByteToWideChar(codePage, 0, src, srcBytes, dst, dstChars);
}
