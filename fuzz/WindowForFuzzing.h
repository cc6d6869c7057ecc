#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/video/MaskScreen.h"
#include "platform/video/Window.h"

// A headless window with its mask screen. Pictures are never released in the game, so a
// fresh start now and then keeps the fuzzer's memory flat.
inline void startWindowForFuzzing() {
    platform::Window::setHeadless(true);
    if (platform::Window::initialize() != 0 || platform::MaskScreen::create() != 0) {
        std::fprintf(stderr, "no headless window\n");
        std::abort();
    }
}

inline void restartWindowNowAndThen() {
    static int inputs = 0;
    if (++inputs % 256 != 0) return;
    platform::Window::shutdown();
    startWindowForFuzzing();
}
