/*
 * Checks what SoftSound makes of audio files and raw samples: format, length, pitch, memory use
 * and the single line printed for a refused or damaged file. Most file tests go through a small
 * helper that loads a path and collects the handle with its format, then compare these with a
 * table or with a lossless reference. Pitch is judged by the loudest FFT bin, and damaged or
 * unusual files are built in a temporary folder. Handles live in SoftSound's shared state, so the
 * tests release the tracks they load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <vector>

#include "AudioTestSupport.h"
#include "TempFolder.h"
#include "platform/audio/DecodedTrack.h"
#include "platform/audio/SoftSound.h"

namespace {

using platform::SoftSound;

// The defaults describe a track that could not be loaded: handle -1 and no frames.
struct Decoded {
    int handle = -1;
    int rate = 0;
    int channels = 0;
    std::int64_t frames = 0;
};

// The result of getFormat is not looked at here, so callers check the handle or the values
// themselves. The caller also has to release the handle.
Decoded load(const std::string& path) {
    Decoded d;
    d.handle = SoftSound::load(path);
    SoftSound::getFormat(d.handle, &d.rate, &d.channels, &d.frames);
    return d;
}

// The FFT bin of the loudest frequency, one second into the track (or from its start).
int peakBin(const Decoded& d) {
    std::vector<float> spectrum(16384);
    // The window starts half a second in, or earlier if it would run past the end. With 66150
    // frames at 44.1 kHz it starts at 22050; with 33075 frames it starts at 33075 - 16384 = 16691.
    // The track needs at least 16384 frames, or the start would be negative.
    std::int64_t first = std::min<std::int64_t>(d.rate / 2, d.frames - 16384);
    EXPECT_EQ(SoftSound::spectrum(d.handle, -1, first, 16384, spectrum.data(), 16384), 0);
    // Two neighbouring values belong to one FFT bin, so index 326 or 327 gives bin 163.
    return peakIndex(spectrum) / 2;
}

std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the function returns and can be loaded at once.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One file and what decoding it has to give. The length may exceed rate times seconds by up to
// extraFrames, but may not fall short of it.
struct GoodTrack {
    const char* file;
    int rate;
    int channels;
    double seconds;
    int extraFrames;  // encoder delay and padding a decoder can not trim without a LAME header
};

const GoodTrack kGoodTracks[] = {
    {"tone_44k_stereo_cbr_id3v1.mp3", 44100, 2, 1.5, 0},
    {"tone_48k_stereo_vbr_xing.mp3", 48000, 2, 1.5, 0},
    {"tone_22k_mono_cbr_id3v2.mp3", 22050, 1, 1.5, 2304},  // 32 kbit/s frames: too small for it
    {"tone_44k_mono_vbr_cover.mp3", 44100, 1, 1.5, 0},
    {"tone_44k_stereo_no_header.mp3", 44100, 2, 1.5, 2304},
    // The second half is a 22.05 kHz stream: it is converted, so it lasts its own second.
    {"rate_change_44k_then_22k.mp3", 44100, 1, 2.0, 6912},
    {"riff_wrapped_mp3.mp3", 44100, 2, 1.5, 2304},  // MPEG audio in a WAV wrapper is audio
    // Played by what they hold, not by their names.
    {"wav_named_mp3.mp3", 8000, 1, 0.5, 0},
    {"vorbis_named_mp3.mp3", 8000, 1, 0.5, 0},
};

TEST(SoftSoundDecode, EveryKindOfTrackKeepsItsRateChannelsLengthAndPitch) {
    for (const GoodTrack& track : kGoodTracks) {
        SCOPED_TRACE(track.file);
        Decoded d = load(audioFixture(track.file));
        ASSERT_GE(d.handle, 0);
        EXPECT_EQ(d.rate, track.rate);
        EXPECT_EQ(d.channels, track.channels);
        // For 1.5 s at 22050 Hz this is 33075 frames, and with 2304 extra frames up to 35379 pass.
        const std::int64_t expected = std::llround(track.rate * track.seconds);
        EXPECT_GE(d.frames, expected);
        EXPECT_LE(d.frames, expected + track.extraFrames);
        // 440 Hz lands in the bin nearest to it.
        if (d.frames >= 16384) {
            // At 44.1 kHz the expected value is 440 * 16384 / 44100 = 163.5, so bins 163 and 164
            // pass. The half-second files at 8 kHz have about 4000 frames, too few for the window,
            // and skip this check.
            EXPECT_NEAR(peakBin(d), 440.0 * 16384 / d.rate, 1.0);
        }
        // The samples are kept once, in 16 bits, with little slack.
        const std::int64_t decodedBytes = d.frames * d.channels * 2;
        EXPECT_GE(SoftSound::memoryBytes(d.handle), decodedBytes);
        // For 66150 stereo frames the samples take 264600 bytes, and up to 297675 are accepted. A
        // second copy, or samples kept as 32-bit values, would go well past that.
        EXPECT_LE(SoftSound::memoryBytes(d.handle), decodedBytes + decodedBytes / 8);
        EXPECT_EQ(SoftSound::release(d.handle), 0);
    }
}

// The reason is a part of the message, not the whole line.
struct BadTrack {
    const char* file;
    const char* reason;
};

TEST(SoftSoundDecode, FilesWithoutATrackAreRefusedWithOneLineNamingFileAndReason) {
    const BadTrack kBadTracks[] = {
        {"bad_empty.mp3", "empty"},
        {"bad_random_bytes.mp3", "no MP3, FLAC, Ogg Vorbis, Opus or WAV audio found"},
        {"bad_png_renamed.mp3", "it is a PNG picture, not MP3, FLAC, Ogg Vorbis, Opus or WAV"},
        {"bad_id3_only.mp3", "no MP3, FLAC, Ogg Vorbis, Opus or WAV audio found"},
        {"bad_too_short.mp3", "only 101 samples"},
        {"bad_ogg_flac.oga", "FLAC inside Ogg, which cannot be read"},
        {"missing.mp3", "No such file"},
    };
    for (const BadTrack& bad : kBadTracks) {
        SCOPED_TRACE(bad.file);
        const std::string path = audioFixture(bad.file);
        testing::internal::CaptureStderr();
        int handle = SoftSound::load(path);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle, -1);
        // Exactly one newline: silence fails here as well as a second message.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(bad.reason), std::string::npos) << said;
    }
}

TEST(SoftSoundDecode, EveryFormatHoldsTheSameTrack) {
    struct Format {
        const char* file;
        bool lossless;
    };
    // The WAV stores its samples uncompressed, so it serves as the reference for the other
    // formats. It stays loaded until the loop is done.
    const Decoded wav = load(audioFixture("bands_48k_stereo.wav"));
    ASSERT_GE(wav.handle, 0);
    ASSERT_EQ(wav.frames, 144000);
    const auto reference = SoftSound::track(wav.handle);
    for (Format f :
         {Format{"bands_48k_stereo.flac", true}, Format{"bands_48k_stereo.ogg", false},
          Format{"bands_48k_stereo.opus", false}, Format{"bands_48k_stereo.mp3", false}}) {
        SCOPED_TRACE(f.file);
        testing::internal::CaptureStderr();
        const Decoded d = load(audioFixture(f.file));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a whole file is loaded quietly";
        ASSERT_GE(d.handle, 0);
        EXPECT_EQ(d.rate, 48000);
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.frames, 144000) << "the encoders' delay and padding are trimmed";
        const auto track = SoftSound::track(d.handle);
        if (f.lossless) {
            EXPECT_TRUE(track->samples == reference->samples);
        } else {
            // Lossy encoders drop the 20 kHz tone (a fifth of the signal); the rest stays,
            // in step and at its level: about 7 dB.
            double signal = 0, error = 0;
            for (std::size_t i = 0; i < reference->samples.size(); ++i) {
                const double want = reference->samples[i], got = track->samples[i];
                signal += want * want;
                error += (got - want) * (got - want);
            }
            // This is the signal-to-error ratio in decibels. With a fifth of the energy missing
            // the ratio is 5, or 7.0 dB; the limit of 6 dB lets the error reach about a quarter of
            // the signal's energy. A shift in time or a wrong level adds error and lowers the
            // result.
            EXPECT_GT(10 * std::log10(signal / error), 6.0);
        }
        SoftSound::release(d.handle);
    }
    SoftSound::release(wav.handle);
}

TEST(SoftSoundDecode, MoreThanTwoChannelsAreMixedDownToStereo) {
    // A 4-channel WAV: front left, front right, and two more that go half into each side.
    constexpr int kFrames = 4800;
    std::vector<char> wav = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                             'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // Appends the low bytes of a value, lowest first, as WAV stores its numbers: put(4, 2) adds
    // the bytes 4 and 0.
    auto put = [&wav](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>(value >> (8 * i)));
    };
    // The fields of the format chunk in their fixed order: chunk size, PCM, channels, sample rate,
    // bytes per second, bytes per frame and bits per sample. A frame is 4 channels of 2 bytes,
    // hence the 8 here and in the length of the data.
    put(16, 4), put(1, 2), put(4, 2), put(48000, 4), put(48000 * 8, 4), put(8, 2), put(16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put(kFrames * 8, 4);
    // The two extra channels add 2000 / 2 + 1000 / 2 = 1500 to each side, and the divisor is 1 + 2
    // / 2 = 2. The left side becomes 4750 and the right side -1250.
    const std::int16_t channels[4] = {8000, -4000, 2000, 1000};
    for (int i = 0; i < kFrames; ++i)
        for (std::int16_t value : channels) put(static_cast<std::uint16_t>(value), 2);
    TempFolder folder;
    writeBytes(folder.path() / "quad.wav", wav);

    const Decoded d = load((folder.path() / "quad.wav").string());
    ASSERT_GE(d.handle, 0);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.frames, kFrames);
    const auto track = SoftSound::track(d.handle);
    // (front + half of each other channel) / (1 + half as many others), so nothing clips.
    EXPECT_EQ(track->samples[0], (8000 + 1500) / 2);
    EXPECT_EQ(track->samples[1], (-4000 + 1500) / 2);
    SoftSound::release(d.handle);
}

TEST(SoftSoundDecode, FlacAfterAnId3TagPlays) {
    // Some taggers put an ID3v2 tag (here with a footer) before the FLAC stream.
    const std::vector<char> flac = readBytes(audioFixture("bands_48k_stereo.flac"));
    // The last four bytes are the tag's size with 7 bits in each, so 0, 0, 1, 0 means 128. The
    // flag 0x10 announces the footer.
    std::vector<char> tagged = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 1, 0};  // 128-byte body
    // The size in the header counts neither the header nor the footer, 10 bytes each, so the FLAC
    // stream starts at byte 148. A reader that ignored the footer flag would look for it at 138.
    tagged.resize(10 + 128 + 10, 0);
    tagged.insert(tagged.end(), flac.begin(), flac.end());
    TempFolder folder;
    writeBytes(folder.path() / "tagged.flac", tagged);
    const Decoded d = load((folder.path() / "tagged.flac").string());
    EXPECT_EQ(d.frames, 144000);
    SoftSound::release(d.handle);
}

TEST(SoftSoundDecode, DamagedOrTruncatedTrackKeepsWhatDecodes) {
    const std::vector<char> whole = readBytes(audioFixture("tone_44k_stereo_cbr_id3v1.mp3"));
    // Makes sure the file is long enough for the cuts below: the 600 bytes of noise start at a
    // third, past byte 4000, and end well before the file does.
    ASSERT_GT(whole.size(), 12000u);
    TempFolder folder;

    std::vector<char> firstHalf(whole.begin(), whole.begin() + whole.size() / 2);
    writeBytes(folder.path() / "truncated.mp3", firstHalf);
    std::vector<char> damaged = whole;
    // A fixed seed gives the same noise in every run, so the limits below are tested against the
    // same damage.
    std::mt19937 random(3);
    for (size_t i = whole.size() / 3; i < whole.size() / 3 + 600; ++i)
        damaged[i] = static_cast<char>(random());
    writeBytes(folder.path() / "damaged.mp3", damaged);

    const std::int64_t full = 66150;  // 1.5 s at 44.1 kHz
    struct Case {
        const char* file;
        double minShare, maxShare;
    };
    // The shares allow 26460 to 39690 frames for the half file and 59535 to 69457 for the damaged
    // one. Even the lowest of these leaves enough frames for the FFT window of peakBin.
    for (Case c : {Case{"truncated.mp3", 0.4, 0.6}, Case{"damaged.mp3", 0.9, 1.05}}) {
        SCOPED_TRACE(c.file);
        Decoded d = load((folder.path() / c.file).string());
        ASSERT_GE(d.handle, 0);
        EXPECT_GE(d.frames, full * c.minShare);
        EXPECT_LE(d.frames, full * c.maxShare);
        EXPECT_NEAR(peakBin(d), 440.0 * 16384 / 44100, 1.0);
        SoftSound::release(d.handle);
    }
}

TEST(SoftSoundDecode, DecodingGoesOnPastAStretchOfGarbageAndSaysSoOnce) {
    // 20 s of 440 Hz at 22.05 kHz with 4 KB of random bytes in the middle.
    const std::string path = audioFixture("damaged_middle.mp3");
    testing::internal::CaptureStderr();
    Decoded d = load(path);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_GE(d.handle, 0) << said;
    // At most one of the twenty seconds may be lost: 418950 frames are the least accepted.
    EXPECT_GE(d.frames, 22050 * 19);
    EXPECT_LE(d.frames, 22050 * 20 + 2304);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    // The length in the message has to agree with the frames: anything from "kept 19.0 s" to "kept
    // 20.9 s" matches.
    EXPECT_TRUE(std::regex_search(said, std::regex(R"(kept (19|20)\.\d s)"))) << said;
    SoftSound::release(d.handle);

    testing::internal::CaptureStderr();
    Decoded clean = load(audioFixture("tone_44k_stereo_cbr_id3v1.mp3"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "an undamaged track is loaded quietly";
    SoftSound::release(clean.handle);
}

TEST(SoftSoundDecode, NamesAreBytesWhateverTheirEncoding) {
    TempFolder folder;
    // A hex escape runs on for as long as hex digits follow. The space and the dot end these two,
    // so no letter of the name is drawn into them.
    const auto path = folder.path() / "\xff\xfe Ton\xe9.mp3";  // not UTF-8
    writeBytes(path, readBytes(audioFixture("tone_22k_mono_cbr_id3v2.mp3")));
    Decoded d = load(path.string());
    EXPECT_GE(d.handle, 0);
    EXPECT_EQ(d.rate, 22050);
    SoftSound::release(d.handle);
}

TEST(SoftSoundHandles, ReleasedHandlesAreDeadAndNeverReused) {
    int first = SoftSound::createFromSamples(44100, 1, steadySine(44100, 1000, {440}));
    ASSERT_GE(first, 0);
    EXPECT_EQ(SoftSound::release(first), 0);
    EXPECT_EQ(SoftSound::release(first), -1);
    EXPECT_EQ(SoftSound::getFormat(first, nullptr, nullptr, nullptr), -1);
    // The same samples again, right after the release: if numbers were given out anew, the old
    // handle would now reach this track.
    int second = SoftSound::createFromSamples(44100, 1, steadySine(44100, 1000, {440}));
    EXPECT_NE(second, first);
    SoftSound::release(second);
}

TEST(SoftSoundHandles, SamplesThatAreNotATrackAreRefused) {
    struct Case {
        int rate, channels;
        size_t samples;
    };
    // In order: no rate, no channels, three channels (999 divides by 3, so the count is not at
    // fault), an odd count for stereo, and twice too few frames. The minimum counts frames, not
    // samples: 510 stereo samples are 255 frames, as short as 255 mono samples.
    for (Case c : {Case{0, 1, 1000}, Case{44100, 0, 1000}, Case{44100, 3, 999},
                   Case{44100, 2, 1001}, Case{44100, 1, 255}, Case{44100, 2, 510}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.samples);
        EXPECT_EQ(
            SoftSound::createFromSamples(c.rate, c.channels, std::vector<std::int16_t>(c.samples)),
            -1);
    }
}

}  // namespace
