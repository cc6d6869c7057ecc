#include "platform/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/audio/DamageText.h"

namespace platform {

namespace {

struct DecoderDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using DecoderPtr = std::unique_ptr<mpg123_handle, DecoderDeleter>;

void initLibraryOnce() {
    // Needed by older libmpg123 versions, harmless on newer ones.
    static const int initResult = mpg123_init();
    (void)initResult;
}

// Every rate the decoder knows, any channel layout, but always signed 16-bit.
void allowOnly16Bit(mpg123_handle* decoder) {
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    mpg123_format_none(decoder);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

DecodeResult failure(std::string reason) { return {nullptr, std::move(reason), {}}; }

constexpr char kNoAudio[] = "no MP3, FLAC, Ogg Vorbis, Opus or WAV audio found";

// The most bytes a second of MPEG audio can take (Layer II at 384 kbit/s).
constexpr double kMostBytesPerSecond = 48000.0;

// Appends decoded samples until the stream ends. A damaged stretch makes the decoder give
// up its search for the next frame; asking again searches on from there, so decoding
// resumes after the damage. Returns how many damaged stretches were skipped; `cut` tells
// whether the track was longer than the samples kept.
int decodeAll(mpg123_handle* decoder, DecodedTrack& track, const std::atomic<bool>* cancel,
              bool& cut) {
    std::int16_t buffer[32768];
    int damaged = 0;
    off_t failedAt = -1;
    const auto most =
        static_cast<std::size_t>(DecodedTrack::kMaxSamples / track.channels * track.channels);
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return damaged;
        size_t bytes = 0;
        int result = mpg123_read(decoder, buffer, sizeof buffer, &bytes);
        const std::size_t room = most - track.samples.size();
        const std::size_t count = bytes / sizeof(std::int16_t);
        track.samples.insert(track.samples.end(), buffer, buffer + std::min(count, room));
        if (count > room) {
            cut = true;
            return damaged;
        }
        if (result == MPG123_OK) continue;
        if (result == MPG123_ERR) {
            // A search that moved nothing forward would fail the same way for ever.
            const off_t at = mpg123_tell_stream(decoder);
            if (at < 0 || at == failedAt) return damaged;
            failedAt = at;
            ++damaged;
            continue;
        }
        if (result != MPG123_NEW_FORMAT) return damaged;  // the end
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mpg123_getformat(decoder, &rate, &channels, &encoding);
        if (rate != track.sampleRate || channels != track.channels ||
            encoding != MPG123_ENC_SIGNED_16)
            return damaged;
    }
}

}  // namespace

DecodeResult Mp3Decoder::decode(int fd, std::int64_t size, const std::atomic<bool>* cancel) {
    initLibraryOnce();
    int error = MPG123_OK;
    DecoderPtr decoder(mpg123_new(nullptr, &error));
    if (!decoder) return failure(mpg123_plain_strerror(error));
    mpg123_param(decoder.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    allowOnly16Bit(decoder.get());
    if (mpg123_open_fd(decoder.get(), fd) != MPG123_OK)
        return failure(mpg123_strerror(decoder.get()));

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(decoder.get(), &rate, &channels, &encoding) != MPG123_OK)
        return failure(kNoAudio);
    // The first frame fixes the format; parts of the file at another rate or channel
    // count are converted to it by the decoder instead of changing what a sample means.
    mpg123_format_none(decoder.get());
    mpg123_format(decoder.get(), rate, channels, MPG123_ENC_SIGNED_16);

    auto track = std::make_shared<DecodedTrack>();
    track->sampleRate = static_cast<int>(rate);
    track->channels = channels;
    // Reserving the scanned length keeps the vector from doubling past the track's size.
    if (mpg123_scan(decoder.get()) == MPG123_OK) {
        const off_t length = mpg123_length(decoder.get());
        if (length > 0)
            track->samples.reserve(static_cast<size_t>(std::min<std::int64_t>(
                (length + rate / 10) * channels, DecodedTrack::kMaxSamples)));
    }
    bool cut = false;
    const int damagedStretches = decodeAll(decoder.get(), *track, cancel, cut);
    if (cancel && cancel->load()) return failure("decoding was cancelled");

    const std::int64_t frames = track->frames();
    if (frames == 0) return failure(kNoAudio);
    const double decodedSeconds = static_cast<double>(frames) / rate;
    // Junk that happens to hold something like a frame header decodes to a blip with errors
    // around it; a damaged track still decodes to most of what its size holds.
    if (damagedStretches > 0 &&
        decodedSeconds * kMostBytesPerSecond * 10 < static_cast<double>(size))
        return failure("only " + DamageText::seconds(decodedSeconds) + " of audio decode from " +
                       std::to_string(size) + " bytes of damaged data");
    std::string damage;
    if (damagedStretches > 0) damage = DamageText::skipped(damagedStretches, decodedSeconds);
    if (cut) damage = DamageText::join(damage, DamageText::overlong(decodedSeconds));
    return {std::move(track), {}, std::move(damage)};
}

}  // namespace platform
