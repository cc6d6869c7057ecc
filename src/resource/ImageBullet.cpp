/*
 * Cuts each bullet sheet into one row of colour cells and serves the handles and cell sizes by
 * type number. The constructor fills both vectors through reload(), in table order, so one type
 * index serves for either.
 */
#include "resource/ImageBullet.h"

#include <string>

#include "app/Error.h"
#include "platform/video/Graphics.h"

namespace {
struct BulletSheet {
    const char* file;
    wh_t size;
};
// A row's place is its type number in the enum, and its size is that of one cell: 00.small.png is
// cut into 8 cells of 16 x 16, a strip 128 wide.
constexpr BulletSheet kSheets[ImageBullet::kTypeCount] = {
    {"00.small.png", {16, 16}},  {"01.barrier.png", {28, 30}}, {"02.sparkSmall.png", {38, 38}},
    {"03.kome.png", {18, 31}},   {"04.umaibo.png", {64, 64}},  {"05.sparkBig.png", {76, 76}},
    {"06.kodama.png", {32, 32}}, {"07.yosei.png", {54, 54}},   {"08.ring.png", {36, 36}},
    {"09.ame.png", {30, 57}},    {"10.tama.png", {62, 62}},    {"11.odama.png", {108, 108}},
    {"12.laser.png", {12, 240}}, {"13.ofuda.png", {28, 32}},   {"14.star.png", {34, 34}},
    {"15.rain.png", {20, 34}},   {"16.rainbow.png", {20, 20}},
};
}  // namespace

ImageBullet::ImageBullet() { reload(); }

void ImageBullet::reload() {
    // Without clearing, a reload would append after the old entries and get() would go on
    // returning the old handles.
    sizes.clear();
    pictures.clear();
    for (const BulletSheet& sheet : kSheets) sizes.push_back(sheet.size);
    for (const BulletSheet& sheet : kSheets) {
        // One entry is pushed per pass, so the count so far is the index of the current sheet.
        const wh_t& size = sizes[pictures.size()];
        std::array<int, kColorCount> handles{};
        // A sheet that fails to load leaves -1 in every cell: those bullets are not drawn.
        platform::Graphics::loadDividedImage(std::string("dat/image/bullet/") + sheet.file,
                                             kColorCount, kColorCount, 1, size.w, size.h,
                                             handles.data());
        pictures.push_back(handles);
    }
}

int ImageBullet::get(unsigned type, unsigned color) const {
    if (type >= kTypeCount) Error::finish("弾のtypeが不正です", "ImageBullet::get", __LINE__);
    if (color >= kColorCount) Error::finish("弾のcolorが不正です", "ImageBullet::get", __LINE__);
    return pictures[type][color];
}

// The reference points into `sizes`, so it must not be kept across a reload().
const wh_t& ImageBullet::getSize(unsigned type) const {
    if (type >= sizes.size())
        Error::finish("wh_tのgetSizeの指定が間違っています", "ImageBullet::getSize", __LINE__);
    return sizes[type];
}
