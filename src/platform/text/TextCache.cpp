/*
 * Looks up rendered text by its string, size and outline choice, and renders it on a miss. A list
 * owns the entries in order of use, and a map points into it, so a hit is found by key and moved
 * to the front without a scan. The two must change together. Returned pointers belong to the cache
 * and hold until their entry is evicted or release() is called.
 */
#include "platform/text/TextCache.h"

#include <SDL_ttf.h>

#include "platform/text/FontBook.h"
#include "platform/text/RenderedText.h"

namespace platform {

namespace {
std::shared_ptr<ImageStore::Picture> renderWhite(TTF_Font* font, const std::string& text,
                                                 SDL_Rect* area) {
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* argb =
        rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(rendered);
    if (!argb) return nullptr;
    SDL_Point at{0, 0};
    // The picture may hold the text away from its corner; the position reported in `at` becomes
    // the area's origin, so drawing can pick out just the text.
    auto picture = ImageStore::framed(*argb, SDL_Rect{0, 0, argb->w, argb->h}, &at);
    *area = SDL_Rect{at.x, at.y, argb->w, argb->h};
    SDL_FreeSurface(argb);
    return picture;
}
}  // namespace

TextCache& TextCache::instance() {
    static TextCache cache;
    return cache;
}

// Defined here, where RenderedText is a complete type, as the unique_ptrs in the list need to
// delete it.
TextCache::~TextCache() = default;

const RenderedText* TextCache::get(const std::string& text, int size, bool withEdge) {
    Key key{text, size, withEdge};
    auto found = index_.find(key);
    if (found != index_.end()) {
        // splice relinks the node without copying it, so the iterator stored in the map stays
        // valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second.get();
    }
    auto entry = std::make_unique<RenderedText>();
    // A failed render is not stored: nothing is evicted for it, and the next request tries again.
    if (!render(text, size, withEdge, *entry)) return nullptr;
    if (entries_.size() >= kCapacity) {
        // The map entry goes first, since its key is read from the list node removed next. Adding
        // text 257 drops the one unused for longest.
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
    // The key is copied here because the map takes the original by move on the next line.
    entries_.emplace_front(key, std::move(entry));
    index_.emplace(std::move(key), entries_.begin());
    return entries_.front().second.get();
}

bool TextCache::render(const std::string& text, int size, bool withEdge, RenderedText& entry) {
    TTF_Font* font = FontBook::instance().font(size, false);
    if (!font) return false;
    entry.glyphs = renderWhite(font, text, &entry.glyphArea);
    if (!entry.glyphs) return false;
    if (!withEdge) return true;
    TTF_Font* outlined = FontBook::instance().font(size, true);
    // An outlined text needs both pictures; without the second, get() discards the glyphs too.
    if (!outlined) return false;
    entry.edge = renderWhite(outlined, text, &entry.edgeArea);
    return entry.edge != nullptr;
}

void TextCache::release() {
    entries_.clear();
    index_.clear();
}

}  // namespace platform
