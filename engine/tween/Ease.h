#pragma once
// Easing curves of the tweens: each maps a time fraction in [0, 1] to a progress
// fraction that is exactly 0 at 0 and exactly 1 at 1 (the back and elastic curves
// leave [0, 1] in between).
#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The ease of a tween that was not given one.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Progress at time fraction t; t is clamped to [0, 1].
float ApplyEase(Ease ease, float t);

}  // namespace engine
