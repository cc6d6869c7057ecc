#pragma once

#include <list>
#include <map>
#include <string>
#include <tuple>

struct SDL_Texture;

namespace platform {

// Rendered texts kept as white textures (coloured when drawn), so a text seen
// every frame is rendered once. Bounded: the least recently used goes first.
// Internal to src/platform.
class TextCache {
public:
    struct Entry {
        SDL_Texture* glyphs = nullptr;
        SDL_Texture* edge = nullptr;  // the 1-pixel outline, when asked for
        int width = 0;
        int height = 0;
        int edgeWidth = 0;
        int edgeHeight = 0;
    };

    static constexpr std::size_t kCapacity = 256;

    static TextCache& instance();

    // `text` must be valid UTF-8 and not empty; nullptr when it cannot be rendered.
    const Entry* get(const std::string& text, int size, bool withEdge);
    std::size_t size() const { return entries_.size(); }
    void release();

private:
    using Key = std::tuple<std::string, int, bool>;
    using Entries = std::list<std::pair<Key, Entry>>;

    static bool render(const std::string& text, int size, bool withEdge, Entry& entry);
    static void destroy(Entry& entry);

    Entries entries_;  // most recently used first
    std::map<Key, Entries::iterator> index_;
};

}  // namespace platform
