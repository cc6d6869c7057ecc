#pragma once

#include "resource/Singleton.h"

// The mask screen and the block the boss cuts into its HP ring with.
class MaskImage : public Singleton<MaskImage> {
    friend class Singleton<MaskImage>;

public:
    static constexpr const char* kMaskBlock50File = "dat/image/boss/MaskBlock50.png";

    void load() {}
    // Makes the mask screen and loads the block again from the current folder: a window
    // opened anew knows none of the old window's handles.
    void reload();
    // Switches the mask screen's use on; the caller switches it off when done.
    int getMaskBlock50() const;

private:
    MaskImage();
    int maskBlock50 = -1;
};
