// A picture from any bytes: loaded whole, and cut into cells whose counts and sizes come
// from the input's first bytes.
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "WindowForFuzzing.h"
#include "platform/video/Graphics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startWindowForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInput input(".png");
    // Counts stay small enough to hold their handles; sizes take any int.
    const int count = takeFront<std::uint8_t>(data, size);
    const int xCount = takeFront<std::int8_t>(data, size);
    const int yCount = takeFront<std::int8_t>(data, size);
    const auto cellWidth = takeFront<std::int32_t>(data, size);
    const auto cellHeight = takeFront<std::int32_t>(data, size);
    const std::string& path = input.write(data, size);

    const int picture = platform::Graphics::loadImage(path);
    if (picture >= 0) platform::Graphics::drawImage(0, 0, picture, true);
    std::vector<int> cells(static_cast<std::size_t>(count) + 1);
    if (platform::Graphics::loadDividedImage(path, count, xCount, yCount, cellWidth, cellHeight,
                                             cells.data()) == 0) {
        for (int i = 0; i < count; ++i) platform::Graphics::drawImage(i, i, cells[i], true);
    }
    restartWindowNowAndThen();
    return 0;
}
