/*
 * Round-trip tests for recorded games, at three levels. Lists of frames are packed by
 * ReplayFrameWriter and read again by ReplayFrameReader, then compared by the helpers below. Whole
 * Replay objects go through encode and decode, and the fields are compared one at a time. The
 * encoded bytes, or the fields before encoding, are then spoiled in many ways, and decode has to
 * refuse each result with a matching reason. The last test covers the rule for track names that
 * decode also applies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ReplayTestSupport.h"
#include "app/replay/Replay.h"
#include "app/replay/ReplayFrameReader.h"
#include "app/replay/ReplayFrameWriter.h"

namespace {

// Reads until next returns false, which alone doesn't tell a proper end from unreadable data, so
// isDamaged is asked afterwards. A damaged string fails the calling test but still returns the
// frames read up to there.
std::vector<ReplayFrame> unpacked(const std::string& packed) {
    std::vector<ReplayFrame> frames;
    ReplayFrameReader reader(packed);
    ReplayFrame frame;
    while (reader.next(frame)) frames.push_back(frame);
    EXPECT_FALSE(reader.isDamaged());
    return frames;
}

// Compares what a frame means rather than its raw bytes: a key is only down or up, so 1 and 0x80
// count as equal. The size check comes first because the loop indexes b by the length of a.
bool sameFrames(const std::vector<ReplayFrame>& a, const std::vector<ReplayFrame>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::array<std::uint8_t, 256> keysA{}, keysB{};
        for (std::size_t k = 0; k < 256; ++k) {
            keysA[k] = a[i].keys[k] != 0;
            keysB[k] = b[i].keys[k] != 0;
        }
        if (keysA != keysB || a[i].padBits != b[i].padBits || a[i].position != b[i].position)
            return false;
    }
    return true;
}

// `count` frames, each made by `make` from its index.
std::vector<ReplayFrame> framesOf(int count, const std::function<void(int, ReplayFrame&)>& make) {
    // The frames start value-initialized and independent of each other, so `make` sets only what
    // differs from an idle frame. A key it sets in one frame is up again in the next unless it is
    // set there too.
    std::vector<ReplayFrame> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) make(i, frames[static_cast<std::size_t>(i)]);
    return frames;
}

}  // namespace

TEST(ReplayFrames, EveryKindOfFrameComesBackAsItWent) {
    // The fixed seed gives the same keys and pad bits on every run, so a failure can be repeated.
    std::mt19937 chance(5);
    const struct {
        const char* name;
        std::vector<ReplayFrame> frames;
    } cases[] = {
        {"idle, no analysis", framesOf(100, [](int, ReplayFrame&) {})},
        {"steady steps", framesOf(100, [](int i, ReplayFrame& f) { f.position = 735 * i; })},
        {"device chunks",
         framesOf(100, [](int i, ReplayFrame& f) { f.position = (i * 735 / 1024) * 1024; })},
        {"analysis on and off", framesOf(100,
                                         [](int i, ReplayFrame& f) {
                                             // Four frames with a position, then three left at the
                                             // default: 0 to 3 are set, 4 to 6 are not, 7 is set
                                             // again.
                                             if (i % 7 < 4) f.position = 100 * i;
                                         })},
        {"a failed position, a loop back, the extremes",
         framesOf(6,
                  [](int i, ReplayFrame& f) {
                      // The step from INT64_MAX to INT64_MIN is too large for a signed 64-bit
                      // difference, so this case also covers positions whose change overflows.
                      const std::int64_t at[] = {-1, 5000, 0, INT64_MAX, INT64_MIN, 12};
                      f.position = at[i];
                  })},
        {"keys and pad bits", framesOf(300,
                                       [&chance](int i, ReplayFrame& f) {
                                           if (i % 3 == 0) f.keys[chance() % 256] = 1;
                                           // Keys 0 and 255 are the two ends of the key array,
                                           // where an index that is off by one would show.
                                           if (i % 5 == 0) f.keys[255] = f.keys[0] = 1;
                                           f.padBits = static_cast<int>(
                                               chance() % 4 == 0 ? chance() & 0xFFFF : 0);
                                           if (i % 2) f.position = 10 * i;
                                       })},
        {"every key down at once", framesOf(3,
                                            [](int i, ReplayFrame& f) {
                                                // Only the middle frame has keys down, so all 256
                                                // change on the way in and again on the way out.
                                                if (i == 1) f.keys.fill(1);
                                            })},
    };
    for (const auto& c : cases) {
        // The writer sees each frame as the devices gave it: keys carry on until changed.
        std::vector<ReplayFrame> frames = c.frames;
        // A new writer for each case, so no keys or position from the case before can affect its
        // first frame.
        ReplayFrameWriter writer;
        for (const ReplayFrame& frame : frames) writer.add(frame);
        EXPECT_EQ(writer.count(), static_cast<int>(frames.size())) << c.name;
        EXPECT_TRUE(sameFrames(unpacked(writer.finish()), frames)) << c.name;
    }
}

TEST(ReplayFrames, ATenMinuteGameStaysWellUnderAMegabyte) {
    // 36000 frames of a busy fight: Z held, an arrow key changing every few frames, the pad
    // in use, and the position from an audio device that moves in 1024-sample chunks.
    std::mt19937 chance(1);
    ReplayFrameWriter writer;
    ReplayFrame frame;
    frame.keys[0x2C] = 1;
    const int arrows[] = {0xCB, 0xCD, 0xC8, 0xD0};
    for (int i = 0; i < 36000; ++i) {
        if (chance() % 6 == 0) {
            // All four are released before one is pressed, so at most one arrow is down. The draw
            // may pick the same arrow again, which leaves the frame unchanged.
            for (int arrow : arrows) frame.keys[arrow] = 0;
            frame.keys[arrows[chance() % 4]] = 1;
        }
        // Toggles one of 16 pad bits, which then stays as it is until it is drawn again, since
        // `frame` is carried from one round to the next.
        if (chance() % 30 == 0) frame.padBits ^= 1 << (chance() % 16);
        // The division rounds down to whole chunks: frames 0 to 4 give 0, 0, 1024, 2048, 2048. The
        // position therefore either repeats or moves on by one chunk.
        frame.position = (static_cast<std::int64_t>(i) * 735 / 1024) * 1024;
        writer.add(frame);
    }
    const std::size_t bytes = writer.finish().size();
    std::printf("36000 busy frames pack into %zu bytes\n", bytes);
    // The limit is 262144 bytes, a little over 7 bytes a frame.
    EXPECT_LT(bytes, 256u * 1024);
    // And a frame with nothing new costs a byte for up to sixteen of them.
    ReplayFrameWriter idle;
    for (int i = 0; i < 1600; ++i) idle.add(ReplayFrame());
    // 1600 idle frames at sixteen to a byte make exactly 100 bytes.
    EXPECT_EQ(idle.finish().size(), 100u);
}

TEST(ReplayFile, AGameComesBackWhole) {
    Replay replay = replayOf(framesOf(50, [](int i, ReplayFrame& f) {
        f.keys[0x2C] = i > 3;
        f.position = 735 * i;
    }));
    // The values are frame, stage and hash. The last check sits on frame 50, the final one,
    // because decode refuses a replay whose last frame has no check.
    replay.checks = {{20, 1, 42}, {50, 2, 43}};
    std::string reason;
    const auto back = Replay::decode(replay.encode(), reason);
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(back->gameVersion, replay.gameVersion);
    EXPECT_EQ(back->trackName, replay.trackName);
    EXPECT_EQ(back->audioHash, replay.audioHash);
    EXPECT_EQ(back->seed, replay.seed);
    EXPECT_EQ(back->start.keyPressing, replay.start.keyPressing);
    EXPECT_EQ(back->start.keyReleasing, replay.start.keyReleasing);
    EXPECT_EQ(back->start.padCounts, replay.start.padCounts);
    EXPECT_EQ(back->start.spectrum, replay.start.spectrum);
    EXPECT_EQ(back->start.previousSpectrum, replay.start.previousSpectrum);
    EXPECT_EQ(back->start.riseCount, replay.start.riseCount);
    EXPECT_EQ(back->frameCount, 50);
    EXPECT_TRUE(sameFrames(unpacked(back->frames), unpacked(replay.frames)));
    // Stops the test here if the count is wrong, since the lines below index the second check.
    ASSERT_EQ(back->checks.size(), 2u);
    EXPECT_EQ(back->checks[1].frame, 50);
    EXPECT_EQ(back->checks[1].stage, 2);
    EXPECT_EQ(back->checks[1].hash, 43u);
}

TEST(ReplayFile, DamagedTruncatedAndForeignFilesAreRefusedWithTheirReason) {
    const Replay replay = replayOf(framesOf(40, [](int i, ReplayFrame& f) {
        f.keys[0x2C] = 1;
        f.position = 735 * i;
    }));
    const std::string good = replay.encode();
    const std::vector<std::size_t> sections = sectionOffsets(good);
    // Works on a fresh copy each time, so a file has just one changed bit. Flipping 0x10 turns
    // format 1 into 17, the number that case expects. The file isn't resealed, so decode has to
    // report the format ahead of the checksum mismatch.
    auto flipped = [&good](std::size_t at) {
        std::string file = good;
        file[at] = static_cast<char>(file[at] ^ 0x10);
        return file;
    };
    auto cut = [&good](std::size_t size) { return good.substr(0, size); };
    Replay otherVersion = replay;
    Replay pathAsTrack = replay;
    pathAsTrack.trackName = "../../home/me/.ssh/id_rsa";
    Replay missingFrames = replay;
    // The packed data still holds 40 frames. The count is changed before encoding, so the refusal
    // has to come from reading the frames and not from the checksum.
    missingFrames.frameCount = 41;
    Replay unchecked = replay;
    unchecked.checks.front().frame = 39;
    Replay overChecked = replay;  // a check in every frame: more than any game makes
    overChecked.checks.clear();
    // Frames count from 1, so the last check falls on frame 40 as required and only the number of
    // checks is left to refuse.
    for (int frame = 1; frame <= 40; ++frame) overChecked.checks.push_back({frame, 1, 0});
    Replay endless = replay;
    // One past the limit, the smallest count that must be refused.
    endless.frameCount = Replay::kMaxFrames + 1;
    std::string version2 = good;
    version2[16] = 2;

    // Completes the text after the number of bytes present. Cuts at 9 and 24 bytes expect no
    // total, while from 36 bytes on the message can also say how long the file should be.
    const std::string total = " of " + std::to_string(good.size()) + " bytes)";
    const struct {
        std::string name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "it is empty"},
        {"an mp3", "ID3\x03 tags, then frames", "it is not a Kestrava replay"},
        {"a text file", "Kestrava records\n", "it is not a Kestrava replay"},
        {"cut in the magic", cut(9), "it is cut short (9 bytes)"},
        {"cut in the length", cut(24), "it is cut short (24 bytes)"},
        {"cut before the header", cut(sections[0]), "it is cut short (36" + total},
        {"cut in the header", cut(sections[0] + 3), "it is cut short (39" + total},
        {"cut before the start", cut(sections[1]), "it is cut short"},
        {"cut before the frames", cut(sections[2]), "it is cut short"},
        {"cut before the checks", cut(sections[3]), "it is cut short"},
        {"cut by a byte", cut(good.size() - 1), "it is cut short"},
        {"another format version", resealed(version2),
         "it is in replay format 2 (recorded by Kestrava 0.1.0); this game plays format 1"},
        {"a bit flipped in the magic", flipped(3), "it is not a Kestrava replay"},
        {"a bit flipped in the version", flipped(16), "it is in replay format 17"},
        {"a bit flipped in the checksum", flipped(30), "its checksum does not match"},
        {"a bit flipped in the header", flipped(sections[0] + 5), "its checksum does not match"},
        {"a bit flipped in the start", flipped(sections[1] + 2), "its checksum does not match"},
        {"a bit flipped in the frames", flipped(sections[2] + 2), "its checksum does not match"},
        {"a bit flipped in the checks", flipped(sections[3] + 3), "its checksum does not match"},
        {"bytes after its end", good + "xyz", "it is damaged (3 bytes too many)"},
        {"a path for a track", pathAsTrack.encode(), "its track name is not a file name"},
        {"fewer frames than it says", missingFrames.encode(), "its frames cannot be read"},
        {"a last frame without a check", unchecked.encode(), "its checks cannot be read"},
        {"more checks than a game makes", overChecked.encode(), "its checks cannot be read"},
        {"more than ten days of frames", endless.encode(), "its header cannot be read"},
        {"sections that overrun", resealed(good.substr(0, sections[3]) + "\x7f"),
         "its sections do not fit"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(Replay::decode(c.bytes, reason)) << c.name;
        // Looks for the expected text anywhere in the reason, so a case may give only the part
        // that matters to it.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
    std::string reason;
    // The undamaged file must still decode, which shows that the refusals above come from the
    // changes made to it.
    EXPECT_TRUE(Replay::decode(good, reason)) << reason;
}

// Only the exact names "." and ".." are refused for their dots, so "..mp3" passes. A slash is
// refused wherever it stands, and so is an empty name.
TEST(ReplayFile, OnlyAPlainFileNameCanNameItsTrack) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"01 Neon Kestrel.mp3", true},
        {"..mp3", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b.mp3", false},
        {"/etc/passwd", false},
        {"../x.mp3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Replay::isPlainFileName(c.name), c.plain) << c.name;
    // The explicit length keeps the zero byte inside the string. Built from the literal alone, it
    // would end after "a" and be a plain name.
    EXPECT_FALSE(Replay::isPlainFileName(std::string("a\0b", 3)));
}
