/*
 * Gathers turned rectangles as four vertices each and hands them to SDL as one list of triangles.
 * add() turns the corners around the centre and gives them the current look's colour; flush()
 * draws what has gathered with that look's texture and blend mode, then empties the vertex list.
 * The texture and blend mode must therefore stay the same from the first add() to its flush().
 */
#include "platform/video/SpriteBatch.h"

namespace platform {

bool SpriteBatch::Look::operator==(const Look& other) const {
    return texture == other.texture && blend == other.blend && filter == other.filter &&
           color.r == other.color.r && color.g == other.color.g && color.b == other.color.b &&
           color.a == other.color.a;
}

void SpriteBatch::add(float x, float y, float width, float height, float cosine, float sine,
                      const Cell& cell, bool mirror) {
    const float halfW = width / 2;
    const float halfH = height / 2;
    // Corners relative to the centre, turned: top-left, top-right, bottom-left, bottom-right.
    const float ax = halfW * cosine;
    // With y pointing down, a positive sine turns clockwise: at cosine 0 and sine 1, the top-left
    // corner of a 4 x 2 rectangle lands at (x + 1, y - 2).
    const float ay = halfW * sine;
    const float bx = -halfH * sine;
    const float by = halfH * cosine;
    const float left = mirror ? cell.u1 : cell.u0;
    const float right = mirror ? cell.u0 : cell.u1;
    const SDL_Color color = look_.color;
    vertices_.push_back({{x - ax - bx, y - ay - by}, color, {left, cell.v0}});
    vertices_.push_back({{x + ax - bx, y + ay - by}, color, {right, cell.v0}});
    vertices_.push_back({{x - ax + bx, y - ay + by}, color, {left, cell.v1}});
    vertices_.push_back({{x + ax + bx, y + ay + by}, color, {right, cell.v1}});
}

int SpriteBatch::flush(SDL_Renderer* renderer) {
    if (vertices_.empty()) return 0;
    const std::size_t quads = vertices_.size() / 4;
    // The pattern is the same for any sprite, so the indices are kept across flushes and extended
    // when a batch is larger; the second quad gets 4, 5, 6, 5, 7, 6.
    while (indices_.size() < quads * 6) {
        const int first = static_cast<int>(indices_.size() / 6 * 4);
        for (int corner : {0, 1, 2, 1, 3, 2}) indices_.push_back(first + corner);
    }
    // Recorded before the vertices are cleared, and even while drawing is discarded.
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
