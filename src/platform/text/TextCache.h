#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace platform {

struct RenderedText;

// Rendered texts kept as white glyphs whose alpha is their coverage (coloured when
// drawn), so a text seen every frame is rendered once. Bounded: the least recently used
// goes first. Internal to src/platform.
class TextCache {
public:
    static constexpr std::size_t kCapacity = 256;

    static TextCache& instance();
    ~TextCache();

    // `text` must be valid UTF-8 and not empty; nullptr when it cannot be rendered.
    const RenderedText* get(const std::string& text, int size, bool withEdge);
    std::size_t size() const { return entries_.size(); }
    void release();

private:
    using Key = std::tuple<std::string, int, bool>;
    using Entries = std::list<std::pair<Key, std::unique_ptr<RenderedText>>>;

    static bool render(const std::string& text, int size, bool withEdge, RenderedText& entry);

    Entries entries_;  // most recently used first
    std::map<Key, Entries::iterator> index_;
};

}  // namespace platform
