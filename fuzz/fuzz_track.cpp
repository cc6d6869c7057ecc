// A track from any bytes: decoded into a soft sound, then analysed at a position taken
// from the input's first bytes.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "music/SoundWave.h"
#include "platform/audio/SoftSound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInput input(".mp3");
    std::int64_t position = 0;
    if (size >= sizeof position) {
        std::memcpy(&position, data, sizeof position);
        data += sizeof position;
        size -= sizeof position;
    }
    const int track = platform::SoftSound::load(input.write(data, size));
    if (track < 0) return 0;
    SoundWave::analyze(track, position);
    SoundWave::analyze(track, position / 7);
    platform::SoftSound::release(track);
    return 0;
}
