/*
 * Draws the world's object tree once per frame as a sorted list of commands. Draw sets the frame's
 * scale, camera and clock, Collect walks the tree into items_, and the sorted items go through the
 * Draw functions, which turn world units into logical pixels and record commands through DrawQuad
 * or DrawRoundedRect. Present then takes the whole list, and only afterwards are unused textures
 * let go. Pictures are loaded once by name and gain copies at the sizes they are drawn at; frame_
 * stamps the cached entries so that stale ones can be found.
 */
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/input/Camera.h"

namespace engine {

namespace {

constexpr int kParticleOrder = 1000;  // effects without a drawing of their own go on top

// The surface in ARGB, whatever order the loader gave its channels (the renderer's own
// loops draw ARGB textures, SdlRenderer_Compose.cpp); the surface itself when it is
// ARGB or cannot be converted, else it is freed.
SDL_Surface* Argb(SDL_Surface* surface) {
    // Takes over the surface passed in: the caller must go on with the returned pointer, because
    // the old one may have been freed.
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return surface;
    SDL_FreeSurface(surface);
    return argb;
}

}  // namespace

std::uint8_t SdlRenderer::Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, int logicalWidth, int logicalHeight)
    : renderer_(renderer), width_(logicalWidth), height_(logicalHeight), texts_(renderer) {
    // The callback holds this object's address, so the renderer must not move while texts_ can
    // still call it.
    texts_.onTexture = [this](SDL_Texture* texture, SDL_Surface* surface) { KeepSurfacePixels(texture, surface); };
    items_.reserve(1024);
    commands_.reserve(1024);
    previous_.reserve(1024);
    previousByHash_.reserve(1024);
    matched_.reserve(1024);
    vertices_.reserve(4096);
    indices_.reserve(8192);
    damage_.reserve(64);
    turned_.reserve(1024);
}

// Must run while the SDL_Renderer is still alive: SDL_DestroyRenderer frees the textures of its
// renderer itself, and destroying them again afterwards would touch freed memory.
SdlRenderer::~SdlRenderer() {
    if (screen_) SDL_DestroyTexture(screen_);
    for (auto& [key, turned] : turned_) {
        if (turned.texture) SDL_DestroyTexture(turned.texture);
    }
    for (Tinted& tinted : tinted_) {
        if (tinted.texture) SDL_DestroyTexture(tinted.texture);
    }
    for (auto& [key, copy] : copies_) {
        if (copy.texture) SDL_DestroyTexture(copy.texture);
    }
    for (auto& [name, picture] : pictures_) {
        if (picture.texture) SDL_DestroyTexture(picture.texture);
    }
}

// Looks the name up in pictures_ and reads the disk on the first request only. The result is never
// null, but its texture is null when nothing could be loaded, so callers test the texture.
SdlRenderer::Picture* SdlRenderer::FindPicture(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return &it->second;
    Picture picture;
    std::error_code ec;
    for (const char* extension : {".svg", ".png"}) {
        const std::filesystem::path file = DataPath("art/" + name + extension);
        if (!std::filesystem::exists(file, ec)) continue;
        if (SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb")) {
            std::size_t size = 0;
            if (void* data = SDL_LoadFile_RW(in, &size, 1)) {
                // The file's bytes stay in memory so that MakeCopy can decode the picture again
                // for another size without going back to the disk.
                picture.bytes.assign(static_cast<const char*>(data), size);
                SDL_free(data);
            }
        }
        picture.svg = std::string_view(extension) == ".svg";
        SDL_RWops* bytes = SDL_RWFromConstMem(picture.bytes.data(), static_cast<int>(picture.bytes.size()));
        if (SDL_Surface* surface = IMG_LoadTyped_RW(bytes, 1, picture.svg ? "SVG" : "PNG")) {
            surface = Argb(surface);
            picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            picture.width = surface->w;
            picture.height = surface->h;
            SDL_FreeSurface(surface);
        }
        if (!picture.texture) LogError("art: cannot load " + file.string() + ": " + IMG_GetError());
        // The first extension that exists decides: an .svg that fails to load does not fall back
        // to a .png of the same name.
        break;
    }
    if (picture.texture) {
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    } else {
        picture.bytes.clear();
        if (!name.empty()) LogWarning("art: no picture named '" + name + "' under " + DataPath("art").string());
    }
    // Failures are stored as well, so a missing picture costs one search and one warning, not one
    // per frame. It also means a file added later is not noticed.
    return &pictures_.emplace(name, std::move(picture)).first->second;
}

SDL_Texture* SdlRenderer::Texture(const std::string& name) { return FindPicture(name)->texture; }

// Looks without loading: a name not drawn yet gives an empty list. Entries still waiting for their
// texture are left out, and sorting makes the result independent of the order of copies_.
std::vector<std::pair<int, int>> SdlRenderer::KeptSizes(const std::string& name) const {
    std::vector<std::pair<int, int>> sizes;
    const auto it = pictures_.find(name);
    if (it == pictures_.end()) return sizes;
    for (const auto& [key, copy] : copies_) {
        if (key.picture == &it->second && copy.texture) sizes.emplace_back(key.width, key.height);
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Chooses the texture for a picture drawn w by h logical pixels: a copy with exactly that many
// output pixels when there is one, else the picture at its file size. At an output scale of 1.5, a
// width of 50.7 becomes 76.05 and so the key 76. The key also holds the picture's address, so
// entries of pictures_ must stay where they are.
SDL_Texture* SdlRenderer::PictureFor(Picture& picture, float w, float h) {
    if (!picture.texture || !keepPicturesAtDrawnSize) return picture.texture;
    // The renderer truncates a copy's size to whole output pixels: so does the key.
    const int pw = static_cast<int>(w * outputScaleX_), ph = static_cast<int>(h * outputScaleY_);
    constexpr int kLargest = 4096;
    if (pw <= 0 || ph <= 0 || pw > kLargest || ph > kLargest) return picture.texture;
    if (pw == picture.width && ph == picture.height) return picture.texture;
    // A size seen in one frame only (a scale tween passing through it) is not worth a copy.
    auto [it, added] = copies_.try_emplace(CopyKey{&picture, pw, ph}, Copy{nullptr, frame_});
    Copy& copy = it->second;
    // A copy is made at the earliest in the second frame that asks for the size: the first adds
    // the entry, and further draws in that same frame find seen equal to frame_. The per-frame
    // limit spreads the decoding when many sizes appear together; those turned away try again in a
    // later frame. A failed copy is not tried again while its entry lives.
    if (!copy.texture && !copy.failed && !added && copy.seen != frame_ && keptThisFrame_ < kKeptPerFrame) {
        ++keptThisFrame_;
        copy.texture = MakeCopy(picture, pw, ph);
        copy.failed = !copy.texture;  // drawn scaled from the file's size instead
    }
    copy.seen = frame_;
    return copy.texture ? copy.texture : picture.texture;
}

// Decodes the kept bytes, fits them to w by h and uploads the result. The caller owns the texture;
// null means that some step failed, with the surfaces already freed.
SDL_Texture* SdlRenderer::MakeCopy(const Picture& picture, int w, int h) {
    SDL_RWops* in = SDL_RWFromConstMem(picture.bytes.data(), static_cast<int>(picture.bytes.size()));
    SDL_Surface* drawn = nullptr;
    if (picture.svg) {
        // Drawn at the scale of the side that needs more, so a stretched picture is only
        // ever narrowed below.
        const bool byWidth = static_cast<double>(w) / picture.width >= static_cast<double>(h) / picture.height;
        // A zero side lets SDL_image derive it from the aspect ratio. A 100x100 picture wanted at
        // 200x150 needs 2 across and 1.5 down, so it is drawn 200x200 and then only shrunk in
        // height.
        drawn = IMG_LoadSizedSVG_RW(in, byWidth ? w : 0, byWidth ? 0 : h);
        // The sized SVG loader leaves the stream open, unlike IMG_LoadTyped_RW, which closes it
        // when passed 1.
        SDL_RWclose(in);
    } else {
        drawn = IMG_LoadTyped_RW(in, 1, "PNG");
    }
    if (drawn && (drawn->w != w || drawn->h != h)) {
        // SDL_SoftStretchLinear needs two 32-bit surfaces of one format, so other depths are
        // converted first and the target takes the source's format. source may be drawn itself,
        // which is why it is freed separately only when it differs.
        SDL_Surface* source =
            drawn->format->BytesPerPixel == 4 ? drawn : SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Surface* fitted = source ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, source->format->format) : nullptr;
        if (fitted && SDL_SoftStretchLinear(source, nullptr, fitted, nullptr) != 0) {
            SDL_FreeSurface(fitted);
            fitted = nullptr;
        }
        if (source && source != drawn) SDL_FreeSurface(source);
        SDL_FreeSurface(drawn);
        drawn = fitted;
    }
    if (drawn) drawn = Argb(drawn);
    SDL_Texture* texture = drawn ? SDL_CreateTextureFromSurface(renderer_, drawn) : nullptr;
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // Has to come before the surface is freed, as the pixels are read from it.
        KeepSurfacePixels(texture, drawn);
    }
    if (drawn) SDL_FreeSurface(drawn);
    if (!texture) return nullptr;
    ++keptMade_;
    return texture;
}

// An entry survives while it was asked for within the last kKeptFrames frames. Entries without a
// texture go too, so a size that once failed gets a new try if it returns later.
void SdlRenderer::DropUnusedCopies() {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (frame_ - it->second.seen <= kKeptFrames) {
            ++it;
            continue;
        }
        if (it->second.texture) DropTexture(it->second.texture);
        it = copies_.erase(it);
    }
}

// World y points up and screen y down, hence the minus. With a 540x960 screen, 96 pixels per unit
// and the camera at the origin, the point (1, 2) lands at 270 + 96 = 366 and 480 - 192 = 288.
Vector2 SdlRenderer::ToScreen(Vector3 p) const {
    return {width_ * 0.5f + (p.x - camera_.x) * ppu_, height_ * 0.5f - (p.y - camera_.y) * ppu_};
}

// Tests a circle around the centre, so the angle is not needed. Half the diagonal is at most half
// of w + h, which leaves a margin: a 100x100 quad reaches 70.7 from its centre and is tested with
// 150.
bool SdlRenderer::OffScreen(Vector2 c, float w, float h) const {
    const float r = 0.75f * (w + h);  // covers any rotation
    return c.x + r < 0 || c.y + r < 0 || c.x - r > width_ || c.y - r > height_;
}

// The frame number goes up first, because the cache stamps and the burst logic in Collect compare
// against it. The camera shows twice its orthographic size in height: 960 pixels at size 5 give 96
// pixels per unit. Without a camera the view is centred on the origin with size 5.
void SdlRenderer::Draw(World& world) {
    ++frame_;
    const Camera* camera = world.mainCamera();
    const float orthographicSize = camera && camera->orthographicSize > 0 ? camera->orthographicSize : 5.0f;
    ppu_ = height_ / (2 * orthographicSize);
    camera_ = camera ? camera->gameObject()->transform()->position() : Vector3{};
    now_ = world.time().time;
    // Window size and letter-boxing, or 1 while drawing into a screenshot.
    SDL_RenderGetScale(renderer_, &outputScaleX_, &outputScaleY_);
    // PictureFor multiplies by these factors and DrawQuad divides by them, so a zero must not get
    // through.
    if (outputScaleX_ <= 0 || outputScaleY_ <= 0) outputScaleX_ = outputScaleY_ = 1;
    keptThisFrame_ = 0;
    turnedPixelsThisFrame_ = 0;
    tintedPixelsThisFrame_ = 0;

    commands_.clear();
    vertices_.clear();
    indices_.clear();

    items_.clear();
    seq_ = 0;
    focused_.reset();
    for (const auto& object : world.objects()) {
        // Only roots start a walk, since Collect reaches the children itself; starting from every
        // object would draw children twice. INT_MIN stands for no drawn ancestor.
        if (!object->transform()->parent()) Collect(object.get(), 1, INT_MIN);
    }
    // Sequence numbers are unique, so the unstable sort is deterministic.
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
    drawn_ = 0;
    // The casts rely on Collect having stored each kind together with a component of the matching
    // type, so a new kind has to be added in both places.
    for (const Item& item : items_) {
        switch (item.kind) {
            case Kind::Sprite: DrawSprite(*static_cast<SpriteRenderer*>(item.component), item.alpha); break;
            case Kind::Image: DrawImage(*static_cast<Image*>(item.component), item.alpha); break;
            case Kind::Text: DrawText(*static_cast<Text*>(item.component), item.alpha); break;
            case Kind::Particles: DrawParticles(*static_cast<ParticleEffect*>(item.component), item.alpha); break;
            case Kind::Field: DrawField(*static_cast<InputField*>(item.component), item.alpha); break;
        }
    }
    // The recorded commands hold plain texture pointers, so the clean-up of textures stays behind
    // this call.
    Present();
    texts_.EndFrame();
    DropUnseenTurned();
    DropUnseenTinted();
    // The sweep runs every 120 frames and drops what went unseen for more than 120, so an entry
    // can outlast its last use by up to 240 frames. Forgetting a burst loses nothing: one that
    // missed a frame would start again anyway.
    if (frame_ % 120 == 0) {
        for (auto it = particles_.begin(); it != particles_.end();) {
            it = frame_ - it->second.seen > 120 ? particles_.erase(it) : std::next(it);
        }
        DropUnusedCopies();
        std::erase_if(turnSources_, [&](const KeptSource& k) { return frame_ - k.seen > 120; });
        std::erase_if(opaque_, [&](const auto& entry) { return frame_ - entry.second.seen > 120; });
        DropUnseenSources();
    }
}

// Adds the drawable components of an object and then of its children, passing down the combined
// alpha and the order of the nearest drawn ancestor. An inactive or dying object hides its whole
// subtree.
void SdlRenderer::Collect(GameObject* object, float alpha, int inheritedOrder) {
    if (!object->activeSelf() || object->isDestroying()) return;
    using Drawn = Component::Drawn;
    const auto& components = object->components();
    bool hasText = false;
    // Group alpha is gathered before anything is queued, so it applies whatever the order of the
    // components. Groups multiply down the tree: 0.5 inside 0.5 leaves 0.25.
    for (const auto& c : components) {
        if (!c->enabled()) continue;
        if (c->drawn() == Drawn::Group) alpha *= std::clamp(static_cast<CanvasGroup*>(c.get())->alpha, 0.0f, 1.0f);
        hasText = hasText || c->drawn() == Drawn::Text;
    }
    int baseOrder = INT_MIN;
    // Just above the point where an alpha byte rounds to zero (0.5 / 255 is about 0.00196). Since
    // groups can only lower alpha, the children of such an object queue nothing either, and a
    // field in there cannot become focused_.
    if (alpha > 0.002f) {
        for (const auto& c : components) {
            if (!c->enabled()) continue;
            Component* raw = c.get();
            if (raw->drawn() == Drawn::Sprite) {
                auto* s = static_cast<SpriteRenderer*>(raw);
                if (!s->sprite.empty()) items_.push_back({s->sortingOrder, seq_++, Kind::Sprite, raw, alpha});
                // Counts even when the sprite is empty and not queued, so effects and children
                // still get their place from it.
                baseOrder = std::max(baseOrder, s->sortingOrder);
            } else if (raw->drawn() == Drawn::Image) {
                auto* i = static_cast<Image*>(raw);
                items_.push_back({i->sortingOrder, seq_++, Kind::Image, raw, alpha});
                baseOrder = std::max(baseOrder, i->sortingOrder);
            } else if (raw->drawn() == Drawn::Text) {
                auto* t = static_cast<Text*>(raw);
                if (!t->text().empty()) items_.push_back({t->sortingOrder, seq_++, Kind::Text, raw, alpha});
                baseOrder = std::max(baseOrder, t->sortingOrder);
            }
        }
        // A second pass, because effects and fields are placed relative to baseOrder, which is
        // final only after all sprites, images and texts of the object were seen.
        for (const auto& c : components) {
            if (!c->enabled()) continue;
            Component* raw = c.get();
            if (raw->drawn() == Drawn::Particles) {
                auto* p = static_cast<ParticleEffect*>(raw);
                if (!p->isPlaying()) continue;
                // A burst starts when it is first seen playing, also after its object
                // was hidden a while (pooled effects are played again from the start).
                auto [it, added] = particles_.try_emplace(p->GetInstanceID(), Burst{now_, frame_});
                Burst& burst = it->second;
                // Catches an effect replayed without a hidden frame in between: with a duration of
                // 0.5, a burst begun at 10.0 and still playing at 10.6 must be a new one, so its
                // clock starts again. A looping effect is never overdue; DrawParticles wraps its
                // time.
                const bool overdue = !p->loop && now_ - burst.start > std::max(p->duration, 0.0f) + 1e-6;
                if (!added && (burst.seen + 1 != frame_ || overdue)) burst.start = now_;
                burst.seen = frame_;
                // Above the object's own drawing, else above its drawn ancestor, so a
                // car's trail or a button's sparkle stays under the panels over them.
                const int under = baseOrder != INT_MIN ? baseOrder : inheritedOrder;
                items_.push_back({under == INT_MIN ? kParticleOrder : under + 1, seq_++, Kind::Particles, raw, alpha});
            } else if (raw->drawn() == Drawn::Field) {
                auto* f = static_cast<InputField*>(raw);
                // If several fields claim the focus, the first one met in the walk is kept.
                if (f->focused && !focused_) focused_ = f;
                // A field with a text of its own shows that text instead.
                if (!hasText) items_.push_back({baseOrder == INT_MIN ? 0 : baseOrder + 1, seq_++, Kind::Field, raw, alpha});
            }
        }
    }
    const int childOrder = baseOrder != INT_MIN ? baseOrder : inheritedOrder;
    for (Transform* child : object->transform()->children()) Collect(child->gameObject(), alpha, childOrder);
}

// Records one rectangle centred on c, in logical pixels, turned counter-clockwise by degrees. fill
// keeps the left part of that width, while turning and flipping still refer to the whole
// rectangle. picture is set for art from FindPicture, which may use cached turned copies; text
// leaves it false. Without a texture the rectangle is drawn in plain colour.
void SdlRenderer::DrawQuad(SDL_Texture* texture, Vector2 c, float w, float h, float degrees, Color color, float alpha,
                           bool flipX, bool flipY, float fill, bool picture) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0 || w <= 0 || h <= 0 || OffScreen(c, w, h)) return;
    const Uint8 r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), a = Byte(color.a * alpha);
    if (a == 0) return;
    const SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w * fill, h};
    Command command;
    command.r = r;
    command.g = g;
    command.b = b;
    command.a = a;
    if (texture) {
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        // A flipped picture shows its right side at the left edge, so the source starts there: 100
        // texels at fill 0.25 take 75 to 100 when flipped and 0 to 25 otherwise. At least one
        // texel is kept so that a tiny fill has a valid source.
        const SDL_Rect src{flipX ? static_cast<int>(std::lround(tw * (1 - fill))) : 0, 0,
                           std::max(1, static_cast<int>(std::lround(tw * fill))), th};
        const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        command.texture = texture;
        command.hasSource = fill < 1;
        command.srcX = src.x;
        command.srcY = src.y;
        command.srcW = command.hasSource ? src.w : tw;
        command.srcH = command.hasSource ? src.h : th;
        command.x = dst.x;
        command.y = dst.y;
        command.w = dst.w;
        command.h = dst.h;
        // The plain copy is much cheaper on the software renderer.
        TurnedPlace place{};
        SDL_Texture* turned = nullptr;
        if (flip == 0 && std::fabs(degrees) < 0.01f) {
            command.op = Command::Op::Copy;
        } else if (picture && fill >= 1 && std::fabs(degrees) >= 0.01f &&
                   (turned = TurnedFor(texture, w, h, degrees, flip, place))) {
            command.op = Command::Op::Copy;
            command.texture = turned;
            command.srcW = place.width;
            command.srcH = place.height;
            // The place is measured in output pixels, so it is divided by the output scale to
            // return to logical units. The turned texture already contains rotation and flip,
            // which is why a plain copy is enough.
            command.x = c.x + place.left / outputScaleX_;
            command.y = c.y + place.top / outputScaleY_;
            command.w = place.width / outputScaleX_;
            command.h = place.height / outputScaleY_;
        } else {
            command.op = Command::Op::CopyEx;
            // SDL turns clockwise for positive angles, the engine counter-clockwise.
            command.angle = -degrees;
            command.pivotX = w * 0.5f;  // the centre of the whole picture, also when filled
            command.pivotY = h * 0.5f;
            command.flip = static_cast<std::uint8_t>(flip);
        }
        const bool tinted = r != 255 || g != 255 || b != 255 || a != 255;
        // Runs after the turned texture was chosen, so the tint applies to the turned picture.
        // Once colour and alpha are in the copy, the command goes back to 255, or they would be
        // applied twice.
        if (command.op == Command::Op::Copy && tinted) {
            if (SDL_Texture* copy = TintedFor(command.texture, r, g, b, a)) {
                command.texture = copy;
                command.r = command.g = command.b = command.a = 255;
            }
        }
        Record(command);
        ++drawn_;
        return;
    }
    command.x = dst.x;
    command.y = dst.y;
    command.w = dst.w;
    command.h = dst.h;
    if (std::fabs(degrees) < 0.01f) {
        command.op = Command::Op::Fill;
    } else {
        // The corners are turned by hand, negated because y points down. At 90 degrees cs is 0 and
        // sn is -1, so a point 10 to the right of the centre moves to 10 above it.
        const float rad = -degrees * std::numbers::pi_v<float> / 180;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const SDL_Color col{r, g, b, a};
        command.op = Command::Op::Geometry;
        command.firstVertex = static_cast<int>(vertices_.size());
        command.vertexCount = 4;
        command.firstIndex = static_cast<int>(indices_.size());
        command.indexCount = 6;
        const float xs[4] = {dst.x, dst.x + dst.w, dst.x + dst.w, dst.x};
        const float ys[4] = {dst.y, dst.y, dst.y + dst.h, dst.y + dst.h};
        for (int i = 0; i < 4; ++i) {
            const float dx = xs[i] - c.x, dy = ys[i] - c.y;
            vertices_.push_back({{c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs}, col, {0, 0}});
        }
        // Indices count from the command's firstVertex, not from the start of vertices_;
        // DrawRoundedRect does the same.
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(i);
    }
    Record(command);
    ++drawn_;
}

void SdlRenderer::DrawSprite(const SpriteRenderer& sprite, float alpha) {
    Picture& picture = *FindPicture(sprite.sprite.name);
    if (!picture.texture) return;
    const Transform* t = sprite.transform();
    const Vector3 scale = t->lossyScale();
    const float w = std::fabs(sprite.size.x * scale.x) * ppu_, h = std::fabs(sprite.size.y * scale.y) * ppu_;
    const Vector2 c = ToScreen(t->position());
    // Tested before PictureFor, so sprites out of view do not cause copies to be made.
    if (w <= 0 || h <= 0 || OffScreen(c, w, h)) return;
    // A negative scale mirrors like a flip, and the two together cancel out, hence the comparison
    // instead of an or.
    DrawQuad(PictureFor(picture, w, h), c, w, h, t->eulerAngles().z, sprite.color, alpha,
             sprite.flipX != (scale.x < 0), sprite.flipY != (scale.y < 0), 1, true);
}

// Draws a picture, a rounded rectangle or a plain one. An image whose picture failed to load ends
// up as one of the two rectangles, depending on cornerRadius.
void SdlRenderer::DrawImage(const Image& image, float alpha) {
    // Without a picture an image is a plain rectangle of its colour.
    Picture* picture = image.sprite.empty() ? nullptr : FindPicture(image.sprite.name);
    const Transform* t = image.transform();
    const Vector3 scale = t->lossyScale();
    const float w = std::fabs(image.size.x * scale.x) * ppu_, h = std::fabs(image.size.y * scale.y) * ppu_;
    SDL_Texture* texture = nullptr;
    if (picture && picture->texture) {
        texture = OffScreen(ToScreen(t->position()), w, h) ? picture->texture : PictureFor(*picture, w, h);
    }
    if (!texture && image.cornerRadius > 0) {
        const float fill = image.filled ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
        DrawRoundedRect(ToScreen(t->position()), w, h, fill, t->eulerAngles().z,
                        image.cornerRadius * std::fabs(scale.y) * ppu_, image.color, alpha);
        return;
    }
    DrawQuad(texture, ToScreen(t->position()), w, h, t->eulerAngles().z, image.color, alpha, scale.x < 0, scale.y < 0,
             image.filled ? image.fillAmount : 1.0f, texture != nullptr);
}

// Expects fill already clamped to 0..1 by the caller. The shape becomes one triangle fan, turned
// about the centre of the unfilled rectangle, so a bar keeps its pivot while it fills.
void SdlRenderer::DrawRoundedRect(Vector2 c, float w, float h, float fill, float degrees, float radius, Color color,
                                  float alpha) {
    if (fill <= 0 || w <= 0 || h <= 0 || OffScreen(c, w, h)) return;
    const Uint8 a = Byte(color.a * alpha);
    if (a == 0) return;
    const SDL_Color col{Byte(color.r), Byte(color.g), Byte(color.b), a};
    // The filled part keeps the left edge; its corners stay round.
    const float left = c.x - w * 0.5f, top = c.y - h * 0.5f;
    const float fw = w * fill;
    // Keeps opposite corners from overlapping: a filled part 20 wide and 40 high with radius 15 is
    // drawn with radius 10.
    radius = std::min({radius, fw * 0.5f, h * 0.5f});
    const float rad = -degrees * std::numbers::pi_v<float> / 180;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // A fan around the middle of the filled part: four quarter circles, kArc steps each.
    constexpr int kArc = 6;
    const Vector2 mid{left + fw * 0.5f, c.y};
    const Vector2 corners[4] = {{left + fw - radius, top + radius},
                                {left + fw - radius, top + h - radius},
                                {left + radius, top + h - radius},
                                {left + radius, top + radius}};
    Command command;
    command.op = Command::Op::Geometry;
    command.firstVertex = static_cast<int>(vertices_.size());
    command.firstIndex = static_cast<int>(indices_.size());
    auto place = [&](Vector2 p) {
        const float dx = p.x - c.x, dy = p.y - c.y;  // turned about the rectangle's centre
        return SDL_FPoint{c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
    };
    vertices_.push_back({place(mid), col, {0, 0}});
    int count = 1;
    for (int corner = 0; corner < 4; ++corner) {
        // With y pointing down, -90 degrees is up, so the first arc runs from the top to the right
        // for the top-right corner. Each later corner starts a quarter turn further clockwise,
        // which must match the order of corners.
        const float start = -std::numbers::pi_v<float> / 2 + corner * std::numbers::pi_v<float> / 2;
        for (int i = 0; i <= kArc; ++i) {
            const float angle = start + (std::numbers::pi_v<float> / 2) * static_cast<float>(i) / kArc;
            const Vector2 p{corners[corner].x + radius * std::cos(angle), corners[corner].y + radius * std::sin(angle)};
            vertices_.push_back({place(p), col, {0, 0}});
            ++count;
        }
    }
    const int rim = count - 1;
    // Four corners of 7 points give a rim of 28, plus the middle as vertex 0. The last triangle
    // wraps: (27 + 1) % 28 is 0, which joins vertex 28 to vertex 1 and closes the shape.
    for (int i = 0; i < rim; ++i) {
        indices_.push_back(0);
        indices_.push_back(1 + i);
        indices_.push_back(1 + (i + 1) % rim);
    }
    command.vertexCount = count;
    command.indexCount = 3 * rim;
    Record(command);
    ++drawn_;
}

// Gets the text's texture from the cache and draws it as a quad. Only the size of the scale
// counts, so a negative scale does not mirror the letters.
void SdlRenderer::DrawText(const Text& text, float alpha) {
    const auto align = text.align == Text::Align::Left    ? SdlTextCache::Align::Left
                       : text.align == Text::Align::Right ? SdlTextCache::Align::Right
                                                          : SdlTextCache::Align::Center;
    // Rendered at the text's own size (or the largest that fits its box); transform
    // scale (punches, pops) only stretches it.
    const int pixels = static_cast<int>(std::lround(text.fontSize * ppu_));
    const SdlTextCache::Box box{static_cast<int>(std::floor(std::max(text.box.x, 0.0f) * ppu_)),
                                static_cast<int>(std::floor(std::max(text.box.y, 0.0f) * ppu_)), text.wrap};
    const SdlTextCache::Rendered* r =
        texts_.Get(text.GetInstanceID(), text.version(), text.text(), pixels, align, box);
    if (!r) return;
    // Below the smallest font size a text may still be too wide: the texture is squeezed.
    const float fit = Text::FitScale({static_cast<float>(r->width), static_cast<float>(r->height)},
                                     {static_cast<float>(box.width), static_cast<float>(box.height)});
    const Transform* t = text.transform();
    const Vector3 scale = t->lossyScale();
    const float w = r->width * fit * std::fabs(scale.x), h = r->height * fit * std::fabs(scale.y);
    Vector2 c = ToScreen(t->position());
    // The position marks the left or right edge of aligned text, but DrawQuad wants a centre, so
    // it shifts by half the width. A turned text therefore still turns about its own middle.
    if (text.align == Text::Align::Left) c.x += w * 0.5f;
    if (text.align == Text::Align::Right) c.x -= w * 0.5f;
    const float degrees = t->eulerAngles().z;
    // Light text gets a soft shadow from the same texture, so it reads on the light sky.
    if (0.3f * text.color.r + 0.59f * text.color.g + 0.11f * text.color.b > 0.6f) {
        // Five percent of the font size, at least one pixel: size 48 gives 2.4. The shadow is
        // recorded first and so lies beneath the text.
        const float offset = std::max(1.0f, r->pixelSize * 0.05f);
        DrawQuad(r->texture, {c.x + offset, c.y + offset}, w, h, degrees, Color{0.1f, 0.1f, 0.2f, 0.45f * text.color.a},
                 alpha, false, false);
    }
    DrawQuad(r->texture, c, w, h, degrees, text.color, alpha, false, false);
}

// Computes each particle from the burst's age alone, with no state per particle; the start time is
// the one Collect keeps in particles_.
void SdlRenderer::DrawParticles(const ParticleEffect& effect, float alpha) {
    auto it = particles_.find(effect.GetInstanceID());
    if (it == particles_.end()) return;
    const float duration = effect.duration > 0 ? effect.duration : 1;
    float t = static_cast<float>((now_ - it->second.start) / duration);
    if (effect.loop) t -= std::floor(t);
    t = std::clamp(t, 0.0f, 1.0f);
    const Transform* tr = effect.transform();
    const Vector3 scale = tr->lossyScale();
    const Vector2 c = ToScreen(tr->position());
    const float spread = 1.0f - (1 - t) * (1 - t);  // fast out, slowing down
    const float radius = 0.9f * std::fabs(scale.y) * ppu_ * spread;
    // The size in steps of two pixels: a burst passes through a few sizes, each held a
    // frame or two, so they get copies at that size (and turned copies) that later
    // bursts draw again, instead of scaling and turning the picture as it is drawn.
    const float size = std::max(2.0f, 2 * std::round(0.15f * std::fabs(scale.y) * ppu_ * (1 - 0.5f * t)));
    Picture& star = *FindPicture("fx/star");
    SDL_Texture* texture = star.texture ? PictureFor(star, size, size) : nullptr;
    for (int i = 0; i < kParticles; ++i) {
        // Slightly uneven directions and reach, fixed per particle.
        const float a = (i + 0.3f * std::sin(i * 7.1f)) * 2 * std::numbers::pi_v<float> / kParticles;
        const float reach = 0.75f + 0.25f * std::cos(i * 3.7f);
        const Vector2 p{c.x + std::cos(a) * radius * reach, c.y - std::sin(a) * radius * reach};
        // Each particle turns half a turn over the burst and fades to nothing at its end. If the
        // star picture is missing the texture is null and coloured squares appear instead.
        DrawQuad(texture, p, size, size, t * 180 + i * 36, effect.color, alpha * (1 - t), false, false, 1, true);
    }
}

// Draws the text, or the placeholder at half strength, upright and at a fixed height of 0.4 units:
// the field's rotation and scale are not used.
void SdlRenderer::DrawField(const InputField& field, float alpha) {
    const bool empty = field.text.empty();
    const std::string& shown = empty ? field.placeholder : field.text;
    const int pixels = static_cast<int>(std::lround(0.4f * ppu_));
    const SdlTextCache::Rendered* r =
        texts_.GetByContent(field.GetInstanceID(), shown, pixels, SdlTextCache::Align::Center);
    const Transform* t = field.transform();
    const Vector2 c = ToScreen(t->position());
    float w = 0;
    if (r) {
        w = static_cast<float>(r->width);
        DrawQuad(r->texture, c, w, static_cast<float>(r->height), 0, Color{0.1f, 0.1f, 0.15f, 1},
                 alpha * (empty ? 0.5f : 1.0f), false, false);
    }
    // A blinking caret after the text while the field has the focus.
    if (field.focused && (SDL_GetTicks() / 500) % 2 == 0) {
        const float x = empty ? c.x : c.x + w * 0.5f + 2;
        DrawQuad(nullptr, {x, c.y}, 2, pixels * 1.1f, 0, Color{0.1f, 0.1f, 0.15f, 1}, alpha, false, false);
    }
}

}  // namespace engine
