/*
 * Hands out places in a fixed page in the order asked, moving only forward: room left at a shelf's
 * end or beneath a short rectangle is not reused.
 */
#include "platform/video/render/ShelfPacker.h"

#include <algorithm>

namespace platform {

bool ShelfPacker::place(int w, int h, int* x, int* y) {
    if (w <= 0 || h <= 0 || w > width_ || h > height_) return false;
    if (cursor_ + w > width_) {
        // A fresh shelf under the current one.
        shelfTop_ += shelfHeight_;
        shelfHeight_ = 0;
        cursor_ = 0;
    }
    if (shelfTop_ + h > height_) return false;
    *x = cursor_;
    *y = shelfTop_;
    cursor_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

}  // namespace platform
