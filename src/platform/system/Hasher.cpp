#include "platform/system/Hasher.h"

#define XXH_STATIC_LINKING_ONLY  // the state's layout, so it can live in our own object
#include <xxhash.h>

namespace platform {

struct Hasher::State {
    XXH3_state_t xxh;
};

Hasher::Hasher() : state(std::make_unique<State>()) { XXH3_64bits_reset(&state->xxh); }

Hasher::~Hasher() = default;

void Hasher::add(const void* data, std::size_t size) {
    if (size > 0) XXH3_64bits_update(&state->xxh, data, size);
}

std::uint64_t Hasher::digest() const { return XXH3_64bits_digest(&state->xxh); }

std::uint64_t Hasher::of(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace platform
