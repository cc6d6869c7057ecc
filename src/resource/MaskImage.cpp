#include "resource/MaskImage.h"

#include "platform/video/MaskScreen.h"

using platform::MaskScreen;

MaskImage::MaskImage() {
    MaskScreen::create();
    // Scenes draw unmasked until the boss asks for the block.
    MaskScreen::setEnabled(false);
    maskBlock50 = MaskScreen::loadMask(kMaskBlock50File);
}

int MaskImage::getMaskBlock50() const {
    if (!MaskScreen::isEnabled()) MaskScreen::setEnabled(true);
    return maskBlock50;
}
