/*
 * Keeps ready-turned copies of pictures, so that drawing one again costs a lookup and a copy
 * instead of a resampling. find() rounds the angle and sub-pixel position to fixed steps, builds a
 * key from them and samples the picture when no entry matches. Pictures that look the same at any
 * angle share the unturned copy. Each use stamps the entry with the frame number, and endFrame()
 * uses the stamps to drop the oldest entries once the byte budget is exceeded.
 */
#include "platform/video/cpu/TurnedSprites.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/video/cpu/CpuPicture.h"
#include "platform/video/cpu/TurnedSampler.h"

namespace platform {

// The pixman image uses the sprite's pixels in place. The destructor's body runs before the
// members are destroyed, so the image is released while its pixels still exist.
struct TurnedSprites::Entry {
    TurnedSampler::Sprite sprite;
    pixman_image_t* image = nullptr;
    std::uint64_t lastUsed = 0;
    ~Entry() {
        if (image) pixman_image_unref(image);
    }
};

TurnedSprites::TurnedSprites() = default;
TurnedSprites::~TurnedSprites() = default;

std::size_t TurnedSprites::KeyHash::operator()(const Key& key) const {
    std::uint64_t hash = reinterpret_cast<std::uintptr_t>(key.picture);
    for (std::uint64_t part :
         {static_cast<std::uint64_t>(key.sourceX), static_cast<std::uint64_t>(key.sourceY),
          static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(key.scale)),
          static_cast<std::uint64_t>(key.angle), static_cast<std::uint64_t>(key.phaseX),
          static_cast<std::uint64_t>(key.phaseY), static_cast<std::uint64_t>(key.flags)})
        hash = (hash ^ part) * 0x100000001B3ull + (hash >> 29);
    return static_cast<std::size_t>(hash);
}

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;

// How far two sprites placed at the same centre differ: the mean over the pixels either
// covers of the largest difference in a channel.
double meanDifference(const TurnedSampler::Sprite& a, const TurnedSampler::Sprite& b) {
    const int left = std::min(a.left, b.left);
    const int top = std::min(a.top, b.top);
    const int right = std::max(a.left + a.width, b.left + b.width);
    const int bottom = std::max(a.top + a.height, b.top + b.height);
    auto at = [](const TurnedSampler::Sprite& s, int x, int y) -> std::uint32_t {
        x -= s.left;
        y -= s.top;
        // Outside its own rectangle a sprite counts as fully transparent, so two of different size
        // can be compared over their common bounds.
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
        return s.pixels[static_cast<std::size_t>(y) * s.width + x];
    };
    double total = 0.0;
    int counted = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = at(a, x, y);
            const std::uint32_t q = at(b, x, y);
            // Pixels empty in both are left out, or a wide blank border would thin out the mean.
            if (p == 0 && q == 0) continue;
            int worst = 0;
            // The four channels are compared one by one: 0xFF102030 against 0xFF182030 gives 8.
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                 static_cast<int>((q >> shift) & 0xFF)));
            total += worst;
            ++counted;
        }
    return counted ? total / counted : 0.0;
}

}  // namespace

// A picture that turned by any angle looks as it does unturned, up to the sampling's
// own jitter, is drawn unturned.
bool TurnedSprites::isRound(const ImageStore::Image& image, CpuPicture& pixels) {
    // The verdict is kept per picture and source corner, because it takes up to six samplings to
    // reach.
    const Key key{image.picture.get(), image.source.x, image.source.y, 0.0f, 0, 0, 0, 0};
    const auto found = round_.find(key);
    if (found != round_.end()) return found->second;
    const TurnedSampler::Source source = pixels.samplerSource(image.source, true);
    const TurnedSampler::Sprite upright =
        TurnedSampler::sample(source, {1.0, 0.0, false, true, 0.0f, 0.0f});
    // A source that isn't square is ruled out without turning it. The trial angles are in radians,
    // and the first that differs by 6 or more on average ends the test.
    bool round = image.source.w == image.source.h;
    for (double angle : {0.25, 0.5, 0.8, 1.3, 2.2}) {
        if (!round) break;
        round = meanDifference(upright, TurnedSampler::sample(
                                            source, {1.0, angle, false, true, 0.0f, 0.0f})) < 6.0;
    }
    round_.emplace(key, round);
    return round;
}

// Rounds to the nearest of kAngles steps and folds the result into 0 to kAngles - 1. A quarter
// turn backwards gives -kAngles / 4, which becomes three quarters of kAngles. The roundness test
// is skipped for step 0, which is unturned anyway.
int TurnedSprites::angleFor(const ImageStore::Image& image, CpuPicture& pixels, double angle) {
    int step = static_cast<int>(std::lround(angle / kTurn * kAngles) % kAngles);
    if (step < 0) step += kAngles;
    return step != 0 && isRound(image, pixels) ? 0 : step;
}

bool TurnedSprites::find(const ImageStore::Image& image, CpuPicture& pixels, const Turn& turn,
                         bool bilinear, bool transparent, Sprite* sprite) {
    // The diagonal of a square on the longer side bounds the sprite at any angle. For 100 x 60 at
    // scale 2 the squared span is 80000; above kLargestArea nothing is cached and the caller must
    // draw it another way.
    const double span = std::max(image.source.w, image.source.h) * turn.scale * std::sqrt(2.0);
    if (span * span > kLargestArea) return false;
    const int angle = angleFor(image, pixels, turn.angle);
    // The centre's pixel and the nearest of the sub-pixel positions within it.
    const float x = std::floor(turn.x);
    const float y = std::floor(turn.y);
    int phaseX = static_cast<int>(std::lround((turn.x - x) * kPhases));
    int phaseY = static_cast<int>(std::lround((turn.y - y) * kPhases));
    // Rounding can reach the next pixel: with kPhases at 4, x = 10.9 gives phase 4, which becomes
    // anchor 11 and phase 0.
    int anchorX = static_cast<int>(x) + phaseX / kPhases;
    int anchorY = static_cast<int>(y) + phaseY / kPhases;
    phaseX %= kPhases;
    phaseY %= kPhases;
    const int flags = (bilinear ? 1 : 0) | (turn.mirror ? 2 : 0) | (transparent ? 4 : 0);
    const Key key{image.picture.get(), image.source.x, image.source.y,
                  static_cast<float>(turn.scale), angle, phaseX, phaseY, flags};
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        auto entry = std::make_unique<Entry>();
        // Sampled at the rounded angle and phase, not the requested ones, so the entry is right
        // for each request that shares its key.
        entry->sprite = TurnedSampler::sample(
            pixels.samplerSource(image.source, transparent),
            {turn.scale, angle * kTurn / kAngles, turn.mirror, bilinear,
             static_cast<float>(phaseX) / kPhases, static_cast<float>(phaseY) / kPhases});
        // An empty sample keeps a null image, and find() still returns true with it.
        TurnedSampler::Sprite& made = entry->sprite;
        if (made.width > 0)
            entry->image = pixman_image_create_bits(PIXMAN_a8r8g8b8, made.width, made.height,
                                                    made.pixels.data(), made.width * 4);
        // endFrame() subtracts this same sum; the two must change together.
        bytes_ += made.pixels.size() * 4 + sizeof(Entry);
        found = entries_.emplace(key, std::move(entry)).first;
    }
    Entry& entry = *found->second;
    // The image handed out still belongs to the entry, so it must not be used after an endFrame()
    // that may erase it.
    entry.lastUsed = frame_;
    *sprite = {entry.image, anchorX + entry.sprite.left, anchorY + entry.sprite.top,
               entry.sprite.width, entry.sprite.height};
    return true;
}

// Advancing the frame leaves the entries just used with the highest stamps, so they go last.
// Trimming to three quarters leaves room, so that not every following frame has to sort: a budget
// of 100 is cut to 75.
void TurnedSprites::endFrame() {
    ++frame_;
    if (bytes_ <= kBudgetBytes) return;
    // The longest unused go, down to three quarters of the budget.
    std::vector<std::pair<std::uint64_t, Key>> ages;
    ages.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) ages.emplace_back(entry->lastUsed, key);
    std::sort(ages.begin(), ages.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [age, key] : ages) {
        if (bytes_ <= kBudgetBytes / 4 * 3) break;
        const auto found = entries_.find(key);
        bytes_ -= found->second->sprite.pixels.size() * 4 + sizeof(Entry);
        entries_.erase(found);
    }
}

}  // namespace platform
