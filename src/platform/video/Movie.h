#pragma once

namespace platform {

enum MoviePlayMode : int { MoviePlayNormal = 0, MoviePlayLoop = 1 };

// Playback of a movie opened with Graphics::loadImage("….ogv"). Drawing that
// handle with Graphics draws the frame that belongs to the time elapsed since play.
class Movie {
public:
    // Starts the movie in the background and returns at once; a movie that is already
    // playing keeps running from where it is. -1 for a handle that is not a movie.
    static int play(int handle, int mode, int option);
};

}  // namespace platform
