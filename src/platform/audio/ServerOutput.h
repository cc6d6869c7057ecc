#pragma once

#include <cstdint>

namespace platform {

// The mixer's stream played through a sound server's own library, which tells the sample the
// listener hears now. The server's thread fills the mixer; the game keeps it out with lock().
class ServerOutput {
public:
    ServerOutput() = default;
    virtual ~ServerOutput() = default;
    ServerOutput(const ServerOutput&) = delete;
    ServerOutput& operator=(const ServerOutput&) = delete;
    // Not from the server's thread itself.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Under lock(): the mixer's frame being heard now, and tells the mixer.
    virtual std::int64_t heardFrame() = 0;
    virtual int requestFrames() const = 0;  // the block the server asks for at a time
};

}  // namespace platform
