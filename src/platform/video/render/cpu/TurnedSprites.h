#pragma once

#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/video/render/RenderBackend.h"
#include "platform/video/render/cpu/SpanBlend.h"

namespace platform {

class CpuPicture;

// Turned and scaled pictures kept ready to copy: each picture at kAngles angles a turn
// and kPhases x kPhases sub-pixel positions, made on first use, so that drawing a
// bullet is one untransformed blend. A picture that looks the same at every angle (a
// round bullet) is kept unturned. What has not been drawn for longest goes first once
// the copies take more than kBudgetBytes. At most kNewPerFrame copies are made a frame
// (beyond a picture's first): a burst of new bullets draws the rest from the nearest copy
// already made, for that frame only, rather than make it late. Internal to the cpu back end.
class TurnedSprites {
public:
    static constexpr int kAngles = 256;
    static constexpr int kPhases = 2;
    static constexpr std::size_t kBudgetBytes = std::size_t{64} << 20;
    // A few microseconds each: a frame spends about a millisecond on them at most.
    static constexpr int kNewPerFrame = 256;
    // Larger turned pictures are drawn exactly each time instead.
    static constexpr int kLargestArea = 192 * 192;

    struct Sprite {
        pixman_image_t* image = nullptr;          // nullptr: nothing shows
        int x = 0, y = 0, width = 0, height = 0;  // where it goes on screen
        SpanBlend::Picture rows;                  // the same pixels with their spans
    };

    TurnedSprites();
    ~TurnedSprites();
    TurnedSprites(const TurnedSprites&) = delete;
    TurnedSprites& operator=(const TurnedSprites&) = delete;

    // The angle step (of kAngles) a picture is drawn at: 0 for one that looks the same
    // at every angle.
    static int angleFor(const ImageStore::Image& image, double angle);
    // The copy to draw for `image` drawn as `turn`; false when it is too large to keep.
    bool find(const ImageStore::Image& image, CpuPicture& pixels, const Turn& turn, bool bilinear,
              bool transparent, Sprite* sprite);
    // Once a frame: lets go of what exceeds the budget.
    void endFrame();
    std::size_t bytes() const { return bytes_; }
    std::size_t count() const { return count_; }

private:
    // One picture at one scale, drawn one way: its copies by angle and phase.
    struct Key {
        const void* picture;
        int sourceX, sourceY;
        float scale;
        int flags;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry;
    using Table = std::vector<std::unique_ptr<Entry>>;  // kAngles * kPhases * kPhases

    static std::size_t entryBytes(const Entry& entry);
    // The copy made nearest in angle to `angle`, at the same phase first; nullptr if none.
    static Entry* nearestMade(const Table& table, int angle, int phaseX, int phaseY);

    std::unordered_map<Key, Table, KeyHash> tables_;
    // Bullets come in bursts of one kind: the last table asked for is asked for again.
    Key lastKey_{};
    Table* lastTable_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t count_ = 0;
    std::uint64_t frame_ = 0;
    int madeThisFrame_ = 0;
};

}  // namespace platform
