#pragma once
// Draws a world's widgets with an SDL renderer through the main orthographic camera:
// sprites, images (plain rectangles, square or rounded, when they have no picture;
// horizontal fill bars), texts (shrunk into their box when they have one), particle
// bursts and input fields, in sorting order (higher on top; equal
// orders keep the hierarchy's order). Canvas groups multiply the alpha of everything
// below them; light texts get a soft drop shadow. Pictures are art files under
// <data root>/art/<name>.svg (or .png), loaded once per name. A picture drawn at the
// same size in more than one frame gets a copy made at that size in the output's pixels
// (an SVG drawn anew, a PNG scaled once), so the software renderer copies it instead of
// scaling it every frame; a new window size makes new copies, and copies unused for a
// while are dropped. A picture drawn turned (the track's globe, the cars on it) is drawn
// from a copy turned to the nearest step of StepsPerTurn, made by our own smoothed turn
// (TurnedPixels.h), which costs a fraction of SDL's rotation as drawn; a large picture's
// copy goes once it is not drawn, a small one's stays kKeptFrames (cars come back to the
// same angles lap after lap). A texture drawn with the same
// tint (a colour or an alpha below full) in two frames in a row gets a copy with the
// tint applied, kept while it is drawn so: SDL blends a plain copy about three times
// faster than a tinted one.
// Positive angles turn counter-clockwise, as the engine's z rotation does.
//
// A frame is first written down as a list of drawing commands, then drawn. With SDL's
// software renderer, when the window shows the game's screen at one output pixel a
// logical one, frames are drawn into a picture of the screen kept between frames: only
// the rectangles where this frame's list differs from the last one's are drawn again
// (every command over them, in order, clipped to them), leaving out what an unchanged
// opaque picture drawn later hides, and only they are copied to the window. A
// rectangle whose commands are all plain copies of ARGB textures (tinted or not) and
// filled rectangles is drawn by our own pixel loops (Blend.h, SdlRenderer_Compose.cpp),
// which give SDL's pixels to the bit several times faster; the others are drawn by SDL.
// A scaled copy is never cut by a clip (its sampling would shift), nor a
// rotated one (it turns the whole picture each time it is drawn), so a rectangle over
// one grows to take it whole. The first frame, a change of the window's scale or a
// change over much of the screen draws the whole frame.
#include <SDL_rect.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend/sdl/Blend.h"
#include "engine/backend/sdl/SdlTextCache.h"
#include "engine/backend/sdl/TurnedPixels.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Widgets.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class Component;
class GameObject;
class World;

class SdlRenderer {
public:
    SdlRenderer(SDL_Renderer* renderer, int logicalWidth, int logicalHeight);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears and draws every visible widget of the world (does not present).
    void Draw(World& world);

    // The picture of that name at its file's size, loaded on first use; null when there
    // is no such file.
    SDL_Texture* Texture(const std::string& name);
    // Sizes in output pixels of the copies kept of that picture, smallest first.
    std::vector<std::pair<int, int>> KeptSizes(const std::string& name) const;
    // Copies made at a drawn size since the renderer was made.
    int keptMade() const { return keptMade_; }
    // Turned copies made since the renderer was made, and those kept now.
    int turnedMade() const { return turnedMade_; }
    int turnedKept() const { return static_cast<int>(turned_.size()); }
    // The steps a turn is cut into for a picture reaching this far from its centre
    // (output pixels).
    static int StepsPerTurn(double reach);
    // Tinted copies made since the renderer was made.
    int tintedMade() const { return tintedMade_; }
    SdlTextCache& texts() { return texts_; }
    // The input field that has the focus, as of the last Draw (null when none).
    InputField* focusedField() const { return focused_.get(); }
    // Widgets drawn by the last Draw.
    int drawnCount() const { return drawn_; }

    // World units to logical pixels (y down), by the camera of the last Draw.
    Vector2 ToScreen(Vector3 world) const;
    float pixelsPerUnit() const { return ppu_; }

    Color background{0.55f, 0.80f, 0.95f, 1};  // sky behind the scene
    Color letterbox{0.08f, 0.09f, 0.12f, 1};    // bars around it on other window shapes

    // Pictures drawn at one size for more than a frame get a copy made at that size
    // (cheap to copy); off, every picture is scaled from its file's size as it is drawn.
    bool keepPicturesAtDrawnSize = true;
    // New copies made in one frame at most (the rest wait a frame, drawn scaled), so
    // opening a panel of many pictures does not stall one frame.
    static constexpr int kKeptPerFrame = 8;
    // Frames a copy stays without being drawn.
    static constexpr std::uint64_t kKeptFrames = 600;
    // Turned copies are made to the nearest step, one that moves the picture's farthest
    // pixel by about a pixel (half a pixel from the angle asked for at most), within these.
    static constexpr double kFinestTurnStep = 0.1;   // degrees
    static constexpr double kCoarsestTurnStep = 3;  // degrees
    // Turned copies of at most this many output pixels stay kKeptFrames after they were
    // last drawn; kMostTurned are kept at most.
    static constexpr long long kSmallTurned = 128 * 128;
    static constexpr std::size_t kMostTurned = 4096;
    // Output pixels of pictures turned into new copies in one frame at most (the rest
    // are rotated as drawn that frame): the globe and a track full of cars fit.
    static constexpr long long kTurnedPixelsPerFrame = 1 << 20;
    // Pixels of tinted copies made in one frame at most (a whole screen's cover fits).
    static constexpr long long kTintedPixelsPerFrame = 1 << 21;

    // Particles drawn per playing effect.
    static constexpr int kParticles = 10;

    // Frames drawn into the kept picture of the screen, only where they changed; off,
    // every frame is drawn whole straight into the window.
    bool retainFrames = true;
    // The last Draw into the window: whether it drew the whole screen, and the logical
    // pixels it drew again (the whole screen's when whole).
    bool lastDrawWhole() const { return lastWhole_; }
    long long lastDrawnArea() const { return lastArea_; }
    // Rectangles of kept frames drawn by our own pixel loops where every command over
    // them is one they draw as SDL does (plain copies and fills); off, SDL draws them all.
    bool composeFrames = true;
    // Logical pixels the last Draw drew by our own loops.
    long long lastComposedArea() const { return lastComposedArea_; }
    // A change over more than this share of the screen draws the whole frame.
    static constexpr double kWholeShare = 0.5;
    // Rectangles drawn again in one frame at most (nearby ones are merged).
    static constexpr int kMaxDamage = 24;
    // More changed commands than this draw the whole frame.
    static constexpr std::size_t kMostChanged = 192;

private:
    // A colour channel of 0..1 as SDL's byte.
    static std::uint8_t Byte(float v);

    enum class Kind : std::uint8_t { Sprite, Image, Text, Particles, Field };
    struct Item {
        int order;
        std::uint32_t seq;
        Kind kind;
        Component* component;
        float alpha;
    };
    // `inheritedOrder` is the drawing order of the nearest ancestor that draws something
    // (INT_MIN for none): an effect without a drawing of its own goes just above it.
    void Collect(GameObject* object, float alpha, int inheritedOrder);
    struct Picture {
        SDL_Texture* texture = nullptr;  // at the file's size; null: no such file (reported once)
        std::string bytes;               // the file, for copies at other sizes
        bool svg = false;
        int width = 0, height = 0;       // of `texture`
    };
    Picture* FindPicture(const std::string& name);
    // The picture to draw for w x h logical pixels: its copy at that size in output
    // pixels when there is one, else the file's texture, scaled as it is drawn.
    SDL_Texture* PictureFor(Picture& picture, float w, float h);
    SDL_Texture* MakeCopy(const Picture& picture, int w, int h);
    void DropUnusedCopies();
    void DrawSprite(const SpriteRenderer& sprite, float alpha);
    void DrawImage(const Image& image, float alpha);
    void DrawText(const Text& text, float alpha);
    void DrawParticles(const ParticleEffect& effect, float alpha);
    void DrawField(const InputField& field, float alpha);
    // A textured or plain quad of w x h pixels centred on c, rotated by degrees
    // counter-clockwise; `fill` keeps only the left part (0..1). A picture's texture may
    // be drawn from a turned copy (`picture`); other textures change under their pointer.
    void DrawQuad(SDL_Texture* texture, Vector2 c, float w, float h, float degrees, Color color, float alpha,
                  bool flipX, bool flipY, float fill = 1, bool picture = false);
    // The turned copy of the texture for this angle, made now if need be; null when it
    // is to be rotated as drawn. Where it goes goes to `place`.
    // Where a turned copy goes: its top-left corner from the picture's centre and its
    // size, in output pixels (only the part the picture covers is kept).
    struct TurnedPlace {
        float left = 0, top = 0;
        int width = 0, height = 0;
    };
    SDL_Texture* TurnedFor(SDL_Texture* texture, float w, float h, float degrees, int flip, TurnedPlace& place);
    SDL_Texture* MakeTurned(const TurnSource& source, double degrees, int flip, TurnedPlace& place);
    // The texture's pixels ready to be turned, read back once and kept while it turns.
    const TurnSource* TurnSourceFor(SDL_Texture* texture, int w, int h);
    // A texture's pixels (w x h, its size) as ARGB; false when they cannot be read.
    bool ReadPixels(SDL_Texture* texture, int w, int h, std::vector<std::uint32_t>& pixels);
    // A blended texture of w x h ARGB pixels, `pitch` pixels a row; null when SDL refuses.
    SDL_Texture* TextureFromPixels(const std::uint32_t* pixels, int w, int h, int pitch);
    // The copy of the texture with this colour and alpha applied, when it was drawn so
    // last frame too; null to draw it tinted as it is.
    SDL_Texture* TintedFor(SDL_Texture* texture, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    void DropUnseenTinted();
    void DropUnseenTurned();
    // A plain rectangle of w x h pixels centred on c with round corners of `radius`
    // pixels; `fill` keeps only the left part (0..1), its corners round as well.
    void DrawRoundedRect(Vector2 c, float w, float h, float fill, float degrees, float radius, Color color,
                         float alpha);
    bool OffScreen(Vector2 c, float w, float h) const;

    // One drawing call of a frame, with all it depends on.
    struct Command {
        enum class Op : std::uint8_t { Copy, CopyEx, Fill, Geometry };
        Op op = Op::Fill;
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
        std::uint8_t flip = 0;
        bool hasSource = false;
        bool whole = false;  // never cut by a rectangle drawn again: drawn whole or not at all
        SDL_Texture* texture = nullptr;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        float x = 0, y = 0, w = 0, h = 0;  // destination, logical pixels
        double angle = 0;                   // clockwise, as SDL turns
        float pivotX = 0, pivotY = 0;
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        int left = 0, top = 0, right = 0, bottom = 0;  // pixels it may touch, logical, right/bottom open
        std::uint64_t hash = 0;                        // of everything above but the pointers
    };
    void Record(Command& command);
    // The command may touch pixels of the rectangle.
    static bool Overlaps(const Command& c, const SDL_Rect& r) {
        return c.right > r.x && c.left < r.x + r.w && c.bottom > r.y && c.top < r.y + r.h;
    }
    // A number for the picture a texture holds, given on its first use (a texture made
    // later at a freed one's address gets a new number).
    std::uint64_t Serial(SDL_Texture* texture);
    void Run(const Command& command);
    // Draws the recorded frame: whole, or only where it differs from the last one.
    void Present();
    void DrawWhole();
    // The screen's background colour over `area` (null: all of the target), not blended.
    void FillBackground(const SDL_Rect* area);
    void ClearToLetterbox();
    // The rectangles where this frame differs from the last; false when it is too much.
    // What an unchanged opaque picture drawn later hides is left out.
    bool FindDamage();
    // Where the command covers the screen with opaque pixels (part of it at least);
    // false when it covers too little to matter or is not a plain copy.
    bool OpaqueOnScreen(const Command& command, SDL_Rect& rect);

    // Our own drawing of kept frames (SdlRenderer_Compose.cpp).
    struct SourcePixels {
        std::vector<std::uint32_t> pixels;  // ARGB, width a row
        blend::Runs runs;                   // of `pixels`, for large pictures only
        int width = 0, height = 0;
        std::uint64_t seen = 0;
        bool usable = false;  // a texture our loops draw as SDL does
    };
    // The pixels of a texture made from them, kept for our loops.
    void KeepSourcePixels(SDL_Texture* texture, const std::uint32_t* pixels, int w, int h, int pitch);
    // The same from the surface the texture was made of (an ARGB one only).
    void KeepSurfacePixels(SDL_Texture* texture, SDL_Surface* surface);
    // Destroys a texture the renderer made, and what it kept of its pixels.
    void DropTexture(SDL_Texture* texture);
    // A texture's pixels (read once), or null when our loops cannot draw it.
    const SourcePixels* SourceFor(SDL_Texture* texture);
    void DropUnseenSources();
    bool Composable(const Command& command);
    bool Composable(const SDL_Rect& rect);
    // Draws the rectangle into own_ and hands it to the kept screen.
    void Compose(const SDL_Rect& rect);
    std::unordered_map<std::uint64_t, SourcePixels> sources_;  // by texture serial
    std::vector<std::vector<std::uint32_t>> spare_;  // pixel buffers of dropped copies
    static constexpr std::size_t kSpareBuffers = 4;
    std::vector<std::uint32_t> own_;          // our picture of the screen
    std::vector<std::uint8_t> composable_;    // per command this frame: 0 not asked, 1 yes, 2 no
    long long lastComposedArea_ = 0;

    std::vector<Command> commands_, previous_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> previousByHash_;
    std::vector<std::uint8_t> matched_;
    std::vector<SDL_Rect> damage_;
    std::vector<std::uint8_t> changed_;         // per command of this frame: it damages
    std::vector<std::uint32_t> previousIndex_;  // per unchanged command: its place in the last frame
    struct Occluder {
        SDL_Rect rect;                      // opaque on screen
        std::uint32_t current, previous;    // its place in this frame and in the last
    };
    std::vector<Occluder> occluders_;
    // Opaque middles of large pictures (their own pixels), by texture serial.
    struct OpaqueMiddle {
        SDL_Rect rect{0, 0, 0, 0};
        std::uint64_t seen = 0;
    };
    std::unordered_map<std::uint64_t, OpaqueMiddle> opaque_;
    static constexpr long long kSmallestOccluder = 128 * 128;  // pixels
    SDL_Texture* screen_ = nullptr;  // the kept picture of the screen
    bool screenValid_ = false;      // it holds the last frame of previous_
    bool screenXrgb_ = false;       // it is 32-bit XRGB, which our own loops draw into
    void* windowSurface_ = nullptr;  // the window's pixels the kept picture was last copied to
    int software_ = -1;             // SDL's software renderer (1) or not (0), -1 not asked yet
    bool lastWhole_ = true;
    long long lastArea_ = 0;
    std::uint64_t serials_ = 0;

    SDL_Renderer* renderer_;
    int width_, height_;
    float ppu_ = 96;
    Vector3 camera_{};
    double now_ = 0;
    std::vector<Item> items_;
    std::uint32_t seq_ = 0;
    float outputScaleX_ = 1, outputScaleY_ = 1;  // logical to output pixels, as of this Draw
    std::unordered_map<std::string, Picture> pictures_;
    struct CopyKey {
        const Picture* picture;
        int width, height;
        bool operator==(const CopyKey&) const = default;
    };
    struct CopyHash {
        std::size_t operator()(const CopyKey& k) const {
            return std::hash<const void*>()(k.picture) ^ (static_cast<std::size_t>(k.width) * 0x9E3779B1u) ^
                   (static_cast<std::size_t>(k.height) << 20);
        }
    };
    struct Copy {
        SDL_Texture* texture = nullptr;  // null: drawn at this size once so far
        std::uint64_t seen = 0;          // last frame it was asked for
        bool failed = false;             // could not be made: not tried again
    };
    std::unordered_map<CopyKey, Copy, CopyHash> copies_;
    struct TurnKey {
        std::uint64_t source;  // the serial of the texture turned
        int width, height;     // drawn size in output pixels
        int step;              // the angle in steps of StepsPerTurn, 0 to one turn
        int flip;
        bool operator==(const TurnKey&) const = default;
    };
    struct TurnKeyHash {
        std::size_t operator()(const TurnKey& k) const {
            return std::hash<std::uint64_t>()(k.source * 0x9E3779B97F4A7C15ull ^
                                              (static_cast<std::uint64_t>(k.step) << 40) ^
                                              (static_cast<std::uint64_t>(k.width) << 20) ^
                                              static_cast<std::uint64_t>(k.height) ^
                                              (static_cast<std::uint64_t>(k.flip) << 60));
        }
    };
    struct Turned {
        std::uint64_t seen = 0;
        SDL_Texture* texture = nullptr;
        bool failed = false;  // could not be made: rotated as drawn
        TurnedPlace place{};  // of `texture`
    };
    std::unordered_map<TurnKey, Turned, TurnKeyHash> turned_;
    std::vector<TurnKey> largeTurned_;  // those dropped as soon as a frame does not draw them
    int turnedMade_ = 0;
    long long turnedPixelsThisFrame_ = 0;
    struct KeptSource {
        std::uint64_t serial;  // of the texture read
        std::uint64_t seen;
        TurnSource source;
    };
    std::vector<KeptSource> turnSources_;
    std::vector<std::uint32_t> turnedPixels_;  // reused for each turned or tinted copy
    struct Tinted {
        std::uint64_t serial;  // of the texture tinted
        std::uint32_t tint;    // ARGB
        std::uint64_t seen;
        SDL_Texture* texture = nullptr;
        bool failed = false;
    };
    std::vector<Tinted> tinted_;  // only as long as they are drawn
    int tintedMade_ = 0;
    long long tintedPixelsThisFrame_ = 0;
    int keptThisFrame_ = 0;
    int keptMade_ = 0;
    struct Burst {
        double start;        // game time the burst began
        std::uint64_t seen;  // last frame it was drawn
    };
    std::unordered_map<int, Burst> particles_;  // by effect id
    std::uint64_t frame_ = 0;
    Ref<InputField> focused_;
    int drawn_ = 0;
    SdlTextCache texts_;
};

}  // namespace engine
