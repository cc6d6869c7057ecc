// A replay file from any bytes: read as it is, and again with its length and checksum made
// right, so the mutations reach the sections behind them. A replay that reads must unpack
// every frame, and what it writes back must read back to the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/replay/Replay.h"
#include "app/replay/ReplayFrameReader.h"
#include "platform/system/Hasher.h"

namespace {

constexpr std::size_t kPrefix = 16 + 4 + 8 + 8;

std::string resealed(std::string file) {
    if (file.size() < kPrefix) return file;
    const std::uint64_t length = file.size();
    const std::uint64_t checksum = platform::Hasher::of(std::string_view(file).substr(kPrefix));
    for (int i = 0; i < 8; ++i) {
        file[20 + i] = static_cast<char>(length >> (8 * i));
        file[28 + i] = static_cast<char>(checksum >> (8 * i));
    }
    return file;
}

void readWhole(const std::string& bytes) {
    std::string reason;
    const auto replay = Replay::decode(bytes, reason);
    if (!replay) {
        if (reason.empty()) std::abort();  // a refusal always says why
        return;
    }
    ReplayFrameReader reader(replay->frames);
    ReplayFrame frame;
    int frames = 0;
    while (reader.next(frame)) ++frames;
    if (reader.isDamaged() || frames != replay->frameCount) std::abort();
    // The bytes may say it in other words (a longer varint, a run cut in two); the meaning
    // must survive a round trip.
    const std::string written = replay->encode();
    const auto again = Replay::decode(written, reason);
    if (!again || again->encode() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readWhole(bytes);
    readWhole(resealed(bytes));
    return 0;
}
