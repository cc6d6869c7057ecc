#include "resource/DemoTracks.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/system/AtomicFile.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/RegularFile.h"

namespace fs = std::filesystem;

namespace {

// Set in a new music folder until every demo track is in it, so a later start finishes the
// copying; without it a demo track the player removed stays removed.
constexpr char kDemoTracksPending[] = ".demo-tracks-pending";
constexpr std::uint64_t kMaxDemoTrackBytes = 64ull << 20;

std::uint64_t sizeOf(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Copies each demo track, whole or not at all, that is missing (while `addMissing`) or cut
// short (a full disk); false when one could not be.
bool copyDemoTracks(const fs::path& folder, const fs::path& demoTracks, bool addMissing) {
    bool whole = true;
    std::error_code error;
    for (fs::directory_iterator it(demoTracks, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path copy = folder / it->path().filename();
        std::error_code kind;
        const bool missing = fs::symlink_status(copy, kind).type() == fs::file_type::not_found;
        const std::uint64_t size = sizeOf(copy);
        if (!(missing && addMissing) && (missing || size >= sizeOf(it->path()))) continue;
        const auto demo = platform::RegularFile::read(it->path().string(), kMaxDemoTrackBytes);
        if (demo.status != platform::RegularFile::Status::Read) continue;
        std::string why;
        bool done = false;
        if (missing) {
            bool taken = false;
            done = platform::AtomicFile::create(copy.string(), demo.bytes, why, taken) || taken;
        } else {
            // Only a cut copy of the demo track itself is replaced, never the player's file.
            const auto cut = platform::RegularFile::read(copy.string(), size);
            if (cut.status != platform::RegularFile::Status::Read ||
                !std::string_view(demo.bytes).starts_with(cut.bytes))
                continue;
            done = platform::AtomicFile::write(copy.string(), demo.bytes, why);
        }
        if (!done) {
            platform::Diagnostics::say("cannot copy the demo track %s into %s: %s",
                                       it->path().filename().c_str(), folder.c_str(), why.c_str());
            whole = false;
        }
    }
    return whole;
}

}  // namespace

void DemoTracks::fill(const std::string& musicFolder, const std::string& demoTracks, bool made) {
    const fs::path pending = fs::path(musicFolder) / kDemoTracksPending;
    std::string why;
    if (made) platform::AtomicFile::write(pending.string(), "", why);
    std::error_code error;
    const bool addMissing = fs::exists(pending, error);
    if (copyDemoTracks(musicFolder, demoTracks, addMissing) && addMissing)
        fs::remove(pending, error);
}
