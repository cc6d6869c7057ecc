#pragma once

#include <array>
#include <vector>

#include "resource/BulletSize.h"
#include "resource/Singleton.h"

// The bullet vocabulary: 17 types in 8 colours, loaded with the first bullet.
class ImageBullet : public Singleton<ImageBullet> {
    friend class Singleton<ImageBullet>;

public:
    static constexpr unsigned kTypeCount = 17;
    static constexpr unsigned kColorCount = 8;

    // The types by picture, in the order of their sheets.
    enum Type : int {
        Small = 0,
        Barrier = 1,
        SparkSmall = 2,
        Kome = 3,
        Umaibo = 4,
        SparkBig = 5,
        Kodama = 6,
        Yosei = 7,
        Ring = 8,
        Ame = 9,
        Tama = 10,
        Odama = 11,
        Laser = 12,
        Ofuda = 13,
        Star = 14,
        Rain = 15,
        Rainbow = 16,
    };

    // Out of range ends the program; unsigned, so negatives fail the same test.
    int get(unsigned type, unsigned color) const;
    const wh_t& getSize(unsigned type) const;
    // Loads every sheet again from the current folder: a window opened anew knows none of
    // the old window's handles.
    void reload();

private:
    ImageBullet();

    std::vector<std::array<int, kColorCount>> pictures;
    std::vector<wh_t> sizes;
};
