/*
 * Turns a Replay into the bytes of a file and back. encode() puts four blocks (header, start,
 * frames, checks) behind a prefix of magic, format version, total length and checksum. decode()
 * goes through the prefix first, then takes the blocks apart, and stops at the first thing that
 * does not fit, with a reason to show. The header has to be decoded before the frames and the
 * checks, since both are held against its frame count. load() reads a file and hands its bytes to
 * decode().
 */
#include "app/replay/Replay.h"

#include <bit>

#include "app/GameState.h"
#include "app/replay/ByteReader.h"
#include "app/replay/ByteWriter.h"
#include "app/replay/ReplayFrameReader.h"
#include "platform/system/Hasher.h"
#include "platform/system/RegularFile.h"

namespace {

constexpr std::string_view kMagic = "Kestrava replay\n";
// The format version takes 4 bytes and the file length 8, so the checksum starts at 16 + 4 + 8 =
// 28 and the body at 36.
constexpr std::size_t kChecksumAt = kMagic.size() + 4 + 8;
constexpr std::size_t kPrefixSize = kChecksumAt + 8;
constexpr std::size_t kMaxText = 4096;
constexpr int kMaxStage = kStageCount;

// Counts are mostly 0: only the others are stored, with their index.
template <std::size_t N>
void writeCounts(ByteWriter& out, const std::array<std::int32_t, N>& counts) {
    std::size_t nonZero = 0;
    for (std::int32_t count : counts) nonZero += count != 0;
    out.varint(nonZero);
    for (std::size_t i = 0; i < N; ++i) {
        if (counts[i] == 0) continue;
        // One byte is enough for the index, since the arrays stored here have at most 256 entries.
        out.u8(static_cast<std::uint8_t>(i));
        out.varint(static_cast<std::uint32_t>(counts[i]));
    }
}

template <std::size_t N>
bool readCounts(ByteReader& in, std::array<std::int32_t, N>& counts) {
    const std::uint64_t nonZero = in.count(N);
    for (std::uint64_t i = 0; i < nonZero && in.ok(); ++i) {
        const std::uint8_t index = in.u8();
        // Matters for the 16 joypad counts, where a byte can name an entry that does not exist.
        // Entries not named keep their value, so `counts` must come in zeroed, as in a fresh
        // Start.
        if (index >= N) return false;
        counts[index] = static_cast<std::int32_t>(in.count(0xFFFFFFFFu));
    }
    return in.ok();
}

// The spectrum holds each value at least twice in a row, and 0 over whole stretches.
template <typename T>
void writeRuns(ByteWriter& out, const std::vector<T>& values) {
    // {0, 0, 0, 0.5} becomes the pairs (3, bits of 0) and (1, bits of 0.5). The number of values
    // is not stored: the reader fills a vector that already has its full size.
    for (std::size_t i = 0; i < values.size();) {
        std::size_t end = i + 1;
        while (end < values.size() && values[end] == values[i]) ++end;
        out.varint(end - i);
        out.varint(std::bit_cast<std::uint32_t>(values[i]));
        i = end;
    }
}

template <typename T>
bool readRuns(ByteReader& in, std::vector<T>& values) {
    for (std::size_t i = 0; i < values.size() && in.ok();) {
        // Bounded by the room left, so that a run cannot write past the end of the vector.
        const std::uint64_t run = in.count(values.size() - i);
        const auto value = std::bit_cast<T>(static_cast<std::uint32_t>(in.count(0xFFFFFFFFu)));
        // An empty run would leave `i` where it is; no writer makes one, as a run starts with one
        // value.
        if (run == 0) return false;
        for (std::uint64_t k = 0; k < run; ++k) values[i++] = value;
    }
    return in.ok();
}

std::string encodeStart(const Replay::Start& start) {
    ByteWriter out;
    writeCounts(out, start.keyPressing);
    writeCounts(out, start.keyReleasing);
    writeCounts(out, start.padCounts);
    writeRuns(out, start.spectrum);
    writeRuns(out, start.previousSpectrum);
    writeRuns(out, start.riseCount);
    return out.take();
}

bool decodeStart(std::string_view bytes, Replay::Start& start) {
    ByteReader in(bytes);
    // The order must stay that of encodeStart(), as nothing in the bytes tells the parts apart.
    // Bytes left over after the last part are refused as well.
    return readCounts(in, start.keyPressing) && readCounts(in, start.keyReleasing) &&
           readCounts(in, start.padCounts) && readRuns(in, start.spectrum) &&
           readRuns(in, start.previousSpectrum) && readRuns(in, start.riseCount) && in.atEnd();
}

bool decodeHeader(std::string_view bytes, Replay& replay) {
    ByteReader in(bytes);
    replay.gameVersion = in.text(kMaxText);
    replay.trackName = in.text(kMaxText);
    replay.audioHash = in.u64();
    replay.seed = in.u32();
    replay.frameCount = static_cast<int>(in.count(Replay::kMaxFrames));
    // At least one frame is required: with a count of 0, a file without any checks would satisfy
    // decodeChecks().
    return in.ok() && in.atEnd() && replay.frameCount > 0;
}

bool decodeChecks(std::string_view bytes, Replay& replay) {
    ByteReader in(bytes);
    // Needs the frame count from decodeHeader(), which limits both the number of checks and the
    // frame each may name.
    const std::uint64_t count =
        in.count(static_cast<std::uint64_t>(Replay::maxChecks(replay.frameCount)));
    int lastFrame = 0;
    for (std::uint64_t i = 0; i < count && in.ok(); ++i) {
        Replay::StageCheck check;
        check.frame = static_cast<int>(in.count(static_cast<std::uint64_t>(replay.frameCount)));
        check.stage = static_cast<int>(in.count(kMaxStage));
        check.hash = in.u64();
        // Frames must rise strictly from 1, so 60, 120, 120 is refused. Playback walks the checks
        // in order with one index and would get stuck at one whose frame has already passed.
        if (check.frame <= lastFrame || check.stage < 1) return false;
        lastFrame = check.frame;
        replay.checks.push_back(check);
    }
    // The game's last frame is always checked.
    return in.ok() && in.atEnd() && lastFrame == replay.frameCount;
}

// Every frame unpacks, and there are as many as the header says.
bool framesUnpack(const Replay& replay) {
    // One ReplayFrame goes through all the calls, because each packed frame is a change to the one
    // before. Counting stops at the first frame too many instead of unpacking the rest.
    ReplayFrameReader reader(replay.frames);
    ReplayFrame frame;
    int count = 0;
    while (reader.next(frame))
        if (++count > replay.frameCount) return false;
    return !reader.isDamaged() && count == replay.frameCount;
}

// Every format so far opens with the header block and the game's version as its first
// text; when that reads as a plain version, it names the game that recorded the file.
std::string recordedBy(std::string_view body) {
    // Runs before the length and checksum are looked at, so the text may be anything. Only digits
    // and dots get into the message: "1.4.2" is named, "1.4-beta" is left out.
    ByteReader sections(body);
    ByteReader header(sections.block());
    const std::string version(header.text(32));
    const bool plain = sections.ok() && header.ok() && !version.empty() &&
                       version.find_first_not_of("0123456789.") == std::string::npos;
    return plain ? " (recorded by Kestrava " + version + ")" : "";
}

std::string damaged(const std::string& what) { return "it is damaged (" + what + ")"; }

}  // namespace

std::string Replay::encode() const {
    ByteWriter header;
    header.text(gameVersion);
    header.text(trackName);
    header.u64(audioHash);
    header.u32(seed);
    header.varint(static_cast<std::uint64_t>(frameCount));
    ByteWriter stageChecks;
    stageChecks.varint(checks.size());
    for (const StageCheck& check : checks) {
        stageChecks.varint(static_cast<std::uint64_t>(check.frame));
        stageChecks.varint(static_cast<std::uint64_t>(check.stage));
        stageChecks.u64(check.hash);
    }
    // The body is built first, since the prefix holds its length and checksum. The block order
    // here is the one decode() and recordedBy() read.
    ByteWriter body;
    body.block(header.data());
    body.block(encodeStart(start));
    body.block(frames);
    body.block(stageChecks.data());

    ByteWriter file;
    for (char c : kMagic) file.u8(static_cast<std::uint8_t>(c));
    file.u32(kFormatVersion);
    // The length counts the prefix too: a body of 4000 bytes gives 4036, which decode() compares
    // with the size of the whole file. The checksum covers the body alone.
    file.u64(kPrefixSize + body.data().size());
    file.u64(platform::Hasher::of(body.data()));
    return file.take() + body.data();
}

std::optional<Replay> Replay::decode(std::string_view bytes, std::string& reason) {
    auto refuse = [&reason](std::string why) {
        reason = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return refuse("it is empty");
    // Compares as many bytes as there are: a file holding just "Kestr" passes here and is called
    // cut short below, while "Hello" is not a replay at all.
    if (bytes.substr(0, kMagic.size()) != kMagic.substr(0, bytes.size()))
        return refuse("it is not a Kestrava replay");
    if (bytes.size() < kPrefixSize)
        return refuse("it is cut short (" + std::to_string(bytes.size()) + " bytes)");
    ByteReader prefix(bytes.substr(kMagic.size()));
    const std::uint32_t version = prefix.u32();
    const std::uint64_t length = prefix.u64();
    const std::uint64_t checksum = prefix.u64();
    // Comes before the length and the checksum, so that a file in another format is named as such
    // and not called damaged.
    if (version != kFormatVersion)
        return refuse("it is in replay format " + std::to_string(version) +
                      recordedBy(bytes.substr(kPrefixSize)) + "; this game plays format " +
                      std::to_string(kFormatVersion));
    if (length > bytes.size())
        return refuse("it is cut short (" + std::to_string(bytes.size()) + " of " +
                      std::to_string(length) + " bytes)");
    if (length < bytes.size())
        return refuse(damaged(std::to_string(bytes.size() - length) + " bytes too many"));
    const std::string_view body = bytes.substr(kPrefixSize);
    if (platform::Hasher::of(body) != checksum)
        return refuse(damaged("its checksum does not match"));

    Replay replay;
    ByteReader sections(body);
    const std::string_view header = sections.block();
    const std::string_view start = sections.block();
    // Copied, because the replay outlives `bytes`: load() passes in a buffer that is gone once it
    // returns. The other three sections stay views, decoded before decode() ends.
    replay.frames = std::string(sections.block());
    const std::string_view checks = sections.block();
    if (!sections.ok() || !sections.atEnd()) return refuse(damaged("its sections do not fit"));
    // Fills in the frame count that framesUnpack() and decodeChecks() below rely on.
    if (!decodeHeader(header, replay)) return refuse(damaged("its header cannot be read"));
    if (!isPlainFileName(replay.trackName))
        return refuse(damaged("its track name is not a file name"));
    if (!decodeStart(start, replay.start)) return refuse(damaged("its start cannot be read"));
    if (!framesUnpack(replay)) return refuse(damaged("its frames cannot be read"));
    if (!decodeChecks(checks, replay)) return refuse(damaged("its checks cannot be read"));
    return replay;
}

std::optional<Replay> Replay::load(const std::string& path, std::string& reason) {
    auto refuse = [&reason](std::string why) {
        reason = std::move(why);
        return std::nullopt;
    };
    // Refused from its size, so a huge file never fills memory.
    const auto contents = platform::RegularFile::read(path, kMaxFileBytes);
    using Status = platform::RegularFile::Status;
    switch (contents.status) {
    case Status::Read:
        // decode() sets `reason` itself when it refuses.
        return decode(contents.bytes, reason);
    case Status::Missing:
        return refuse("there is no such file");
    case Status::NotRegular:
        return refuse("it is " + contents.what + ", not a file");
    case Status::TooLarge:
        return refuse("it is too large to be a replay (" + std::to_string(contents.size) +
                      " bytes)");
    case Status::Failed:
        break;
    }
    return refuse("it cannot be read (" + contents.error + ")");
}

bool Replay::isPlainFileName(std::string_view name) {
    // The length of 2 is given because the set holds a NUL, where a plain literal would end.
    // "a/b.ogg" is refused, "a..b.ogg" is accepted.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}
