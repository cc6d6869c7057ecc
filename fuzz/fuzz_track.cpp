// A track from any bytes: decoded into a soft sound, then analysed at a position taken
// from the input's first bytes.
#include <cstdint>

#include "FuzzInput.h"
#include "music/SoundWave.h"
#include "platform/audio/SoftSound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInput input(".mp3");
    const auto position = takeFront<std::int64_t>(data, size);
    const int track = platform::SoftSound::load(input.write(data, size));
    if (track < 0) return 0;
    std::int64_t frames = 0;
    platform::SoftSound::getFormat(track, nullptr, nullptr, &frames);
    SoundWave::analyze(track, position);
    // Also somewhere inside the track, where most positions fall in play.
    if (frames > 0) SoundWave::analyze(track, (position % frames + frames) % frames);
    platform::SoftSound::release(track);
    return 0;
}
