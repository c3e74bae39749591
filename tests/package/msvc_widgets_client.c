/* A client of kzwidgets.dll linked the way the Microsoft toolchain links one: by lld-link,
 * against kzwidgets.lib, kzui.lib and the system's import libraries, with no C runtime. It
 * starts the widget library, paints a picture and reads a pixel of it, stops the library, says
 * each step on standard output and exits 0, or exits 1 naming the step that failed. */
#include <kzui/widgets.h>

static void Say(const char* text) {
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)lstrlenA(text), &written, NULL);
}

static void Fail(const char* step) {
    Say("failed: ");
    Say(step);
    Say("\n");
    ExitProcess(1);
}

void __cdecl ClientMain(void) {
    KZWPicture* picture;
    if (KZWInit() != 1) Fail("KZWInit");
    Say("widgets initialised\n");
    picture = KZWCreatePicture(8, 8);
    if (!picture) Fail("KZWCreatePicture");
    /* A new picture is white. */
    if (KZWPicturePixel(picture, 3, 3) != 0xFFFFFFu) Fail("KZWPicturePixel");
    KZWDestroyPicture(picture);
    Say("painted a picture\n");
    KZWUninit();
    Say("done\n");
    ExitProcess(0);
}

#if defined(_M_IX86) || defined(__i386__)
/* The object's SafeSEH mark, as cl sets it (see msvc_client.c). */
__asm__(".globl \"@feat.00\"\n.set \"@feat.00\", 1");
#endif
