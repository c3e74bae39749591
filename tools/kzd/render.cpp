/*
 * Draws a layout into a picture file through a window that stays hidden. Render checks the
 * options, makes the window, loads the layout for it, settles the size, then paints and writes the
 * picture. RenderWindow hides the platform behind one handle, which is null when creation failed.
 * Bad options give 2 and failures found here give 1; otherwise the load's own code is returned,
 * even after a picture was written.
 */
#include <string.h>

#include "commands.h"
#include "kzui/widgets.h"
#ifndef _WIN32
#include "kzui/headless.h"
#endif

namespace kzd {
namespace {

// A window for the environment to belong to: it paints only when it has one. Never shown.
class RenderWindow {
public:
    RenderWindow(int32_t width, int32_t height) {
#ifdef _WIN32
        WNDCLASSEXW wc;
        memset(&wc, 0, sizeof(wc));
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"kzd_render";
        // The result is not needed: a class that exists already is simply used, and another
        // failure shows up as a null window.
        RegisterClassExW(&wc);
        window_ = CreateWindowExW(0, L"kzd_render", L"kzd", WS_POPUP, 0, 0, width, height, nullptr,
                                  nullptr, wc.hInstance, nullptr);
#else
        window_ = KZHCreateWindow(KZHDefWindowProc, 0, 0, width, height);
#endif
    }
    ~RenderWindow() {
#ifdef _WIN32
        if (window_) DestroyWindow(window_);
#else
        if (window_) KZHDestroyWindow(window_);
#endif
    }
    KZWindow get() const { return window_; }
    void Resize(int32_t width, int32_t height) {
#ifdef _WIN32
        if (window_) SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
#else
        if (window_) KZHResizeWindow(window_, width, height);
#endif
    }

private:
    KZWindow window_ = nullptr;
};

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = strlen(suffix);
    // The length test comes first, as the subtraction would wrap around for a shorter string.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

int Render(const Options& o, std::string* out, std::string* err) {
    const std::string extension = KZWPictureExtension();
    if (o.output.empty() || (!o.sizeGiven && !o.dpiGiven)) {
        *err += "kzd: render needs --size WIDTHxHEIGHT (or --dpi N) and -o OUT" + extension + "\n";
        return 2;
    }
    if (!EndsWith(o.output, extension.c_str())) {
        *err += "kzd: -o " + o.output + ": this platform's pictures are " + extension + " files\n";
        return 2;
    }
    // The window outlives the environment that the load makes for it.
    RenderWindow window(o.sizeGiven ? o.width : 1, o.sizeGiven ? o.height : 1);
    CommandLoad load(o, err);
    if (!load.Prepare()) return load.code();
    // The DPI asked for (96 unless given), whatever the display's: the same picture anywhere.
    if (window.get()) KZWSetWindowDpi(window.get(), o.dpi);
    // Load runs only with a window; the lines below tell the two failures apart.
    if (!window.get() || !load.Load(window.get())) {
        if (!window.get()) *err += "kzd: no window could be made\n";
        return window.get() ? load.code() : 1;
    }
    int32_t width = o.width, height = o.height;
    // With --dpi alone the size comes from the root's design, which is there only after the load.
    if (!o.sizeGiven && !DesignSizeAt(load.root(), o.dpi, &width, &height)) {
        *err += "kzd: the layout's root has no design size to draw at --dpi: give --size\n";
        return 1;
    }
    KZWPicture* picture = KZWCreatePicture(width, height);
    if (!picture) {
        *err += "kzd: no picture of that size could be made\n";
        return 1;
    }
    // With --dpi alone the window was made 1 by 1, so it gets its real size here, before the root
    // is fitted.
    window.Resize(width, height);
    KZWFitRoot(load.env(), width, height);
    KZWPaintPicture(picture, load.env());
    // The result is kept so that the picture is destroyed on both paths.
    const bool written = KZWWritePicture(picture, o.output.c_str(), -1, -1) != 0;
    KZWDestroyPicture(picture);
    if (!written) {
        *err += "kzd: " + o.output + ": could not be written\n";
        return 1;
    }
    *out += o.output + "\n";
    return load.code();
}

}  // namespace kzd
