/*
 * Works in two passes, resetting all handles before loading any, so an early return needs no
 * clean-up of the rest.
 */
#include "resource/StartupLoad.h"

#include "platform/video/Window.h"

bool StartupLoad::run(const std::vector<StartupPicture>& pictures, const Loader& load) {
    for (const StartupPicture& picture : pictures) *picture.handle = -1;
    for (const StartupPicture& picture : pictures) {
        if (platform::Window::processMessages() != 0) return false;
        *picture.handle = load(picture.path);
    }
    return true;
}
