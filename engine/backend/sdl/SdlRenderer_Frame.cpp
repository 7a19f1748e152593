// The frame's drawing commands: recorded, compared with the last frame's, and drawn
// whole or only where they changed (see SdlRenderer.h).
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {

namespace {

void Mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
}
void Mix(std::uint64_t& h, float v) { Mix(h, static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }

long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

// Merges rectangles that cost little more drawn as one than apart, then the cheapest
// pairs until at most `most` are left. Overlapping ones may stay apart: each is filled
// and drawn again whole, so their overlap is drawn twice the same. Merging all that
// touch would join the cars around the track into one rectangle over all of it.
void MergeRects(std::vector<SDL_Rect>& rects, std::size_t most) {
    constexpr long long kSlack = 24 * 24;  // a clip and a pass over the commands cost about this
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const SDL_Rect u = Union(rects[i], rects[j]);
                if (Area(u) <= Area(rects[i]) + Area(rects[j]) + kSlack) {
                    rects[i] = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    while (rects.size() > most) {
        std::size_t bi = 0, bj = 1;
        long long best = LLONG_MAX;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const long long grown = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (grown < best) {
                    best = grown;
                    bi = i;
                    bj = j;
                }
            }
        }
        rects[bi] = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

// Cuts from `r` the part `cover` hides when that leaves a rectangle (cover spans r's
// width or height); false when nothing of r is left.
bool Uncovered(SDL_Rect& r, const SDL_Rect& cover) {
    const int right = r.x + r.w, bottom = r.y + r.h;
    const int coverRight = cover.x + cover.w, coverBottom = cover.y + cover.h;
    const bool spansWidth = cover.x <= r.x && coverRight >= right;
    const bool spansHeight = cover.y <= r.y && coverBottom >= bottom;
    if (spansWidth && spansHeight) return false;
    if (spansWidth) {
        if (cover.y <= r.y && coverBottom > r.y) r = {r.x, coverBottom, r.w, bottom - coverBottom};
        else if (cover.y < bottom && coverBottom >= bottom) r.h = cover.y - r.y;
    } else if (spansHeight) {
        if (cover.x <= r.x && coverRight > r.x) r = {coverRight, r.y, right - coverRight, r.h};
        else if (cover.x < right && coverRight >= right) r.w = cover.x - r.x;
    }
    return true;
}

}  // namespace

std::uint64_t SdlRenderer::Serial(SDL_Texture* texture) {
    void* data = SDL_GetTextureUserData(texture);
    if (!data) {
        data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(++serials_));
        SDL_SetTextureUserData(texture, data);
    }
    return reinterpret_cast<std::uintptr_t>(data);
}

void SdlRenderer::Record(Command& c) {
    std::uint64_t h = static_cast<std::uint64_t>(c.op) | (static_cast<std::uint64_t>(c.flip) << 8) |
                      (static_cast<std::uint64_t>(c.hasSource) << 16) | (static_cast<std::uint64_t>(c.r) << 24) |
                      (static_cast<std::uint64_t>(c.g) << 32) | (static_cast<std::uint64_t>(c.b) << 40) |
                      (static_cast<std::uint64_t>(c.a) << 48);
    Mix(h, h);
    float minX = c.x, minY = c.y, maxX = c.x + c.w, maxY = c.y + c.h;
    if (c.texture) {
        Mix(h, Serial(c.texture));
        Mix(h, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.srcX)) << 32) |
                   static_cast<std::uint32_t>(c.srcY));
        Mix(h, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.srcW)) << 32) |
                   static_cast<std::uint32_t>(c.srcH));
    }
    for (float v : {c.x, c.y, c.w, c.h, c.pivotX, c.pivotY}) Mix(h, v);
    Mix(h, std::bit_cast<std::uint64_t>(c.angle));
    if (c.op == Command::Op::CopyEx) {
        // The turned rectangle's corners about the pivot.
        const double rad = c.angle * std::numbers::pi / 180;
        const double cs = std::cos(rad), sn = std::sin(rad);
        const double px = c.x + c.pivotX, py = c.y + c.pivotY;
        minX = maxX = static_cast<float>(px);
        minY = maxY = static_cast<float>(py);
        for (const auto& [cx, cy] : {std::pair{c.x, c.y}, {c.x + c.w, c.y}, {c.x, c.y + c.h}, {c.x + c.w, c.y + c.h}}) {
            const double dx = cx - px, dy = cy - py;
            const float x = static_cast<float>(px + dx * cs - dy * sn), y = static_cast<float>(py + dx * sn + dy * cs);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    } else if (c.op == Command::Op::Geometry) {
        const SDL_Vertex* v = vertices_.data() + c.firstVertex;
        minX = maxX = v[0].position.x;
        minY = maxY = v[0].position.y;
        for (int i = 0; i < c.vertexCount; ++i) {
            Mix(h, v[i].position.x);
            Mix(h, v[i].position.y);
            Mix(h, v[i].tex_coord.x);
            Mix(h, v[i].tex_coord.y);
            Mix(h, static_cast<std::uint64_t>(v[i].color.r) | (static_cast<std::uint64_t>(v[i].color.g) << 8) |
                       (static_cast<std::uint64_t>(v[i].color.b) << 16) |
                       (static_cast<std::uint64_t>(v[i].color.a) << 24));
            minX = std::min(minX, v[i].position.x);
            maxX = std::max(maxX, v[i].position.x);
            minY = std::min(minY, v[i].position.y);
            maxY = std::max(maxY, v[i].position.y);
        }
        for (int i = 0; i < c.indexCount; ++i) Mix(h, static_cast<std::uint64_t>(indices_[c.firstIndex + i]));
    }
    c.hash = h;
    // SDL truncates a copy's place and size to whole pixels; the margin covers that,
    // a turned copy's rounding and a smoothed edge.
    const float margin = c.op == Command::Op::Copy || c.op == Command::Op::Fill ? 1.0f : 6.0f;
    const auto clampInt = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
    c.left = clampInt(std::floor(minX - margin));
    c.top = clampInt(std::floor(minY - margin));
    c.right = clampInt(std::ceil(maxX + margin));
    c.bottom = clampInt(std::ceil(maxY + margin));
    // A copy at its texture's size is a plain blit, cut exactly by a clip; a scaled one
    // samples differently when cut. A rotation turns the whole picture however little
    // of it is drawn, so it is drawn once, whole, rather than once per rectangle.
    c.whole = c.op == Command::Op::CopyEx ||
              (c.op == Command::Op::Copy &&
               (c.srcW != static_cast<int>(c.w * outputScaleX_) || c.srcH != static_cast<int>(c.h * outputScaleY_)));
    commands_.push_back(c);
}

void SdlRenderer::Run(const Command& c) {
    const SDL_Rect src{c.srcX, c.srcY, c.srcW, c.srcH};
    const SDL_FRect dst{c.x, c.y, c.w, c.h};
    switch (c.op) {
        case Command::Op::Copy:
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            SDL_RenderCopyF(renderer_, c.texture, c.hasSource ? &src : nullptr, &dst);
            break;
        case Command::Op::CopyEx: {
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            const SDL_FPoint pivot{c.pivotX, c.pivotY};
            SDL_RenderCopyExF(renderer_, c.texture, c.hasSource ? &src : nullptr, &dst, c.angle, &pivot,
                              static_cast<SDL_RendererFlip>(c.flip));
            break;
        }
        case Command::Op::Fill:
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &dst);
            break;
        case Command::Op::Geometry:
            SDL_RenderGeometry(renderer_, nullptr, vertices_.data() + c.firstVertex, c.vertexCount,
                               indices_.data() + c.firstIndex, c.indexCount);
            break;
    }
}

void SdlRenderer::FillBackground(const SDL_Rect* area) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(background.r), Byte(background.g), Byte(background.b), 255);
    SDL_RenderFillRect(renderer_, area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::ClearToLetterbox() {
    SDL_SetRenderDrawColor(renderer_, Byte(letterbox.r), Byte(letterbox.g), Byte(letterbox.b), 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::DrawWhole() {
    ClearToLetterbox();
    FillBackground(nullptr);
    for (const Command& c : commands_) Run(c);
}

bool SdlRenderer::FindDamage() {
    damage_.clear();
    previousByHash_.clear();
    for (std::uint32_t i = 0; i < previous_.size(); ++i) previousByHash_.emplace_back(previous_[i].hash, i);
    std::sort(previousByHash_.begin(), previousByHash_.end());
    matched_.assign(previous_.size(), 0);
    const SDL_Rect screen{0, 0, width_, height_};
    // A command found in the last frame, after the ones found before it, drew the same
    // there; any other (new, gone, or moved in the order) damages where it draws.
    changed_.assign(commands_.size(), 1);
    previousIndex_.assign(commands_.size(), 0);
    long long lastMatched = -1;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        auto it = std::lower_bound(previousByHash_.begin(), previousByHash_.end(), std::pair{c.hash, 0u});
        while (it != previousByHash_.end() && it->first == c.hash && matched_[it->second]) ++it;
        if (it == previousByHash_.end() || it->first != c.hash) continue;
        matched_[it->second] = 1;
        if (static_cast<long long>(it->second) < lastMatched) continue;
        lastMatched = it->second;
        changed_[i] = 0;
        previousIndex_[i] = it->second;
    }
    // What an unchanged picture drawn later covers with opaque pixels shows the same
    // whatever changed below it (a panel over the running track).
    occluders_.clear();
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        SDL_Rect opaque;
        if (!changed_[i] && OpaqueOnScreen(commands_[i], opaque)) {
            occluders_.push_back({opaque, static_cast<std::uint32_t>(i), previousIndex_[i]});
        }
    }
    const auto damage = [&](const Command& c, bool previous, std::uint32_t index) {
        SDL_Rect bounds{c.left, c.top, c.right - c.left, c.bottom - c.top};
        for (const Occluder& o : occluders_) {
            if ((previous ? o.previous : o.current) > index && !Uncovered(bounds, o.rect)) return;
        }
        SDL_Rect on;
        if (SDL_IntersectRect(&bounds, &screen, &on)) damage_.push_back(on);
    };
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (changed_[i]) damage(commands_[i], false, static_cast<std::uint32_t>(i));
    }
    for (std::size_t i = 0; i < previous_.size(); ++i) {
        if (!matched_[i]) damage(previous_[i], true, static_cast<std::uint32_t>(i));
    }
    // So much changed that merging would cost more than it saves.
    if (damage_.size() > kMostChanged) return false;
    const long long limit = static_cast<long long>(kWholeShare * width_ * height_);
    for (bool grown = true; grown;) {
        MergeRects(damage_, kMaxDamage);
        // A command to be drawn whole that a rectangle cuts through widens it, so every
        // rectangle that draws it draws all of it.
        grown = false;
        for (SDL_Rect& r : damage_) {
            for (const Command& c : commands_) {
                if (!c.whole) continue;
                const SDL_Rect bounds{c.left, c.top, c.right - c.left, c.bottom - c.top};
                SDL_Rect on, cut;
                if (!SDL_IntersectRect(&bounds, &screen, &on) || !SDL_IntersectRect(&on, &r, &cut)) continue;
                if (cut.w == on.w && cut.h == on.h) continue;
                r = Union(r, on);
                grown = true;
            }
        }
        long long area = 0;
        for (const SDL_Rect& r : damage_) area += Area(r);
        if (area > limit) return false;
    }
    lastArea_ = 0;
    for (const SDL_Rect& r : damage_) lastArea_ += Area(r);
    return true;
}

void SdlRenderer::Present() {
    // Drawing into another target (a screenshot): the whole frame, the kept one untouched.
    if (SDL_GetRenderTarget(renderer_)) {
        DrawWhole();
        return;
    }
    lastWhole_ = true;
    lastArea_ = static_cast<long long>(width_) * height_;
    lastComposedArea_ = 0;
    // Only the software renderer keeps frames: a GPU draws a whole frame for little, and
    // may lose a target texture's pixels (a device reset).
    if (software_ < 0) {
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    const bool retain = retainFrames && software_ == 1 && outputScaleX_ == 1 && outputScaleY_ == 1 &&
                        SDL_RenderTargetSupported(renderer_);
    if (retain && !screen_) {
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        // The window's own format, so that blending into it gives the same pixels.
        Uint32 format = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
        screen_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width_, height_);
        screenXrgb_ = format == SDL_PIXELFORMAT_RGB888;
        if (screen_) SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_NONE);
        screenValid_ = false;
    }
    if (!retain || !screen_ || SDL_SetRenderTarget(renderer_, screen_) != 0) {
        screenValid_ = false;
        DrawWhole();
        return;
    }
    bool partial = screenValid_ && FindDamage();
    if (partial) lastWhole_ = false;
    else damage_.assign(1, SDL_Rect{0, 0, width_, height_});
    // Each rectangle is drawn from the background up, by our own loops where they can
    // draw all of it, else by SDL.
    const bool compose = composeFrames && screenXrgb_;
    if (compose) {
        own_.resize(static_cast<std::size_t>(width_) * height_);
        composable_.assign(commands_.size(), 0);
    }
    bool clipped = false;
    for (const SDL_Rect& r : damage_) {
        if (compose && Composable(r)) {
            Compose(r);
            lastComposedArea_ += Area(r);
            continue;
        }
        SDL_RenderSetClipRect(renderer_, &r);
        clipped = true;
        FillBackground(&r);
        for (const Command& c : commands_) {
            if (Overlaps(c, r)) Run(c);
        }
    }
    if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    // The bars around the screen, when the window has any.
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    if (outputW != width_ || outputH != height_) {
        ClearToLetterbox();
        partial = false;
    }
    // The window's pixels stay between frames with the software renderer, so only what
    // changed is copied on; a new window surface (a resize) takes the whole picture.
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface != windowSurface_) partial = false;
    windowSurface_ = surface;
    if (partial) {
        for (const SDL_Rect& r : damage_) SDL_RenderCopy(renderer_, screen_, &r, &r);
    } else {
        const SDL_Rect whole{0, 0, width_, height_};
        SDL_RenderCopy(renderer_, screen_, nullptr, &whole);
    }
    std::swap(previous_, commands_);
    screenValid_ = true;
}

}  // namespace engine
