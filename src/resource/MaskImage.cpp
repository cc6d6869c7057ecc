#include "resource/MaskImage.h"

#include "platform/video/MaskScreen.h"
#include "resource/StartupLoad.h"

using platform::MaskScreen;

MaskImage::MaskImage() { reload(); }

void MaskImage::reload() {
    MaskScreen::create();
    // Scenes draw unmasked until the boss asks for the block.
    MaskScreen::setEnabled(false);
    StartupLoad::run({{&maskBlock50, kMaskBlock50File}}, MaskScreen::loadMask);
}

int MaskImage::getMaskBlock50() const {
    if (!MaskScreen::isEnabled()) MaskScreen::setEnabled(true);
    return maskBlock50;
}
