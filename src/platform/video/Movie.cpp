/*
 * Finds the handle's picture in the ImageStore and starts its movie, looping or once; an unknown
 * mode is refused before the lookup.
 */
#include "platform/video/Movie.h"

#include "platform/video/render/ImageStore.h"

namespace platform {

int Movie::play(int handle, int mode, int) {
    if (mode != MoviePlayNormal && mode != MoviePlayLoop) return -1;
    const ImageStore::Image* image = ImageStore::instance().find(handle);
    if (!image || !image->picture->movie) return -1;
    image->picture->movie->play(mode == MoviePlayLoop);
    return 0;
}

}  // namespace platform
