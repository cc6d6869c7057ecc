// A picture from any bytes: loaded whole, cut into cells, and as a mask.
#include <cstdint>

#include "FuzzInput.h"
#include "platform/video/Graphics.h"
#include "platform/video/MaskScreen.h"
#include "platform/video/Window.h"

namespace {
bool start() {
    if (platform::Window::initialize() != 0) return false;
    platform::MaskScreen::create();
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Window::setHeadless(true);
    return start() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInput input(".png");
    const std::string& path = input.write(data, size);
    const int picture = platform::Graphics::loadImage(path);
    if (picture >= 0) platform::Graphics::drawImage(0, 0, picture, true);
    int cells[8];
    platform::Graphics::loadDividedImage(path, 8, 4, 2, 8, 8, cells);
    const int mask = platform::MaskScreen::loadMask(path);
    if (mask >= 0) platform::MaskScreen::drawMask(-3, 5, mask, platform::MaskSkipWhite);
    // Pictures are never released in the game; a fresh start now and then keeps the
    // fuzzer's memory flat.
    static int inputs = 0;
    if (++inputs % 256 == 0) {
        platform::Window::shutdown();
        start();
    }
    return 0;
}
