// A mask picture from any bytes, loaded and drawn onto the mask screen at a position
// taken from the input's first bytes.
#include <cstdint>

#include "FuzzInput.h"
#include "WindowForFuzzing.h"
#include "platform/video/Graphics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startWindowForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInput input(".png");
    const auto x = takeFront<std::int32_t>(data, size);
    const auto y = takeFront<std::int32_t>(data, size);
    const int transfer = takeFront<std::uint8_t>(data, size) % 3;
    const int mask = platform::MaskScreen::loadMask(input.write(data, size));
    if (mask >= 0) {
        platform::MaskScreen::drawMask(x, y, mask, transfer);
        // Drawing under the mask settles what it hides.
        platform::Graphics::fillRect(0, 0, 64, 64, platform::Graphics::color(200, 100, 50));
        platform::Window::present();
    }
    restartWindowNowAndThen();
    return 0;
}
