/*
 * Decodes a whole video file into memory with FFmpeg. read() opens the file, picks its first video
 * and first audio stream and hands each packet to the matching decoder. Decoding::receive() then
 * passes every frame that comes out to keepPicture() or keepSound(), which add to one
 * VideoFileContents. All pictures are counted but only the wanted ones are converted and kept,
 * while the sound is kept in full. At the end both decoders are drained.
 */
#include "platform/video/movie/VideoFileReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// Owns the FFmpeg objects of one read, so that read() can return early at any point.
struct Decoding {
    AVFormatContext* input = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* mixer = nullptr;
    int videoIndex = -1, audioIndex = -1;

    ~Decoding() {
        sws_freeContext(scaler);
        swr_free(&mixer);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&input);
    }

    // Null when no decoder exists for the stream or it does not start; avcodec_free_context() also
    // resets the pointer that is returned.
    AVCodecContext* open(int index) {
        const AVCodecParameters* parameters = input->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) return nullptr;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (avcodec_parameters_to_context(context, parameters) < 0 ||
            avcodec_open2(context, codec, nullptr) < 0)
            avcodec_free_context(&context);
        return context;
    }

    void keepPicture(VideoFileContents& out, const std::set<int>& wanted) {
        // Each decoded picture takes a number, wanted or not, so the numbers match positions in
        // the video. A wanted number past the end simply has no entry in the result.
        const int number = out.frames++;
        if (!wanted.count(number)) return;
        if (!scaler) {
            // Made for the first wanted picture and then reused. It changes only the pixel format,
            // from limited-range BT.709 to full-range RGB, the reverse of what VideoFile does.
            scaler = sws_getContext(
                frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                frame->width, frame->height, AV_PIX_FMT_BGRA,
                SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
            sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_ITU709), 0,
                                     sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16);
        }
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(frame->width) * frame->height);
        std::uint8_t* rows[1] = {reinterpret_cast<std::uint8_t*>(argb.data())};
        const int stride[1] = {frame->width * 4};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rows, stride);
        out.pictures.emplace_back(number, std::move(argb));
    }

    void keepSound(VideoFileContents& out) {
        if (!mixer) {
            AVChannelLayout mono;
            av_channel_layout_default(&mono, 1);
            // Input and output have the same rate, so this only mixes the channels to one and
            // turns the samples into floats.
            swr_alloc_set_opts2(&mixer, &mono, AV_SAMPLE_FMT_FLT, frame->sample_rate,
                                &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                frame->sample_rate, 0, nullptr);
            swr_init(mixer);
            out.sampleRate = frame->sample_rate;
        }
        const std::size_t at = out.sound.size();
        // Makes room for the frame plus 64 spare samples, then cuts back to what was made. With
        // 1000 samples held and a frame of 1024, the vector grows to 2088 and ends at 2024.
        out.sound.resize(at + static_cast<std::size_t>(frame->nb_samples) + 64);
        auto* target = reinterpret_cast<std::uint8_t*>(out.sound.data() + at);
        const int made =
            swr_convert(mixer, &target, frame->nb_samples + 64,
                        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        // An error counts as no samples, which puts the vector back to its former length.
        out.sound.resize(at + static_cast<std::size_t>(std::max(made, 0)));
    }

    // Everything the decoder has ready; a null packet drains it.
    void receive(AVCodecContext* decoder, const AVPacket* from, VideoFileContents& out,
                 const std::set<int>& wanted) {
        if (avcodec_send_packet(decoder, from) < 0) return;
        // One packet may give no frame or several, so the decoder is emptied before the next
        // packet is sent.
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            if (decoder == video)
                keepPicture(out, wanted);
            else
                keepSound(out);
            av_frame_unref(frame);
        }
    }
};

}  // namespace

std::optional<VideoFileContents> VideoFileReader::read(const std::string& path,
                                                       const std::set<int>& picturesWanted,
                                                       std::string& error) {
    Decoding d;
    VideoFileContents out;
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_open_input(&d.input, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.input, nullptr) < 0) {
        error = "it does not open as a video";
        return std::nullopt;
    }
    // Every stream is counted, but only the first of each type is decoded.
    for (unsigned i = 0; i < d.input->nb_streams; ++i) {
        const AVCodecParameters* parameters = d.input->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && ++out.videoStreams == 1)
            d.videoIndex = static_cast<int>(i);
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && ++out.audioStreams == 1)
            d.audioIndex = static_cast<int>(i);
    }
    if (d.videoIndex < 0 || !(d.video = d.open(d.videoIndex))) {
        error = "it has no video stream that decodes";
        return std::nullopt;
    }
    // Sound that does not decode is no error: audio stays null, its packets are skipped and the
    // result has no samples.
    if (d.audioIndex >= 0) d.audio = d.open(d.audioIndex);
    out.width = d.video->width;
    out.height = d.video->height;
    out.framesPerSecond = av_q2d(d.input->streams[d.videoIndex]->avg_frame_rate);
    // The duration is in millionths of a second: 2500000 gives 2.5. An unknown one is negative and
    // becomes 0.
    out.seconds = d.input->duration > 0 ? double(d.input->duration) / AV_TIME_BASE : 0.0;
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    while (av_read_frame(d.input, d.packet) >= 0) {
        if (d.packet->stream_index == d.videoIndex)
            d.receive(d.video, d.packet, out, picturesWanted);
        else if (d.audio && d.packet->stream_index == d.audioIndex)
            d.receive(d.audio, d.packet, out, picturesWanted);
        av_packet_unref(d.packet);
    }
    // Decoders hold frames back to put them in display order; without this the last pictures would
    // be missing from the count.
    d.receive(d.video, nullptr, out, picturesWanted);
    if (d.audio) d.receive(d.audio, nullptr, out, picturesWanted);
    return out;
}

}  // namespace platform
