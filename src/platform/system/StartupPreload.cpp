/*
 * Hands the paths to the shared preload queue, with the font lookup and the transform planning as
 * follow-up jobs.
 */
#include "platform/system/StartupPreload.h"

#include "platform/audio/FftMagnitudes.h"
#include "platform/text/FontBook.h"
#include "platform/video/render/PreloadQueue.h"

namespace platform {

void StartupPreload::begin(const std::vector<std::string>& paths) {
    PreloadQueue::instance().start(paths, {FontBook::findFaceAhead, FftMagnitudes::prepareAll});
}

}  // namespace platform
