#include "platform/audio/Mp3Decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

struct DecoderDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using DecoderPtr = std::unique_ptr<mpg123_handle, DecoderDeleter>;

class FileDescriptor {
public:
    explicit FileDescriptor(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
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

Mp3Decoder::Result failure(std::string reason) { return {nullptr, std::move(reason)}; }

// Appends decoded samples until the stream ends or stops decoding; what came before a
// damaged or truncated part is kept.
void decodeAll(mpg123_handle* decoder, DecodedTrack& track) {
    std::int16_t buffer[32768];
    for (;;) {
        size_t bytes = 0;
        int result = mpg123_read(decoder, buffer, sizeof buffer, &bytes);
        track.samples.insert(track.samples.end(), buffer, buffer + bytes / sizeof(std::int16_t));
        if (result == MPG123_OK) continue;
        if (result != MPG123_NEW_FORMAT) return;  // the end, or a fault it cannot get past
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mpg123_getformat(decoder, &rate, &channels, &encoding);
        if (rate != track.sampleRate || channels != track.channels || encoding != MPG123_ENC_SIGNED_16)
            return;
    }
}

}  // namespace

Mp3Decoder::Result Mp3Decoder::decodeFile(const std::string& path) {
    initLibraryOnce();
    FileDescriptor file(path);
    if (file.get() < 0) return failure(std::strerror(errno));
    struct stat info {};
    if (fstat(file.get(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return failure("it is a folder");
        if (info.st_size == 0) return failure("the file is empty");
    }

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
    decodeAll(decoder.get(), *track);

    std::int64_t frames = track->frames();
    if (frames == 0) return failure("no MPEG audio could be decoded");
    if (frames < kMinFrames)
        return failure("only " + std::to_string(frames) + " samples of audio, fewer than " +
                       std::to_string(kMinFrames));
    if (track->samples.capacity() > track->samples.size() + track->samples.size() / 16)
        track->samples.shrink_to_fit();
    return {std::move(track), {}};
}

}  // namespace platform
