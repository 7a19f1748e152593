#pragma once
// Turning a picture's pixels about its centre, smoothed, for the renderer's turned
// copies. SDL's software rotation costs several milliseconds for a large picture; this
// one samples each output pixel once from a prepared copy of the source.
#include <cstdint>
#include <vector>

namespace engine {

// A picture ready to be turned: its pixels premultiplied by their alpha, with a
// transparent border a pixel wide, so sampling needs no edge cases.
class TurnSource {
public:
    TurnSource() = default;
    // `pixels` are ARGB (0xAARRGGBB), not premultiplied, `pitch` pixels a row.
    TurnSource(const std::uint32_t* pixels, int width, int height, int pitch);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    // How far from the centre the picture reaches: its farthest pixel with some alpha,
    // to that pixel's far corner (a round picture reaches less far than its corners).
    double reach() const { return reach_; }

    // Draws the picture turned `clockwise` degrees (as on a screen, y down) about its
    // centre into `out` (ARGB, not premultiplied, outWidth x outHeight, its centre on the
    // picture's), flipped first when asked; every output pixel is written, those the
    // picture does not reach transparent. Eight pixels at a time where the processor has
    // AVX2, skipping clear stretches of the picture.
    void Turn(double clockwise, bool flipX, bool flipY, std::uint32_t* out, int outWidth, int outHeight) const;
    // The same turn one pixel at a time, the plain path: Turn must equal it bit for bit
    // (tests and benchmarks compare the two).
    void TurnReference(double clockwise, bool flipX, bool flipY, std::uint32_t* out, int outWidth,
                       int outHeight) const;

private:
    int width_ = 0, height_ = 0;
    double reach_ = 0;
    std::vector<std::uint32_t> padded_;  // (width + 2) x (height + 2), premultiplied
    // What the eight-at-a-time path reads, made only where the processor has AVX2.
    struct Fast {
        // Each padded pixel and the one below it interleaved byte by byte,
        // (width + 2) x (height + 1), so one load reads a sample's four taps.
        std::vector<std::uint64_t> columns;
        // Per 8 x 8 tap origins (x, y from 0 to width, height): 1 where those origins and
        // the ones right of and below them read only clear pixels.
        std::vector<std::uint8_t> clearBlocks;
        int blocksWide = 0;
    } fast_;
};

}  // namespace engine
