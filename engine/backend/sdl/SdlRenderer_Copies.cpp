// The renderer's copies made of textures as they are drawn: turned to an angle, or with
// a tint applied (see SdlRenderer.h).
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {

namespace {

// The smallest rectangle holding every pixel with some alpha (a pixel when none has).
SDL_Rect PaintedBounds(const std::uint32_t* pixels, int w, int h) {
    int left = w, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * w;
        int first = 0;
        while (first < w && (row[first] >> 24) == 0) ++first;
        if (first == w) continue;
        int last = w - 1;
        while ((row[last] >> 24) == 0) --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

// A large rectangle of fully opaque pixels around the picture's middle (a panel's face
// inside its rounded corners and shadow): grown row by row from the middle row, keeping
// the largest. Empty when the middle is not opaque.
SDL_Rect FindOpaqueMiddle(const std::vector<std::uint32_t>& pixels, int w, int h) {
    const int cx = w / 2;
    // Each row's opaque run through the middle column, [left, right).
    std::vector<std::pair<int, int>> runs(static_cast<std::size_t>(h), {0, 0});
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * w;
        if ((row[cx] >> 24) != 255) continue;
        int left = cx, right = cx + 1;
        while (left > 0 && (row[left - 1] >> 24) == 255) --left;
        while (right < w && (row[right] >> 24) == 255) ++right;
        runs[static_cast<std::size_t>(y)] = {left, right};
    }
    SDL_Rect best{0, 0, 0, 0};
    int top = h / 2, bottom = h / 2 + 1;  // rows [top, bottom)
    int left = runs[static_cast<std::size_t>(top)].first, right = runs[static_cast<std::size_t>(top)].second;
    while (right > left) {
        if (static_cast<long long>(right - left) * (bottom - top) > static_cast<long long>(best.w) * best.h) {
            best = {left, top, right - left, bottom - top};
        }
        // Take the next row above or below, whichever keeps the rectangle wider.
        const auto width = [&](int y) {
            if (y < 0 || y >= h) return -1;
            const std::pair<int, int>& run = runs[static_cast<std::size_t>(y)];
            return std::min(run.second, right) - std::max(run.first, left);
        };
        const int up = width(top - 1), down = width(bottom);
        if (up <= 0 && down <= 0) break;
        const int y = up >= down ? --top : bottom++;
        left = std::max(left, runs[static_cast<std::size_t>(y)].first);
        right = std::min(right, runs[static_cast<std::size_t>(y)].second);
    }
    return best;
}

}  // namespace

bool SdlRenderer::OpaqueOnScreen(const Command& c, SDL_Rect& rect) {
    if (c.op != Command::Op::Copy || c.a != 255 || c.hasSource || !c.texture || c.whole) return false;
    if (static_cast<long long>(c.srcW) * c.srcH < kSmallestOccluder) return false;
    const std::uint64_t serial = Serial(c.texture);
    auto [it, added] = opaque_.try_emplace(serial);
    it->second.seen = frame_;
    if (added) {
        // The pixels kept for our own loops when there are (the globe's turned copies
        // come several times a second), else read back.
        const auto kept = sources_.find(serial);
        if (kept != sources_.end() && kept->second.usable && kept->second.width == c.srcW &&
            kept->second.height == c.srcH) {
            it->second.rect = FindOpaqueMiddle(kept->second.pixels, c.srcW, c.srcH);
        } else if (std::vector<std::uint32_t> pixels; ReadPixels(c.texture, c.srcW, c.srcH, pixels)) {
            it->second.rect = FindOpaqueMiddle(pixels, c.srcW, c.srcH);
        }
    }
    const SDL_Rect& inside = it->second.rect;
    if (inside.w <= 2 || inside.h <= 2) return false;
    // SDL cuts a copy's place to whole pixels: a pixel less on each side covers that.
    const int x = static_cast<int>(std::floor(c.x)), y = static_cast<int>(std::floor(c.y));
    rect = {x + inside.x + 1, y + inside.y + 1, inside.w - 2, inside.h - 2};
    return true;
}

bool SdlRenderer::ReadPixels(SDL_Texture* texture, int w, int h, std::vector<std::uint32_t>& pixels) {
    // Textures cannot be read directly: copied as they are into a target of their size,
    // which can.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Texture* plain = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!plain) return false;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_GetTextureBlendMode(texture, &mode);
    pixels.resize(static_cast<std::size_t>(w) * h);
    bool read = SDL_SetRenderTarget(renderer_, plain) == 0;
    if (read) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        read = SDL_RenderCopy(renderer_, texture, nullptr, nullptr) == 0 &&
               SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetTextureBlendMode(texture, mode);
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_DestroyTexture(plain);
    return read;
}

SDL_Texture* SdlRenderer::TextureFromPixels(const std::uint32_t* pixels, int w, int h, int pitch) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return nullptr;
    if (SDL_UpdateTexture(texture, nullptr, pixels, pitch * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    KeepSourcePixels(texture, pixels, w, h, pitch);
    return texture;
}

int SdlRenderer::StepsPerTurn(double reach) {
    // A step that moves the picture's farthest pixel by about one pixel, so the nearest
    // step is never more than half a pixel from the angle asked for.
    const double step = std::clamp(180 / (std::numbers::pi * std::max(reach, 1.0)), kFinestTurnStep, kCoarsestTurnStep);
    return static_cast<int>(std::ceil(360 / step));
}

SDL_Texture* SdlRenderer::TurnedFor(SDL_Texture* texture, float w, float h, float degrees, int flip,
                                    TurnedPlace& place) {
    if (!keepPicturesAtDrawnSize || !SDL_RenderTargetSupported(renderer_)) return nullptr;
    const int pw = static_cast<int>(w * outputScaleX_), ph = static_cast<int>(h * outputScaleY_);
    constexpr int kLargest = 2048;
    if (pw <= 0 || ph <= 0 || pw > kLargest || ph > kLargest) return nullptr;
    // Only a copy at the drawn size is turned; a picture still drawn scaled is rotated as
    // it is drawn.
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw != pw || th != ph) return nullptr;
    const TurnSource* source = TurnSourceFor(texture, pw, ph);
    if (!source) return nullptr;
    const int steps = StepsPerTurn(source->reach());
    int step = static_cast<int>(std::lround(std::fmod(static_cast<double>(degrees), 360.0) * steps / 360));
    step = ((step % steps) + steps) % steps;
    const TurnKey key{Serial(texture), pw, ph, step, flip};
    auto [it, added] = turned_.try_emplace(key);
    Turned& turned = it->second;
    turned.seen = frame_;
    if (turned.texture || turned.failed) {
        place = turned.place;
        return turned.texture;
    }
    // Made whenever it is drawn, within the frame's budget.
    const long long pixels = static_cast<long long>(pw) * ph;
    if (turnedPixelsThisFrame_ + pixels > kTurnedPixelsPerFrame) return nullptr;
    turnedPixelsThisFrame_ += pixels;
    turned.texture = MakeTurned(*source, 360.0 * step / steps, flip, turned.place);
    turned.failed = !turned.texture;
    if (pixels > kSmallTurned) largeTurned_.push_back(key);
    place = turned.place;
    return turned.texture;
}

const TurnSource* SdlRenderer::TurnSourceFor(SDL_Texture* texture, int w, int h) {
    const std::uint64_t serial = Serial(texture);
    auto it = std::find_if(turnSources_.begin(), turnSources_.end(), [&](const KeptSource& k) {
        return k.serial == serial && k.source.width() == w && k.source.height() == h;
    });
    if (it != turnSources_.end()) {
        it->seen = frame_;
        return &it->source;
    }
    std::vector<std::uint32_t> pixels;
    if (!ReadPixels(texture, w, h, pixels)) return nullptr;
    turnSources_.push_back(KeptSource{serial, frame_, TurnSource(pixels.data(), w, h, w)});
    return &turnSources_.back().source;
}

SDL_Texture* SdlRenderer::MakeTurned(const TurnSource& source, double degrees, int flip, TurnedPlace& place) {
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    // The turned picture's bounds, or the circle it reaches when that is smaller, with a
    // pixel to spare for the smoothed edge; the circle's box keeps the picture's parity,
    // so pixels still sample from pixel centres at small angles.
    const int w = source.width(), h = source.height();
    const int round = 2 * static_cast<int>(std::ceil(source.reach())) + 2;
    const int boxW = std::min(static_cast<int>(std::ceil(w * c + h * s)) + 2, round + (w & 1));
    const int boxH = std::min(static_cast<int>(std::ceil(w * s + h * c)) + 2, round + (h & 1));
    turnedPixels_.resize(static_cast<std::size_t>(boxW) * boxH);
    source.Turn(-degrees, (flip & SDL_FLIP_HORIZONTAL) != 0, (flip & SDL_FLIP_VERTICAL) != 0, turnedPixels_.data(),
                 boxW, boxH);
    // Only what the picture covers is kept: a round picture's turned bounds are mostly
    // empty corners, and they would be blended and drawn again for nothing.
    const SDL_Rect kept = PaintedBounds(turnedPixels_.data(), boxW, boxH);
    const std::uint32_t* first = turnedPixels_.data() + static_cast<std::ptrdiff_t>(kept.y) * boxW + kept.x;
    SDL_Texture* turned = TextureFromPixels(first, kept.w, kept.h, boxW);
    if (!turned) return nullptr;
    place = {kept.x - boxW * 0.5f, kept.y - boxH * 0.5f, kept.w, kept.h};
    ++turnedMade_;
    return turned;
}

void SdlRenderer::DropUnseenTurned() {
    // A large picture turns slowly (the globe) and does not come back to an angle soon,
    // so its copy goes once it moved on. Small pictures (cars going round the track) come
    // back to the same angles lap after lap, so their copies stay a while.
    std::erase_if(largeTurned_, [&](const TurnKey& key) {
        auto it = turned_.find(key);
        if (it == turned_.end()) return true;
        if (it->second.seen == frame_) return false;
        if (it->second.texture) DropTexture(it->second.texture);
        turned_.erase(it);
        return true;
    });
    if (frame_ % 120 != 0 && turned_.size() <= kMostTurned) return;
    for (auto it = turned_.begin(); it != turned_.end();) {
        if (frame_ - it->second.seen <= kKeptFrames) {
            ++it;
            continue;
        }
        if (it->second.texture) DropTexture(it->second.texture);
        it = turned_.erase(it);
    }
    if (turned_.size() <= kMostTurned) return;
    // Too many kept: the ones unseen longest go first.
    std::vector<std::pair<std::uint64_t, TurnKey>> bySeen;
    bySeen.reserve(turned_.size());
    for (const auto& [key, t] : turned_) bySeen.emplace_back(t.seen, key);
    const std::size_t drop = turned_.size() - kMostTurned;
    std::nth_element(bySeen.begin(), bySeen.begin() + static_cast<std::ptrdiff_t>(drop), bySeen.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < drop; ++i) {
        auto it = turned_.find(bySeen[i].second);
        if (it->second.texture) DropTexture(it->second.texture);
        turned_.erase(it);
    }
}

SDL_Texture* SdlRenderer::TintedFor(SDL_Texture* texture, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                    std::uint8_t a) {
    if (!keepPicturesAtDrawnSize || !SDL_RenderTargetSupported(renderer_)) return nullptr;
    const std::uint32_t tint = (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    const std::uint64_t serial = Serial(texture);
    auto it = std::find_if(tinted_.begin(), tinted_.end(),
                           [&](const Tinted& t) { return t.serial == serial && t.tint == tint; });
    if (it == tinted_.end()) {
        // A tint seen in one frame only (a fade passing through it) is not worth a copy.
        tinted_.push_back(Tinted{serial, tint, frame_});
        return nullptr;
    }
    Tinted& tinted = *it;
    const bool held = tinted.seen + 1 >= frame_;
    tinted.seen = frame_;
    if (tinted.texture || tinted.failed || !held) return tinted.texture;
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    const long long pixels = static_cast<long long>(w) * h;
    if (tintedPixelsThisFrame_ + pixels > kTintedPixelsPerFrame) return nullptr;
    tintedPixelsThisFrame_ += pixels;
    tinted.failed = true;  // unless made below
    if (!ReadPixels(texture, w, h, turnedPixels_)) return nullptr;
    const auto scaled = [](std::uint32_t channel, std::uint32_t by) { return (channel * by + 127) / 255; };
    for (std::uint32_t& p : turnedPixels_) {
        p = (scaled(p >> 24, a) << 24) | (scaled((p >> 16) & 0xFF, r) << 16) | (scaled((p >> 8) & 0xFF, g) << 8) |
            scaled(p & 0xFF, b);
    }
    SDL_Texture* copy = TextureFromPixels(turnedPixels_.data(), w, h, w);
    if (!copy) return nullptr;
    tinted.texture = copy;
    tinted.failed = false;
    ++tintedMade_;
    return copy;
}

void SdlRenderer::DropUnseenTinted() {
    for (Tinted& tinted : tinted_) {
        if (tinted.seen != frame_ && tinted.texture) DropTexture(tinted.texture);
    }
    std::erase_if(tinted_, [&](const Tinted& tinted) { return tinted.seen != frame_; });
}

}  // namespace engine
