#pragma once
// Pixel loops that give exactly the pixels SDL's software renderer gives when it draws
// into a 32-bit XRGB picture (SDL_PIXELFORMAT_RGB888): an ARGB texture (not
// premultiplied) blended plainly or with a colour and alpha applied, and rectangles
// filled or blended. The renderer draws the rectangles of a frame that changed with
// these into its own copy of the screen, several times faster than SDL does, and the
// pixels match SDL's to the bit, so frames drawn either way can be mixed.
// The top byte of a destination pixel is not a colour and is left as the loops leave
// it; readers of an XRGB picture ignore it.
#include <cstdint>
#include <vector>

namespace engine::blend {

// Source over destination, `w` x `h` pixels; pitches in pixels.
void Over(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h);
// The same with the source's colour multiplied by r, g, b and its alpha by a (0..255).
void OverTinted(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h,
                std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
// Every pixel set to `xrgb`.
void Fill(std::uint32_t* dst, int pitch, int w, int h, std::uint32_t xrgb);
// A colour with alpha `a` blended over every pixel.
void FillOver(std::uint32_t* dst, int pitch, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
              std::uint8_t a);

// Where each row of an ARGB picture is clear, opaque or partly transparent, found once:
// Over then skips the clear runs, copies the opaque ones and blends only the rest (a
// car's or the globe's rows are mostly one long opaque run between clear ends).
class Runs {
public:
    enum class Kind : std::uint8_t { Clear, Opaque, Mixed };
    struct Run {
        int start, length;
        Kind kind;
    };
    Runs() = default;
    Runs(const std::uint32_t* pixels, int w, int h, int pitch);
    // The runs of row y, left to right, covering the row.
    const Run* begin(int y) const { return runs_.data() + firsts_[static_cast<std::size_t>(y)]; }
    const Run* end(int y) const { return runs_.data() + firsts_[static_cast<std::size_t>(y) + 1]; }
    int height() const { return static_cast<int>(firsts_.size()) - 1; }

private:
    std::vector<Run> runs_;
    std::vector<std::uint32_t> firsts_;  // per row its first run, then the end
};

// Over for the part of the source from (x, y), w x h, with its runs: the same pixels.
void Over(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, const Runs& runs, int x, int y,
          int w, int h);

// One pixel of Over, as SDL blends it (the loops above must agree with it).
constexpr std::uint32_t OverPixel(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= (((sc * a) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
}

}  // namespace engine::blend
