/*
 * Finds one default font face through fontconfig and hands out SDL_ttf fonts opened from it, one
 * per pair of size and outline. The search runs once per process, and its result is copied into
 * the book at the first request. SDL_ttf is started then too, and opened fonts stay in a map until
 * release closes them and shuts SDL_ttf down.
 */
#include "platform/text/FontBook.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>

#include "platform/system/Diagnostics.h"

namespace platform {

namespace {
// A katakana letter: a face covering it can show the game's Japanese messages.
constexpr FcChar32 kJapaneseProbe = 0x30AD;

bool findDefaultFace(std::string& path, int& index) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // Best matches first; the first that really covers Japanese wins, else the best match.
    FcFontSet* candidates = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!candidates) return false;
    bool found = false;
    // If candidates 0 and 1 lack the probe letter and 2 has it, 0 is taken as the fallback, 1 is
    // passed over, 2 replaces 0 and the loop ends.
    for (int i = 0; i < candidates->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(candidates->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcCharSet* charset = nullptr;
        const bool japanese =
            FcPatternGetCharSet(candidates->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
            FcCharSetHasChar(charset, kJapaneseProbe);
        if (!found || japanese) {
            // The string belongs to the candidate set, so it is copied before the set is
            // destroyed.
            path = reinterpret_cast<const char*>(file);
            index = 0;
            FcPatternGetInteger(candidates->fonts[i], FC_INDEX, 0, &index);
            found = true;
        }
        if (japanese) break;
    }
    FcFontSetDestroy(candidates);
    return found;
}
}  // namespace

FontBook& FontBook::instance() {
    static FontBook book;
    return book;
}

const FontBook::Face& FontBook::defaultFace() {
    // C++ runs a static's initialiser once and makes other threads wait for it, so the early
    // lookup and the first use can meet here.
    static const Face face = [] {
        Face found;
        found.found = findDefaultFace(found.path, found.index);
        return found;
    }();
    return face;
}

void FontBook::findFaceAhead() { defaultFace(); }

bool FontBook::ready() {
    if (!searched_) {
        searched_ = true;
        const Face& face = defaultFace();
        found_ = face.found;
        path_ = face.path;
        faceIndex_ = face.index;
        if (!found_) Diagnostics::say("no usable font found; text will not be drawn");
    }
    if (!found_) return false;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            Diagnostics::say("no usable font: %s; text will not be drawn", TTF_GetError());
            // Stays false from here on, so the message is not repeated with each text.
            found_ = false;
            return false;
        }
        ttfStarted_ = true;
    }
    return true;
}

TTF_Font* FontBook::font(int size, bool outlined) {
    if (!ready()) return nullptr;
    auto key = std::make_pair(size, outlined);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(path_.c_str(), size, faceIndex_);
    if (!font) {
        Diagnostics::say("no usable font: %s; text will not be drawn", TTF_GetError());
        found_ = false;
        return nullptr;
    }
    // The outline is a setting of the font object, which is why outlined and plain fonts need
    // separate entries.
    if (outlined) TTF_SetFontOutline(font, 1);
    fonts_.emplace(key, font);
    return font;
}

bool FontBook::hasFont() { return ready() && font(16, false) != nullptr; }

void FontBook::release() {
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
    ttfStarted_ = false;
}

}  // namespace platform
