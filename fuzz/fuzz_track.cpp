// A track from any bytes: decoded into a soft sound by what it holds, then analysed at a
// position taken from the input's first bytes. Built once per format, each named after it
// and seeded with that format's fixtures.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "music/SoundWave.h"
#include "platform/audio/SoftSound.h"

namespace {
// The scratch file's name, as a player's file of that format would end.
const char* suffix() {
    static const struct {
        const char* target;
        const char* suffix;
    } kSuffixes[] = {{"flac", ".flac"}, {"vorbis", ".ogg"}, {"opus", ".opus"}, {"wav", ".wav"}};
    for (const auto& known : kSuffixes)
        if (std::strcmp(FUZZ_TARGET_NAME, known.target) == 0) return known.suffix;
    return ".mp3";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInput input(suffix());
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
