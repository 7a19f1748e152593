/*
 * Turns strings into textures with SDL_ttf and keeps the last one for each object id, so that
 * unchanged text costs a lookup instead of a new layout. Get and GetByContent differ only in how
 * they notice changed text; both hand over to Use, which renders again when the text, size,
 * alignment or box differs. Render picks a font, shrinks the size until the text fits its box,
 * then draws it in white into a texture. Fit runs the same choice of font and size without
 * touching the stored entries. EndFrame advances the frame counter by which entries nobody asks
 * for are dropped.
 */
#include "engine/backend/sdl/SdlTextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Order is preference: the first path that exists wins. A null entry, as getenv gives for an unset
// variable, is skipped, and so is a path that does not exist, so a wrong override falls through to
// the system fonts. The error_code overload keeps a failed lookup from throwing. An empty result
// means no font.
std::string FirstExisting(std::initializer_list<const char*> candidates) {
    std::error_code ec;
    for (const char* path : candidates) {
        if (path && std::filesystem::exists(path, ec)) return path;
    }
    return {};
}

// Next code point of a UTF-8 string; malformed bytes read as themselves.
std::uint32_t NextCodePoint(const std::string& s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The lead byte keeps only its payload bits and each following byte adds six: E4 B8 AD gives
    // 4, then 0x138, then 0x4E2D. The loop also stops at the end of the string, so a cut-off
    // sequence reads nothing past it.
    std::uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

}  // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    // SDL_ttf counts its starts, so each cache starts and quits it once.
    if (TTF_Init() < 0) {
        LogError(std::string("text: SDL_ttf did not start: ") + TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    fontFiles_[0] = FirstExisting({std::getenv("CARMERGE_FONT"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"});
    fontFiles_[1] = FirstExisting({std::getenv("CARMERGE_FONT_CJK"), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                   "/usr/share/fonts/wenquanyi/wqy-microhei/wqy-microhei.ttc"});
    // The second font stands in for a missing first one. The two paths are then equal, which
    // FontFor takes as having no choice to make.
    if (fontFiles_[0].empty()) fontFiles_[0] = fontFiles_[1];
    if (fontFiles_[0].empty()) LogError("text: no DejaVu Sans or WenQuanYi font found; texts are not drawn");
}

// Textures belong to the renderer, so it must outlive this cache. Fonts are closed before
// TTF_Quit, which shuts down the library they depend on.
SdlTextCache::~SdlTextCache() {
    for (auto& [id, entry] : entries_) {
        if (entry.rendered.texture) SDL_DestroyTexture(entry.rendered.texture);
    }
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

// Opens each font and size pair once and keeps it until the cache is destroyed. A failed open is
// stored as null too, so it is logged once and not tried again.
TTF_Font* SdlTextCache::Font(int fontIndex, int pixelSize) {
    const std::string& file = fontFiles_[fontIndex];
    if (file.empty()) return nullptr;
    auto key = std::make_pair(fontIndex, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) LogError("text: cannot open " + file + ": " + TTF_GetError());
    fonts_[key] = font;
    return font;
}

// One font serves the whole text: a single non-ASCII code point that font 0 lacks moves all of it
// to font 1. Which glyphs a font has does not depend on its size, so 16 serves for any text.
int SdlTextCache::FontFor(const std::string& text) {
    if (fontFiles_[1].empty() || fontFiles_[1] == fontFiles_[0]) return 0;
    TTF_Font* latin = Font(0, 16);
    if (!latin) return 1;
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = NextCodePoint(text, i);
        if (cp >= 0x80 && !TTF_GlyphIsProvided32(latin, cp)) return 1;
    }
    return 0;
}

// The width is that of the widest line; the height is the line count times the font's line skip,
// empty lines included. The loop runs while start <= size, so "a\n" counts as two lines and an
// empty text as one.
bool SdlTextCache::Measure(TTF_Font* font, const std::string& text, int& width, int& height) {
    width = 0;
    int lines = 0;
    std::string line;
    for (std::size_t start = 0; start <= text.size(); ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line.assign(text, start, end - start);
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return false;
        width = std::max(width, w);
        start = end + 1;
    }
    height = lines * TTF_FontLineSkip(font);
    return true;
}

// A box side of zero or less sets no limit. The result may still be too large when the minimum
// size or the eighth try is reached.
int SdlTextCache::FittedSize(int fontIndex, const std::string& text, int pixelSize, Box box) {
    if (box.width <= 0 && box.height <= 0) return pixelSize;
    if (box.wrap && box.width > 0) return FittedWrappedSize(fontIndex, text, pixelSize, box);
    // Glyph sizes do not scale exactly with the font size: scale down, then step down
    // until it fits; a handful of measurements at most, and only when the text changes.
    for (int tries = 0; pixelSize > kMinPixelSize && tries < 8; ++tries) {
        TTF_Font* font = Font(fontIndex, pixelSize);
        int width = 0, height = 0;
        if (!font || !Measure(font, text, width, height)) break;
        const bool wide = box.width > 0 && width > box.width;
        const bool tall = box.height > 0 && height > box.height;
        if (!wide && !tall) break;
        float scale = 1;
        if (wide) scale = std::min(scale, static_cast<float>(box.width) / static_cast<float>(width));
        if (tall) scale = std::min(scale, static_cast<float>(box.height) / static_cast<float>(height));
        const int next = static_cast<int>(static_cast<float>(pixelSize) * scale);
        // At size 40, a text 300 wide in a box of 200 goes to 26. Taking at least one pixel off
        // makes each try progress even when the scale rounds back to the same size.
        pixelSize = std::max(kMinPixelSize, std::min(next, pixelSize - 1));
    }
    return pixelSize;
}

int SdlTextCache::FittedWrappedSize(int fontIndex, const std::string& text, int pixelSize, Box box) {
    if (box.height <= 0) return pixelSize;
    // SDL_ttf measures no wrapped text, so each try lays it out; only when the text changes.
    for (int tries = 0; pixelSize > kMinPixelSize && tries < 8; ++tries) {
        TTF_Font* font = Font(fontIndex, pixelSize);
        if (!font) break;
        SDL_Surface* laid = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(box.width));
        if (!laid) break;
        const int height = laid->h;
        SDL_FreeSurface(laid);
        if (height <= box.height) break;
        // Fewer, wider lines as the size drops: the area shrinks with the square of the size.
        const float scale = std::sqrt(static_cast<float>(box.height) / static_cast<float>(height));
        // A layout 400 high in a box of 100 gives a scale of 0.5, so size 40 drops to 20, where a
        // straight ratio would have cut it to 10.
        const int next = static_cast<int>(static_cast<float>(pixelSize) * scale);
        pixelSize = std::max(kMinPixelSize, std::min(next, pixelSize - 1));
    }
    return pixelSize;
}

SdlTextCache::Fitted SdlTextCache::Fit(const std::string& text, int pixelSize, Box box) {
    Fitted fitted;
    if (text.empty() || !hasFont()) return fitted;
    const int fontIndex = FontFor(text);
    fitted.pixelSize = FittedSize(fontIndex, text, pixelSize, box);
    TTF_Font* font = Font(fontIndex, fitted.pixelSize);
    if (!font) return fitted;
    if (box.wrap && box.width > 0) {
        // Laid out as Render lays it out: SDL_ttf measures no wrapped text.
        SDL_Surface* laid = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(box.width));
        if (!laid) return fitted;
        fitted.width = laid->w;
        fitted.height = laid->h;
        SDL_FreeSurface(laid);
    } else if (!Measure(font, text, fitted.width, fitted.height)) {
        return fitted;
    }
    // Checked against the final measurement, since fitting can stop at a size that is still too
    // large.
    fitted.fits = (box.width <= 0 || fitted.width <= box.width) && (box.height <= 0 || fitted.height <= box.height);
    return fitted;
}

// The old texture goes first, so after a failure the entry holds none rather than one showing
// outdated text.
bool SdlTextCache::Render(Entry& entry, const std::string& text) {
    if (entry.rendered.texture) {
        SDL_DestroyTexture(entry.rendered.texture);
        entry.rendered = {};
    }
    const int fontIndex = FontFor(text);
    const int pixelSize = FittedSize(fontIndex, text, entry.pixelSize, entry.box);
    TTF_Font* font = Font(fontIndex, pixelSize);
    if (!font) return false;
    // Alignment is a setting of the font, and entries of the same size share that font, so it is
    // set before each render.
    TTF_SetFontWrappedAlign(font, entry.align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : entry.align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER);
    // White, so the draw colour can tint it.
    const Uint32 wrapLength = entry.box.wrap && entry.box.width > 0 ? static_cast<Uint32>(entry.box.width) : 0;
    // A wrap length of 0 breaks only at newlines, so this one call serves both wrapped and
    // unwrapped text.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, wrapLength);
    ++renderCount_;
    if (!surface) return false;
    entry.rendered.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.rendered.width = surface->w;
    entry.rendered.height = surface->h;
    entry.rendered.pixelSize = pixelSize;
    if (entry.rendered.texture) {
        SDL_SetTextureBlendMode(entry.rendered.texture, SDL_BLENDMODE_BLEND);
        // The surface is freed just below, so the callback must take what it needs from the pixels
        // before it returns.
        if (onTexture) onTexture(entry.rendered.texture, surface);
    }
    SDL_FreeSurface(surface);
    return entry.rendered.texture != nullptr;
}

// The text itself is not compared: a caller that changes it must pass a different version, or the
// old texture is returned.
const SdlTextCache::Rendered* SdlTextCache::Get(int objectId, unsigned version, const std::string& text, int pixelSize,
                                                Align align, Box box) {
    if (text.empty() || !hasFont()) return nullptr;
    auto [it, added] = entries_.try_emplace(objectId);
    Entry& entry = it->second;
    const bool changed = added || entry.version != version;
    entry.version = version;
    return Use(entry, changed, text, pixelSize, align, box);
}

// For callers without a version number: the entry keeps a copy of the text and compares it on each
// call.
const SdlTextCache::Rendered* SdlTextCache::GetByContent(int objectId, const std::string& text, int pixelSize,
                                                         Align align) {
    if (text.empty() || !hasFont()) return nullptr;
    auto [it, added] = entries_.try_emplace(objectId);
    Entry& entry = it->second;
    const bool changed = added || entry.content != text;
    if (changed) entry.content = text;
    return Use(entry, changed, text, pixelSize, align, Box{});
}

const SdlTextCache::Rendered* SdlTextCache::Use(Entry& entry, bool textChanged, const std::string& text, int pixelSize,
                                                Align align, Box box) {
    // Clamped before the comparison, so requests for 300 and 400 both count as 256 and do not
    // cause a new render.
    pixelSize = std::clamp(pixelSize, kMinPixelSize, 256);
    entry.lastUsed = frame_;
    if (textChanged || entry.pixelSize != pixelSize || entry.align != align || entry.box != box) {
        // This is the size asked for, not the fitted one, which goes into rendered.pixelSize;
        // comparing with the fitted one would render shrunken text again on every call. The inputs
        // are stored before rendering, so a failed render is not repeated until one of them
        // changes.
        entry.pixelSize = pixelSize;
        entry.align = align;
        entry.box = box;
        if (!Render(entry, text)) return nullptr;
    }
    return entry.rendered.texture ? &entry.rendered : nullptr;
}

void SdlTextCache::EndFrame() {
    ++frame_;
    if (frame_ % kEvictAfterFrames != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The sweep runs once per kEvictAfterFrames frames, so an entry outlives its last use by
        // more than one such period and at most two. With 100, one last used at frame 100 survives
        // the sweep at 200 and goes at 300.
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            if (it->second.rendered.texture) SDL_DestroyTexture(it->second.rendered.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
