/*
 * Starts the catalogue's movie once on construction, then draws it through the same handle at the
 * origin.
 */
#include "view/BackGroundManager.h"

#include "platform/video/Graphics.h"
#include "platform/video/Movie.h"
#include "resource/Image.h"

BackGroundManager::BackGroundManager() {
    platform::Movie::play(Image::getInstance().getMovie(), platform::MoviePlayLoop, 0);
}

void BackGroundManager::draw() {
    platform::Graphics::drawImage(0, 0, Image::getInstance().getMovie(), true);
}
