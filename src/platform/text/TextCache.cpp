#include "platform/text/TextCache.h"

#include <SDL_ttf.h>

#include "platform/text/FontBook.h"
#include "platform/video/RenderContext.h"

namespace platform {

namespace {
SDL_Texture* renderWhite(TTF_Font* font, const std::string& text, int* width, int* height) {
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTextureFromSurface(RenderContext::instance().renderer(), surface);
    *width = surface->w;
    *height = surface->h;
    SDL_FreeSurface(surface);
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}
}  // namespace

TextCache& TextCache::instance() {
    static TextCache cache;
    return cache;
}

const TextCache::Entry* TextCache::get(const std::string& text, int size, bool withEdge) {
    Key key{text, size, withEdge};
    auto found = index_.find(key);
    if (found != index_.end()) {
        entries_.splice(entries_.begin(), entries_, found->second);
        return &found->second->second;
    }
    Entry entry;
    if (!render(text, size, withEdge, entry)) {
        destroy(entry);
        return nullptr;
    }
    if (entries_.size() >= kCapacity) {
        destroy(entries_.back().second);
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
    entries_.emplace_front(key, entry);
    index_.emplace(std::move(key), entries_.begin());
    return &entries_.front().second;
}

bool TextCache::render(const std::string& text, int size, bool withEdge, Entry& entry) {
    TTF_Font* font = FontBook::instance().font(size, false);
    if (!font) return false;
    entry.glyphs = renderWhite(font, text, &entry.width, &entry.height);
    if (!entry.glyphs) return false;
    if (!withEdge) return true;
    TTF_Font* outlined = FontBook::instance().font(size, true);
    if (!outlined) return false;
    entry.edge = renderWhite(outlined, text, &entry.edgeWidth, &entry.edgeHeight);
    return entry.edge != nullptr;
}

void TextCache::destroy(Entry& entry) {
    if (entry.glyphs) SDL_DestroyTexture(entry.glyphs);
    if (entry.edge) SDL_DestroyTexture(entry.edge);
    entry = Entry{};
}

void TextCache::release() {
    for (auto& [key, entry] : entries_) destroy(entry);
    entries_.clear();
    index_.clear();
}

}  // namespace platform
