#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "AudioTestSupport.h"
#include "TempFolder.h"
#include "platform/audio/SoftSound.h"

namespace {

using platform::SoftSound;
using Bytes = std::string;

Bytes fixture(const std::string& format) {
    std::ifstream in(audioFixture("bands_48k_stereo." + format), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Bytes firstHalf(Bytes bytes) { return bytes.substr(0, bytes.size() / 2); }

// 4 KB of noise over the middle of the file.
Bytes garbageInTheMiddle(Bytes bytes) {
    std::mt19937 random(5);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4096; ++i)
        bytes[i] = static_cast<char>(random());
    return bytes;
}

void putLittle(Bytes& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The checksum an Ogg page carries (CRC-32, polynomial 0x04C11DB7, not reflected).
std::uint32_t oggCrc(const Bytes& bytes, std::size_t at, std::size_t length) {
    std::uint32_t crc = 0;
    for (std::size_t i = at; i < at + length; ++i) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The last page says the stream lasts a day, with a checksum that agrees.
Bytes oggLastPageLies(Bytes bytes) {
    const std::size_t page = bytes.rfind("OggS");
    const auto segments = static_cast<unsigned char>(bytes[page + 26]);
    std::size_t length = 27 + segments;
    for (int i = 0; i < segments; ++i) length += static_cast<unsigned char>(bytes[page + 27 + i]);
    putLittle(bytes, page + 6, std::uint64_t{48000} * 86400, 8);
    putLittle(bytes, page + 22, 0, 4);
    putLittle(bytes, page + 22, oggCrc(bytes, page, length), 4);
    return bytes;
}

// STREAMINFO (right after "fLaC" and its block header) counts twice the samples there are.
Bytes flacLengthLies(Bytes bytes) {
    const std::size_t info = 8;
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[info + i]));
    };
    std::uint64_t total =
        (byte(13) & 0x0F) << 32 | byte(14) << 24 | byte(15) << 16 | byte(16) << 8 | byte(17);
    total *= 2;
    bytes[info + 13] = static_cast<char>((byte(13) & 0xF0) | (total >> 32 & 0x0F));
    for (int i = 0; i < 4; ++i) bytes[info + 14 + i] = static_cast<char>(total >> (24 - 8 * i));
    return bytes;
}

// A canonical WAV header: "data" at 36, its length at 40, channels at 22.
Bytes wavLengthLies(Bytes bytes) {
    putLittle(bytes, 40, 4 * (bytes.size() - 44), 4);
    return bytes;
}
Bytes wavWithoutChannels(Bytes bytes) {
    putLittle(bytes, 22, 0, 2);
    return bytes;
}
Bytes wavRateLies(Bytes bytes) {
    putLittle(bytes, 24, 1, 4);
    return bytes;
}

struct Case {
    const char* format;
    const char* damage;
    std::function<Bytes(Bytes)> make;
    double minSeconds, maxSeconds;  // of audio kept; -1: refused
    const char* said;  // part of the one line said; "" nothing said; null: at most one line
};

void runCase(const Case& c) {
    SCOPED_TRACE(std::string(c.format) + ", " + c.damage);
    TempFolder folder;
    const std::string name = std::string(c.damage) + "." + c.format;
    folder.touch(name, c.make(fixture(c.format)));
    testing::internal::CaptureStderr();
    const int handle = SoftSound::load((folder.path() / name).string());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
    if (!said.empty()) {
        EXPECT_NE(said.find(name), std::string::npos) << said;
    }
    if (c.said && *c.said) {
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    } else if (c.said) {
        EXPECT_EQ(said, "");
    }
    if (c.minSeconds < 0) {
        EXPECT_EQ(handle, -1);
        return;
    }
    ASSERT_GE(handle, 0) << said;
    int rate = 0;
    std::int64_t frames = 0;
    SoftSound::getFormat(handle, &rate, nullptr, &frames);
    EXPECT_GE(frames, c.minSeconds * rate);
    EXPECT_LE(frames, c.maxSeconds * rate);
    SoftSound::release(handle);
}

}  // namespace

// The three-second track of every format, cut short, with noise over its middle, and with a
// header that lies: what decodes plays and one line says what was kept, or the file is
// refused with one line naming it and why.
TEST(DamagedFormats, EachPlaysWhatDecodesSayingSoOnceOrIsRefusedWithOneLine) {
    const Case cases[] = {
        {"wav", "truncated", firstHalf, 1.4, 1.5, "its end is missing, kept 1.5 s"},
        {"wav", "garbage", garbageInTheMiddle, 3.0, 3.0, ""},  // noise, but samples all the same
        {"wav", "lying length", wavLengthLies, 3.0, 3.0, "its end is missing, kept 3.0 s"},
        {"wav", "no channels", wavWithoutChannels, -1, -1, "WAV data cannot be read"},
        {"wav", "lying rate", wavRateLies, -1, -1, "sample rate of 1 Hz is not one audio uses"},
        {"flac", "truncated", firstHalf, 1.2, 1.5, "kept 1."},
        {"flac", "garbage", garbageInTheMiddle, 2.5, 2.95, "skipped 1 unreadable stretch"},
        {"flac", "lying length", flacLengthLies, 3.0, 3.0, "kept 3.0 s of the 6.0 s it announces"},
        // An Ogg page that is not whole is lost whole: up to half a second here.
        {"ogg", "truncated", firstHalf, 0.5, 1.5, "its end is missing"},
        {"ogg", "garbage", garbageInTheMiddle, 1.5, 2.95, "of the 3.0 s it announces"},
        {"ogg", "lying length", oggLastPageLies, 3.0, 3.0, "kept 3.0 s of the 86400.0 s"},
        {"opus", "truncated", firstHalf, 0.5, 1.5, "its end is missing"},
        {"opus", "garbage", garbageInTheMiddle, 1.5, 2.95, "of the 3.0 s it announces"},
        // The last page's position also trims the last packet: without it, 168 more frames.
        {"opus", "lying length", oggLastPageLies, 3.0, 3.01, "kept 3.0 s of the 86400.0 s"},
        // mp3 keeps its own handling: the decoder skips what it cannot read.
        {"mp3", "truncated", firstHalf, 1.3, 1.6, nullptr},
        {"mp3", "garbage", garbageInTheMiddle, 2.0, 3.0, nullptr},
    };
    for (const Case& c : cases) runCase(c);
}
