/*
 * Builds the ordered list of outputs to attempt, which always ends in Sdl and so is never empty.
 */
#include "platform/audio/OutputChoice.h"

namespace platform {

std::vector<Output> outputsToTry(std::string_view namedDriver, bool pipeWireRuns) {
    std::vector<Output> outputs;
    if (namedDriver.empty() || namedDriver == "pulseaudio") outputs.push_back(Output::PulseAudio);
    // Naming "pipewire" skips this too, leaving Sdl alone.
    if (namedDriver.empty() && pipeWireRuns) outputs.push_back(Output::PipeWire);
    outputs.push_back(Output::Sdl);
    return outputs;
}

}  // namespace platform
