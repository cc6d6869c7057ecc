#include "platform/video/Movie.h"

namespace platform {

// Movies do not open yet (Graphics::loadImage gives -1 for them), so no handle is a movie.
int Movie::play(int, int, int) { return -1; }

}  // namespace platform
