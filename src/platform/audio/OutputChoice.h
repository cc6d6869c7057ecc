#pragma once

#include <string_view>
#include <vector>

namespace platform {

enum class Output { PulseAudio, PipeWire, Sdl };

// The outputs to try, best first, given the driver the player named in SDL_AUDIODRIVER
// (empty: none) and whether a PipeWire server's socket is there. A PulseAudio server, or
// PipeWire's PulseAudio layer, through libpulse; else PipeWire itself; else SDL's drivers.
// A driver the player names is SDL's, taken as it is, except PulseAudio, which libpulse
// serves better.
std::vector<Output> outputsToTry(std::string_view namedDriver, bool pipeWireRuns);

}  // namespace platform
