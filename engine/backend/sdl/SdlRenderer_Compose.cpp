// The rectangles of a kept frame drawn by our own pixel loops (Blend.h) instead of SDL's
// software blits, where every command over them is one the loops draw exactly as SDL
// would: a plain copy of an ARGB texture (tinted or not) or a filled rectangle. Each
// such rectangle is drawn from the background up into a picture of the screen of our
// own and then handed to the kept screen texture; the others are drawn by SDL as before.
#include <SDL.h>

#include <algorithm>

#include "engine/backend/sdl/Blend.h"
#include "engine/backend/sdl/SdlRenderer.h"

namespace engine {

namespace {

// Runs pay off on large pictures (the globe, the road, panels), whose rows are long
// opaque or clear stretches; a car's copy is blended as it is, and the many copies
// made in the first laps save the scan.
constexpr long long kSmallestWithRuns = 128 * 128;

blend::Runs RunsFor(const std::vector<std::uint32_t>& pixels, int w, int h) {
    if (static_cast<long long>(w) * h < kSmallestWithRuns) return {};
    return blend::Runs(pixels.data(), w, h, w);
}

// A texture our loops blend as SDL does: ARGB, blended plainly. Its size goes to w, h.
bool DrawnByOurLoops(SDL_Texture* texture, int& w, int& h) {
    Uint32 format = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    return SDL_QueryTexture(texture, &format, nullptr, &w, &h) == 0 && format == SDL_PIXELFORMAT_ARGB8888 &&
           SDL_GetTextureBlendMode(texture, &mode) == 0 && mode == SDL_BLENDMODE_BLEND;
}

}  // namespace

void SdlRenderer::DropTexture(SDL_Texture* texture) {
    // Its pixels go now, not when unseen long enough: the globe's turned copies come
    // several times a second, and their buffers are reused for the next ones.
    if (auto it = sources_.find(Serial(texture)); it != sources_.end()) {
        if (spare_.size() < kSpareBuffers && it->second.pixels.capacity() > 0) {
            spare_.push_back(std::move(it->second.pixels));
        }
        sources_.erase(it);
    }
    SDL_DestroyTexture(texture);
}

void SdlRenderer::KeepSourcePixels(SDL_Texture* texture, const std::uint32_t* pixels, int w, int h, int pitch) {
    SourcePixels& kept = sources_[Serial(texture)];
    const std::size_t size = static_cast<std::size_t>(w) * h;
    if (kept.pixels.capacity() < size) {
        // A spare buffer large enough saves fresh pages (and the kernel's zeroing of
        // them); a new one has room for the next turned copy of the same picture, a
        // little larger at some angles.
        auto spare = std::find_if(spare_.begin(), spare_.end(), [&](const auto& v) { return v.capacity() >= size; });
        if (spare != spare_.end()) {
            kept.pixels = std::move(*spare);
            spare_.erase(spare);
        } else {
            kept.pixels.reserve(size + size / 8);
        }
    }
    kept.width = w;
    kept.height = h;
    kept.usable = true;
    kept.seen = frame_;
    kept.pixels.resize(size);
    for (int y = 0; y < h; ++y) {
        std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch, w,
                    kept.pixels.data() + static_cast<std::ptrdiff_t>(y) * w);
    }
    kept.runs = RunsFor(kept.pixels, w, h);
}

const SdlRenderer::SourcePixels* SdlRenderer::SourceFor(SDL_Texture* texture) {
    auto [it, added] = sources_.try_emplace(Serial(texture));
    SourcePixels& kept = it->second;
    kept.seen = frame_;
    if (added) {
        // Any other kind of texture is left to SDL.
        int w = 0, h = 0;
        kept.usable = DrawnByOurLoops(texture, w, h) && ReadPixels(texture, w, h, kept.pixels);
        kept.width = w;
        kept.height = h;
        if (kept.usable) kept.runs = RunsFor(kept.pixels, w, h);
        else kept.pixels = {};
    }
    return kept.usable ? &kept : nullptr;
}

void SdlRenderer::DropUnseenSources() {
    std::erase_if(sources_, [&](const auto& entry) { return frame_ - entry.second.seen > kKeptFrames; });
}

void SdlRenderer::KeepSurfacePixels(SDL_Texture* texture, SDL_Surface* surface) {
    int w = 0, h = 0;
    if (!texture || !surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        !DrawnByOurLoops(texture, w, h)) {
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    KeepSourcePixels(texture, static_cast<const std::uint32_t*>(surface->pixels), surface->w, surface->h,
                     surface->pitch / 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

bool SdlRenderer::Composable(const Command& c) {
    switch (c.op) {
        case Command::Op::Fill: return true;
        case Command::Op::Copy: return !c.whole && c.texture && SourceFor(c.texture);
        case Command::Op::CopyEx:
        case Command::Op::Geometry: return false;
    }
    return false;
}

bool SdlRenderer::Composable(const SDL_Rect& r) {
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (!Overlaps(c, r)) continue;
        std::uint8_t& known = composable_[i];
        if (known == 0) known = Composable(c) ? 1 : 2;
        if (known == 2) return false;
    }
    return true;
}

void SdlRenderer::Compose(const SDL_Rect& r) {
    const int pitch = width_;
    std::uint32_t* screen = own_.data();
    const auto at = [&](int x, int y) { return screen + static_cast<std::ptrdiff_t>(y) * pitch + x; };
    const std::uint32_t sky = (std::uint32_t{Byte(background.r)} << 16) | (std::uint32_t{Byte(background.g)} << 8) |
                              Byte(background.b);
    blend::Fill(at(r.x, r.y), pitch, r.w, r.h, sky);
    for (const Command& c : commands_) {
        if (!Overlaps(c, r)) continue;
        // SDL cuts a place and a size to whole pixels toward zero.
        const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        if (c.op == Command::Op::Fill) {
            SDL_Rect fill{x, y, std::max(static_cast<int>(c.w), 1), std::max(static_cast<int>(c.h), 1)}, cut;
            if (!SDL_IntersectRect(&fill, &r, &cut)) continue;
            if (c.a == 255) {
                blend::Fill(at(cut.x, cut.y), pitch, cut.w, cut.h,
                            (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
            } else {
                blend::FillOver(at(cut.x, cut.y), pitch, cut.w, cut.h, c.r, c.g, c.b, c.a);
            }
            continue;
        }
        const SourcePixels* source = SourceFor(c.texture);
        const int srcX = c.hasSource ? c.srcX : 0, srcY = c.hasSource ? c.srcY : 0;
        // The source rectangle as SDL clips it to the texture, then its place on screen.
        SDL_Rect from{srcX, srcY, c.srcW, c.srcH};
        const SDL_Rect texture{0, 0, source->width, source->height};
        SDL_Rect inside;
        if (!SDL_IntersectRect(&from, &texture, &inside)) continue;
        const SDL_Rect place{x + (inside.x - from.x), y + (inside.y - from.y), inside.w, inside.h};
        SDL_Rect cut;
        if (!SDL_IntersectRect(&place, &r, &cut)) continue;
        const int fromX = inside.x + (cut.x - place.x), fromY = inside.y + (cut.y - place.y);
        const std::uint32_t* src = source->pixels.data() + static_cast<std::ptrdiff_t>(fromY) * source->width + fromX;
        if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) {
            if (source->runs.height() == source->height) {
                blend::Over(at(cut.x, cut.y), pitch, source->pixels.data(), source->width, source->runs, fromX,
                            fromY, cut.w, cut.h);
            } else {
                blend::Over(at(cut.x, cut.y), pitch, src, source->width, cut.w, cut.h);
            }
        } else {
            blend::OverTinted(at(cut.x, cut.y), pitch, src, source->width, cut.w, cut.h, c.r, c.g, c.b, c.a);
        }
    }
    SDL_UpdateTexture(screen_, &r, at(r.x, r.y), pitch * 4);
}

}  // namespace engine
