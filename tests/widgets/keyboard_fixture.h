// A frame of a layout and a keyboard to type into it, on either platform: key and character
// messages go through the window helper as the window procedure hands them on; Shift, Ctrl
// and Alt are held in the thread's key state (SetKeyboardState on Windows, the kit's keys on
// the headless platform).
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "keyboard.h"
#include "kzui/widgets.h"
#include "scratch_file.h"
#include "text.h"
#ifndef _WIN32
#include "kzui/headless.h"
#endif

namespace kztest {

class KeyboardTest : public ::testing::Test {
protected:
    void TearDown() override {
        ReleaseModifiers();
        if (frame_) KZWDestroyWindow(frame_);
        frame_ = nullptr;
        if (started_) KZWUninit();
        for (const std::string& f : files_) remove(f.c_str());
    }
    // Loads kzd (and kzi) into a new frame of width x height. The files are the test's own
    // (its name in theirs): ctest runs the tests of a program side by side in one folder.
    void Open(const std::string& prefix, const std::string& kzd, int32_t width = 300,
              int32_t height = 200, const std::string& kzi = "") {
        const std::string base = prefix + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(KZWInit(), 1);
        started_ = true;
        Write(base + ".kzd", kzd);
        if (!kzi.empty()) Write(base + ".kzi", kzi);
        frame_ = KZWCreateWindow(kzw::Widen(base).c_str(), nullptr, width, height);
        ASSERT_NE(frame_, nullptr) << KZWLastError();
        window_ = KZWFrameWindow(frame_);
    }
    void Write(const std::string& name, const std::string& bytes) {
        kzscratch::Write(name, bytes);
        files_.push_back(name);
    }
    Handle* Find(const char* name) { return KZWFind(frame_, name); }
    std::string NameOf(Handle* element) {
        if (!element) return "(none)";
        char name[256] = {0};
        KZInterface(element, FAM_ELEM, ELEM_GET_NAME, reinterpret_cast<KZWord>(name), 0);
        return name;
    }
    std::string Focus() { return NameOf(KZWGetFocus()); }

    void Send(uint32_t message, uintptr_t wParam, intptr_t lParam = 1) {
        KZWWindowMessage(window_, message, wParam, lParam, nullptr);
    }
    void Modifier(uint32_t vk, bool down) {
#ifdef _WIN32
        BYTE state[256];
        GetKeyboardState(state);
        state[vk] = down ? 0x80 : 0;
        SetKeyboardState(state);
#else
        KZHKey(down ? KZ_WM_KEYDOWN : KZ_WM_KEYUP, vk);
        KZHPump();
#endif
        held_[vk & 0xFF] = down;
    }
    void ReleaseModifiers() {
        for (uint32_t vk : {KZ_VK_SHIFT, KZ_VK_CONTROL, KZ_VK_MENU}) {
            if (held_[vk]) Modifier(vk, false);
        }
    }
    // One key pressed and released; Alt makes it a system key, as the platform does.
    void Key(uint32_t vk) {
        const bool alt = held_[KZ_VK_MENU];
        Send(alt ? KZ_WM_SYSKEYDOWN : KZ_WM_KEYDOWN, vk, 1);
        Send(alt ? KZ_WM_SYSKEYUP : KZ_WM_KEYUP, vk, static_cast<intptr_t>(0xC0000001u));
    }
    void Chord(std::initializer_list<uint32_t> modifiers, uint32_t vk) {
        for (uint32_t m : modifiers) Modifier(m, true);
        Key(vk);
        for (uint32_t m : modifiers) Modifier(m, false);
    }
    // The UTF-16 units of utf8 as character messages, as the platform sends what is typed.
    void Type(const std::string& utf8) {
        for (KZWChar c : kzw::Widen(utf8)) Send(KZ_WM_CHAR, static_cast<uint16_t>(c));
    }
    std::string Text(const char* name) {
        char text[4096] = {0};
        KZWGetText(Find(name), text, sizeof(text));
        return text;
    }
    void Paint() { KZWPaintPicture(KZWFramePicture(frame_), KZWFrameEnvironment(frame_)); }
    uint32_t At(int32_t x, int32_t y) { return KZWPicturePixel(KZWFramePicture(frame_), x, y); }

    KZWFrame* frame_ = nullptr;
    KZWindow window_ = nullptr;
    bool started_ = false;
    bool held_[256] = {};
    std::vector<std::string> files_;
};

}  // namespace kztest
