#pragma once
// Shared three-component vectors (world units).
#include "engine/math/Vector3.h"

class Vector {
public:
    Vector() = delete;

    static constexpr engine::Vector3 Vector3One{1, 1, 1};     // unit scale
    static constexpr engine::Vector3 Vector3Zero{0, 0, 0};    // origin
    // No position: what the board's lookups return when no cell qualifies.
    static constexpr engine::Vector3 Vector3Null{10000, 10000, 10000};
    // Strength of the scale punch of the board's shake effect.
    static constexpr engine::Vector3 Vector3PunchScale{0.1f, 0.1f, 0.1f};
};
