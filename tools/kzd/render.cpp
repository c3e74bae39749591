#include <string.h>

#include "commands.h"
#include "painter.h"
#include "sample_host.h"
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

private:
    KZWindow window_ = nullptr;
};

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

int Render(const Options& o, std::string* out, std::string* err) {
    kzsample::Picture probe(1, 1);
    const char* extension = probe.Extension();
    if (o.output.empty() || !o.sizeGiven) {
        *err += "kzd: render needs --size WIDTHxHEIGHT and -o OUT" + std::string(extension) + "\n";
        return 2;
    }
    if (!EndsWith(o.output, extension)) {
        *err += "kzd: -o " + o.output + ": this platform's pictures are " + extension + " files\n";
        return 2;
    }
    // The window outlives the environment that the load makes for it.
    RenderWindow window(o.width, o.height);
    kzsample::Picture picture(o.width, o.height);
    CommandLoad load(o, err);
    if (!load.Prepare()) return load.code();
    if (!window.get() || !picture.ok()) {
        *err += "kzd: no window or picture of that size could be made\n";
        return 1;
    }
    if (!load.Load(window.get())) return load.code();
    Handle* env = load.env();
    kzsample::SampleShowAndFit(env, o.width, o.height);
    // Headless device contexts are the platform's; the picture's painter is bound to a key of
    // its own, which the canvas is handed as its device context.
    KZDC dc = picture.dc() ? picture.dc() : reinterpret_cast<KZDC>(&picture);
    kzsample::BindPainter(dc, picture.painter());
    PaintContext context;
    memset(&context, 0, sizeof(context));
    context.rect = KZRect{0, 0, o.width, o.height};
    context.dc = dc;
    KZInterface(env, FAM_BASE, ENV_PAINT_QUIET, reinterpret_cast<KZWord>(dc),
                reinterpret_cast<KZWord>(&context));
    kzsample::BindPainter(dc, nullptr);
    if (!picture.Write(o.output.c_str())) {
        *err += "kzd: " + o.output + ": could not be written\n";
        return 1;
    }
    *out += o.output + "\n";
    return load.code();
}

}  // namespace kzd
