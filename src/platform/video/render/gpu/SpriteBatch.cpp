#include "platform/video/render/gpu/SpriteBatch.h"

namespace platform {

bool SpriteBatch::Look::operator==(const Look& other) const {
    return texture == other.texture && blend == other.blend && filter == other.filter &&
           color.r == other.color.r && color.g == other.color.g && color.b == other.color.b &&
           color.a == other.color.a;
}

void SpriteBatch::add(float x, float y, float width, float height, float cosine, float sine,
                      const Fractions& cell, bool mirror, const Fractions& cropAsked) {
    const Fractions crop = drawingWhole_ ? Fractions{} : cropAsked;
    // Half the picture's width and height, turned.
    const float ax = width / 2 * cosine;
    const float ay = width / 2 * sine;
    const float bx = -height / 2 * sine;
    const float by = height / 2 * cosine;
    // Across the screen's left to right edge of the crop: where it lies in the unturned
    // picture (-1 to 1) and which column of the picture shows there.
    const float leftColumn = mirror ? crop.x1 : crop.x0;
    const float rightColumn = mirror ? crop.x0 : crop.x1;
    const float across[2] = {mirror ? 1.0f - 2.0f * crop.x1 : 2.0f * crop.x0 - 1.0f,
                             mirror ? 1.0f - 2.0f * crop.x0 : 2.0f * crop.x1 - 1.0f};
    const float u[2] = {cell.x0 + leftColumn * (cell.x1 - cell.x0),
                        cell.x0 + rightColumn * (cell.x1 - cell.x0)};
    const float down[2] = {2.0f * crop.y0 - 1.0f, 2.0f * crop.y1 - 1.0f};
    const float v[2] = {cell.y0 + crop.y0 * (cell.y1 - cell.y0),
                        cell.y0 + crop.y1 * (cell.y1 - cell.y0)};
    const SDL_Color color = look_.color;
    // Top-left, top-right, bottom-left, bottom-right.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            vertices_.push_back({{x + across[column] * ax + down[row] * bx,
                                  y + across[column] * ay + down[row] * by},
                                 color,
                                 {u[column], v[row]}});
}

int SpriteBatch::flush(SDL_Renderer* renderer) {
    if (vertices_.empty()) return 0;
    const std::size_t quads = vertices_.size() / 4;
    while (indices_.size() < quads * 6) {
        const int first = static_cast<int>(indices_.size() / 6 * 4);
        for (int corner : {0, 1, 2, 1, 3, 2}) indices_.push_back(first + corner);
    }
    if (capture_) capture_->push_back({look_, vertices_});
    int result = 0;
    if (!discarding_) {
        // SDL reads the blend mode from the texture when the triangles are queued.
        SDL_SetTextureBlendMode(look_.texture, look_.blend);
        result = SDL_RenderGeometry(renderer, look_.texture, vertices_.data(),
                                    static_cast<int>(vertices_.size()), indices_.data(),
                                    static_cast<int>(quads * 6));
    }
    vertices_.clear();
    return result == 0 ? 0 : -1;
}

}  // namespace platform
