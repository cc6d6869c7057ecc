#include "platform/audio/SoftSound.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/audio/DecodedTrack.h"
#include "platform/audio/FftMagnitudes.h"
#include "platform/audio/TrackDecoder.h"
#include "platform/system/Diagnostics.h"

namespace platform {

namespace {

std::function<void()>& beforeBackgroundDecode() {
    static std::function<void()> hook;
    return hook;
}

// One file decoding on its own thread. Only the worker writes the result, and only
// after join() does the main thread read it.
class BackgroundLoad {
public:
    explicit BackgroundLoad(std::string path)
        : path_(std::move(path)), hook_(beforeBackgroundDecode()), worker_([this] { run(); }) {}
    ~BackgroundLoad() {
        cancel_ = true;
        if (worker_.joinable()) worker_.join();
    }
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    const std::string& path() const { return path_; }
    DecodeResult take() {
        worker_.join();
        return std::move(result_);
    }

private:
    void run() {
        if (hook_) hook_();
        result_ = TrackDecoder::decodeFile(path_, &cancel_);
        done_.store(true, std::memory_order_release);
    }

    std::string path_;
    std::function<void()> hook_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    DecodeResult result_;
    std::thread worker_;  // last: it starts once everything it uses is made
};

void sayUnusable(const std::string& path, const std::string& reason) {
    Diagnostics::say("cannot use track \"%s\": %s", path.c_str(), reason.c_str());
}

// Says what was wrong with a decoded file; the track, or null when there is none.
std::shared_ptr<const DecodedTrack> reported(const std::string& path, DecodeResult result) {
    if (!result.track) {
        sayUnusable(path, result.error);
        return nullptr;
    }
    if (!result.damage.empty())
        Diagnostics::say("track \"%s\" is %s", path.c_str(), result.damage.c_str());
    return std::move(result.track);
}

// Handles are never reused, so a stale handle can not reach a later track. Main thread
// only; destroying it at exit stops and joins the loads still running.
struct SoftSoundTable {
    struct Entry {
        std::shared_ptr<const DecodedTrack> track;  // null while loading
        std::unique_ptr<BackgroundLoad> load;
    };
    std::unordered_map<int, Entry> tracks;
    int nextHandle = 1;

    int add(Entry entry) {
        int handle = nextHandle++;
        tracks.emplace(handle, std::move(entry));
        return handle;
    }
    // Waits for a load still running; a file that did not decode loses its handle here.
    const DecodedTrack* find(int handle) {
        auto it = tracks.find(handle);
        if (it == tracks.end()) return nullptr;
        if (Entry& entry = it->second; entry.load) {
            const std::string path = entry.load->path();
            entry.track = reported(path, entry.load->take());
            entry.load.reset();
            if (!entry.track) {
                tracks.erase(it);
                return nullptr;
            }
        }
        return it->second.track.get();
    }
};

SoftSoundTable& table() {
    static SoftSoundTable instance;
    return instance;
}

// The transform size for a request, shortened near the end of the track; 0 when the
// request cannot be met.
int windowSize(const DecodedTrack& track, int channel, std::int64_t firstSample, int sampleCount) {
    if (channel < -1 || channel >= track.channels) return 0;
    if (!FftMagnitudes::isValidSize(sampleCount)) return 0;
    if (firstSample < 0 || firstSample >= track.frames()) return 0;
    const std::int64_t remaining = track.frames() - firstSample;
    int n = sampleCount;
    while (n > remaining) n /= 2;
    return n < FftMagnitudes::kMinSize ? 0 : n;
}

}  // namespace

int SoftSound::load(const std::string& path) {
    auto track = reported(path, TrackDecoder::decodeFile(path));
    if (!track) return -1;
    return table().add({std::move(track), nullptr});
}

int SoftSound::loadInBackground(const std::string& path) {
    if (auto refusal = TrackDecoder::refusal(path)) {
        sayUnusable(path, *refusal);
        return -1;
    }
    try {
        return table().add({nullptr, std::make_unique<BackgroundLoad>(path)});
    } catch (const std::system_error&) {
        return load(path);  // no thread to be had: decoded here and now instead
    }
}

bool SoftSound::isLoading(int handle) {
    auto it = table().tracks.find(handle);
    return it != table().tracks.end() && it->second.load && !it->second.load->isDone();
}

int SoftSound::waitLoaded(int handle) { return table().find(handle) ? 0 : -1; }

void SoftSound::setBeforeBackgroundDecode(std::function<void()> hook) {
    beforeBackgroundDecode() = std::move(hook);
}

int SoftSound::liveCount() { return static_cast<int>(table().tracks.size()); }

int SoftSound::createFromSamples(int sampleRate, int channels, std::vector<std::int16_t> samples) {
    if (sampleRate <= 0 || channels < 1 || channels > 2 || samples.size() % channels != 0)
        return -1;
    auto track = std::make_shared<DecodedTrack>();
    track->sampleRate = sampleRate;
    track->channels = channels;
    track->samples = std::move(samples);
    if (track->frames() < DecodedTrack::kMinFrames) return -1;
    return table().add({std::move(track), nullptr});
}

int SoftSound::release(int handle) { return table().tracks.erase(handle) == 1 ? 0 : -1; }

int SoftSound::getFormat(int handle, int* sampleRate, int* channels, std::int64_t* frames) {
    const DecodedTrack* track = table().find(handle);
    if (!track) return -1;
    if (sampleRate) *sampleRate = track->sampleRate;
    if (channels) *channels = track->channels;
    if (frames) *frames = track->frames();
    return 0;
}

std::int64_t SoftSound::memoryBytes(int handle) {
    const DecodedTrack* track = table().find(handle);
    if (!track) return -1;
    return static_cast<std::int64_t>(track->samples.capacity() * sizeof(std::int16_t));
}

int SoftSound::spectrum(int handle, int channel, std::int64_t firstSample, int sampleCount,
                        float* out, int outLength) {
    const DecodedTrack* track = table().find(handle);
    if (!track || !out || outLength <= 0) return -1;
    const int n = windowSize(*track, channel, firstSample, sampleCount);
    if (n == 0) {
        std::fill(out, out + outLength, 0.0f);
        return -1;
    }
    // Every entry gets a bin, so the output needs no zeros first.
    FftMagnitudes& fft = FftMagnitudes::forSize(n);
    fft.loadSamples(track->samples.data() + firstSample * track->channels, track->channels,
                    channel);
    fft.transform();
    fft.spread(out, outLength);
    return 0;
}

std::shared_ptr<const DecodedTrack> SoftSound::track(int handle) {
    if (!table().find(handle)) return nullptr;
    return table().tracks.at(handle).track;
}

}  // namespace platform
