#include "platform/audio/SndfileDecoder.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/DamageText.h"

namespace platform {

namespace {

// The file from the stream's start on, as the library reads it. pread leaves the file's
// own offset alone.
struct FileView {
    int fd;
    sf_count_t start;
    sf_count_t length;
    sf_count_t at = 0;
};

sf_count_t viewLength(void* user) { return static_cast<FileView*>(user)->length; }

sf_count_t viewSeek(sf_count_t offset, int whence, void* user) {
    auto* view = static_cast<FileView*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? view->at : view->length;
    sf_count_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
    view->at = target;
    return target;
}

sf_count_t viewRead(void* buffer, sf_count_t count, void* user) {
    auto* view = static_cast<FileView*>(user);
    if (count <= 0 || view->at >= view->length) return 0;
    const sf_count_t wanted = std::min(count, view->length - view->at);
    sf_count_t done = 0;
    while (done < wanted) {
        const ssize_t got =
            ::pread(view->fd, static_cast<char*>(buffer) + done, static_cast<size_t>(wanted - done),
                    view->start + view->at + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += got;
    }
    view->at += done;
    return done;
}

sf_count_t viewTell(void* user) { return static_cast<FileView*>(user)->at; }

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// The library keeps the reason the last open failed in one global, so opens take turns.
std::mutex& openTurn() {
    static std::mutex turn;
    return turn;
}

SndfilePtr open(FileView& view, SF_INFO& info, std::string* error) {
    static SF_VIRTUAL_IO io = {viewLength, viewSeek, viewRead, nullptr, viewTell};
    view.at = 0;
    info = {};
    std::lock_guard lock(openTurn());
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &view);
    if (!file && error) *error = sf_strerror(nullptr);
    return SndfilePtr(file);
}

DecodeResult failure(std::string reason) { return {nullptr, std::move(reason), {}}; }

// Rates outside these are no audio a player has; the mixer's arithmetic stays well inside
// 64 bits for any track between them.
constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 768000;
// Frames decoded at a time, and the first step over a damaged stretch.
constexpr sf_count_t kStepFrames = 4096;
// A file damaged in more places than this is given up at the next damage.
constexpr int kMostStretches = 100;
// Steps tried over one damaged stretch, each twice the one before: the last is far longer
// than any track.
constexpr int kMostSteps = 40;

bool isIntegerPcm(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return true;
    default:
        return false;
    }
}

std::int16_t toSample(float value) {
    return static_cast<std::int16_t>(std::lrintf(std::clamp(value, -32768.0f, 32767.0f)));
}

// Appends `frames` frames of `channels` interleaved values in 16-bit units (`scale` takes
// them there). Beyond stereo, every further channel goes half into each side.
template <typename Value>
void append(const Value* in, sf_count_t frames, int channels, float scale,
            std::vector<std::int16_t>& out) {
    if (channels > 2) {
        const float gain = scale / (1.0f + 0.5f * static_cast<float>(channels - 2));
        for (sf_count_t i = 0; i < frames; ++i, in += channels) {
            float shared = 0.0f;
            for (int c = 2; c < channels; ++c) shared += 0.5f * static_cast<float>(in[c]);
            out.push_back(toSample((static_cast<float>(in[0]) + shared) * gain));
            out.push_back(toSample((static_cast<float>(in[1]) + shared) * gain));
        }
        return;
    }
    const sf_count_t count = frames * channels;
    if constexpr (std::is_same_v<Value, short>) {
        out.insert(out.end(), in, in + count);
    } else {
        for (sf_count_t i = 0; i < count; ++i) out.push_back(toSample(in[i] * scale));
    }
}

// Opens the stream afresh and seeks past a damaged stretch that starts at `position`,
// stepping further each time the seek lands in the damage. True with `file` and
// `position` moved on.
bool resumeAfterDamage(FileView& view, SndfilePtr& file, sf_count_t& position,
                       sf_count_t announced) {
    sf_count_t step = kStepFrames;
    for (int tries = 0; tries < kMostSteps && position + step < announced; ++tries, step *= 2) {
        SF_INFO info{};
        SndfilePtr fresh = open(view, info, nullptr);
        if (!fresh) return false;
        if (sf_seek(fresh.get(), position + step, SEEK_SET) >= 0) {
            file = std::move(fresh);
            position += step;
            return true;
        }
    }
    return false;
}

}  // namespace

DecodeResult SndfileDecoder::decode(const Source& source, const std::atomic<bool>* cancel) {
    const char* kind = TrackFormat::name(source.guess.kind);
    FileView view{source.fd, source.start, source.size - source.start};
    SF_INFO info{};
    std::string reason;
    SndfilePtr file = open(view, info, &reason);
    if (!file) return failure(std::string("its ") + kind + " data cannot be read (" + reason + ")");
    if (info.samplerate < kLowestRate || info.samplerate > kHighestRate)
        return failure("its sample rate of " + std::to_string(info.samplerate) +
                       " Hz is not one audio uses");
    const int channels = info.channels;
    const bool integer = isIntegerPcm(info.format);
    const sf_count_t announced = info.frames > 0 && info.frames < SF_COUNT_MAX ? info.frames : 0;

    auto track = std::make_shared<DecodedTrack>();
    track->sampleRate = info.samplerate;
    track->channels = std::min(channels, 2);
    const std::int64_t most = DecodedTrack::kMaxSamples / track->channels * track->channels;
    // The announced length is reserved, so a long track never doubles its memory while it
    // grows; a header that lies costs address space, not memory.
    if (announced > 0)
        track->samples.reserve(static_cast<std::size_t>(
            std::min<std::int64_t>(announced, most / track->channels) * track->channels));

    const sf_count_t chunkFrames = std::max<sf_count_t>(1, 32768 / channels);
    std::vector<short> shorts(integer ? static_cast<std::size_t>(chunkFrames * channels) : 0);
    std::vector<float> floats(integer ? 0 : static_cast<std::size_t>(chunkFrames * channels));
    sf_count_t position = 0;  // frames of the stream read or skipped
    int stretches = 0;
    bool cut = false;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return failure("decoding was cancelled");
        const sf_count_t frames = integer ? sf_readf_short(file.get(), shorts.data(), chunkFrames)
                                          : sf_readf_float(file.get(), floats.data(), chunkFrames);
        // The library stops at damage, with what it read before it.
        const bool damaged = sf_error(file.get()) != SF_ERR_NO_ERROR;
        position += frames;
        const std::int64_t room =
            (most - static_cast<std::int64_t>(track->samples.size())) / track->channels;
        const sf_count_t kept = std::min<sf_count_t>(frames, room);
        if (integer)
            append(shorts.data(), kept, channels, 1.0f, track->samples);
        else
            append(floats.data(), kept, channels, 32768.0f, track->samples);
        if (kept < frames) {
            cut = true;
            break;
        }
        if (frames > 0 && !damaged) continue;
        if (!damaged || announced == 0 || position >= announced || stretches == kMostStretches ||
            !resumeAfterDamage(view, file, position, announced))
            break;
        ++stretches;
    }

    const std::int64_t frames = track->frames();
    if (frames == 0) return failure(std::string("no ") + kind + " audio could be decoded");
    const double rate = info.samplerate;
    const double kept = static_cast<double>(frames) / rate;
    std::string damage;
    if (stretches > 0)
        damage = DamageText::skipped(stretches, kept);
    else if (!cut && announced > 0 && position < announced)
        damage = DamageText::incomplete(kept, static_cast<double>(announced) / rate);
    else if (!cut && (source.guess.dataEnd > static_cast<std::uint64_t>(view.length) ||
                      (announced == 0 && (source.guess.kind == TrackFormat::OggVorbis ||
                                          source.guess.kind == TrackFormat::OggOpus))))
        // A whole Ogg stream ends in a page whose position gives its length, and a WAV file
        // holds the bytes its header counts.
        damage = DamageText::endMissing(kept);
    if (cut) damage = DamageText::join(damage, DamageText::overlong(kept));
    return {std::move(track), {}, std::move(damage)};
}

}  // namespace platform
