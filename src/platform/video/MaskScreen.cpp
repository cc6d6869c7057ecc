/*
 * Passes each call unchanged to the single MaskLayer instance, which holds the mask screen, the
 * loaded masks and the on/off state; nothing is kept here, so return values and handles are
 * exactly those of MaskLayer.
 */
#include "platform/video/MaskScreen.h"

#include "platform/video/render/MaskLayer.h"

namespace platform {

int MaskScreen::create() { return MaskLayer::instance().create(); }

int MaskScreen::setEnabled(bool on) { return MaskLayer::instance().setEnabled(on); }

bool MaskScreen::isEnabled() { return MaskLayer::instance().isEnabled(); }

int MaskScreen::loadMask(const std::string& path) { return MaskLayer::instance().loadMask(path); }

int MaskScreen::getMaskSize(int handle, int* width, int* height) {
    return MaskLayer::instance().maskSize(handle, width, height);
}

int MaskScreen::drawMask(int x, int y, int maskHandle, int transfer) {
    return MaskLayer::instance().drawMask(x, y, maskHandle, transfer);
}

}  // namespace platform
