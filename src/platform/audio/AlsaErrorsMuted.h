#pragma once

namespace platform {

// While one lives, ALSA's library prints nothing of its own: SDL tries it among its drivers,
// and on a machine without a sound card it would fill stderr before the game's one line on
// the matter. Internal to src/platform.
class AlsaErrorsMuted {
public:
    AlsaErrorsMuted();
    ~AlsaErrorsMuted();
    AlsaErrorsMuted(const AlsaErrorsMuted&) = delete;
    AlsaErrorsMuted& operator=(const AlsaErrorsMuted&) = delete;
};

}  // namespace platform
