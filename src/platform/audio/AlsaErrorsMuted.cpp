#include "platform/audio/AlsaErrorsMuted.h"

#include <alsa/asoundlib.h>

namespace platform {

namespace {
void ignore(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

// SDL opens the same libasound.so.2, so the handler set here is the one its driver reports to.
AlsaErrorsMuted::AlsaErrorsMuted() { snd_lib_error_set_handler(&ignore); }

AlsaErrorsMuted::~AlsaErrorsMuted() { snd_lib_error_set_handler(nullptr); }

}  // namespace platform
