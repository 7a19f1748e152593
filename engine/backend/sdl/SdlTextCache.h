#pragma once
// Text rasterised by SDL2_ttf into textures, cached per text object. A text is drawn
// again from its texture until its version, pixel size, box or alignment changes, so an
// unchanged text costs no rendering and no allocation per frame. Colour and alpha are
// applied when drawing (texture modulation), so fades do not re-render either. A text
// with a box that it would overflow at its size is measured first and rasterised once
// at the largest size that fits (crisp, not a scaled-down texture).
//
// Fonts: DejaVu Sans for Latin, Cyrillic and Vietnamese; WenQuanYi Micro Hei for a
// text holding characters DejaVu lacks (Chinese).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlTextCache {
public:
    enum class Align { Left, Center, Right };
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
        int pixelSize = 0;          // the font size it was drawn at (below the asked one when fitted)
    };
    // The largest width and height a text may take, pixels; 0: no limit that way. A
    // wrapped text breaks into lines at the width first and shrinks only when the lines
    // are taller than the box.
    struct Box {
        int width = 0, height = 0;
        bool wrap = false;
        bool operator==(const Box&) const = default;
    };
    static constexpr int kMinPixelSize = 4;

    explicit SdlTextCache(SDL_Renderer* renderer);
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // Told of each texture made, with the surface it was made from (still alive).
    std::function<void(SDL_Texture*, SDL_Surface*)> onTexture;

    // False when no font file was found (texts are then not drawn).
    bool hasFont() const { return !fontFiles_[0].empty(); }

    // The texture of a versioned text (engine::Text): rendered again only when the
    // version, size, box or alignment differs from the cached one. Null for an empty text.
    const Rendered* Get(int objectId, unsigned version, const std::string& text, int pixelSize, Align align,
                        Box box);
    const Rendered* Get(int objectId, unsigned version, const std::string& text, int pixelSize, Align align) {
        return Get(objectId, version, text, pixelSize, align, Box{});
    }
    // The same for an unversioned text (input fields): compared by content.
    const Rendered* GetByContent(int objectId, const std::string& text, int pixelSize, Align align);

    // How `text` asked at `pixelSize` would be drawn in `box`, without rasterising a
    // texture: the fitted pixel size Get would pick, the size of the laid-out text at
    // it (pixels, wrapped at the box width when the box wraps), and whether that lies
    // inside the box. For checks that a text reads at a legible size.
    struct Fitted {
        int pixelSize = 0;
        int width = 0, height = 0;
        bool fits = false;
    };
    Fitted Fit(const std::string& text, int pixelSize, Box box);

    // Called once per drawn frame; drops the textures of texts not drawn for a while
    // (destroyed or hidden objects).
    void EndFrame();

    // How many times any text was rasterised since creation.
    std::uint64_t renderCount() const { return renderCount_; }
    std::size_t size() const { return entries_.size(); }

    static constexpr int kEvictAfterFrames = 120;

private:
    struct Entry {
        unsigned version = 0;
        std::string content;  // only for content-keyed entries
        int pixelSize = 0;    // as asked
        Box box;
        Align align = Align::Center;
        Rendered rendered;
        std::uint64_t lastUsed = 0;
    };
    bool Render(Entry& entry, const std::string& text);
    // Marks the entry used this frame and re-renders it when its text, size, box or
    // alignment changed.
    const Rendered* Use(Entry& entry, bool textChanged, const std::string& text, int pixelSize, Align align,
                        Box box);
    TTF_Font* Font(int fontIndex, int pixelSize);
    int FontFor(const std::string& text);
    // The size of `text` (lines split at '\n') drawn with `font`, in pixels.
    static bool Measure(TTF_Font* font, const std::string& text, int& width, int& height);
    // The largest pixel size up to `pixelSize` at which `text` fits `box`.
    int FittedSize(int fontIndex, const std::string& text, int pixelSize, Box box);
    int FittedWrappedSize(int fontIndex, const std::string& text, int pixelSize, Box box);

    SDL_Renderer* renderer_;
    std::string fontFiles_[2];  // Latin, CJK
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    std::unordered_map<int, Entry> entries_;
    std::uint64_t frame_ = 0;
    std::uint64_t renderCount_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace engine
