#pragma once

#include <cstdlib>

#include "app/Fps.h"
#include "app/ScreenSize.h"
#include "platform/video/Window.h"

// The game's window for the benchmarks: a real one on the display when there is
// one (run under Xvfb to measure what a player's machine does), else off screen.
// Every benchmark in the run shares it.
inline bool ensureBenchWindow() {
    using platform::Window;
    if (Window::isInitialized()) return true;
    Window::setHeadless(std::getenv("DISPLAY") == nullptr);
    Window::setResizable(true, true);
    Window::setScreenMode(kScreenWidth, kScreenHeight, 32, Fps::kFramesPerSecond);
    return Window::initialize() == 0;
}
