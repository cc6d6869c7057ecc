#include "platform/audio/TrackDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/audio/Mp3Decoder.h"
#include "platform/audio/SndfileDecoder.h"
#include "platform/audio/TrackFormat.h"

namespace platform {

namespace {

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

// An open file and what its first bytes say it holds.
struct OpenedTrack {
    explicit OpenedTrack(const std::string& path) : file(path) {}
    FileDescriptor file;
    std::int64_t size = 0;
    std::int64_t start = 0;  // where the stream starts: after an ID3v2 tag before FLAC
    TrackFormat::Guess guess{TrackFormat::Mpeg, {}};
    std::string error;  // why it is plainly no track; empty when it may be one
};

// The first bytes at `offset`; -1 with errno on failure.
ssize_t readHead(int fd, unsigned char (&head)[TrackFormat::kHeadSize], std::int64_t offset) {
    ssize_t got;
    do got = ::pread(fd, head, sizeof head, offset);
    while (got < 0 && errno == EINTR);
    return got;
}

void inspect(OpenedTrack& track) {
    const int fd = track.file.get();
    if (fd < 0) {
        track.error = std::strerror(errno);
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        track.error = std::strerror(errno);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        track.error = "it is a folder";
        return;
    }
    // Reading a pipe or a device would wait for a writer or never end.
    if (!S_ISREG(info.st_mode)) {
        track.error = "it is not a regular file";
        return;
    }
    if (info.st_size == 0) {
        track.error = "the file is empty";
        return;
    }
    track.size = info.st_size;
    unsigned char head[TrackFormat::kHeadSize];
    ssize_t headSize = readHead(fd, head, 0);
    if (headSize < 0) {
        track.error = std::strerror(errno);
        return;
    }
    track.guess = TrackFormat::identify(head, static_cast<std::size_t>(headSize));
    // The MPEG decoder skips tags by itself; FLAC after a tag starts where the tag ends.
    const std::size_t tag = TrackFormat::id3v2Size(head, static_cast<std::size_t>(headSize));
    if (tag > 0 && static_cast<std::int64_t>(tag) < track.size) {
        headSize = readHead(fd, head, static_cast<std::int64_t>(tag));
        if (headSize > 0 && TrackFormat::identify(head, static_cast<std::size_t>(headSize)).kind ==
                                TrackFormat::Flac) {
            track.start = static_cast<std::int64_t>(tag);
            track.guess = {TrackFormat::Flac, {}};
        }
    }
    if (track.guess.kind == TrackFormat::Foreign) track.error = track.guess.refusal;
}

DecodeResult failure(std::string reason) { return {nullptr, std::move(reason), {}}; }

}  // namespace

std::optional<std::string> TrackDecoder::refusal(const std::string& path) {
    OpenedTrack track(path);
    inspect(track);
    if (track.error.empty()) return std::nullopt;
    return track.error;
}

DecodeResult TrackDecoder::decodeFile(const std::string& path, const std::atomic<bool>* cancel) {
    OpenedTrack opened(path);
    inspect(opened);
    if (!opened.error.empty()) return failure(opened.error);
    DecodeResult result =
        opened.guess.kind == TrackFormat::Mpeg
            ? Mp3Decoder::decode(opened.file.get(), opened.size, cancel)
            : SndfileDecoder::decode({opened.file.get(), opened.start, opened.size, opened.guess},
                                     cancel);
    if (cancel && cancel->load()) return failure("decoding was cancelled");
    if (!result.track) return result;
    std::vector<std::int16_t>& samples = result.track->samples;
    const std::int64_t frames = result.track->frames();
    if (frames < DecodedTrack::kMinFrames)
        return failure("only " + std::to_string(frames) + " samples of audio, fewer than " +
                       std::to_string(DecodedTrack::kMinFrames));
    if (samples.capacity() > samples.size() + samples.size() / 16) samples.shrink_to_fit();
    return result;
}

}  // namespace platform
