/*
 * Keeps pictures ready turned and scaled, at a rounded angle and sub-pixel position. find() turns
 * a request into a key and a slot, samples the picture when the slot is empty, or borrows a
 * neighbouring copy once the frame's allowance is spent. The Sprite it returns points into the
 * entry, and endFrame() frees entries, so a Sprite must not be used after that call. endFrame()
 * also renews the allowance and advances the clock by which entries age.
 */
#include "platform/video/render/cpu/TurnedSprites.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/video/render/TurnedSampler.h"
#include "platform/video/render/cpu/CpuPicture.h"

namespace platform {

// The pixman image uses the memory of sprite.pixels without owning it, so those pixels must not be
// resized while it exists. The destructor body runs before the members go, so the image is
// released first.
struct TurnedSprites::Entry {
    TurnedSampler::Sprite sprite;
    std::vector<std::uint16_t> spans;
    pixman_image_t* image = nullptr;
    std::uint64_t lastUsed = 0;
    ~Entry() {
        if (image) pixman_image_unref(image);
    }
};

// Defined here, where Entry is complete, because destroying the tables deletes entries.
TurnedSprites::TurnedSprites() = default;
TurnedSprites::~TurnedSprites() = default;

std::size_t TurnedSprites::KeyHash::operator()(const Key& key) const {
    std::uint64_t hash = reinterpret_cast<std::uintptr_t>(key.picture);
    for (std::uint64_t part :
         {static_cast<std::uint64_t>(key.sourceX), static_cast<std::uint64_t>(key.sourceY),
          static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(key.scale)),
          static_cast<std::uint64_t>(key.flags)})
        hash = (hash ^ part) * 0x100000001B3ull + (hash >> 29);
    return static_cast<std::size_t>(hash);
}

namespace {
constexpr double kTurn = 2.0 * std::numbers::pi;
}  // namespace

std::size_t TurnedSprites::entryBytes(const Entry& entry) {
    return entry.sprite.pixels.size() * 4 + entry.spans.size() * 2 + sizeof(Entry);
}

int TurnedSprites::angleFor(const ImageStore::Image& image, double angle) {
    // Rounds to the nearest step and wraps: minus a quarter turn gives -64, then 192, and 0.999 of
    // a turn rounds to 256, which becomes 0.
    int step = static_cast<int>(std::lround(angle / kTurn * kAngles) % kAngles);
    if (step < 0) step += kAngles;
    return step != 0 && ImageStore::isRound(image) ? 0 : step;
}

bool TurnedSprites::find(const ImageStore::Image& image, CpuPicture& pixels, const Turn& turn,
                         bool bilinear, bool transparent, Sprite* sprite) {
    // The diagonal of a square on the longer side bounds the picture at every angle. At scale 1 a
    // side of 135 passes (about 190.9) and 136 does not (about 192.3).
    const double span = std::max(image.source.w, image.source.h) * turn.scale * std::sqrt(2.0);
    if (span * span > kLargestArea) return false;
    const int angle = angleFor(image, turn.angle);
    // The centre's pixel and the nearest of the sub-pixel positions within it.
    const float x = std::floor(turn.x);
    const float y = std::floor(turn.y);
    // The fraction can round up to a whole pixel, which moves the anchor: 0.8 gives 2, so one
    // pixel on at phase 0, while 0.3 gives phase 1.
    int phaseX = static_cast<int>(std::lround((turn.x - x) * kPhases));
    int phaseY = static_cast<int>(std::lround((turn.y - y) * kPhases));
    const int anchorX = static_cast<int>(x) + phaseX / kPhases;
    const int anchorY = static_cast<int>(y) + phaseY / kPhases;
    phaseX %= kPhases;
    phaseY %= kPhases;
    const int flags = (bilinear ? 1 : 0) | (turn.mirror ? 2 : 0) | (transparent ? 4 : 0);
    const Key key{image.picture.get(), image.source.x, image.source.y,
                  static_cast<float>(turn.scale), flags};
    // The remembered pointer stays good because unordered_map does not move its elements when it
    // grows, and tables are not erased here.
    if (!lastTable_ || !(key == lastKey_)) {
        Table& table = tables_[key];
        if (table.empty()) table.resize(static_cast<std::size_t>(kAngles) * kPhases * kPhases);
        lastKey_ = key;
        lastTable_ = &table;
    }
    std::unique_ptr<Entry>& slot =
        (*lastTable_)[static_cast<std::size_t>((angle * kPhases + phaseY) * kPhases + phaseX)];
    Entry* stand = nullptr;
    if (!slot && madeThisFrame_ >= kNewPerFrame)
        stand = nearestMade(*lastTable_, angle, phaseX, phaseY);
    if (!slot && !stand) {
        slot = std::make_unique<Entry>();
        slot->sprite = TurnedSampler::sample(
            pixels.samplerSource(image.source, transparent),
            {turn.scale, angle * kTurn / kAngles, turn.mirror, bilinear,
             static_cast<float>(phaseX) / kPhases, static_cast<float>(phaseY) / kPhases});
        TurnedSampler::Sprite& made = slot->sprite;
        // A sprite with nothing to show keeps a null image, but its entry stays, so it is not
        // sampled again.
        if (made.width > 0) {
            slot->image = pixman_image_create_bits(PIXMAN_a8r8g8b8, made.width, made.height,
                                                   made.pixels.data(), made.width * 4);
            SpanBlend::measure(made.pixels.data(), made.width, made.width, made.height,
                               slot->spans);
        }
        bytes_ += entryBytes(*slot);
        ++count_;
        ++madeThisFrame_;
    }
    Entry& entry = stand ? *stand : *slot;
    entry.lastUsed = frame_;
    const TurnedSampler::Sprite& made = entry.sprite;
    *sprite = {entry.image,
               anchorX + made.left,
               anchorY + made.top,
               made.width,
               made.height,
               {made.pixels.data(), made.width, made.width, made.height, entry.spans.data()}};
    return true;
}

TurnedSprites::Entry* TurnedSprites::nearestMade(const Table& table, int angle, int phaseX,
                                                 int phaseY) {
    auto at = [&](int step, int x, int y) {
        const int turned = ((angle + step) % kAngles + kAngles) % kAngles;
        return table[static_cast<std::size_t>((turned * kPhases + y) * kPhases + x)].get();
    };
    // Angle counts before phase: both phases' copies at one distance are tried before the next
    // distance, up to half a turn either way.
    for (int distance = 0; distance <= kAngles / 2; ++distance)
        for (int step : {distance, -distance}) {
            if (Entry* same = at(step, phaseX, phaseY)) return same;
            for (int y = 0; y < kPhases; ++y)
                for (int x = 0; x < kPhases; ++x)
                    if (Entry* other = at(step, x, y)) return other;
        }
    return nullptr;
}

void TurnedSprites::endFrame() {
    ++frame_;
    madeThisFrame_ = 0;
    if (bytes_ <= kBudgetBytes) return;
    // The longest unused go, down to three quarters of the budget.
    std::vector<std::pair<std::uint64_t, std::unique_ptr<Entry>*>> ages;
    ages.reserve(count_);
    for (auto& [key, table] : tables_)
        for (auto& slot : table)
            if (slot) ages.emplace_back(slot->lastUsed, &slot);
    std::sort(ages.begin(), ages.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Stopping at 48 of the 64 MiB leaves room, so the sort is not repeated every frame. Tables
    // stay, with emptied slots, which keeps lastTable_ valid.
    for (const auto& [age, slot] : ages) {
        if (bytes_ <= kBudgetBytes / 4 * 3) break;
        bytes_ -= entryBytes(**slot);
        --count_;
        slot->reset();
    }
}

}  // namespace platform
