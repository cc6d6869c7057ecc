#pragma once

#include <string>

namespace platform {

// A screen-sized 8-bit mask. While its use is on, every drawing operation takes
// effect only where the mask allows it: a mask value of 0 lets drawing through
// in full, 255 blocks it, values between let it through in part. The screen
// starts at 0 everywhere, so an untouched mask hides nothing.
// A mask picture's value at a pixel is its brightness times its opacity: white
// blocks, black and transparent let through.
enum MaskTransfer : int { MaskSkipWhite = 0, MaskSkipBlack = 1, MaskCopyAll = 2 };

class MaskScreen {
public:
    static int create();  // also switches its use on
    static int setEnabled(bool on);
    static bool isEnabled();
    static int loadMask(const std::string& path);  // -1 on failure
    static int getMaskSize(int handle, int* width, int* height);
    // Copies a mask onto the mask screen with its top-left at (x, y). With
    // MaskSkipWhite pure white pixels are not copied, with MaskSkipBlack pure black.
    static int drawMask(int x, int y, int maskHandle, int transfer);
};

}  // namespace platform
