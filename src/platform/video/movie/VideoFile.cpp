/*
 * Encodes pictures and 16-bit sound with FFmpeg into one .mp4 or .webm file. create() opens the
 * encoders, the muxer and a temporary file. addPicture() scales each picture into the video's
 * frame and sends it to the video encoder, while addSound() passes samples through the resampler
 * into a queue that is cut into frames of the size the audio encoder takes. Both paths end in
 * State::send(), which writes the packets. The first failure is kept in State::problem and makes
 * later calls fail too; finish() flushes everything and renames the file.
 */
#include "platform/video/movie/VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {

namespace {

// One row per container. A new row also needs its own encoder options in create(), where every
// video encoder but libx264 gets the libvpx ones.
struct Kind {
    const char* ending;
    const char* muxer;
    const char* video;  // encoder names, as Debian's FFmpeg carries them
    const char* audio;
    const char* codecs;
};
constexpr Kind kKinds[] = {
    {".mp4", "mp4", "libx264", "aac", "H.264 + AAC"},
    {".webm", "webm", "libvpx-vp9", "libopus", "VP9 + Opus"},
};

// The ending is compared in lower case with its dot, so "Clip.MP4" finds the .mp4 row; a name
// without an ending finds none and gives null.
const Kind* kindOf(const std::string& path) {
    std::string ending = std::filesystem::path(path).extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Kind& kind : kKinds)
        if (ending == kind.ending) return &kind;
    return nullptr;
}

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The rate the audio encoder takes nearest to the track's: its own when it is offered.
int encoderRate(const AVCodec& codec, int wanted) {
    // No list means the encoder names no limits, so the track's rate is taken as it is.
    if (!codec.supported_samplerates) return wanted;
    int best = 0;
    for (const int* rate = codec.supported_samplerates; *rate; ++rate) {
        if (*rate == wanted) return wanted;
        // Without an exact match 48000 wins if it is listed, otherwise the first rate does. A
        // 44100 Hz track with an encoder listing 48000, 24000 and 16000 gets 48000, and the
        // resampler makes up the difference.
        if (*rate == 48000 || best == 0) best = *rate;
    }
    return best;
}

// Prefers float samples, planar or interleaved, whichever the encoder lists first; failing both,
// its first format. The resampler and the queue are set up with the result, so any format works
// further on.
AVSampleFormat encoderSampleFormat(const AVCodec& codec) {
    if (!codec.sample_fmts) return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* f = codec.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT) return *f;
    return codec.sample_fmts[0];
}

}  // namespace

// Owns every FFmpeg object of one video. The members start out null, so the destructor can clean
// up after a create() that stopped halfway.
struct VideoFile::State {
    const Kind* kind = nullptr;
    Format format;
    std::string path;
    std::string temporary;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    // The picture size the scaler was built for; addPicture() rebuilds it when another size comes.
    int scalerFrom[2] = {0, 0};
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    // Pictures sent so far, which is also the next one's timestamp in ticks of one frame.
    std::int64_t pictures = 0;
    // Counted at the encoder's rate, not the track's, because it serves as the next sound frame's
    // timestamp.
    std::int64_t samplesOut = 0;
    bool headerWritten = false;
    // Set only after the rename has worked; until then the destructor deletes the temporary file.
    bool finished = false;
    std::string problem;

    ~State() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (fifo) av_audio_fifo_free(fifo);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (muxer) {
            // The muxer's context does not own the opened file, so that is closed first, while the
            // context still holds it.
            if (muxer->pb) avio_closep(&muxer->pb);
            avformat_free_context(muxer);
        }
        if (!finished && !temporary.empty()) std::remove(temporary.c_str());
    }

    // Keeps only the first problem, since later ones tend to follow from it. It returns false so
    // that callers can fail and return in one statement.
    bool fail(const std::string& what, int code = 0) {
        if (problem.empty()) problem = code ? what + ": " + describe(code) : what;
        return false;
    }

    // Whatever the encoder has ready goes into the file; null flushes it.
    bool send(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
        // The loop below empties the encoder after each frame, so it has room for the next one and
        // this call need not be retried.
        int code = avcodec_send_frame(encoder, frame);
        if (code < 0) return fail("the encoder refused a frame", code);
        while ((code = avcodec_receive_packet(encoder, packet)) >= 0) {
            // The encoder counts in its own time base, while the muxer may have picked another
            // when the header was written. Tick 1 of 1/60 s becomes tick 17 of 1/1000 s.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This takes over the packet's data and leaves the packet blank for the next round, so
            // nothing is unreferenced here.
            code = av_interleaved_write_frame(muxer, packet);
            if (code < 0) return fail("it cannot be written", code);
        }
        // EAGAIN means the encoder wants more input and EOF that it is fully flushed; both are the
        // normal way out of the loop.
        return code == AVERROR(EAGAIN) || code == AVERROR_EOF || fail("the encoder failed", code);
    }

    // Whole encoder frames from the queue; at the end, what is left as a short last frame.
    bool drainSound(bool atEnd) {
        // A frame size of 0 means the encoder takes any length, and 1024 is then used. With 2500
        // samples queued and a size of 1024, two frames go out and 452 samples wait for the next
        // call, or leave as the last frame at the end.
        const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
        while (av_audio_fifo_size(fifo) >= size || (atEnd && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(size, av_audio_fifo_size(fifo));
            // The encoder may still hold the previous frame's samples, so each round drops our
            // reference and gets a new buffer instead of writing over the old one.
            av_frame_unref(sound);
            sound->nb_samples = n;
            sound->format = audio->sample_fmt;
            sound->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
            if (av_frame_get_buffer(sound, 0) < 0) return fail("out of memory");
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n) != n)
                return fail("the sound queue failed");
            sound->pts = samplesOut;
            samplesOut += n;
            if (!send(audio, audioStream, sound)) return false;
        }
        return true;
    }

    // Converts to the encoder's rate and format and appends the result to the queue. Null samples
    // with 0 frames draw out what the resampler still holds back, which finish() needs for the end
    // of the sound.
    bool resample(const std::int16_t* samples, int frames) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(samples);
        // An upper bound that includes samples held from earlier calls; swr_convert() says below
        // how many were really made.
        const int room = swr_get_out_samples(resampler, frames);
        if (room < 0) return fail("the resampler failed", room);
        // Planar formats need one pointer per channel; interleaved ones use just the first.
        std::vector<std::uint8_t*> planes(static_cast<std::size_t>(audio->ch_layout.nb_channels));
        int lineSize = 0;
        std::uint8_t** out = planes.data();
        if (room == 0) return true;
        if (av_samples_alloc(out, &lineSize, audio->ch_layout.nb_channels, room, audio->sample_fmt,
                             0) < 0)
            return fail("out of memory");
        const int made = swr_convert(resampler, out, room, samples ? &in : nullptr, frames);
        bool ok = made >= 0 || fail("the resampler failed", made);
        if (ok && made > 0 &&
            av_audio_fifo_write(fifo, reinterpret_cast<void**>(out), made) != made)
            ok = fail("the sound queue failed");
        // All planes lie in one block that starts at the first pointer, so this single free
        // releases them all, after a failure too.
        av_freep(&out[0]);
        return ok;
    }
};

bool VideoFile::knowsKindOf(const std::string& path) { return kindOf(path) != nullptr; }

VideoFile::VideoFile(std::unique_ptr<State> state) : state(std::move(state)) {}

// Defaulted here and not in the header because unique_ptr can only delete State where its
// definition is known.
VideoFile::~VideoFile() = default;

std::unique_ptr<VideoFile> VideoFile::create(const std::string& path, const Format& format,
                                             std::string& error) {
    auto state = std::make_unique<State>();
    State& s = *state;
    s.kind = kindOf(path);
    s.format = format;
    s.path = path;
    // Returning from create() through this destroys the local State, which frees whatever was
    // opened and removes the temporary file if there is one.
    auto refuse = [&](const std::string& why, int code = 0) -> std::unique_ptr<VideoFile> {
        s.fail(why, code);
        error = s.problem;
        return nullptr;
    };
    if (!s.kind) return refuse("only .mp4 and .webm videos can be made");
    // Chroma has half the width and height of the picture in 4:2:0, so an odd size would leave
    // half a chroma sample at the edge.
    if (format.width < 16 || format.height < 16 || format.width % 2 || format.height % 2)
        return refuse("the video's size must be even and at least 16x16");
    if (format.channels < 1 || format.channels > 2 || format.sampleRate <= 0)
        return refuse("the sound must be mono or stereo");
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(s.kind->video);
    const AVCodec* audioCodec = avcodec_find_encoder_by_name(s.kind->audio);
    if (!videoCodec || !audioCodec)
        return refuse(std::string("this FFmpeg has no ") +
                      (videoCodec ? s.kind->audio : s.kind->video) + " encoder");

    // A name of our own beside the file, so the rename stays on one file system.
    const std::filesystem::path target(path);
    // Appended, not "." + name: GCC 12 misreads that as an overlapping copy in Release.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    // For out/clip.mp4 this gives out/.clip.mp4.XXXXXX, whose X's mkstemp() replaces in place. The
    // name no longer ends in .mp4, which is why the muxer is chosen by the kind's name below and
    // not guessed from the file.
    std::string pattern = (target.parent_path() / name).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return refuse(std::string("it cannot be made: ") + std::strerror(errno));
    // The finished file gets the permissions any new file would, not mkstemp's private ones.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the second call puts it back. With a mask of 022
    // the file gets 0666 & ~022 = 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // Only the name is needed from here on; avio_open() opens the file again by it.
    close(fd);
    s.temporary = pattern;

    // Failures come back as our own one-line reasons; the libraries' chatter stays quiet.
    av_log_set_level(AV_LOG_QUIET);
    // The file's name in the muxer too: moving the index up front reopens it by that name.
    int code =
        avformat_alloc_output_context2(&s.muxer, nullptr, s.kind->muxer, s.temporary.c_str());
    if (code < 0) return refuse("the container cannot be made", code);

    s.video = avcodec_alloc_context3(videoCodec);
    s.video->width = format.width;
    s.video->height = format.height;
    // One tick per picture, so a picture's number is its timestamp: at 60 per second, number 120
    // shows at 2 seconds.
    s.video->time_base = AVRational{1, format.framesPerSecond};
    s.video->framerate = AVRational{format.framesPerSecond, 1};
    s.video->pix_fmt = AV_PIX_FMT_YUV420P;  // what every player plays
    // At most two seconds between keyframes, which bounds how far a player must decode after a
    // seek.
    s.video->gop_size = 2 * format.framesPerSecond;
    s.video->thread_count = 0;  // as many as the machine has
    s.video->color_range = AVCOL_RANGE_MPEG;
    s.video->colorspace = AVCOL_SPC_BT709;
    s.video->color_primaries = AVCOL_PRI_BT709;
    s.video->color_trc = AVCOL_TRC_BT709;
    // Some containers keep the codec's headers once, in their own header, instead of in the
    // stream. The flag has to be set before the encoder opens.
    if (s.muxer->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* videoOptions = nullptr;
    if (std::strcmp(s.kind->video, "libx264") == 0) {
        // Fast enough to render faster than the game plays on two cores, and sharp.
        av_dict_set(&videoOptions, "preset", "veryfast", 0);
        av_dict_set(&videoOptions, "crf", "18", 0);
    } else {
        av_dict_set(&videoOptions, "deadline", "realtime", 0);
        av_dict_set(&videoOptions, "cpu-used", "8", 0);
        av_dict_set(&videoOptions, "row-mt", "1", 0);
        av_dict_set(&videoOptions, "crf", "24", 0);
        // For libvpx a bit rate of 0 together with crf means constant quality; with another rate,
        // crf would only be a limit.
        av_dict_set(&videoOptions, "b", "0", 0);
    }
    code = avcodec_open2(s.video, videoCodec, &videoOptions);
    // avcodec_open2() leaves the options it did not use in the dictionary, so it is freed whether
    // or not opening worked.
    av_dict_free(&videoOptions);
    if (code < 0)
        return refuse(std::string("the ") + s.kind->video + " encoder does not start", code);

    s.audio = avcodec_alloc_context3(audioCodec);
    s.audio->sample_rate = encoderRate(*audioCodec, format.sampleRate);
    s.audio->sample_fmt = encoderSampleFormat(*audioCodec);
    av_channel_layout_default(&s.audio->ch_layout, format.channels);
    // 128000 bits per second for mono, 192000 for stereo.
    s.audio->bit_rate = 64000 * format.channels + 64000;
    s.audio->time_base = AVRational{1, s.audio->sample_rate};
    if (s.muxer->oformat->flags & AVFMT_GLOBALHEADER) s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    code = avcodec_open2(s.audio, audioCodec, nullptr);
    if (code < 0)
        return refuse(std::string("the ") + s.kind->audio + " encoder does not start", code);

    s.videoStream = avformat_new_stream(s.muxer, nullptr);
    s.audioStream = avformat_new_stream(s.muxer, nullptr);
    if (!s.videoStream || !s.audioStream) return refuse("out of memory");
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
    // Only a wish: avformat_write_header() may replace it, so send() reads the stream's time base
    // afresh for each packet.
    s.videoStream->time_base = s.video->time_base;
    s.videoStream->avg_frame_rate = s.video->framerate;
    s.audioStream->time_base = s.audio->time_base;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, format.channels);
    code = swr_alloc_set_opts2(&s.resampler, &s.audio->ch_layout, s.audio->sample_fmt,
                               s.audio->sample_rate, &inLayout, AV_SAMPLE_FMT_S16,
                               format.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (code < 0 || swr_init(s.resampler) < 0) return refuse("the resampler does not start", code);
    // Just the starting size; the queue grows when more is written to it.
    s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, s.audio->ch_layout.nb_channels, 4096);
    s.picture = av_frame_alloc();
    s.sound = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.fifo || !s.picture || !s.sound || !s.packet) return refuse("out of memory");
    s.picture->format = s.video->pix_fmt;
    s.picture->width = format.width;
    s.picture->height = format.height;
    if (av_frame_get_buffer(s.picture, 0) < 0) return refuse("out of memory");

    code = avio_open(&s.muxer->pb, s.temporary.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return refuse("it cannot be written", code);
    AVDictionary* muxOptions = nullptr;
    // The index up front, so players and sites can start before the whole file is there.
    if (std::strcmp(s.kind->muxer, "mp4") == 0)
        av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    code = avformat_write_header(s.muxer, &muxOptions);
    av_dict_free(&muxOptions);
    if (code < 0) return refuse("it cannot be written", code);
    s.headerWritten = true;
    return std::unique_ptr<VideoFile>(new VideoFile(std::move(state)));
}

// A size of 0 or less returns false without recording a problem, so later pictures are still
// taken. A failed conversion or write is recorded and stops the video.
bool VideoFile::addPicture(const std::uint32_t* argb, int width, int height) {
    State& s = *state;
    if (!s.problem.empty() || s.finished || width <= 0 || height <= 0) return false;
    const int outW = s.format.width, outH = s.format.height;
    // Fitted inside, centred, on even pixels for the half-size chroma.
    const double scale = std::min(double(outW) / width, double(outH) / height);
    // An odd size is rounded up to even, then held to the video's own. A 320x200 picture in a
    // 1280x720 video has scale min(4, 3.6) = 3.6, becomes 1152x720 and starts at left 64, top 0.
    const int fitW = std::min(outW, (static_cast<int>(width * scale + 0.5) + 1) & ~1);
    const int fitH = std::min(outH, (static_cast<int>(height * scale + 0.5) + 1) & ~1);
    const int left = ((outW - fitW) / 2) & ~1, top = ((outH - fitH) / 2) & ~1;
    if (!s.scaler || s.scalerFrom[0] != width || s.scalerFrom[1] != height) {
        sws_freeContext(s.scaler);
        // On a little-endian machine a 0xAARRGGBB value lies in memory as B, G, R, A, hence BGRA.
        s.scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, fitW, fitH, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                                  nullptr, nullptr);
        if (!s.scaler) return s.fail("the picture cannot be converted");
        // The game's pixels are full-range RGB; the video is BT.709, as it is tagged.
        sws_setColorspaceDetails(s.scaler, sws_getCoefficients(SWS_CS_ITU709), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        s.scalerFrom[0] = width;
        s.scalerFrom[1] = height;
    }
    // The encoder may still hold the last picture's buffer; this gives us one of our own before we
    // draw over it.
    const int code = av_frame_make_writable(s.picture);
    if (code < 0) return s.fail("out of memory", code);
    AVFrame& p = *s.picture;
    if (fitW != outW || fitH != outH) {  // the bars: black
        // In limited-range video 16 is black and 128 is colourless chroma. The whole frame is
        // painted each time, as an earlier picture of another shape may have left pixels where the
        // bars are now.
        for (int y = 0; y < outH; ++y) std::memset(p.data[0] + y * p.linesize[0], 16, outW);
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < outH / 2; ++y)
                std::memset(p.data[plane] + y * p.linesize[plane], 128, outW / 2);
    }
    // The top left corner of the fitted picture in each plane. Chroma offsets are half the luma
    // ones, exact because left and top are even: left 64 becomes 32.
    std::uint8_t* planes[3] = {p.data[0] + top * p.linesize[0] + left,
                               p.data[1] + top / 2 * p.linesize[1] + left / 2,
                               p.data[2] + top / 2 * p.linesize[2] + left / 2};
    const auto* source = reinterpret_cast<const std::uint8_t*>(argb);
    const int sourceStride = width * 4;
    sws_scale(s.scaler, &source, &sourceStride, 0, height, planes, p.linesize);
    p.pts = s.pictures++;
    return s.send(s.video, s.videoStream, &p);
}

bool VideoFile::addSound(const std::int16_t* samples, int frames) {
    State& s = *state;
    if (!s.problem.empty() || s.finished) return false;
    if (frames <= 0) return true;
    // Only whole encoder frames leave the queue here; the rest waits for more sound or for
    // finish().
    return s.resample(samples, frames) && s.drainSound(false);
}

// Calling it again after success returns true at once; after a failure it gives the same first
// reason again.
bool VideoFile::finish(std::string& error) {
    State& s = *state;
    auto failed = [&] {
        error = s.problem;
        return false;
    };
    if (s.finished) return true;
    if (!s.problem.empty()) return failed();
    // The resampler's tail, the last short sound frame, then both encoders' queues.
    if (!s.resample(nullptr, 0) || !s.drainSound(true) ||
        !s.send(s.audio, s.audioStream, nullptr) || !s.send(s.video, s.videoStream, nullptr))
        return failed();
    // Comes after both encoders are flushed, since it writes out the packets still held for
    // interleaving and completes the index. It needs the file still open.
    int code = av_write_trailer(s.muxer);
    if (code < 0) return s.fail("it cannot be written", code), failed();
    // Closing before the rename lets a late write error show while the final name is still
    // untouched.
    code = avio_closep(&s.muxer->pb);
    if (code < 0) return s.fail("it cannot be written", code), failed();
    std::error_code renamed;
    std::filesystem::rename(s.temporary, s.path, renamed);
    if (renamed) return s.fail("it cannot be put in place: " + renamed.message()), failed();
    s.finished = true;
    return true;
}

std::string VideoFile::codecs() const { return state->kind->codecs; }

}  // namespace platform
