#include "platform/audio/Mp3Decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/audio/ForeignFormat.h"

namespace platform {

namespace {

struct DecoderDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using DecoderPtr = std::unique_ptr<mpg123_handle, DecoderDeleter>;

class FileDescriptor {
public:
    // Non-blocking, so a pipe or device named like a track cannot stall the open.
    explicit FileDescriptor(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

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

Mp3Decoder::Result failure(std::string reason) { return {nullptr, std::move(reason), {}}; }

// The most bytes a second of MPEG audio can take (Layer II at 384 kbit/s).
constexpr double kMostBytesPerSecond = 48000.0;

// Appends decoded samples until the stream ends. A damaged stretch makes the decoder give
// up its search for the next frame; asking again searches on from there, so decoding
// resumes after the damage. Returns how many damaged stretches were skipped.
int decodeAll(mpg123_handle* decoder, DecodedTrack& track, const std::atomic<bool>* cancel) {
    std::int16_t buffer[32768];
    int damaged = 0;
    off_t failedAt = -1;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return damaged;
        size_t bytes = 0;
        int result = mpg123_read(decoder, buffer, sizeof buffer, &bytes);
        track.samples.insert(track.samples.end(), buffer, buffer + bytes / sizeof(std::int16_t));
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

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

}  // namespace

Mp3Decoder::Result Mp3Decoder::decodeFile(const std::string& path,
                                          const std::atomic<bool>* cancel) {
    initLibraryOnce();
    FileDescriptor file(path);
    if (file.get() < 0) return failure(std::strerror(errno));
    struct stat info {};
    if (fstat(file.get(), &info) != 0) return failure(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return failure("it is a folder");
    // Reading a pipe or a device would wait for a writer or never end.
    if (!S_ISREG(info.st_mode)) return failure("it is not a regular file");
    if (info.st_size == 0) return failure("the file is empty");
    unsigned char head[ForeignFormat::kHeadSize];
    const ssize_t headSize = ::pread(file.get(), head, sizeof head, 0);
    if (headSize < 0) return failure(std::strerror(errno));
    if (auto foreign = ForeignFormat::identify(head, static_cast<std::size_t>(headSize)))
        return failure("it is " + *foreign + ", not MPEG audio");

    int error = MPG123_OK;
    DecoderPtr decoder(mpg123_new(nullptr, &error));
    if (!decoder) return failure(mpg123_plain_strerror(error));
    mpg123_param(decoder.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    allowOnly16Bit(decoder.get());
    if (mpg123_open_fd(decoder.get(), file.get()) != MPG123_OK)
        return failure(mpg123_strerror(decoder.get()));

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(decoder.get(), &rate, &channels, &encoding) != MPG123_OK)
        return failure("no MPEG audio found");
    // The first frame fixes the format; parts of the file at another rate or channel
    // count are converted to it by the decoder instead of changing what a sample means.
    mpg123_format_none(decoder.get());
    mpg123_format(decoder.get(), rate, channels, MPG123_ENC_SIGNED_16);

    auto track = std::make_shared<DecodedTrack>();
    track->sampleRate = static_cast<int>(rate);
    track->channels = channels;
    // Reserving the scanned length keeps the vector from doubling past the track's size.
    if (mpg123_scan(decoder.get()) == MPG123_OK) {
        off_t length = mpg123_length(decoder.get());
        if (length > 0) track->samples.reserve(static_cast<size_t>(length + rate / 10) * channels);
    }
    const int damagedStretches = decodeAll(decoder.get(), *track, cancel);
    if (cancel && cancel->load()) return failure("decoding was cancelled");

    std::int64_t frames = track->frames();
    if (frames == 0) return failure("no MPEG audio could be decoded");
    const double decodedSeconds = static_cast<double>(frames) / rate;
    // Junk that happens to hold something like a frame header decodes to a blip with errors
    // around it; a damaged track still decodes to most of what its size holds.
    if (damagedStretches > 0 &&
        decodedSeconds * kMostBytesPerSecond * 10 < static_cast<double>(info.st_size))
        return failure("only " + seconds(decodedSeconds) + " of audio decode from " +
                       std::to_string(info.st_size) + " bytes of damaged data");
    if (frames < kMinFrames)
        return failure("only " + std::to_string(frames) + " samples of audio, fewer than " +
                       std::to_string(kMinFrames));
    if (track->samples.capacity() > track->samples.size() + track->samples.size() / 16)
        track->samples.shrink_to_fit();
    std::string damage;
    if (damagedStretches > 0)
        damage = "damaged: skipped " + std::to_string(damagedStretches) + " unreadable stretch" +
                 (damagedStretches > 1 ? "es" : "") + ", kept " + seconds(decodedSeconds) +
                 " of audio";
    return {std::move(track), {}, std::move(damage)};
}

}  // namespace platform
