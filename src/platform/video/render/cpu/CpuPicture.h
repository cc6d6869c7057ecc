#pragma once

#include <pixman.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/video/render/ImageStore.h"
#include "platform/video/render/TurnedSampler.h"
#include "platform/video/render/cpu/SpanBlend.h"

namespace platform {

// A picture as the cpu back end composes it: premultiplied, or as its plain colours for
// draws that ignore alpha, or (a text's glyphs) as coverage alone; a movie as its
// current frame in RGB. Internal to the cpu back end.
class CpuPicture : public PreparedPicture {
public:
    explicit CpuPicture(ImageStore::Picture& picture);
    ~CpuPicture() override;
    CpuPicture(const CpuPicture&) = delete;
    CpuPicture& operator=(const CpuPicture&) = delete;

    void update(const SDL_Rect& area) override;

    // Premultiplied ARGB, or colours alone with every pixel opaque (`transparent` false).
    // A movie's current frame either way. nullptr when out of memory.
    pixman_image_t* image(bool transparent);
    // Premultiplied pixels, row by row, the picture's width apart.
    const std::uint32_t* premultiplied();
    // `area` of the picture, to be sampled turned.
    TurnedSampler::Source samplerSource(const SDL_Rect& area, bool transparent);
    // `area` of the premultiplied pixels with its rows' spans, measured on first use.
    SpanBlend::Picture spans(const SDL_Rect& area);
    // The alpha of every pixel.
    pixman_image_t* coverage();
    const void* pictureId() const { return &picture_; }
    // The movie's frame due now, and whether it is another than at the last call.
    const MovieFrame& movieFrame(bool* changed);

private:
    ImageStore::Picture& picture_;
    std::vector<std::uint32_t> premultiplied_;
    std::vector<std::uint8_t> coverage_;
    std::unordered_map<std::uint64_t, std::vector<std::uint16_t>> spans_;  // by area
    pixman_image_t* image_ = nullptr;
    pixman_image_t* opaque_ = nullptr;
    pixman_image_t* coverageImage_ = nullptr;
    std::int64_t movieFrame_ = -1;  // the movie frame in premultiplied_, or asked for last
    std::int64_t converted_ = -1;
};

}  // namespace platform
