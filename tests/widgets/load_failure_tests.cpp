// Allocation failure at every point of loading a layout of every widget, with its looks and
// an image, into a window and painting it: each load either fails cleanly or gives a tree
// that paints, and when the environment is gone the core holds nothing more than before
// (the leak checker sees the library's own memory). The headless kit counts and fails the
// core's allocations: this runs where it is.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "canvas.h"
#include "kzui/headless.h"
#include "kzui/widgets.h"
#include "scratch_file.h"
#include "text.h"

namespace {

const char kLayout[] =
    "cata { elem { size { x { 300 } y { 200 } } }\n"
    " panl { name { p } size { x { 300 } y { 30 } } }\n"
    " labl { text { \"A label\" } align { centre } name { l } orig { y { 30 } } size { x { 100 } y { 20 } } }\n"
    " butn { text { OK } role { default } name { b } orig { y { 50 } } size { x { 60 } y { 24 } } }\n"
    " chkb { text { Tick } tick { 1 } name { c } orig { y { 80 } } size { x { 100 } y { 20 } } }\n"
    " prog { value { 30 } name { g } orig { x { 110 } y { 30 } } size { x { 100 } y { 10 } } }\n"
    " sldr { value { 3 } max { 10 } name { s } orig { x { 110 } y { 50 } } size { x { 100 } y { 20 } } }\n"
    " rgrp { elem { name { r } orig { x { 110 } y { 80 } } size { x { 100 } y { 40 } } }\n"
    "  rdio { text { One } size { x { 100 } y { 20 } } }\n"
    "  rdio { text { Two } tick { 1 } orig { y { 20 } } size { x { 100 } y { 20 } } } }\n"
    " imag { file { load_failure.bmp } name { i } orig { x { 220 } y { 30 } } size { x { 20 } y { 20 } } }\n"
    " rows { step { 10 } name { w } orig { y { 130 } } size { x { 100 } y { 60 } } }\n"
    " drop { item { A } item { B } name { d } orig { x { 110 } y { 130 } } size { x { 100 } y { 20 } } }\n"
    " sbar { for { w } name { sb } orig { x { 100 } y { 130 } } size { x { 10 } y { 60 } } }\n"
    " list { step { 20 } elem { name { li } orig { x { 220 } y { 130 } } size { x { 80 } y { 40 } } }\n"
    "  labl { text { r0 } size { x { 80 } y { 20 } } }\n"
    "  labl { text { r1 } orig { y { 20 } } size { x { 80 } y { 20 } } } }\n"
    "}\n";

std::string Bmp() {
    std::string b(54 + 4 * 2, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[10] = 54;
    b[14] = 40;
    b[18] = 2;  // 2 x 1, 24 bits, rows padded to 8 bytes
    b[22] = 1;
    b[26] = 1;
    b[28] = 24;
    return b;
}

TEST(LoadFailure, EveryAllocationOfALoadWithWidgets) {
    kzscratch::Write("load_failure.kzd", kLayout);
    kzscratch::Write("load_failure.kzi", "button #102030\nfont-size 12\n");
    kzscratch::Write("load_failure.bmp", Bmp());
    const auto base = kzw::Widen("load_failure");
    ASSERT_EQ(KZWInit(), 1);
    // One load first: the core's handle pool grows to what this layout needs and keeps its
    // blocks for the process, so that each round below starts from the same count. What it
    // draws is what every load that succeeds draws.
    int32_t drawables = 0;
    {
        KZWindow window = KZHCreateWindow(KZHDefWindowProc, 0, 0, 300, 200);
        KZWPicture* picture = KZWCreatePicture(300, 200);
        Handle* env = KZWLoad(window, base.c_str());
        ASSERT_NE(env, nullptr) << KZWLastError();
        KZWFitRoot(env, 300, 200);
        KZWPaintPicture(picture, env);
        drawables = kzw::CanvasDrawableCount(
            reinterpret_cast<Handle*>(KZInterface(env, FAM_BASE, ENV_GET_CANVAS, 0, 0)));
        KZRelease(env);
        KZWDestroyPicture(picture);
        KZHDestroyWindow(window);
    }
    ASSERT_GT(drawables, 20);
    // Every allocation of the load fails in turn, once or with every one after it, up to the
    // first load that needs no more than it was allowed.
    for (int32_t persistent = 0; persistent <= 1; ++persistent) {
    int loaded = 0, failed = 0;
    for (int32_t nth = 1; nth < 5000 && !loaded; ++nth) {
        KZWindow window = KZHCreateWindow(KZHDefWindowProc, 0, 0, 300, 200);
        ASSERT_NE(window, nullptr);
        KZWPicture* picture = KZWCreatePicture(300, 200);
        const int32_t before = KZHLiveAllocations();
        KZHFailAllocations(nth, persistent);
        Handle* env = KZWLoad(window, base.c_str());
        KZHFailAllocations(0, 0);  // the load is what fails; the paint that follows is whole
        if (env) {
            KZWFitRoot(env, 300, 200);
            KZWPaintPicture(picture, env);
            // The first load that succeeds is whole: nothing was left out on the way.
            EXPECT_EQ(kzw::CanvasDrawableCount(reinterpret_cast<Handle*>(
                          KZInterface(env, FAM_BASE, ENV_GET_CANVAS, 0, 0))),
                      drawables)
                << "failing allocation " << nth;
            loaded = nth;
        } else {
            ++failed;
        }
        KZRelease(env);
        EXPECT_EQ(KZHLiveAllocations(), before) << "failing allocation " << nth << " persistent " << persistent;
        KZWDestroyPicture(picture);
        KZHDestroyWindow(window);
    }
    EXPECT_GT(loaded, 1) << "persistent " << persistent;
    EXPECT_EQ(failed, loaded - 1) << "persistent " << persistent;
    }
    KZWUninit();
    KZHReset();
    for (const char* f : {"load_failure.kzd", "load_failure.kzi", "load_failure.bmp"}) remove(f);
}

}  // namespace
#endif
