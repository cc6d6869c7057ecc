#pragma once

namespace platform {

// Places rectangles in a fixed page, left to right along shelves that stack downwards;
// a shelf is as tall as the tallest rectangle on it. Simple and good enough for a few
// dozen pictures loaded once.
class ShelfPacker {
public:
    ShelfPacker(int width, int height) : width_(width), height_(height) {}

    // The top-left corner for a w x h rectangle, or false when it does not fit any more.
    bool place(int w, int h, int* x, int* y);

private:
    int width_;
    int height_;
    int shelfTop_ = 0;
    int shelfHeight_ = 0;
    int cursor_ = 0;
};

}  // namespace platform
