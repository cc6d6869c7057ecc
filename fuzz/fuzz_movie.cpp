// A movie from any bytes: opened, its first frames decoded in order, then the last frame
// reached from its keyframe as a seek does.
#include <algorithm>
#include <cstdint>

#include "FuzzInput.h"
#include "platform/video/MovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInput input(".ogv");
    auto movie = platform::MovieDecoder::open(input.write(data, size));
    if (!movie) return 0;
    platform::MovieFrame frame = movie->makeFrame();
    const int count = movie->frameCount();
    for (int i = 0; i < std::min(count, 4); ++i) movie->decode(i, &frame);
    const int last = count - 1;
    for (int i = movie->keyframeAtOrBefore(last); i < last; ++i) movie->decode(i, nullptr);
    movie->decode(last, &frame);
    movie->framesIn(std::int64_t{1} << 40);
    return 0;
}
