#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

// A 64-bit hash of a stream of bytes (XXH3): the same bytes give the same hash on every
// run and machine, fast enough to hash a whole decoded track in a frame or two.
class Hasher {
public:
    Hasher();
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void add(const void* data, std::size_t size);
    // The hash of everything added so far; adding may go on after it.
    std::uint64_t digest() const;

    static std::uint64_t of(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace platform
