/*
 * Draws and measures UTF-8 text at one current font size, which all callers share. Text is
 * repaired first; drawing then takes a rendered copy from the cache and passes its outline and
 * glyphs to the render back end, while measuring asks the font directly. Coverage rendering
 * bypasses both the cache and the current size, and needs no open window.
 */
#include "platform/text/Text.h"

#include <SDL_ttf.h>

#include <cstdarg>

#include "platform/text/FontBook.h"
#include "platform/text/FormattedText.h"
#include "platform/text/RenderedText.h"
#include "platform/text/TextCache.h"
#include "platform/text/Utf8Repair.h"
#include "platform/video/render/RenderContext.h"

namespace platform {

namespace {

constexpr int kDefaultSize = 16;
int currentSize = kDefaultSize;

void drawGlyphs(ImageStore::Picture& glyphs, const SDL_Rect& area, int x, int y, Color color) {
    RenderContext& context = RenderContext::instance();
    context.backend().drawText(glyphs, area, x, y, color, context.drawState());
}

}  // namespace

int Text::setFontSize(int size) {
    // A refused size leaves the current one in force.
    if (size < 1) return -1;
    currentSize = size;
    return 0;
}

int Text::fontSize() { return currentSize; }

int Text::draw(int x, int y, const std::string& text, Color color, Color edgeColor) {
    if (!RenderContext::instance().isOpen()) return -1;
    if (text.empty()) return 0;
    const bool withEdge = edgeColor != NoEdge;
    const RenderedText* entry =
        TextCache::instance().get(Utf8Repair::repair(text), currentSize, withEdge);
    if (!entry) return -1;
    // The outline goes first so that the glyphs cover its inside. With glyphs of 40 by 20 and an
    // outline of 42 by 22, dx and dy are 1, so the outline starts one pixel up and left.
    if (withEdge) {
        // The outline is the text grown on every side; centre it on the text.
        const int dx = (entry->edgeArea.w - entry->glyphArea.w) / 2;
        const int dy = (entry->edgeArea.h - entry->glyphArea.h) / 2;
        drawGlyphs(*entry->edge, entry->edgeArea, x - dx, y - dy, edgeColor);
    }
    drawGlyphs(*entry->glyphs, entry->glyphArea, x, y, color);
    return 0;
}

int Text::drawFormatted(int x, int y, Color color, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::optional<std::string> text = FormattedText::expand(format, args);
    va_end(args);
    return text ? draw(x, y, *text, color) : -1;
}

int Text::width(const std::string& text) {
    if (text.empty()) return 0;
    // Measured with the plain font, so an outline adds nothing to the width.
    TTF_Font* font = FontBook::instance().font(currentSize, false);
    if (!font) return 0;
    int width = 0;
    if (TTF_SizeUTF8(font, Utf8Repair::repair(text).c_str(), &width, nullptr) != 0) return 0;
    return width;
}

bool Text::renderCoverage(const std::string& text, int size, std::vector<std::uint8_t>& coverage,
                          int* width, int* height) {
    TTF_Font* font = FontBook::instance().font(size, false);
    if (!font || text.empty()) return false;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, Utf8Repair::repair(text).c_str(),
                                                   SDL_Color{255, 255, 255, 255});
    SDL_Surface* argb =
        rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    // SDL ignores a null surface here, so a failed render needs no branch of its own.
    SDL_FreeSurface(rendered);
    if (!argb) return false;
    *width = argb->w;
    *height = argb->h;
    coverage.resize(static_cast<std::size_t>(argb->w) * argb->h);
    for (int y = 0; y < argb->h; ++y) {
        // Rows are found through the pitch, in bytes, since a surface may pad them. The output is
        // packed: pixel (2, 1) of a text 10 wide lands at index 12.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * argb->pitch);
        // ARGB8888 holds alpha in the top byte, and for this white text the alpha is the coverage.
        for (int x = 0; x < argb->w; ++x)
            coverage[static_cast<std::size_t>(y) * argb->w + x] = row[x] >> 24;
    }
    SDL_FreeSurface(argb);
    return true;
}

bool Text::hasFont() { return FontBook::instance().hasFont(); }

}  // namespace platform
